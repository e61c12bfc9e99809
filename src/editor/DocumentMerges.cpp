// The document's commands for the merge assistant and the palette window.

#include "editor/Document.h"

#include "tiles/FlipClasses.h"
#include "tiles/MergeApply.h"
#include "views/DrawMap.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace quarvel {

// Fills in the reserved entries on a local palette, so the picture goes on showing the cursor
// colours. The index i counts from the first reserved entry: 0 gives entry 252 and 3 gives 255.
// Without a map the palette is returned just as it was read.
PaletteColors Document::MapPalette() const {
    PaletteColors palette = pictures_.ImageMap.ReadPalette();
    if (HasMap())
        for (size_t i = 0; i < fileReserved_.size(); ++i)
            palette[FirstReservedEntry + i] = fileReserved_[i];
    return palette;
}

TileCatalog Document::MakeCatalog() const { return MakeCatalog(measure_); }

TileCatalog Document::MakeCatalog(DamageMeasure measure) const {
    CatalogOptions options;
    options.Measure = measure;
    options.Kept = KeptTiles();
    options.Transparent = transparent_;
    options.Flips = countFlips_;
    // Seams are handed on only when picture, tile size and flip counting all match the catalog
    // they came from. Kept tiles, the transparent entry and the measure are not part of this test,
    // so changing one of those still lets the seams be shared.
    const bool sameCut = seamsPicture_ == picture_ && seamsTileSize_ == state_.TileSize && seamsFlips_ == countFlips_;
    if (sameCut)
        options.Seams = seams_;
    TileCatalog catalog = MakeTileCatalog(state_, MapPalette(), options);
    // A catalog that comes back without seams leaves the stored ones and their key alone, so a
    // later catalog of the same cut can still use them.
    if (catalog.Seams != nullptr) {
        seams_ = catalog.Seams;
        seamsPicture_ = picture_;
        seamsTileSize_ = state_.TileSize;
        seamsFlips_ = countFlips_;
    }
    return catalog;
}

namespace {

// The view owns nothing and holds only while the tile's slot stays in place. The length is given
// explicitly because palette entry 0 is an ordinary byte here and must not end the string. The
// set's transparent comparison looks such a view up without building a string; storing one copies
// the bytes.
std::string_view BytesOf(const uint8_t* slot, int32_t size) {
    return std::string_view(reinterpret_cast<const char*>(slot), size_t(size));
}

[[noreturn]] void ThrowNoSuchEntry(int32_t entry) {
    throw QuarvelError("Palette entry " + std::to_string(entry) + " does not exist; entries run from 0 to 255.");
}

}  // namespace

// The number becomes pixels here, and only the pixels are stored. The slot's bytes are read only
// after the range and null checks have passed.
RedrawResult Document::SetKept(int32_t tile, bool kept) {
    const uint8_t* slot = TileSlot(state_, tile);
    if (tile < 0 || tile >= state_.TileCount || slot == nullptr)
        throw QuarvelError("There is no tile " + std::to_string(tile) + " to keep: the map has " +
                           std::to_string(state_.TileCount) + " tiles.");
    const std::string_view pixels = BytesOf(slot, TileBytes(state_));
    const auto at = keptPixels_.find(pixels);
    // The rules number moves only on a real change: keeping the same tile twice raises it once, so
    // tools that watch RulesId do not plan again for nothing. The redraw follows either way.
    if (kept && at == keptPixels_.end()) {
        keptPixels_.emplace(pixels);
        ++rules_;
    }
    if (!kept && at != keptPixels_.end()) {
        keptPixels_.erase(at);
        ++rules_;
    }
    return RedrawKept(0);
}

RedrawResult Document::KeepCells(int32_t column, int32_t row, int32_t columns, int32_t rows) {
    // The insert reports whether the bytes were new, so an area with four different tiles, one of
    // them already kept, raises the rules number by three.
    for (int32_t tile : TilesUsedInCells(state_, column, row, columns, rows))
        if (keptPixels_.emplace(BytesOf(TileSlot(state_, tile), TileBytes(state_))).second)
            ++rules_;
    return RedrawKept(0);
}

// Also forgets pixels that no tile of the current cut has, such as tiles kept at another tile
// size.
RedrawResult Document::UnkeepAll() {
    if (!keptPixels_.empty()) {
        keptPixels_.clear();
        ++rules_;
    }
    return RedrawKept(0);
}

