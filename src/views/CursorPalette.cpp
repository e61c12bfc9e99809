#include "views/CursorPalette.h"

namespace quarvel {

namespace {

constexpr TRgb HideDarkGrey{192, 192, 192};
constexpr TRgb HideLightGrey{240, 240, 240};

}  // namespace

TRgb ColorToRgb(TColor color) {
    return TRgb{uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF)};
}

TColor RgbToColor(TRgb rgb) {
    return TColor(rgb.Red) | (TColor(rgb.Green) << 8) | (TColor(rgb.Blue) << 16);
}

void ApplyCursorColors(TIndexedImage& image, TColor colorA, TColor colorB) {
    TPalette palette = image.ReadPalette();
    palette[CursorIndexA] = ColorToRgb(colorA);
    palette[CursorIndexB] = ColorToRgb(colorB);
    palette[HideIndexDark] = HideDarkGrey;
    palette[HideIndexLight] = HideLightGrey;
    image.WritePalette(palette);
}

}  // namespace quarvel
