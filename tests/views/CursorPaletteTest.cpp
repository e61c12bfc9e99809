/*
 * Checks the colour conversions and the four palette entries that ApplyCursorColors reserves.
 * ColorToRgb and RgbToColor come first because the palette checks depend on the same byte order:
 * red lowest, then green, then blue. The later tests write colours into an image and read them
 * back through ReadPalette, so they judge what the image really stores.
 */
#include "views/CursorPalette.h"

#include "ViewTestMaps.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

struct ColorCase {
    TColor Color;
    Rgb Expected;
};

TEST(CursorPalette, SplitsColorsAsBlueGreenRedWithTopByteIgnored) {
    const ColorCase cases[] = {
        {0x000000FF, {255, 0, 0}},     {0x00FF0000, {0, 0, 255}},   {0x0000FF00, {0, 255, 0}},
        {clLime, {0, 255, 0}},         {clYellow, {255, 255, 0}},   {0x00123456, {0x56, 0x34, 0x12}},
        {0xFF123456, {0x56, 0x34, 0x12}},
    };
    for (const ColorCase& c : cases)
        EXPECT_EQ(ColorToRgb(c.Color), c.Expected) << std::hex << c.Color;
}

TEST(CursorPalette, RgbToColorIsTheInverseOnTheLowThreeBytes) {
    EXPECT_EQ(RgbToColor(Rgb{255, 0, 0}), 0x000000FFu);
    EXPECT_EQ(RgbToColor(Rgb{0, 0, 255}), 0x00FF0000u);
    EXPECT_EQ(RgbToColor(ColorToRgb(0xAB123456)), 0x00123456u);
}

TEST(CursorPalette, WritesTheFourReservedEntriesAndNothingElse) {
    // The pixels already hold the reserved indices 252 and 255. Recolouring has to work through
    // the palette alone, as rewritten pixels would show in the last comparison.
    TIndexedImage image = test::FilledImage(3, 2, 252);
    image.PixelRow(1)[2] = 255;
    PaletteColors before{};
    // Red equals the index, so no two entries are alike and a write to a wrong entry is noticed.
    for (int i = 0; i < 256; ++i)
        before[i] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x5A)};
    image.WritePalette(before);
    const std::vector<uint8_t> pixelsBefore = test::AllPixels(image);

    ApplyCursorColors(image, 0x000000FF, 0x00FF0000);

    const PaletteColors after = image.ReadPalette();
    EXPECT_EQ(after[255], (Rgb{255, 0, 0}));
    EXPECT_EQ(after[254], (Rgb{0, 0, 255}));
    EXPECT_EQ(after[253], (Rgb{192, 192, 192}));
    EXPECT_EQ(after[252], (Rgb{240, 240, 240}));
    for (int i = 0; i < 252; ++i)
        EXPECT_EQ(after[i], before[i]) << "entry " << i;
    EXPECT_EQ(test::AllPixels(image), pixelsBefore);
}

TEST(CursorPalette, AppliesToAnEmptyPicture) {
    TIndexedImage image;
    ApplyCursorColors(image, clLime, clYellow);
    EXPECT_EQ(image.ReadPalette()[255], (Rgb{0, 255, 0}));
    EXPECT_EQ(image.ReadPalette()[254], (Rgb{255, 255, 0}));
    EXPECT_TRUE(image.IsEmpty());
}

}  // namespace
}  // namespace quarvel