bool Document::IsKept(int32_t tile) const {
    const uint8_t* slot = TileSlot(state_, tile);
    return tile >= 0 && tile < state_.TileCount && slot != nullptr &&
           keptPixels_.count(BytesOf(slot, TileBytes(state_))) != 0;
}

// Walking the numbers upwards gives the ascending order that the binary searches in CheckRules and
// CheckFlipRules depend on. With nothing kept, the scan over the tiles is skipped.
std::vector<int32_t> Document::KeptTiles() const {
    std::vector<int32_t> kept;
    if (keptPixels_.empty())
        return kept;
    for (int32_t tile = 0; tile < state_.TileCount; ++tile) {
        const uint8_t* slot = TileSlot(state_, tile);
        if (slot != nullptr && keptPixels_.count(BytesOf(slot, TileBytes(state_))) != 0)
            kept.push_back(tile);
    }
    return kept;
}

const KeptTileMarks& Document::KeptMarks() const {
    // The counted flag is needed for the first call, when the stored picture and rules numbers are
    // 0 and could match the document's own. A new transparent entry also moves the rules number
    // and so causes a recount.
    if (!keptMarksCounted_ || keptMarksPicture_ != picture_ || keptMarksTileSize_ != state_.TileSize ||
        keptMarksRules_ != rules_) {
        keptMarks_ = MakeKeptTileMarks(KeptTiles(), state_.TileCount, pictures_.ImageMap.Palette());
        keptMarksCounted_ = true;
        keptMarksPicture_ = picture_;
        keptMarksTileSize_ = state_.TileSize;
        keptMarksRules_ = rules_;
    }
    return keptMarks_;
}

MapMarks Document::ShownMarks() const {
    MapMarks marks = MapMarksFor(state_, true, settings_.ModeA, settings_.ModeB);
    marks.Kept = KeptMarks();
    return marks;
}

void Document::SetTransparentEntry(int32_t entry) {
    // -1 passes, as it means no entry. A refused number throws before either the rules number or
    // the entry changes.
    if (entry < -1 || entry > 255)
        ThrowNoSuchEntry(entry);
    if (entry != transparent_)
        ++rules_;
    transparent_ = entry;
}

