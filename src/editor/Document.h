#pragma once

#include "editor/EditHistory.h"
#include "editor/TiledMapExport.h"
#include "imaging/QuarvelError.h"
#include "imaging/TIndexedImage.h"
#include "tiles/MergePlan.h"
#include "tiles/EditingState.h"
#include "tiles/TileCatalog.h"
#include "views/CursorPalette.h"
#include "views/Redraw.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarvel {

// Export was asked for while no map is loaded.
class NoMapError : public QuarvelError {
public:
    NoMapError() : QuarvelError("There is no map to export. Import a map first.") {}
};

// The pointer buttons held during an event; only these two matter.
struct PointerButtons {
    bool Left = false;
    bool Right = false;
};

enum class CloseUp { A, B };

// ">" puts tile A in every cell of tile B; "<" puts tile B in every cell of tile A.
enum class ReplaceDirection { BWithA, AWithB };

// The map being edited and everything the editor shows of it: the editing
// state, the pen, the four pictures, the view settings, the file it came from
// and the undo history. Every command of the window is a method here;
// the window only reads its controls, calls one, and shows the pictures and the
// returned texts and sizes. Commands that change the picture are recorded as
// named steps that Undo and Redo take back and make again byte for byte.
//
// Commands that redraw return what the window must apply; a command that can
// end up doing nothing returns std::nullopt then. A command that throws
// leaves the document as it was (all-or-nothing), unless it says otherwise.
class Document {
public:
    explicit Document(size_t historyBytes = EditHistory::DefaultMaxBytes);

    const EditingState& State() const { return state_; }
    const ViewPictures& Pictures() const { return pictures_; }
    const ViewSettings& Settings() const { return settings_; }
    const EditHistory& History() const { return history_; }

    // --- File -----------------------------------------------------------
    bool HasMap() const { return !pictures_.ImageMap.IsEmpty(); }
    // The file the map was loaded from or last exported to; "" without a map.
    const std::string& Path() const { return path_; }
    // Whether the picture differs from the one last loaded or exported.
    // Undoing back to that picture makes it false again.
    bool HasUnexportedChanges() const { return HasMap() && picture_ != exportedPicture_; }

    // Reads `path` as the new map, cut at the current tile size, both
    // selections 0, and starts a new history; `colors` says how a true-colour
    // picture of more than 252 colours is reduced. Throws the reader's errors
    // or TileLimitError with nothing changed.
    RedrawResult Load(const std::string& path, ColorReduction colors = ColorReduction::Quantize);
    // What the last load did to the file's colours: "Reduced 2,057 colours to
    // 252" when it had to reduce them, "" when they were kept as they were.
    const std::string& ColorNote() const { return colorNote_; }
    // Writes the plain map (no overlays; the map view shows it plain until
    // the next redraw) to `path`, with palette entries 252 to 255 as the
    // loaded file had them: the cursor colours are the editor's display only.
    // Throws NoMapError without a map (no file is written), or the writer's
    // errors (the file is left as it was).
    void Export(const std::string& path);
    // Writes the plain map, with the same colours as Export, as a map for the
    // Tiled editor at the current tile size (see ExportTiledMap): `path` and
    // its tileset picture beside it. The document's file and its unexported
    // changes stay as they were: the Tiled map is a copy for another program.
    // Throws NoMapError without a map, or the export's errors.
    // With `flips`, tiles that differ only by a flip count once in it (see
    // TiledExportOptions::Flips).
    TiledExportResult ExportTiled(const std::string& path, int32_t columns, bool flips = false);

    // The map as its view shows it now, overlays included: a full copy, for
    // checks (the view composes only the part it shows).
    TIndexedImage ShownMap() const { return quarvel::ShownMap(state_, pictures_); }

    // --- View settings (not undoable) ----------------------------------
    // The one way to change how the map is shown. Compares `settings` with
    // the ones in force and redraws only what differs, without cutting the
    // map again (see the result's Views): the modes and the map zoom redraw
    // the map view, the sheet's room and zoom the sheet when its layout
    // changes, the cursor colours every view (the pixels stay), the budget
    // the texts. Nothing when nothing shown differs (the close-up size alone
    // draws nothing). A stroke still open ends first when anything is drawn.
    std::optional<RedrawResult> SetViewSettings(const ViewSettings& settings);
    // Every view checked against the state and the settings in force, and
    // what differs drawn again: for the controls whose click always redraws
    // (a display-mode button already down, a swatch whose colour dialog was
    // cancelled, a resize), which so bring back the overlays an export left
    // off. A stroke still open ends first.
    RedrawResult Redraw();
    // The full refresh: writes the store back, cuts, sorts, redraws all.
    RedrawResult Refresh();

