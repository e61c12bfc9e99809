/*
 * Compares what the zoomed view paints, pixel by pixel, with colours looked up straight from the
 * indexed picture, and checks the mouse signals it sends. The expected colour at a view position
 * comes from dividing the position by the zoom factor. Most paint tests go through Render, which
 * needs no visible window; one uses grab to cover the widget's own paint path. The view is given
 * the address of its picture, so the picture is declared first and outlives it.
 */
#include "GuiTestSupport.h"

#include "app/TZoomedImage.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace quarvel::test {
namespace {

TIndexedImage Numbered(int32_t width, int32_t height) {
    TIndexedImage image;
    image.Resize(width, height);
    image.WritePalette(DistinctPalette());
    // 11 shares no factor with 256, so indices repeat only after 256 pixels, and in the small
    // pictures here no two pixels have the same one. A 2 x 2 picture gets 0, 11, 22 and 33.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.PixelRow(y)[x] = uint8_t((y * width + x) * 11 % 256);
    return image;
}

QRgb ColorOf(const TIndexedImage& image, int32_t x, int32_t y) {
    const Rgb rgb = image.Palette()[image.PixelRow(y)[x]];
    return qRgb(rgb.Red, rgb.Green, rgb.Blue);
}

// Calls PaintArea directly on a canvas prefilled with the background, so places the view leaves
// alone can be told from painted ones.
QImage Render(const TZoomedImage& view, const QRect& area, QRgb background) {
    QImage canvas(view.size(), QImage::Format_RGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    view.PaintArea(painter, area);
    return canvas;
}

TEST(ZoomedImage, TwoByTwoAtFactorTwoFillsBlocks) {
    TIndexedImage image = Numbered(2, 2);
    image.PixelRow(0)[0] = 7;
    TZoomedImage view(&image);
    view.setFixedSize(4, 4);
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(shown.pixel(x, y), ColorOf(image, 0, 0));
    // A literal colour ties palette entry 7 down; the other checks take both sides from the same
    // picture.
    EXPECT_EQ(ColorOf(image, 0, 0), qRgb(7, 248, 49));
    EXPECT_EQ(shown.pixel(2, 0), ColorOf(image, 1, 0));
    EXPECT_EQ(shown.pixel(3, 3), ColorOf(image, 1, 1));
}

TEST(ZoomedImage, EveryFactorReplicatesPixelsWithoutSmoothing) {
    const TIndexedImage image = Numbered(13, 7);
    for (int factor : {2, 3, 4, 16, 32}) {
        TZoomedImage view(&image);
        // The factor is never passed to the view: its size alone, a multiple of 13 x 7, implies
        // it. Factor 3 covers a zoom that is no power of two.
        view.setFixedSize(13 * factor, 7 * factor);
        const QImage shown = Render(view, view.rect(), qRgb(1, 2, 3));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y), ColorOf(image, x / factor, y / factor))
                    << "factor " << factor << " at " << x << "," << y;
    }
}

TEST(ZoomedImage, PaintsOnlyTheAskedArea) {
    const TIndexedImage image = Numbered(10, 10);
    TZoomedImage view(&image);
    view.setFixedSize(40, 40);
    // Covers x 5 to 11 and y 9 to 21, so the first block column is cut to x 5 to 7 and the last
    // block row to y 20 and 21.
    const QRect area(5, 9, 7, 13);  // not aligned to the 4-pixel blocks
    const QRgb background = qRgb(1, 2, 3);
    const QImage shown = Render(view, area, background);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb expected = area.contains(x, y) ? ColorOf(image, x / 4, y / 4) : background;
            ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
        }
}

TEST(ZoomedImage, EmptyPictureDrawsNothing) {
    TIndexedImage image;
    image.Resize(5, 0);
    TZoomedImage view(&image);
    view.setFixedSize(20, 20);
    const QImage shown = Render(view, view.rect(), qRgb(9, 9, 9));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(shown.pixel(19, 19), qRgb(9, 9, 9));
    // With this attribute Qt would not clear the background first, and a view that paints nothing
    // would show stale pixels.
    EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(ZoomedImage, ReportsButtonsHeldAndPositionsOutside) {
    const TIndexedImage image = Numbered(4, 4);
    TZoomedImage view(&image);
    view.setFixedSize(8, 8);
    std::vector<std::tuple<int, Qt::MouseButtons, QPoint>> seen;
    QObject::connect(&view, &TZoomedImage::MouseDown, [&](TZoomedImage* sender, Qt::MouseButtons held, QPoint at) {
        EXPECT_EQ(sender, &view);
        seen.emplace_back(0, held, at);
    });
    QObject::connect(&view, &TZoomedImage::MouseMove,
                     [&](TZoomedImage*, Qt::MouseButtons held, QPoint at) { seen.emplace_back(1, held, at); });
    QObject::connect(&view, &TZoomedImage::MouseUp,
                     [&](TZoomedImage*, Qt::MouseButtons held, QPoint at) { seen.emplace_back(2, held, at); });
    Press(&view, Qt::RightButton, {3, 4}, Qt::RightButton);
    Move(&view, Qt::LeftButton | Qt::RightButton, {-5, 20});
    // The second argument is the buttons still held and the last the one that changed, so the
    // released right button is missing from the expected set. Positions stay in view pixels,
    // neither divided by the factor nor clipped to the 8 x 8 view.
    Release(&view, Qt::LeftButton, {-5, 20}, Qt::RightButton);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_tuple(0, Qt::MouseButtons(Qt::RightButton), QPoint(3, 4)));
    EXPECT_EQ(seen[1], std::make_tuple(1, Qt::MouseButtons(Qt::LeftButton | Qt::RightButton), QPoint(-5, 20)));
    EXPECT_EQ(seen[2], std::make_tuple(2, Qt::MouseButtons(Qt::LeftButton), QPoint(-5, 20)));
}

}  // namespace
}  // namespace quarvel::test