namespace {

// Refuses a plan that would merge a kept tile away or move pixels of the
// transparent entry, before anything changes. Steps that name no tile are
// left to the engine's own check, which names them.
void CheckRules(const EditingState& state, const std::vector<int32_t>& kept, int32_t transparent,
                const MergePlan& plan) {
    for (const MergeStep& step : plan.Steps) {
        const uint8_t* from = TileSlot(state, step.From);
        const uint8_t* to = TileSlot(state, step.To);
        if (from == nullptr || to == nullptr || step.From >= state.TileCount || step.To >= state.TileCount)
            continue;
        if (std::binary_search(kept.begin(), kept.end(), step.From))
            throw MergePlanError("Tile " + std::to_string(step.From) + " is kept: it cannot be merged away.");
        // With no transparent entry the loop body never runs. Otherwise both tiles must have the
        // entry at exactly the same pixels: with entry 5, a pixel going from 5 to 7 or from 7 to 5
        // is refused, while 3 to 7 or 5 to 5 passes.
        for (int32_t i = 0; transparent >= 0 && i < TileBytes(state); ++i)
            if ((from[i] == transparent) != (to[i] == transparent))
                throw MergePlanError("Merging tile " + std::to_string(step.From) + " into tile " +
                                     std::to_string(step.To) + " would move pixels of the transparent entry " +
                                     std::to_string(transparent) + ".");
    }
}

// The same for a plan with flips, cell by cell: no cell of a kept tile
// changes, and the transparent entry stays where it was in every cell.
void CheckFlipRules(const EditingState& state, const std::vector<int32_t>& kept, int32_t transparent,
                    const std::vector<CellChange>& changes) {
    std::vector<uint8_t> drawn(size_t(TileBytes(state)));
    for (const CellChange& change : changes) {
        if (std::binary_search(kept.begin(), kept.end(), int32_t(change.Before)))
            throw MergePlanError("Tile " + std::to_string(change.Before) + " is kept: it cannot be merged away.");
        if (transparent < 0)
            continue;
        // The survivor is compared as the cell will draw it, not as it is stored. A tile with the
        // entry only along its left edge can therefore take a survivor with it only along the
        // right edge, provided the flip swaps left and right.
        OrientTile(TileSlot(state, change.After), state.TileSize, change.Flip, drawn.data());
        const uint8_t* from = TileSlot(state, change.Before);
        for (size_t i = 0; i < drawn.size(); ++i)
            if ((from[i] == transparent) != (drawn[i] == transparent))
                throw MergePlanError("Merging tile " + std::to_string(change.Before) + " into tile " +
                                     std::to_string(change.After) + " flipped " + OrientationName(change.Flip) +
                                     " would move pixels of the transparent entry " + std::to_string(transparent) +
                                     ".");
    }
}

// The cells a plan with flips changes as a step: each cell's tile before,
// and the survivor drawn as the cell now draws it after.
EditStep StepFromChanges(const EditingState& state, const std::vector<CellChange>& changes) {
    EditStep step;
    step.MapTilesX = state.MapTilesX;
    const size_t tileBytes = size_t(TileBytes(state));
    std::map<std::pair<uint16_t, Orientation>, uint32_t> pooled;
    std::vector<uint8_t> drawn(tileBytes);
    const auto poolIndex = [&](uint16_t tile, Orientation how) {
        // The new index is the pool's size before the insert, so it equals the drawing's position
        // in step.Pool, counted in tiles. Pixels must be appended exactly when a pair is added, or
        // the two drift apart. For two cells going from tile 7 to a flipped tile 3, tile 7 gets
        // index 0 and the flipped tile 3 gets 1: ContentBefore is {0, 0} and ContentAfter {1, 1}.
        auto [place, added] = pooled.try_emplace({tile, how}, uint32_t(pooled.size()));
        if (added) {
            OrientTile(TileSlot(state, tile), state.TileSize, how, drawn.data());
            step.Pool.insert(step.Pool.end(), drawn.begin(), drawn.end());
        }
        return place->second;
    };
    for (const CellChange& change : changes) {
        // The three lists run in parallel: the same position in each describes one cell.
        step.Cells.push_back(uint32_t(change.Cell));
        step.ContentBefore.push_back(poolIndex(change.Before, Orientation::AsIs));
        step.ContentAfter.push_back(poolIndex(change.After, change.Flip));
    }
    return step;
}

std::string MergeName(int32_t from, int32_t to) {
    return "Merge " + std::to_string(from) + " into " + std::to_string(to);
}

}  // namespace

TIndexedImage Document::PlainMapCopy() const {
    // The shown picture may have overlays in its pixels, so the cells are drawn again, plain, over
    // a copy; the view's own picture is untouched.
    TIndexedImage copy = pictures_.ImageMap;
    DrawMap(state_, copy, false, settings_.ModeA, settings_.ModeB);
    copy.WritePalette(MapPalette());
    return copy;
}

std::optional<RedrawResult> Document::SelectTiles(int32_t tileA, int32_t tileB) {
    // Must come first: ending a stroke writes its tile into the map and can change the tile count
    // that the numbers are tested against. With 10 tiles, asking for 12 and 3 leaves A as it is
    // and sets B to 3.
    FinishOpenStroke();
    const auto names = [this](int32_t tile) { return tile >= 0 && tile < state_.TileCount; };
    // Both sides at once, then one redraw: the sheet's select path for two.
    return SelectPair(names(tileA) ? tileA : state_.TileA, names(tileB) ? tileB : state_.TileB);
}

RedrawResult Document::MergeTiles(int32_t from, int32_t to) {
    return MergeOne(from, to, std::nullopt);
}

RedrawResult Document::MergeTiles(int32_t from, int32_t to, Orientation flip) {
    return MergeOne(from, to, flip);
}

