#include "editor/Document.h"

#include "editor/Refresh.h"
#include "imaging/PictureFile.h"
#include "tiles/CutMap.h"
#include "views/StatusInfo.h"
#include "views/DrawMap.h"
#include "views/DrawTile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace quarvel {

namespace {

bool IsUsedTile(const EditingState& state, int32_t tile) { return tile >= 0 && tile < state.TileCount; }

// A step whose cells go from the tiles of the current grid to those of `grid`.
// Each distinct tile is kept once in the pool, whichever side needs it.
EditStep StepFromGrid(const EditingState& state, const std::vector<uint16_t>& grid) {
    EditStep step;
    step.MapTilesX = state.MapTilesX;
    const size_t tileBytes = size_t(TileBytes(state));
    std::map<uint16_t, uint32_t> pooled;
    auto poolIndex = [&](uint16_t tile) {
        auto [place, added] = pooled.try_emplace(tile, uint32_t(pooled.size()));
        if (added) {
            const uint8_t* slot = TileSlot(state, tile);
            step.Pool.insert(step.Pool.end(), slot, slot + tileBytes);
        }
        return place->second;
    };
    for (size_t cell = 0; cell < grid.size(); ++cell) {
        if (grid[cell] == state.TileMap[cell])
            continue;
        step.Cells.push_back(uint32_t(cell));
        step.ContentBefore.push_back(poolIndex(state.TileMap[cell]));
        step.ContentAfter.push_back(poolIndex(grid[cell]));
    }
    step.Cells.shrink_to_fit();
    step.ContentBefore.shrink_to_fit();
    step.ContentAfter.shrink_to_fit();
    step.Pool.shrink_to_fit();
    return step;
}

std::string SizeName(int32_t tileSize) {
    return std::to_string(tileSize) + "x" + std::to_string(tileSize);
}

// The tile pixel under a close-up position; the quotients truncate toward
// zero, so less than one tile pixel left of or above the close-up still
// counts as column or row 0.
std::optional<std::pair<int32_t, int32_t>> CloseUpPixel(int32_t tileSize, int32_t width, int32_t height, int32_t x,
                                                         int32_t y) {
    if (tileSize <= 0)
        return std::nullopt;
    const int32_t pixelWidth = width / tileSize;
    const int32_t pixelHeight = height / tileSize;
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    const int32_t column = x / pixelWidth;
    const int32_t row = y / pixelHeight;
    if (column < 0 || row < 0 || column >= tileSize || row >= tileSize)
        return std::nullopt;
    return std::make_pair(column, row);
}

}  // namespace

Document::Document(size_t historyBytes) : history_(historyBytes) {
    SetStartDefaults(state_);
    // The store exists from the first refresh on; every command relies on it.
    RefreshAndKeep();
}

RedrawResult Document::WithCountNotes(RedrawResult result) {
    AddCountNotes(result.Info);
    return result;
}

RedrawResult Document::RefreshAndKeep() {
    // Between commands the cut in force is that of the picture (a stroke
    // has been finished), so its marks hold for the new cut too.
    const KeptTileMarks kept = KeptMarks();
    return WithCountNotes(RefreshAll(state_, pictures_, settings_, kept));
}

RedrawResult Document::RedrawAll() { return WithCountNotes(RedrawViews(state_, pictures_, settings_, Cut::Same, KeptMarks())); }

StepSelection Document::CurrentSelection() const { return {state_.TileSize, state_.TileA, state_.TileB}; }

// ---------------------------------------------------------------------------
// File

RedrawResult Document::Load(const std::string& path, ColorReduction colors) {
    TIndexedImage map = ReadPictureFile(path, colors);
    std::string colorNote = ColorReductionNote(map.Origin, map.CountUsedIndices());
    const PaletteColors palette = map.ReadPalette();
    std::array<Rgb, ReservedEntryCount> reserved{};
    for (size_t i = 0; i < reserved.size(); ++i)
        reserved[i] = palette[FirstReservedEntry + i];
    EditingState cut = CutMap(map, state_.TileSize);

    // From here on nothing can fail before the new map is in place. The
    // stroke belongs to the old map; it is dropped with it.
    pictures_.ImageMap = std::move(map);
    AdoptCut(state_, std::move(cut));
    state_.TileA = 0;
    state_.TileB = 0;
    stroke_.reset();
    fileReserved_ = reserved;
    path_ = path;
    colorNote_ = std::move(colorNote);
    picture_ = nextPicture_++;
    exportedPicture_ = picture_;
    history_.Clear();
    keptPixels_.clear();
    transparent_ = -1;
    ++rules_;
    return WithCountNotes(RedrawViews(state_, pictures_, settings_, Cut::New, KeptMarks()));
}

