/*
 * Checks the in-memory indexed picture: its size, its one-byte pixels and its 256-entry palette.
 * Many tests start from NumberedImage, whose pixel values tell their own position, so a lost or
 * shifted pixel shows up as a wrong number. Palettes are written separately from pixels, and the
 * resize and fill tests choose them so that the index expected for white is unambiguous.
 */
#include "imaging/TIndexedImage.h"
#include "imaging/QuarvelError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quarvel {
namespace {

PaletteColors GreyRamp() {
    PaletteColors palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
    return palette;
}

TIndexedImage NumberedImage(int32_t width, int32_t height) {
    TIndexedImage image;
    // Resize has to come first, because a new image has no rows to write to. With y * 16 + x,
    // values stay distinct up to 16 x 16; row 1, column 2 holds 18.
    image.Resize(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.PixelRow(y)[x] = uint8_t(y * 16 + x);
    return image;
}

TEST(TIndexedImage, StartsEmptyWithBlackPaletteAndNoTraits) {
    TIndexedImage image;
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_TRUE(image.IsEmpty());
    for (const Rgb& entry : image.ReadPalette())
        EXPECT_EQ(entry, (Rgb{0, 0, 0}));
    EXPECT_FALSE(image.CoreHeader);
    EXPECT_FALSE(image.TopDown);
    EXPECT_EQ(image.XPelsPerMeter, 0);
    EXPECT_EQ(image.YPelsPerMeter, 0);
}

TEST(TIndexedImage, ResizeToSameSizeChangesNothing) {
    TIndexedImage image = NumberedImage(3, 2);
    image.WritePalette(GreyRamp());
    // The address is kept as well as the values, so a Resize that reallocates and copies equal
    // pixels would fail here.
    const uint8_t* before = image.PixelRow(0);
    image.Resize(3, 2);
    EXPECT_EQ(image.PixelRow(0), before);
    EXPECT_EQ(image.PixelRow(1)[2], 18);
    EXPECT_EQ(image.ReadPalette(), GreyRamp());
}

TEST(TIndexedImage, ResizeKeepsOverlapAndFillsNewPixelsWithNearestWhite) {
    TIndexedImage image = NumberedImage(4, 4);
    PaletteColors palette = GreyRamp();
    // White moves from entry 255 to entry 40, so a fill that assumes a fixed index instead of
    // searching the palette is caught.
    palette[255] = Rgb{0, 0, 0};
    palette[40] = Rgb{255, 255, 255};
    image.WritePalette(palette);

    // Narrower and taller at once: rows shrink from 4 to 2 bytes, so the kept pixels change
    // offset, while rows 4 and 5 are new.
    image.Resize(2, 6);

    ASSERT_EQ(image.Width(), 2);
    ASSERT_EQ(image.Height(), 6);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(image.PixelRow(y)[x], y * 16 + x);
    for (int32_t y = 4; y < 6; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(image.PixelRow(y)[x], 40);
    EXPECT_EQ(image.ReadPalette(), palette);
}

TEST(TIndexedImage, ZeroHeightKeepsWidthAndHasNoRows) {
    TIndexedImage image;
    image.Resize(5, 0);
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_THROW(image.PixelRow(0), std::out_of_range);
}

TEST(TIndexedImage, RowsOutsideThePictureAreErrors) {
    TIndexedImage image = NumberedImage(2, 2);
    EXPECT_THROW(image.PixelRow(-1), std::out_of_range);
    EXPECT_THROW(image.PixelRow(2), std::out_of_range);
    EXPECT_NO_THROW(image.PixelRow(1));
}

TEST(TIndexedImage, RowAccessWritesThroughToThePicture) {
    TIndexedImage image;
    image.Resize(2, 2);
    image.PixelRow(0)[0] = 7;
    EXPECT_EQ(image.Pixels()[0], 7);
    // Rows lie back to back without padding: with width 2, row 1 starts 2 bytes after row 0.
    EXPECT_EQ(image.PixelRow(0) + 2, image.PixelRow(1));
}

TEST(TIndexedImage, ImpossibleResizesFailAndLeaveThePictureAsItWas) {
    TIndexedImage image = NumberedImage(3, 3);
    EXPECT_THROW(image.Resize(-1, 3), QuarvelError);
    // Each side is a valid int32_t; only their product, about 4.6e18 pixels, is impossible.
    EXPECT_THROW(image.Resize(INT32_MAX, INT32_MAX), QuarvelError);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(image.PixelRow(2)[2], 34);
}

TEST(TIndexedImage, FillWhiteUsesTheOnlyWhiteEntry) {
    TIndexedImage image = NumberedImage(4, 3);
    PaletteColors palette{};
    palette[15] = Rgb{255, 255, 255};
    image.WritePalette(palette);
    image.FillWhite();
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(image.PixelRow(y)[x], 15);
}

TEST(TIndexedImage, FillWhiteWithoutWhiteTakesTheNearestColor) {
    TIndexedImage image = NumberedImage(2, 1);
    PaletteColors palette{};
    palette[3] = Rgb{200, 200, 200};
    // Off white by 5, 15 and 5, against 55 per channel for entry 3, so entry 9 must win.
    palette[9] = Rgb{250, 240, 250};
    image.WritePalette(palette);
    image.FillWhite();
    EXPECT_EQ(image.PixelRow(0)[0], 9);
}

TEST(TIndexedImage, PaletteOperationsNeverTouchPixels) {
    TIndexedImage image = NumberedImage(3, 2);
    image.WritePalette(GreyRamp());
    EXPECT_EQ(image.PixelRow(1)[1], 17);

    TIndexedImage source;
    PaletteColors first{};
    first[1] = Rgb{1, 2, 3};
    source.WritePalette(first);
    image.CopyPaletteFrom(source);
    EXPECT_EQ(image.ReadPalette()[1], (Rgb{1, 2, 3}));

    // The second copy must replace colours that an earlier copy already brought in.
    PaletteColors second = first;
    second[1] = Rgb{9, 8, 7};
    source.WritePalette(second);
    image.CopyPaletteFrom(source);
    EXPECT_EQ(image.ReadPalette(), second);
    EXPECT_EQ(image.PixelRow(1)[1], 17);
}

}  // namespace
}  // namespace quarvel
