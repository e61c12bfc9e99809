/*
 * Holds the sample map to what it should offer: its size, enough tiles with close look-alikes
 * among them, and a form that `convert` reproduces byte for byte.
 */
#include "cli/CliTestSupport.h"

#include "imaging/BmpReader.h"
#include "tiles/SliceMap.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

int DifferingPixels(const uint8_t* a, const uint8_t* b, int32_t bytes) {
    int count = 0;
    for (int32_t i = 0; i < bytes; ++i)
        count += a[i] != b[i];
    return count;
}

TEST(SampleMap, IsA512By384MapOf16PixelTilesWithNearDuplicatesToMerge) {
    const TIndexedImage map = ReadBmpFile(SampleMapPath());
    ASSERT_EQ(map.Width(), 512);
    ASSERT_EQ(map.Height(), 384);
    EditingState state;
    // The defaults come first because SliceMap reads its settings from the state; the tile size is
    // left as they set it.
    SetStartDefaults(state);
    SliceMap(state, map);
    ASSERT_GT(state.TileCount, 20);

    // Starting b at a + 1 counts each pair once and never compares a tile with itself.
    int nearPairs = 0;
    const int32_t bytes = TileBytes(state);
    for (int32_t a = 0; a < state.TileCount; ++a)
        for (int32_t b = a + 1; b < state.TileCount; ++b)
            nearPairs += DifferingPixels(TileSlot(state, a), TileSlot(state, b), bytes) <= 2;
    EXPECT_GE(nearPairs, 3);
}

TEST(SampleMap, IsAlreadyWhatTheEditorExports) {
    TempDir dir;

    const CliResult result = RunCli({"convert", SampleMapPath(), dir.Path("again.bmp")});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(ReadFileBytes(dir.Path("again.bmp")), ReadFileBytes(SampleMapPath()));
}

}  // namespace
}  // namespace quarvel::test