void Document::WritePlainMap(const std::function<void(const TIndexedImage&)>& write) {
    if (!HasMap())
        throw NoMapError();
    FinishOpenStroke();
    // The picture holds the plain map already; the view shows it so too
    // until the next redraw, whether or not the writing succeeds.
    pictures_.Drawn.Marks = MapMarks{};

    // The file gets the map's own colours in the reserved entries; the shown
    // picture keeps the cursor colours, whatever the writer does.
    const PaletteColors shown = pictures_.ImageMap.ReadPalette();
    pictures_.ImageMap.WritePalette(MapPalette());
    try {
        write(pictures_.ImageMap);
    } catch (...) {
        pictures_.ImageMap.WritePalette(shown);
        throw;
    }
    pictures_.ImageMap.WritePalette(shown);
}

void Document::Export(const std::string& path) {
    WritePlainMap([&path](const TIndexedImage& map) { WritePictureFile(map, path); });
    path_ = path;
    exportedPicture_ = picture_;
}

TiledExportResult Document::ExportTiled(const std::string& path, int32_t columns, bool flips) {
    TiledExportOptions options;
    options.TileSize = state_.TileSize;
    options.Columns = columns;
    options.Flips = flips;
    TiledExportResult result;
    WritePlainMap([&](const TIndexedImage& map) { result = ExportTiledMap(map, path, options); });
    return result;
}

// ---------------------------------------------------------------------------
// View settings

std::optional<RedrawResult> Document::SetViewSettings(const ViewSettings& settings) {
    const ViewSettings& old = settings_;
    uint32_t changes = 0;
    if (settings.ModeA != old.ModeA || settings.ModeB != old.ModeB)
        changes |= ChangedModes;
    if (settings.MapZoom != old.MapZoom)
        changes |= ChangedMapZoom;
    if (settings.Sheet != old.Sheet || settings.TilesetZoom != old.TilesetZoom)
        changes |= ChangedSheetRoom;
    if (settings.ColorA != old.ColorA || settings.ColorB != old.ColorB)
        changes |= ChangedColors;
    const bool texts = settings.TileBudget != old.TileBudget;
    if (changes == 0 && !texts) {
        settings_ = settings;
        return std::nullopt;
    }
    return ShowSettings(settings, changes);
}

RedrawResult Document::Redraw() { return ShowSettings(settings_, 0); }

RedrawResult Document::ShowSettings(const ViewSettings& settings, uint32_t changes) {
    // The stroke ends as it was drawn; the new settings show its result.
    const bool stroked = StrokeOpen();
    FinishOpenStroke();
    settings_ = settings;
    RedrawResult result = RedrawKept(changes);
    if (stroked)
        result.Views = AllViews;
    return result;
}

RedrawResult Document::RedrawKept(uint32_t changes) {
    return WithCountNotes(RedrawChanged(state_, pictures_, settings_, changes, KeptMarks()));
}

RedrawResult Document::Refresh() {
    FinishOpenStroke();
    return RefreshAndKeep();
}

// ---------------------------------------------------------------------------
// Commands

RedrawResult Document::ChangeTileSize(int32_t tileSize) {
    CheckTileSize(tileSize);
    FinishOpenStroke();
    const StepSelection before = CurrentSelection();
    // The same size would cut the same tiles again: only the selections go
    // back to 0.
    if (tileSize == state_.TileSize) {
        state_.TileA = 0;
        state_.TileB = 0;
        return RedrawKept(ChangedSelection);
    }
    RedrawResult result = CutAtSize({tileSize, 0, 0});
    if (HasMap()) {
        EditStep step;
        step.Name = "Tile size " + SizeName(tileSize);
        step.Before = before;
        step.After = CurrentSelection();
        step.PictureBefore = picture_;
        step.PictureAfter = picture_;
        history_.Add(std::move(step));
    }
    return result;
}