    // --- Commands --------------------------------------------------------
    // Cuts the map again at 8 or 16 pixels with both selections 0. A different
    // size is an undoable step; throws TileLimitError with nothing changed.
    // The size in force cuts nothing and only sets both selections to 0.
    RedrawResult ChangeTileSize(int32_t tileSize);
    // Selects the tile under a pointer at (x, y) of the map view (zoomed
    // pixels): A with the left button, B with the right. Nothing when no
    // cell is there, no button is held or the selections stay as they are
    // (so a drag inside one cell draws nothing).
    std::optional<RedrawResult> SelectAtMap(PointerButtons held, int32_t x, int32_t y);
    // The same on the sheet view, whose size is that of the last redraw.
    std::optional<RedrawResult> SelectAtSheet(PointerButtons held, int32_t x, int32_t y);
    // The cell under (x, y) of the map view; with `nearest`, a position
    // outside the grid gives the nearest cell instead of nothing. Nothing
    // without cells.
    std::optional<CellPosition> CellAtMap(int32_t x, int32_t y, bool nearest = false) const;
    // The tile under (x, y) of the map view or of the sheet view, as the
    // Select commands find it; nothing where no tile is.
    std::optional<int32_t> TileAtMap(int32_t x, int32_t y) const;
    std::optional<int32_t> TileAtSheet(int32_t x, int32_t y) const;
    // Where tile `tile` sits on the sheet view, in tiles across and down (so
    // TileAtSheet finds it again at that place times the zoomed tile size);
    // nothing when no such tile is drawn.
    std::optional<CellPosition> SheetPlaceOf(int32_t tile) const;
    // ">" (BWithA) or "<" (AWithB). A step named "Replace FROM by TO" when
    // the grid changes. Whenever the survivor TO names a tile, both
    // selections name it afterwards; a FROM naming no tile or naming TO
    // leaves the grid alone and is no step. A TO naming no tile changes
    // nothing but the redraw.
    RedrawResult Replace(ReplaceDirection direction);
    // Gives the cells new tiles of the current store in one undoable step
    // named `name`: `grid` holds a current tile number for every cell. When
    // `survivor` names a tile, both selections follow its pixels afterwards.
    // Cells whose number does not change cost nothing; a grid of the wrong
    // size or naming no tile throws QuarvelError with nothing changed.
    RedrawResult RewriteGrid(const std::string& name, const std::vector<uint16_t>& grid,
                              std::optional<int32_t> survivor = std::nullopt);

    // A stroke on a close-up: press, moves, release. The left button paints
    // the pen colour (joining consecutive positions inside the close-up by a
    // line), the right one picks it up. Each event counts for the buttons
    // held at that moment: a second button pressed on the same close-up
    // during a stroke goes on with it. Begin and Move say whether the
    // close-ups changed (only they are redrawn during a stroke); End writes
    // the tile into the map as one undoable step and refreshes everything.
    bool BeginStroke(CloseUp closeUp, PointerButtons held, int32_t x, int32_t y);
    bool MoveStroke(PointerButtons held, int32_t x, int32_t y);
    RedrawResult EndStroke();
    // A button released, `held` the buttons still down: the open stroke
    // ends (EndStroke) once none is; nothing while one still is, or without
    // a stroke.
    std::optional<RedrawResult> ReleaseStroke(PointerButtons held);
    bool StrokeOpen() const { return stroke_.has_value(); }

