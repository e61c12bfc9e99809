/*
 * Checks the texts and sizes that UpdateInfo derives from a state, a picture and a zoom, and the
 * notes that CountNotes builds. Tile count and selected numbers come from the state, the entries
 * from counting cells of its grid, and the view size from the picture and the zoom. The tests
 * compare finished strings, so wording and spacing are fixed too.
 */
#include "views/StatusInfo.h"

#include "ViewTestMaps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quarvel {
namespace {

using test::StateWithGrid;

TEST(UpdateInfo, TheEmptyEditorShowsZeroEverywhere) {
    EditingState state;
    state.TileSize = 16;
    state.TileA = 7;  // kept in the state, but not shown while there are no tiles
    const StatusInfo info = UpdateInfo(state, TIndexedImage(), 2);
    EXPECT_EQ(info.Info, "0 tiles");
    EXPECT_EQ(info.InfoTileA, "Id:0 (0 entries)");
    EXPECT_EQ(info.InfoTileB, "Id:0 (0 entries)");
    EXPECT_EQ(info.MapViewWidth, 0);
    EXPECT_EQ(info.MapViewHeight, 0);
}

struct InfoCase {
    const char* Name;
    int32_t TileA;
    int32_t TileB;
    const char* InfoTileA;
    const char* InfoTileB;
};

TEST(UpdateInfo, CountsTheCellsOfEachSelection) {
    // Tile 0 in three cells, tile 1 in two, tile 2 in one.
    const InfoCase cases[] = {
        {"most used and second", 0, 1, "Id:0 (3 entries)", "Id:1 (2 entries)"},
        {"no singular form", 2, 2, "Id:2 (1 entries)", "Id:2 (1 entries)"},
        {"selections left at and above the count", 3, 70000, "Id:3 (0 entries)", "Id:70000 (0 entries)"},
        {"one live, one stale", 1, 1024, "Id:1 (2 entries)", "Id:1024 (0 entries)"},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EditingState state = StateWithGrid(16, 3, 2, {0, 0, 1, 0, 2, 1}, 3);
        // A stale selection keeps its number in the text and counts nothing: 3 equals the tile
        // count, and 70000 cannot even occur in the 16-bit cells. The empty editor differs, as it
        // shows 0 instead of the stored 7.
        state.TileA = c.TileA;
        state.TileB = c.TileB;
        const StatusInfo info = UpdateInfo(state, test::FilledImage(48, 32, 0), 2);
        EXPECT_EQ(info.Info, "3 tiles");
        EXPECT_EQ(info.InfoTileA, c.InfoTileA);
        EXPECT_EQ(info.InfoTileB, c.InfoTileB);
    }
}

TEST(UpdateInfo, OneTileIsStillPlural) {
    EditingState state = StateWithGrid(8, 1, 1, {0}, 1);
    EXPECT_EQ(UpdateInfo(state, test::FilledImage(8, 8, 0), 2).Info, "1 tiles");
}

TEST(UpdateInfo, TheMapViewIsTheWholePictureTimesTheZoom) {
    EditingState state = StateWithGrid(16, 6, 3, std::vector<uint16_t>(18, 0), 1);
    // The 6 x 3 grid of 16 px tiles covers only 96 x 48 of the 100 x 60 pixels, but the view
    // includes the leftover strips: 100 * 3 = 300 and 60 * 3 = 180, not 288 and 144.
    const StatusInfo info = UpdateInfo(state, test::FilledImage(100, 60, 0), 3);
    EXPECT_EQ(info.MapViewWidth, 300);
    EXPECT_EQ(info.MapViewHeight, 180);
    EXPECT_EQ(info.InfoTileA, "Id:0 (18 entries)");
}

TEST(UpdateInfo, APictureSmallerThanATileKeepsItsSizeButHasNoTiles) {
    EditingState state = StateWithGrid(16, 0, 0, {}, 0);
    // No 16 px tile fits a width of 7, yet the view is still 7 * 4 = 28 by 100 * 4 = 400.
    const StatusInfo info = UpdateInfo(state, test::FilledImage(7, 100, 0), 4);
    EXPECT_EQ(info.Info, "0 tiles");
    EXPECT_EQ(info.InfoTileA, "Id:0 (0 entries)");
    EXPECT_EQ(info.MapViewWidth, 28);
    EXPECT_EQ(info.MapViewHeight, 400);
}

TEST(CountNotes, NameTheCountWithFlipsThenTheBudget) {
    struct Case {
        std::optional<int32_t> WithFlips;
        std::optional<int32_t> Budget;
        std::string Notes;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {281, std::nullopt, "(281 with flips)"},
        {std::nullopt, 256, "(budget 256)"},
        {281, 256, "(281 with flips) (budget 256)"},
    };
    // A missing value leaves neither text nor a stray space; the separating blank appears only
    // when both notes do.
    for (const Case& c : cases)
        EXPECT_EQ(CountNotes(c.WithFlips, c.Budget), c.Notes);
}

}  // namespace
}  // namespace quarvel
