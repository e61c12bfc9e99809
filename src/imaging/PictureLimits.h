#pragma once

#include <cstdint>

namespace quarvel {

// The largest picture any reader accepts: at most MaxPictureSide pixels in
// either direction and MaxPicturePixels in all. A header asking for more is
// treated as broken rather than handed to the allocator. Long side-scrolling
// strips are the reason the side is far longer than a square of the pixel
// limit would need.
constexpr int64_t MaxPictureSide = int64_t(1) << 20;
constexpr int64_t MaxPicturePixels = int64_t(1) << 28;

}  // namespace quarvel