    // --- Merge assistant and palette (DocumentMerges.cpp) ------------------
    // Changes whenever the picture does (an edit, an undo, a load), so a tool
    // that computed something from it knows when to compute again.
    uint64_t PictureId() const { return picture_; }
    // The map's own colours: the picture's palette with entries 252 to 255 as
    // the loaded file had them, not the cursor colours shown in their place.
    PaletteColors MapPalette() const;
    // Copies for work done away from the document (another thread may read
    // them while the document goes on): the used tiles with their uses and
    // first cells in the map's own colours, and the plain map picture (no
    // overlays, the map's own colours). Linear in the tiles, or the map.
    // While flips count once (SetCountFlips) the catalog's tiles are the flip
    // classes: name its plans and candidates in the map's tile numbers with
    // PlanInStateTiles and CandidateInStateTiles before applying them here.
    TileCatalog MakeCatalog() const;
    // The same priced by `measure` instead of the document's.
    TileCatalog MakeCatalog(DamageMeasure measure) const;
    TIndexedImage PlainMapCopy() const;
    // Selects `tileA` as A and `tileB` as B through the same path as a click
    // on the sheet; a number that names no tile leaves that side alone.
    // Nothing when neither side changed and the map view shows the overlays
    // (an export leaves it plain).
    std::optional<RedrawResult> SelectTiles(int32_t tileA, int32_t tileB);
    // Merges tile `from` into tile `to` (every cell of `from` becomes `to`) as
    // one undoable step "Merge FROM into TO"; both selections then name the
    // survivor. Throws MergePlanError, with nothing changed, when either
    // number names no tile or both name the same.
    RedrawResult MergeTiles(int32_t from, int32_t to);
    // The same merge with flips (see PlanCellChanges): every cell of a tile
    // equal to `from` up to a flip takes `to` drawn in `flip`, composed with
    // how that tile mirrors `from`; named "Merge FROM into TO (flipped ...)".
    RedrawResult MergeTiles(int32_t from, int32_t to, Orientation flip);
    // Applies every step of `plan`, made for this map as it is now, as one
    // undoable step "Apply plan (N merges)". The engine checks the plan first:
    // tiles named by number and first cell, the tile size, no survivor merged
    // away; a plan that does not fit throws MergePlanError with nothing
    // changed. A plan without steps changes nothing but the redraw. A plan
    // with flips gives the merged cells the survivor mirrored as each step
    // and cell say, which may add tiles to the sheet (mirrors of survivors)
    // while the count with flips falls.
    RedrawResult ApplyPlan(const MergePlan& plan);
    // --- Merge rules: kept tiles, the transparent entry, the measure -------
    // Document state, not history: undo leaves them, loading a map clears
    // them. A kept tile is remembered by its pixels, so it stays kept when
    // merges renumber the tiles; painting it makes it another tile, not kept.
    // Every catalog (and so every plan and list of candidates) follows them,
    // and MergeTiles and ApplyPlan refuse to merge a kept tile away or to
    // move pixels of the transparent entry. The sheet and the map view mark
    // the kept tiles (KeptTileMarks); SetKept and KeepCells return the
    // redraw of those marks. SetKept refuses a tile that does not exist
    // with QuarvelError; KeepCells ignores the part outside the grid.
    RedrawResult SetKept(int32_t tile, bool kept);
    RedrawResult KeepCells(int32_t column, int32_t row, int32_t columns, int32_t rows);
    RedrawResult UnkeepAll();
    // Whether any tile is kept, whether or not the current map still has it.
    bool HasKeptTiles() const { return !keptPixels_.empty(); }
    bool IsKept(int32_t tile) const;
    // The kept tiles' numbers in the current cut, ascending. Linear in the tiles.
    std::vector<int32_t> KeptTiles() const;
    void SetTransparentEntry(int32_t entry);  // -1: none
    int32_t TransparentEntry() const { return transparent_; }
    // Changes whenever the kept tiles or the transparent entry do, so a tool
    // that planned under the old rules knows to plan again.
    uint64_t RulesId() const { return rules_; }
    void SetMeasure(DamageMeasure measure) { measure_ = measure; }
    DamageMeasure Measure() const { return measure_; }
    // The palette entry the pen paints with (0 to 255; others are refused
    // with QuarvelError), 0 at first. A right button on a close-up picks it
    // up; neither loading a map nor a tile-size change touches it. The
    // close-ups show it as the pointer.
    void SetPenColor(int32_t index);
    int32_t PenColor() const { return penColor_; }
    // Whether tiles that differ only by a flip count once: the count then
    // notes their classes under it ("(281 with flips)") from the
    // next redraw on, and catalogs (so plans and candidates) count and merge
    // classes. The sheet and the tile numbers stay as they are.
    void SetCountFlips(bool countFlips);
    bool CountsFlips() const { return countFlips_; }
    // The status texts as the next redraw would give them.
    StatusInfo CurrentInfo() const;

    // --- History ---------------------------------------------------------
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    // The name of the step the next undo or redo concerns, "" when none.
    std::string UndoName() const;
    std::string RedoName() const;
    // Gives back the picture, tile numbering, selections and tile size from
    // before (or after) the step. Nothing when there is nothing to undo/redo.
    std::optional<RedrawResult> Undo();
    std::optional<RedrawResult> Redo();

private:
    struct Stroke {
        CloseUp Side = CloseUp::A;
        int32_t Tile = 0;
        std::vector<uint8_t> Before;  // the slot as the stroke found it
        std::optional<std::pair<int32_t, int32_t>> Last;  // last pixel inside
    };