std::optional<CellPosition> Document::CellAtMap(int32_t x, int32_t y, bool nearest) const {
    if (settings_.MapZoom <= 0 || state_.TileSize <= 0 || state_.MapTilesX <= 0 || state_.MapTilesY <= 0)
        return std::nullopt;
    // The quotients truncate toward zero: less than a cell left of or above
    // the view still counts as column or row 0, as selecting has always had it.
    int32_t column = (x / settings_.MapZoom) / state_.TileSize;
    int32_t row = (y / settings_.MapZoom) / state_.TileSize;
    if (nearest) {
        column = std::clamp(column, 0, state_.MapTilesX - 1);
        row = std::clamp(row, 0, state_.MapTilesY - 1);
    }
    if (column < 0 || column >= state_.MapTilesX || row < 0 || row >= state_.MapTilesY)
        return std::nullopt;
    return CellPosition{column, row};
}

std::optional<int32_t> Document::TileAtMap(int32_t x, int32_t y) const {
    const std::optional<CellPosition> cell = CellAtMap(x, y);
    if (!cell)
        return std::nullopt;
    return state_.TileMap[size_t(cell->Row) * size_t(state_.MapTilesX) + size_t(cell->Column)];
}

std::optional<int32_t> Document::TileAtSheet(int32_t x, int32_t y) const {
    // The sheet rejects every position outside it before dividing.
    const SheetLayout& sheet = pictures_.Drawn.Layout;
    if (x < 0 || x >= sheet.ViewWidth || y < 0 || y >= sheet.ViewHeight)
        return std::nullopt;
    const int32_t cell = state_.TileSize * settings_.TilesetZoom;
    if (cell <= 0)
        return std::nullopt;
    const int32_t columns = sheet.ViewWidth / cell;
    const int32_t tile = (y / cell) * columns + x / cell;
    if (tile < 0 || tile >= state_.TileCount)
        return std::nullopt;
    return tile;
}

std::optional<CellPosition> Document::SheetPlaceOf(int32_t tile) const {
    const int32_t cell = state_.TileSize * settings_.TilesetZoom;
    const int32_t columns = cell > 0 ? pictures_.Drawn.Layout.ViewWidth / cell : 0;
    if (tile < 0 || tile >= state_.TileCount || columns <= 0)
        return std::nullopt;
    return CellPosition{tile % columns, tile / columns};
}

std::optional<RedrawResult> Document::SelectAtMap(PointerButtons held, int32_t x, int32_t y) {
    const std::optional<int32_t> tile = TileAtMap(x, y);
    return tile ? SelectUnder(held, *tile) : std::nullopt;
}

std::optional<RedrawResult> Document::SelectAtSheet(PointerButtons held, int32_t x, int32_t y) {
    const std::optional<int32_t> tile = TileAtSheet(x, y);
    return tile ? SelectUnder(held, *tile) : std::nullopt;
}

std::optional<RedrawResult> Document::SelectUnder(PointerButtons held, int32_t tile) {
    if (tile < 0 || tile >= state_.TileCount || (!held.Left && !held.Right))
        return std::nullopt;
    return SelectPair(held.Left ? tile : state_.TileA, held.Right ? tile : state_.TileB);
}

std::optional<RedrawResult> Document::SelectPair(int32_t tileA, int32_t tileB) {
    // The same selection shows the same views: a drag inside one cell draws
    // nothing. Only after an export, which leaves the map plain, does it
    // bring the overlays back.
    const bool overlaysShown = pictures_.Drawn.Marks == ShownMarks();
    if (tileA == state_.TileA && tileB == state_.TileB && overlaysShown)
        return std::nullopt;
    state_.TileA = tileA;
    state_.TileB = tileB;
    return RedrawKept(ChangedSelection);
}

RedrawResult Document::Replace(ReplaceDirection direction) {
    FinishOpenStroke();
    const bool bWithA = direction == ReplaceDirection::BWithA;
    const int32_t from = bWithA ? state_.TileB : state_.TileA;
    const int32_t to = bWithA ? state_.TileA : state_.TileB;
    // A survivor that names no tile changes nothing: the grid stays, and so
    // do the selections; only the refresh runs.
    if (!IsUsedTile(state_, to))
        return RedrawAll();
    // A tile replaced by itself, or a stale `from` (a selection left behind
    // by a merge, whose slot spread over the map would corrupt it), leaves
    // the grid alone; both selections still go to the survivor.
    if (!IsUsedTile(state_, from) || from == to) {
        state_.TileA = to;
        state_.TileB = to;
        return RedrawAll();
    }
    std::vector<uint16_t> grid = state_.TileMap;
    for (uint16_t& entry : grid)
        if (entry == uint16_t(from))
            entry = uint16_t(to);
    return RewriteGrid("Replace " + std::to_string(from) + " by " + std::to_string(to), grid, to);
}

