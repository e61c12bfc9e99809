#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>

namespace quarvel {

// A colour as the swatches hold it: 0x00BBGGRR, the top byte ignored.
using TColor = uint32_t;

constexpr TColor clLime = 0x0000FF00;
constexpr TColor clYellow = 0x0000FFFF;

// The palette entries the overlays are drawn with: the reserved ones.
constexpr uint8_t HideIndexLight = FirstReservedEntry;
constexpr uint8_t HideIndexDark = FirstReservedEntry + 1;
constexpr uint8_t CursorIndexB = FirstReservedEntry + 2;
constexpr uint8_t CursorIndexA = FirstReservedEntry + 3;
static_assert(CursorIndexA == FirstReservedEntry + ReservedEntryCount - 1, "the overlays use every reserved entry");

Rgb ColorToRgb(TColor color);
TColor RgbToColor(Rgb rgb);

// Entry 255 takes colorA, 254 colorB, 253 grey 192, 252 grey 240; the other
// entries and every pixel stay as they are.
void ApplyCursorColors(TIndexedImage& image, TColor colorA, TColor colorB);

}  // namespace quarvel