    // The redraw's texts with the budget and the flip count beside the tile
    // count, as the settings ask.
    RedrawResult WithCountNotes(RedrawResult result);
    // The marks of the kept tiles for the current cut, counted again only
    // when the picture, the tile size or the kept tiles changed.
    const KeptTileMarks& KeptMarks() const;
    // The marks the map view shows for the current selections and kept tiles.
    MapMarks ShownMarks() const;
    RedrawResult RefreshAndKeep();
    // Every view drawn again, no cut: for commands that changed nothing.
    RedrawResult RedrawAll();
    RedrawResult RedrawKept(uint32_t changes);
    // Ends a stroke still open, puts `settings` in force and redraws what
    // `changes` (ViewChangeBits) touch; every view after a stroke.
    RedrawResult ShowSettings(const ViewSettings& settings, uint32_t changes);
    std::optional<RedrawResult> SelectUnder(PointerButtons held, int32_t tile);
    // Sets both selections and redraws what they change; nothing when they
    // stay and the map view already shows their overlays.
    std::optional<RedrawResult> SelectPair(int32_t tileA, int32_t tileB);
    bool StrokeAt(PointerButtons held, int32_t x, int32_t y);
    void FinishOpenStroke();
    // Redraws the map plainly and hands it to `write` with palette entries 252
    // to 255 as the loaded file had them; the shown colours come back after,
    // also when `write` throws.
    void WritePlainMap(const std::function<void(const TIndexedImage&)>& write);
    // Applies `step` (cells of the current picture) as one undoable step
    // named `name`, both selections then following `survivor`'s pixels if it
    // names a tile; a step without cells only redraws.
    RedrawResult RecordStep(EditStep step, const std::string& name, std::optional<int32_t> survivor);
    RedrawResult MergeOne(int32_t from, int32_t to, std::optional<Orientation> flip);
    // Makes the picture hold the step's cells (after it or before it), cuts,
    // sorts, then sets the selections: `selection` if given, else both to
    // the tile equal to `survivor` if any.
    RedrawResult ApplyCells(const EditStep& step, bool after, const StepSelection* selection,
                             const std::vector<uint8_t>* survivor);
    // Cuts the plain picture again at the selection's tile size, sets the
    // selection and redraws once: a tile-size change and its undo and redo.
    RedrawResult CutAtSize(const StepSelection& selection);
    void AddCountNotes(StatusInfo& info) const;
    // The flip classes of the current cut, counted once per cut.
    int32_t FlipClassCount() const;
    StepSelection CurrentSelection() const;

    EditingState state_;
    int32_t penColor_ = 0;
    ViewPictures pictures_;
    ViewSettings settings_;

    // The class count and the cut it was counted for (picture and tile size).
    mutable int32_t flipClasses_ = -1;
    mutable uint64_t flipClassesPicture_ = 0;
    mutable int32_t flipClassesTileSize_ = 0;
    // The seams of the last catalog made under the shape measure and the cut
    // (picture, tile size, flips) they belong to: catalogs of the same cut
    // share them.
    mutable std::shared_ptr<const SeamContext> seams_;
    mutable uint64_t seamsPicture_ = 0;
    mutable int32_t seamsTileSize_ = 0;
    mutable bool seamsFlips_ = false;
    std::string colorNote_;
    std::string path_;
    std::array<Rgb, ReservedEntryCount> fileReserved_{};  // as the loaded file had them
    uint64_t picture_ = 0;                // identifies the picture's content
    uint64_t exportedPicture_ = 0;
    uint64_t nextPicture_ = 1;

    EditHistory history_;
    std::optional<Stroke> stroke_;
    std::set<std::string, std::less<>> keptPixels_;  // each kept tile's bytes
    int32_t transparent_ = -1;
    uint64_t rules_ = 0;
    // KeptMarks and what they were counted for.
    mutable KeptTileMarks keptMarks_;
    mutable bool keptMarksCounted_ = false;
    mutable uint64_t keptMarksPicture_ = 0;
    mutable int32_t keptMarksTileSize_ = 0;
    mutable uint64_t keptMarksRules_ = 0;
    bool countFlips_ = false;
    DamageMeasure measure_ = DamageMeasure::Shape;
};

}  // namespace quarvel
