// The map view lays the overlays over the plain picture while it shows it;
// what it shows must be exactly what DrawMap with the overlays writes.

#include "views/DrawMap.h"

#include "ViewTestMaps.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quarvel {
namespace {

using test::AllPixels;
using test::StateWithGrid;

struct GridCase {
    const char* Name;
    int32_t TileSize;
    int32_t TilesX, TilesY;
    int32_t ExtraWidth, ExtraHeight;  // strips narrower than a tile
    std::vector<uint16_t> Grid;
    int32_t TileCount;
    int32_t Capacity;
};

// The plain picture of the case: every cell drawn from the store, the strips
// and anything the grid cannot fill left at 250.
TIndexedImage PlainMap(const EditingState& state, const GridCase& grid) {
    TIndexedImage map = test::FilledImage(grid.TilesX * grid.TileSize + grid.ExtraWidth,
                                              grid.TilesY * grid.TileSize + grid.ExtraHeight, 250);
    DrawMap(state, map, false, DisplayMode::Cursor, DisplayMode::Cursor);
    return map;
}

const GridCase Grids[] = {
    {"8-pixel tiles with strips", 8, 5, 3, 5, 3, {0, 1, 2, 1, 0, 3, 3, 1, 2, 0, 4, 0, 1, 1, 2}, 5, 1024},
    {"16-pixel tiles", 16, 3, 2, 0, 0, {2, 0, 1, 1, 2, 0}, 3, 1024},
    {"16-pixel tiles with strips", 16, 2, 2, 7, 9, {0, 1, 1, 0}, 2, 1024},
    // A tile number past the store: such cells are left as the picture has them.
    {"a cell outside the store", 8, 3, 1, 0, 0, {0, 5, 1}, 2, 4},
    {"24-pixel tiles", 24, 2, 2, 3, 0, {0, 1, 1, 0}, 2, 1024},
};

// Every mode pair and every kind of selection, on every grid: the composed
// map equals DrawMap's picture with the overlays.
TEST(ComposeMap, ShowsWhatDrawMapWithTheOverlaysWrites) {
    const DisplayMode modes[] = {DisplayMode::Cursor, DisplayMode::Solo, DisplayMode::None};
    const std::pair<int32_t, int32_t> selections[] = {{0, 1}, {1, 1}, {2, 0}, {7, 0}, {0, 5}, {1, 9}};
    for (const GridCase& grid : Grids) {
        EditingState state =
            StateWithGrid(grid.TileSize, grid.TilesX, grid.TilesY, grid.Grid, grid.TileCount, grid.Capacity);
        const TIndexedImage plain = PlainMap(state, grid);
        for (const auto& [a, b] : selections)
            for (DisplayMode modeA : modes)
                for (DisplayMode modeB : modes) {
                    state.TileA = a;
                    state.TileB = b;
                    TIndexedImage drawn = plain;
                    DrawMap(state, drawn, true, modeA, modeB);
                    const TIndexedImage shown = ComposeMap(state, plain, MapMarksFor(state, true, modeA, modeB));
                    EXPECT_EQ(AllPixels(shown), AllPixels(drawn))
                        << grid.Name << ", A " << a << " B " << b << ", modes " << int(modeA) << int(modeB);
                    EXPECT_EQ(shown.ReadPalette(), plain.ReadPalette());
                }
        // No marks: the picture itself.
        EXPECT_EQ(AllPixels(ComposeMap(state, plain, MapMarks{})), AllPixels(plain)) << grid.Name;
    }
}

// The view asks for the part it shows: any stretch of any row is the same
// stretch of the whole composed row.
TEST(ComposeMap, AnyStretchOfARowIsThatStretchOfTheWholeRow) {
    std::mt19937 random(7u);
    for (const GridCase& grid : Grids) {
        EditingState state =
            StateWithGrid(grid.TileSize, grid.TilesX, grid.TilesY, grid.Grid, grid.TileCount, grid.Capacity);
        state.TileA = 1;
        state.TileB = 0;
        const TIndexedImage plain = PlainMap(state, grid);
        for (DisplayMode modeA : {DisplayMode::Cursor, DisplayMode::Solo}) {
            const MapMarks marks = MapMarksFor(state, true, modeA, DisplayMode::Cursor);
            const TIndexedImage whole = ComposeMap(state, plain, marks);
            for (int trial = 0; trial < 200; ++trial) {
                const int32_t y = int32_t(random() % uint32_t(plain.Height()));
                int32_t x0 = int32_t(random() % uint32_t(plain.Width() + 1));
                int32_t x1 = int32_t(random() % uint32_t(plain.Width() + 1));
                if (x0 > x1)
                    std::swap(x0, x1);
                std::vector<uint8_t> stretch(size_t(x1 - x0) + 1, 77);
                ComposeMapRow(state, plain, marks, y, x0, x1, stretch.data());
                EXPECT_EQ(std::vector<uint8_t>(stretch.begin(), stretch.end() - 1),
                          std::vector<uint8_t>(whole.PixelRow(y) + x0, whole.PixelRow(y) + x1))
                    << grid.Name << " row " << y << " from " << x0 << " to " << x1;
                EXPECT_EQ(stretch.back(), 77) << "wrote past the stretch";
            }
        }
    }
}

// Without a grid (no map, or a tile size the kernels do not serve) the view
// shows the picture as it is.
TEST(ComposeMap, WithoutAGridShowsThePicture) {
    EditingState state = StateWithGrid(8, 0, 0, {}, 0);
    const TIndexedImage picture = test::FilledImage(12, 5, 33);
    MapMarks marks;
    marks.A = 0;
    marks.Solo = true;
    EXPECT_EQ(AllPixels(ComposeMap(state, picture, marks)), AllPixels(picture));
    EditingState odd = StateWithGrid(12, 1, 1, {0}, 1);
    EXPECT_EQ(AllPixels(ComposeMap(odd, picture, marks)), AllPixels(picture));
}

}  // namespace
}  // namespace quarvel
