#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>

namespace quarvel {

// A colour as the swatches hold it: 0x00BBGGRR, the top byte ignored.
using TColor = uint32_t;

constexpr TColor clLime = 0x0000FF00;
constexpr TColor clYellow = 0x0000FFFF;

// The palette entries the overlays are drawn with.
constexpr uint8_t HideIndexLight = 252;
constexpr uint8_t HideIndexDark = 253;
constexpr uint8_t CursorIndexB = 254;
constexpr uint8_t CursorIndexA = 255;

TRgb ColorToRgb(TColor color);
TColor RgbToColor(TRgb rgb);

// Entry 255 takes colorA, 254 colorB, 253 grey 192, 252 grey 240; the other
// entries and every pixel stay as they are.
void ApplyCursorColors(TIndexedImage& image, TColor colorA, TColor colorB);

}  // namespace quarvel
