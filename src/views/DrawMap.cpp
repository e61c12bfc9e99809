/*
 * Draws the map as palette indices, with tiles A and B dithered in the cursor entries or, in solo
 * mode, everything else hidden under a checker. DrawMap writes the cells from the tile store into
 * the picture itself. ComposeMapRow instead lays the marks over a picture already drawn and writes
 * to a separate row, which lets ComposeMap leave its source as it is. Both take the extent of the
 * grid from DrawableCells and use the same patterns; the kept tiles are marked only when
 * composing.
 */
#include "views/DrawMap.h"

#include "views/CursorPalette.h"
#include "views/TileRows.h"

#include <algorithm>

namespace quarvel {

// Kept is not set here. A tile whose mode is None gets no mark, so with A solo and B at None, B's
// cells are hidden like the rest.
MapMarks MapMarksFor(const EditingState& state, bool showSelection, DisplayMode modeA, DisplayMode modeB) {
    MapMarks marks;
    if (!showSelection)
        return marks;
    if (modeA != DisplayMode::None)
        marks.A = state.TileA;
    if (modeB != DisplayMode::None)
        marks.B = state.TileB;
    marks.Solo = modeA == DisplayMode::Solo || modeB == DisplayMode::Solo;
    return marks;
}

namespace {

using namespace tilerows;


// The part of the grid that can be drawn without leaving the picture, the
// grid or the store.
struct CellsToDraw {
    int32_t Columns = 0;
    int32_t Rows = 0;
    int64_t Slots = 0;
};

// Divides by TileSize, so both callers ask FitsWords first.
CellsToDraw DrawableCells(const EditingState& state, const TIndexedImage& map) {
    CellsToDraw cells;
    const int32_t size = state.TileSize;
    cells.Columns = std::min(state.MapTilesX, map.Width() / size);
    cells.Rows = std::min(state.MapTilesY, map.Height() / size);
    // Has to come before the division by MapTilesX, which may be zero.
    if (cells.Columns <= 0 || cells.Rows <= 0)
        return CellsToDraw{};
    // Only full rows of the grid count: 25 entries at 10 per row give 2. Rows can become 0 here
    // while Columns stays positive, so callers must test it too.
    const int64_t gridRows = int64_t(state.TileMap.size()) / state.MapTilesX;
    cells.Rows = int32_t(std::min<int64_t>(cells.Rows, gridRows));
    cells.Slots = UsableSlots(state.Tiles.size(), size, state.TileCapacity);
    return cells;
}

// FixedWords is TileSize / 8 known at compile time for the two sizes the
// editor uses, so that the row kernels unroll; 0 takes runtimeWords. The
// picture is written row by row, left to right: writing a cell's rows one
// below the other would hit the same cache set on every row of a picture
// whose width is a power of two.
template <int32_t FixedWords>
void DrawCells(const EditingState& state, TIndexedImage& map, const CellsToDraw& cells,
               const MapMarks& marks, int32_t runtimeWords) {
    const int32_t words = FixedWords != 0 ? FixedWords : runtimeWords;
    const int32_t size = 8 * words;
    const size_t tileBytes = size_t(size) * size_t(size);
    const size_t stride = size_t(map.Width());
    // Without marks the row loop below needs no comparisons per cell.
    const bool plain = marks.A < 0 && marks.B < 0 && !marks.Solo;
    const CursorDithers cursor = MakeCursorDithers(CursorIndexA, CursorIndexB);
    const CheckerWords checker = MakeChecker(HideIndexLight, HideIndexDark);

    // Locals, not references: the picture's bytes may alias anything, and
    // every store would otherwise force these to be read again.
    const int32_t markA = marks.A;
    const int32_t markB = marks.B;
    const bool solo = marks.Solo;
    const int64_t slots = cells.Slots;
    const int32_t columns = cells.Columns;
    const uint16_t* grid = state.TileMap.data();
    const uint8_t* store = state.Tiles.data();
    uint8_t* pixels = map.Pixels();

    for (int32_t row = 0; row < cells.Rows; ++row) {
        const uint16_t* gridRow = grid + size_t(row) * size_t(state.MapTilesX);
        for (int32_t y = 0; y < size; ++y) {
            uint8_t* target = pixels + (size_t(row) * size_t(size) + size_t(y)) * stride;
            // Row y of slot 0; adding tile * tileBytes gives the same row of any slot. With tiles
            // of 8, row 2 of tile 3 begins at 16 + 192 = 208.
            const uint8_t* slotRows = store + size_t(y) * size_t(size);
            if (plain) {
                for (int32_t column = 0; column < columns; ++column) {
                    const int32_t tile = gridRow[column];
                    // A grid entry beyond the usable slots is skipped, and the picture keeps the
                    // pixels it had there.
                    if (tile < slots)
                        CopyRow(slotRows + size_t(tile) * tileBytes, words, target + size_t(column) * size);
                }
                continue;
            }
            // The y inside the cell is enough for the patterns: a cell begins at a multiple of 8,
            // so they run on unbroken from cell to cell.
            const int parity = y & 1;
            const uint64_t hidden = checker.Row[y & 7];
            for (int32_t column = 0; column < columns; ++column) {
                const int32_t tile = gridRow[column];
                if (tile >= slots)
                    continue;
                const uint8_t* source = slotRows + size_t(tile) * tileBytes;
                uint8_t* cell = target + size_t(column) * size;
                // Grid entries are 0 to 65535, so a negative mark matches no cell.
                const bool isA = tile == markA;
                const bool isB = tile == markB;
                if (!isA && !isB) {
                    if (solo)
                        FillRow(words, cell, hidden);
                    else
                        CopyRow(source, words, cell);
                } else if (solo) {
                    // In solo mode the selected tile is shown without dither; the hidden cells
                    // around it set it off.
                    CopyRow(source, words, cell);
                } else {
                    // One tile can be both A and B, so the dither is chosen by the two flags
                    // together.
                    const DitherWords& dither = cursor.For(isA, isB);
                    BlendRow(source, words, cell, dither.Keep[parity], dither.Cursor[parity]);
                }
            }
        }
    }
}

}  // namespace

void DrawMap(const EditingState& state, TIndexedImage& map, bool showSelection, DisplayMode modeA,
             DisplayMode modeB) {
    if (!FitsWords(state.TileSize))
        return;
    const CellsToDraw cells = DrawableCells(state, map);
    if (cells.Rows <= 0 || cells.Columns <= 0)
        return;
    const MapMarks marks = MapMarksFor(state, showSelection, modeA, modeB);
    // The sizes 8 and 16 get loops with a fixed word count; other sizes give the same picture
    // through the general one.
    switch (state.TileSize) {
    case 8:
        DrawCells<1>(state, map, cells, marks, 1);
        break;
    case 16:
        DrawCells<2>(state, map, cells, marks, 2);
        break;
    default:
        DrawCells<0>(state, map, cells, marks, state.TileSize / 8);
        break;
    }
}

// Writes the pixels x0 to x1 - 1 of picture row y, with target[0] standing for x0. The tiles'
// pixels come from the picture and not from the store, so it should hold them unmarked.
void ComposeMapRow(const EditingState& state, const TIndexedImage& map, const MapMarks& marks, int32_t y,
                   int32_t x0, int32_t x1, uint8_t* target) {
    const uint8_t* source = map.PixelRow(y);
    const int32_t size = state.TileSize;
    // Stays at zero columns for a tile size that does not fit words, which leads to the plain copy
    // below.
    CellsToDraw cells;
    if (FitsWords(size))
        cells = DrawableCells(state, map);
    const bool marked = marks.A >= 0 || marks.B >= 0 || marks.Solo || !marks.Kept.Tiles.empty();
    // The test on Columns also keeps a tile size of zero out of the division.
    const int32_t cellRow = cells.Columns > 0 ? y / size : 0;
    if (!marked || cells.Columns <= 0 || cellRow >= cells.Rows) {
        std::copy(source + x0, source + x1, target);
        return;
    }
    // Cells begin at multiples of 8, so the patterns' phases inside a cell
    // are those of the picture's own coordinates; one pattern row of 8 bytes
    // serves the whole picture row.
    const CursorDithers cursor = MakeCursorDithers(CursorIndexA, CursorIndexB);
    uint8_t hidden[8];
    StoreWord(hidden, MakeChecker(HideIndexLight, HideIndexDark).Row[y & 7]);
    const int parity = y & 1;
    const uint16_t* gridRow = state.TileMap.data() + size_t(cellRow) * size_t(state.MapTilesX);
    const int32_t cellsEnd = cells.Columns * size;
    int32_t x = x0;
    while (x < x1) {
        // Right of the last whole cell there is no grid entry to look up; the rest is copied as it
        // is.
        if (x >= cellsEnd) {
            std::copy(source + x, source + x1, target + (x - x0));
            break;
        }
        const int32_t column = x / size;
        // Each step ends at the cell's edge or at x1. With tiles of 16, the span 20 to 40 is done
        // as 20 to 32 and 32 to 40.
        const int32_t end = std::min(x1, (column + 1) * size);
        const int32_t tile = gridRow[column];
        const bool isA = tile == marks.A;
        const bool isB = tile == marks.B;
        const bool selected = isA || isB;
        uint8_t* out = target + (x - x0);
        const bool hides = marks.Solo && !selected;
        // Three cases show the picture unchanged: an entry outside the store, even in solo mode, a
        // selected tile in solo mode, and an unselected one otherwise.
        if (tile >= cells.Slots || (marks.Solo && selected) || (!marks.Solo && !selected)) {
            std::copy(source + x, source + end, out);
        } else if (hides) {
            for (int32_t at = x; at < end; ++at)
                out[at - x] = hidden[at & 7];
        } else {
            const DitherWords& dither = cursor.For(isA, isB);
            uint8_t keep[8];
            uint8_t over[8];
            StoreWord(keep, dither.Keep[parity]);
            StoreWord(over, dither.Cursor[parity]);
            // The index is the picture's x, so a span that starts in the middle of a cell still
            // meets the pattern in step.
            for (int32_t at = x; at < end; ++at)
                out[at - x] = keep[at & 7] != 0 ? source[at] : over[at & 7];
        }
        // Comes last, so that the mark lies over the copied or dithered pixels; hidden cells get
        // none.
        if (!hides && tile < cells.Slots && marks.Kept.Has(tile)) {
            const int32_t left = column * size;
            // Positions are passed relative to the cell: with tiles of 16, y = 37 and x = 20
            // become row 5 and column 4.
            MarkKeptRow(marks.Kept, size, y - cellRow * size, x - left, end - left, out);
        }
        x = end;
    }
}

TIndexedImage ComposeMap(const EditingState& state, const TIndexedImage& map, const MapMarks& marks) {
    // The copy brings the palette and the size along, and rows are composed from the untouched
    // map.
    TIndexedImage shown = map;
    for (int32_t y = 0; y < map.Height(); ++y)
        ComposeMapRow(state, map, marks, y, 0, map.Width(), shown.PixelRow(y));
    return shown;
}

void DrawDitheredTile(const uint8_t* tile, int32_t tileSize, TIndexedImage& target, int32_t left, int32_t top,
                      uint8_t first, uint8_t second) {
    if (!FitsWords(tileSize) || left < 0 || top < 0)
        return;
    // A tile that would stick out is not drawn at all, rather than clipped. The 64-bit sums cannot
    // overflow for a large left or top.
    if (int64_t(left) + tileSize > target.Width() || int64_t(top) + tileSize > target.Height())
        return;
    const size_t stride = size_t(target.Width());
    uint8_t* corner = target.Pixels() + size_t(top) * stride + size_t(left);
    DitherSquare(tile, tileSize / 8, corner, stride, MakeDither(first, second));
}

}  // namespace quarvel