RedrawResult Document::RewriteGrid(const std::string& name, const std::vector<uint16_t>& grid,
                                    std::optional<int32_t> survivor) {
    FinishOpenStroke();
    if (grid.size() != state_.TileMap.size())
        throw QuarvelError("The new grid has " + std::to_string(grid.size()) + " cells; the map has " +
                           std::to_string(state_.TileMap.size()) + ".");
    for (uint16_t entry : grid)
        if (!IsUsedTile(state_, entry))
            throw QuarvelError("The new grid names tile " + std::to_string(entry) + ", which the map does not have.");

    return RecordStep(StepFromGrid(state_, grid), name, survivor);
}

RedrawResult Document::RecordStep(EditStep step, const std::string& name, std::optional<int32_t> survivor) {
    if (!step.ChangesPicture())
        return RedrawAll();
    step.Name = name;
    step.Before = CurrentSelection();
    step.PictureBefore = picture_;
    step.PictureAfter = nextPicture_++;

    std::vector<uint8_t> survivorPixels;
    if (survivor && IsUsedTile(state_, *survivor))
        survivorPixels = CopyOfTileSlot(state_, *survivor);
    RedrawResult result = ApplyCells(step, true, nullptr, survivorPixels.empty() ? nullptr : &survivorPixels);
    step.After = CurrentSelection();
    history_.Add(std::move(step));
    return result;
}

RedrawResult Document::ApplyCells(const EditStep& step, bool after, const StepSelection* selection,
                                   const std::vector<uint8_t>* survivor) {
    // The picture is plain between commands: the cells go straight in.
    TIndexedImage& map = pictures_.ImageMap;
    WriteStepCells(step, after, map);
    EditingState cut;
    try {
        cut = CutMap(map, state_.TileSize);
    } catch (...) {
        // Out of memory: the picture goes back to the grid still in force.
        WriteStepCells(step, !after, map);
        throw;
    }
    // Nothing below can fail.
    AdoptCut(state_, std::move(cut));
    if (selection != nullptr) {
        state_.TileA = selection->TileA;
        state_.TileB = selection->TileB;
    } else if (survivor != nullptr) {
        const int32_t found = FindTileByPixels(state_, *survivor);
        if (found >= 0) {
            state_.TileA = found;
            state_.TileB = found;
        }
    }
    picture_ = after ? step.PictureAfter : step.PictureBefore;
    return WithCountNotes(RedrawViews(state_, pictures_, settings_, Cut::New, KeptMarks()));
}

RedrawResult Document::CutAtSize(const StepSelection& selection) {
    // The picture is plain between commands, but a refresh is what writes
    // a painted slot back: drawing it plainly first keeps the two in step.
    DrawMap(state_, pictures_.ImageMap, false, settings_.ModeA, settings_.ModeB);
    // Refused (over the tile limit) or out of memory: the old cut stays, and
    // the plain picture still matches it.
    AdoptCut(state_, CutMap(pictures_.ImageMap, selection.TileSize));
    state_.TileA = selection.TileA;
    state_.TileB = selection.TileB;
    return WithCountNotes(RedrawViews(state_, pictures_, settings_, Cut::New, KeptMarks()));
}

// ---------------------------------------------------------------------------
// Strokes

bool Document::BeginStroke(CloseUp closeUp, PointerButtons held, int32_t x, int32_t y) {
    // A second button pressed during a stroke on the same close-up is part
    // of it: the event counts for the buttons held now, and the stroke stays
    // one step.
    if (stroke_ && stroke_->Side == closeUp)
        return StrokeAt(held, x, y);
    if (stroke_)
        EndStroke();
    Stroke stroke;
    stroke.Side = closeUp;
    stroke.Tile = closeUp == CloseUp::A ? state_.TileA : state_.TileB;
    stroke.Before = CopyOfTileSlot(state_, stroke.Tile);
    stroke_ = std::move(stroke);
    return StrokeAt(held, x, y);
}

bool Document::MoveStroke(PointerButtons held, int32_t x, int32_t y) {
    if (!stroke_)
        return false;
    return StrokeAt(held, x, y);
}

