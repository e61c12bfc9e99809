/*
 * Converts colours between TColor and Rgb, and sets the two cursor colours and the two fixed greys
 * in a picture's palette.
 */
#include "views/CursorPalette.h"

namespace quarvel {

namespace {

constexpr Rgb HideDarkGrey{192, 192, 192};
constexpr Rgb HideLightGrey{240, 240, 240};

}  // namespace

Rgb ColorToRgb(TColor color) {
    return Rgb{uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF)};
}

TColor RgbToColor(Rgb rgb) {
    return TColor(rgb.Red) | (TColor(rgb.Green) << 8) | (TColor(rgb.Blue) << 16);
}

void ApplyCursorColors(TIndexedImage& image, TColor colorA, TColor colorB) {
    // The whole palette is read first, so that the entries not set below are written back
    // unchanged.
    PaletteColors palette = image.ReadPalette();
    palette[CursorIndexA] = ColorToRgb(colorA);
    palette[CursorIndexB] = ColorToRgb(colorB);
    palette[HideIndexDark] = HideDarkGrey;
    palette[HideIndexLight] = HideLightGrey;
    image.WritePalette(palette);
}

}  // namespace quarvel
