#pragma once

#include "tiles/FlipClasses.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel {

struct TileCatalog;

// How the merge assistant prices turning one tile into another.
//  - Color: the colour error alone, as it always was (per changed pixel the
//    OKLab distance x 1000, times the cells).
//  - Shape (the default): the colour error, plus what the change does to the
//    edges inside the tile and to the contrast across the borders of each
//    merged cell with its neighbours in the map as loaded. See the README for
//    the formula and its weights.
enum class DamageMeasure { Color, Shape };

// Under Shape, what the colour distance `d` between two neighbouring pixels
// of a tile counts for. In the edge term: its part above a floor that grass
// and water ripples stay under, three halves of it where it lies on a line
// (the parallel pair beside it, across the edge it marks, has a contrast
// `along` of its own) and half of it anyway. In the tile's detail: a quarter
// of its part above a higher floor, so only details that stand out (stars,
// strokes, windows) count.
uint16_t EdgeContrast(int32_t d, int32_t along);
int64_t DetailContrast(int32_t d);

// "color" or "shape", as the command line and JSON spell them.
const char* MeasureName(DamageMeasure measure);
std::optional<DamageMeasure> MeasureFromName(const std::string& name);

// A merge the rules forbid (it would turn a pixel of the transparent entry
// into another entry or the reverse): far above any real damage, yet small
// enough that sums of a few of them times the cells of a whole map stay in range.
constexpr int64_t ForbiddenDamage = int64_t(1) << 40;

// Every function below but the ...As ones lets `t` become `s` in any
// orientation when the catalog has flips (TileCatalog::Flips), each taking
// the orientation that costs least; without flips only as it is.

// The part of the price paid in every cell of `t` alike when `t` becomes `s`:
// the colour error plus, under Shape, the edge terms. Symmetric, and a metric
// up to the rounding of each colour distance (at most 1 per pixel), so
// reference tiles bound it from below; with flips the least over the four
// orientations of `s`, still a metric between the classes since a mirror
// changes both tiles' pixels and contrasts alike. Ignores the transparent entry.
int64_t CellError(const TileCatalog& catalog, int32_t t, int32_t s);

// The same, giving up once the sum exceeds `bound` (and then returning some
// value above it): cheap for the many pairs that are far apart.
int64_t CellErrorUpTo(const TileCatalog& catalog, int32_t t, int32_t s, int64_t bound);

// Whether `t` may become `s` at all: false when the two differ in where the
// transparent entry lies.
bool MayMerge(const TileCatalog& catalog, int32_t t, int32_t s);

// Under Shape, the contrast the merge adds or removes across the borders of
// every cell of `t`, against each cell's neighbours: 0 under Color. Costs the
// distinct neighbour colours along the border pixels where the tiles differ.
// With flips, what MergeDamage adds to cells x CellError (the orientation
// cheapest in all need not be the one cheapest per cell), so that the sum is
// MergeDamage whenever the merge may happen.
int64_t SeamDamage(const TileCatalog& catalog, int32_t t, int32_t s);

// Everything merging `t` into `s` costs: cells x CellError + SeamDamage, or
// ForbiddenDamage when the merge may not happen.
int64_t MergeDamage(const TileCatalog& catalog, int32_t t, int32_t s);

// MergeDamage when it is at most `bound`, otherwise some value above
// `bound` (ForbiddenDamage for a merge the rules forbid): stops summing an
// orientation's cells once they alone pass the bound. `t` must be used.
int64_t MergeDamageUpTo(const TileCatalog& catalog, int32_t t, int32_t s, int64_t bound);

// With `s` drawn in `how` (AsIs, or any orientation in a catalog with flips):
// whether the rules allow it, and what every cell of `t` pays then.
bool MayMergeAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how);
int64_t CellErrorAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how);
int64_t MergeDamageAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how);

// The orientation of `s` that MergeDamage prices (the first of as is,
// horizontal, vertical, both among the cheapest allowed; AsIs without flips
// or when none is allowed) and that damage.
struct FlipChoice {
    Orientation How = Orientation::AsIs;
    int64_t Damage = ForbiddenDamage;
};
FlipChoice BestFlip(const TileCatalog& catalog, int32_t t, int32_t s);

// The positions where `t` and `s` drawn in `how` differ.
int32_t DifferingPixelsAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how);
// The fewest over the orientations the catalog allows: the pixel distance
// that pixel limits and the candidate search measure.
int32_t FewestDifferingPixels(const TileCatalog& catalog, int32_t t, int32_t s);

}  // namespace quarvel