bool Document::StrokeAt(PointerButtons held, int32_t x, int32_t y) {
    Stroke& stroke = *stroke_;
    const int32_t size = state_.TileSize;
    const auto pixel = CloseUpPixel(size, settings_.CloseUpWidth, settings_.CloseUpHeight, x, y);
    uint8_t* slot = TileSlot(state_, stroke.Tile);
    if (!pixel || slot == nullptr) {
        // Leaving the close-up ends the line: coming back starts a new one.
        stroke.Last.reset();
        return false;
    }
    bool changed = false;
    if (held.Left) {
        const uint8_t pen = uint8_t(penColor_ & 0xFF);
        // Every pixel of the line from the last position to this one, so a
        // quick stroke leaves no gaps (Bresenham's walk, both ends included).
        auto [x0, y0] = stroke.Last.value_or(*pixel);
        const auto [x1, y1] = *pixel;
        const int32_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int32_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int32_t error = dx + dy;
        while (true) {
            slot[y0 * size + x0] = pen;
            if (x0 == x1 && y0 == y1)
                break;
            const int32_t twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
        // The sheet shows the slot as it was until the stroke ends: the next
        // redraw draws it whole.
        pictures_.Drawn.SheetDrawn = false;
        DrawTile(state_, pictures_.ImageTileset, pictures_.ImageTileA, state_.TileA);
        DrawTile(state_, pictures_.ImageTileset, pictures_.ImageTileB, state_.TileB);
        changed = true;
    }
    if (held.Right)
        penColor_ = slot[pixel->second * size + pixel->first];
    stroke.Last = *pixel;
    return changed;
}

RedrawResult Document::EndStroke() {
    if (!stroke_)
        return RefreshAndKeep();
    const Stroke stroke = std::move(*stroke_);
    stroke_.reset();

    // The step holds the tile before and after the stroke and the cells that
    // use it; a stroke that changed nothing a cell shows is no step.
    EditStep step;
    const std::vector<uint8_t> after = CopyOfTileSlot(state_, stroke.Tile);
    if (IsUsedTile(state_, stroke.Tile) && after != stroke.Before) {
        step.MapTilesX = state_.MapTilesX;
        for (size_t cell = 0; cell < state_.TileMap.size(); ++cell)
            if (state_.TileMap[cell] == uint16_t(stroke.Tile))
                step.Cells.push_back(uint32_t(cell));
        step.ContentBefore.assign(step.Cells.size(), 0);
        step.ContentAfter.assign(step.Cells.size(), 1);
        step.Pool = stroke.Before;
        step.Pool.insert(step.Pool.end(), after.begin(), after.end());
    }
    step.Before = CurrentSelection();
    RedrawResult result = RefreshAndKeep();
    if (step.ChangesPicture()) {
        step.Name = "Paint tile " + std::to_string(stroke.Tile);
        step.After = CurrentSelection();
        step.PictureBefore = picture_;
        picture_ = nextPicture_++;
        step.PictureAfter = picture_;
        history_.Add(std::move(step));
    }
    return result;
}

std::optional<RedrawResult> Document::ReleaseStroke(PointerButtons held) {
    if (!stroke_ || held.Left || held.Right)
        return std::nullopt;
    return EndStroke();
}

void Document::FinishOpenStroke() {
    if (stroke_)
        EndStroke();
}

// ---------------------------------------------------------------------------
// History

std::string Document::UndoName() const { return CanUndo() ? history_.NextUndo().Name : std::string(); }

std::string Document::RedoName() const { return CanRedo() ? history_.NextRedo().Name : std::string(); }

std::optional<RedrawResult> Document::Undo() {
    FinishOpenStroke();
    if (!history_.CanUndo())
        return std::nullopt;
    const EditStep& step = history_.NextUndo();
    RedrawResult result = step.ChangesPicture() ? ApplyCells(step, false, &step.Before, nullptr)
                                                 : CutAtSize(step.Before);
    history_.StepBack();
    return result;
}

std::optional<RedrawResult> Document::Redo() {
    FinishOpenStroke();
    if (!history_.CanRedo())
        return std::nullopt;
    const EditStep& step = history_.NextRedo();
    RedrawResult result = step.ChangesPicture() ? ApplyCells(step, true, &step.After, nullptr)
                                                 : CutAtSize(step.After);
    history_.StepForward();
    return result;
}

}  // namespace quarvel
