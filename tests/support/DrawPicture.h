#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>

namespace quarvel::test {

// A picture of `width` x `height` whose pixel (x, y) is index(x, y), with
// the all-black palette a new picture has.
template <typename Index>
TIndexedImage DrawPicture(int32_t width, int32_t height, Index index) {
    TIndexedImage picture;
    picture.Resize(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.PixelRow(y);
        for (int32_t x = 0; x < width; ++x)
            row[x] = uint8_t(index(x, y));
    }
    return picture;
}

}  // namespace quarvel::test
