#pragma once

#include "imaging/TIndexedImage.h"

namespace quarvel {

// The OKLab coordinates (L, a, b) of an sRGB colour. OKLab is used wherever
// colours are compared, because equal steps in it are seen as roughly equal
// changes, which RGB steps are not.
struct OklabColor {
    double L = 0;
    double A = 0;
    double B = 0;
};
OklabColor ToOklab(const Rgb& color);

// Squared Euclidean distance of two OKLab colours.
inline double SquaredDistance(const OklabColor& a, const OklabColor& b) {
    const double dl = a.L - b.L;
    const double da = a.A - b.A;
    const double db = a.B - b.B;
    return dl * dl + da * da + db * db;
}

}  // namespace quarvel