RedrawResult Document::MergeOne(int32_t from, int32_t to, std::optional<Orientation> flip) {
    // An open stroke is written into the map before the first cells are taken, so the plan below
    // describes the map as the merge will find it.
    FinishOpenStroke();
    const std::vector<CellPosition> first = FirstCells(state_);
    for (int32_t tile : {from, to})
        if (tile < 0 || size_t(tile) >= first.size())
            throw MergePlanError("There is no tile " + std::to_string(tile) + " to merge: the map has " +
                                 std::to_string(first.size()) + " tiles.");
    if (from == to)
        throw MergePlanError("Tile " + std::to_string(from) + " cannot be merged into itself.");
    // A plan of one step, so a single merge takes the same checked path as a whole plan.
    MergePlan plan;
    plan.TileSize = state_.TileSize;
    plan.TileCount = state_.TileCount;
    // One merge takes one tile away: a map of 40 tiles gives 39 for both.
    plan.Budget = plan.Reached = state_.TileCount - 1;
    plan.Flips = flip.has_value();
    MergeStep step;
    step.From = from;
    step.To = to;
    step.FromCell = first[size_t(from)];
    step.ToCell = first[size_t(to)];
    step.Flip = flip.value_or(Orientation::AsIs);
    plan.Steps.push_back(step);
    // Tests whether a flip was given, not which one: AsIs still takes this branch and so also
    // reaches the tiles that mirror `from`, while no flip at all merges by tile number alone.
    if (flip) {
        const std::vector<CellChange> changes = PlanCellChanges(state_, plan);
        CheckFlipRules(state_, KeptTiles(), transparent_, changes);
        return RecordStep(StepFromChanges(state_, changes),
                          MergeName(from, to) + (*flip == Orientation::AsIs
                                                     ? std::string(" with its flips")
                                                     : std::string(" flipped ") + OrientationName(*flip)),
                          to);
    }
    CheckRules(state_, KeptTiles(), transparent_, plan);
    const std::vector<CellChange> changes = PlanCellChanges(state_, plan);
    std::vector<uint16_t> grid = state_.TileMap;
    for (const CellChange& change : changes)
        grid[size_t(change.Cell)] = change.After;
    return RewriteGrid(MergeName(from, to), grid, to);
}

RedrawResult Document::ApplyPlan(const MergePlan& plan) {
    FinishOpenStroke();
    // Runs before the rule checks because it refuses a plan that does not fit, and CheckFlipRules
    // reads the tiles of the returned changes without testing them. It also comes before the test
    // for an empty plan, so a plan without steps is checked too.
    const std::vector<CellChange> changes = PlanCellChanges(state_, plan);
    if (plan.Flips)
        CheckFlipRules(state_, KeptTiles(), transparent_, changes);
    else
        CheckRules(state_, KeptTiles(), transparent_, plan);
    if (plan.Steps.empty())
        return RedrawAll();
    const size_t merges = plan.Steps.size();
    const std::string name = "Apply plan (" + std::to_string(merges) + (merges == 1 ? " merge)" : " merges)");
    // Taking the last step is valid only because an empty plan has already returned. Its survivor
    // is the one both selections follow.
    if (plan.Flips)
        return RecordStep(StepFromChanges(state_, changes), name, plan.Steps.back().To);
    std::vector<uint16_t> grid = state_.TileMap;
    for (const CellChange& change : changes)
        grid[size_t(change.Cell)] = change.After;
    return RewriteGrid(name, grid, plan.Steps.back().To);
}

void Document::SetPenColor(int32_t index) {
    if (index < 0 || index > 255)
        ThrowNoSuchEntry(index);
    penColor_ = index;
}

// The stored class count stays valid, since it depends on the cut and not on this setting. The
// seams are keyed by the setting, so the next catalog does not reuse those made under the other
// one.
void Document::SetCountFlips(bool countFlips) { countFlips_ = countFlips; }

int32_t Document::FlipClassCount() const {
    // A selection redraws without cutting; only a new picture or size counts again.
    if (flipClasses_ < 0 || flipClassesPicture_ != picture_ || flipClassesTileSize_ != state_.TileSize) {
        flipClasses_ = FindFlipClasses(state_).Count;
        flipClassesPicture_ = picture_;
        flipClassesTileSize_ = state_.TileSize;
    }
    return flipClasses_;
}

void Document::AddCountNotes(StatusInfo& info) const {
    // The classes are counted only when they will be shown; otherwise the note is built without a
    // flip count.
    const std::optional<int32_t> withFlips =
        countFlips_ && HasMap() ? std::optional<int32_t>(FlipClassCount()) : std::nullopt;
    info.InfoNotes = CountNotes(withFlips, settings_.TileBudget);
}

StatusInfo Document::CurrentInfo() const {
    // Takes the tile uses from the last drawing, so asking for the texts neither cuts nor redraws
    // the map.
    StatusInfo info = UpdateInfo(state_, pictures_.ImageMap, settings_.MapZoom, pictures_.Drawn.TileUses);
    AddCountNotes(info);
    return info;
}

}  // namespace quarvel
