// Prints, for three drawn maps (text, a town of outlined buildings, a night
// sky of sparse stars), what a plan down to half the tiles does under each
// measure: the SSIM of lightness between the map before and after, and the
// contrast the merges add across cell borders. With a folder argument it
// also writes each map and its merged versions there as PNG, to look at.

#include "support/ArtMaps.h"

#include "imaging/PictureFile.h"
#include "tiles/CutMap.h"
#include "support/ApplyPlanReference.h"
#include "tiles/MergeApply.h"
#include "tiles/MergePlan.h"
#include "tiles/TileCatalog.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace quarvel;

std::vector<double> Lightness(const TIndexedImage& map) {
    double l[256];
    const PaletteColors palette = map.ReadPalette();
    for (size_t i = 0; i < 256; ++i)
        l[i] = ToOklab(palette[i]).L;
    std::vector<double> out(size_t(map.Width()) * size_t(map.Height()));
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x)
            out[size_t(y) * size_t(map.Width()) + size_t(x)] = l[map.PixelRow(y)[x]];
    return out;
}

// Mean SSIM over every 7 x 7 window, on lightness from 0 to 1.
double Ssim(const std::vector<double>& a, const std::vector<double>& b, int32_t width, int32_t height) {
    constexpr int32_t Window = 7;
    const double c1 = 0.01 * 0.01, c2 = 0.03 * 0.03;
    double sum = 0;
    int64_t windows = 0;
    for (int32_t y = 0; y + Window <= height; ++y)
        for (int32_t x = 0; x + Window <= width; ++x) {
            double ma = 0, mb = 0;
            for (int32_t j = 0; j < Window; ++j)
                for (int32_t i = 0; i < Window; ++i) {
                    ma += a[size_t(y + j) * size_t(width) + size_t(x + i)];
                    mb += b[size_t(y + j) * size_t(width) + size_t(x + i)];
                }
            const double n = Window * Window;
            ma /= n;
            mb /= n;
            double va = 0, vb = 0, cov = 0;
            for (int32_t j = 0; j < Window; ++j)
                for (int32_t i = 0; i < Window; ++i) {
                    const double da = a[size_t(y + j) * size_t(width) + size_t(x + i)] - ma;
                    const double db = b[size_t(y + j) * size_t(width) + size_t(x + i)] - mb;
                    va += da * da;
                    vb += db * db;
                    cov += da * db;
                }
            va /= n - 1;
            vb /= n - 1;
            cov /= n - 1;
            sum += (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    return windows > 0 ? sum / double(windows) : 1;
}

// The lightness contrast the merged map adds across cell borders, summed over
// every pair of pixels facing each other across one (x 1000, as the measure
// scales colour); where contrast fell, nothing is counted.
double BorderContrastAdded(const std::vector<double>& before, const std::vector<double>& after, int32_t width,
                           int32_t height, int32_t tile) {
    double added = 0;
    const auto pair = [&](size_t p, size_t q) {
        const double was = std::fabs(before[p] - before[q]);
        const double now = std::fabs(after[p] - after[q]);
        if (now > was)
            added += now - was;
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = tile; x < width; x += tile)
            pair(size_t(y) * size_t(width) + size_t(x - 1), size_t(y) * size_t(width) + size_t(x));
    for (int32_t y = tile; y < height; y += tile)
        for (int32_t x = 0; x < width; ++x)
            pair(size_t(y - 1) * size_t(width) + size_t(x), size_t(y) * size_t(width) + size_t(x));
    return 1000 * added;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "";
    struct Drawn {
        const char* Name;
        TIndexedImage Map;
    };
    std::vector<Drawn> maps;
    maps.push_back({"text", artmaps::TextMap(256, 256, 7)});
    maps.push_back({"town", artmaps::TownMap(256, 256, 11)});
    maps.push_back({"stars", artmaps::NightMap(256, 256, 13)});
    constexpr int32_t Tile = 8;
    for (Drawn& drawn : maps) {
        const std::vector<double> before = Lightness(drawn.Map);
        if (!folder.empty())
            WritePictureFile(drawn.Map, folder + "/" + drawn.Name + ".png");
        for (DamageMeasure measure : {DamageMeasure::Color, DamageMeasure::Shape}) {
            EditingState state;
            SetStartDefaults(state);
            AdoptCut(state, CutMap(drawn.Map, Tile));
            CatalogOptions options;
            options.Measure = measure;
            const TileCatalog catalog = MakeTileCatalog(state, drawn.Map.Palette(), options);
            const int32_t budget = std::max(1, catalog.TileCount / 2);
            const MergePlan plan = PlanMerges(catalog, budget);
            TIndexedImage merged = drawn.Map;
            reference::ApplyMergePlan(state, merged, plan);
            const std::vector<double> after = Lightness(merged);
            int64_t cells = 0;
            for (const MergeStep& step : plan.Steps)
                cells += step.Cells;
            std::printf("%-5s %-5s tiles %d -> %d, cells changed %lld, SSIM(L) %.4f, border contrast added %.0f\n",
                        drawn.Name, MeasureName(measure), catalog.TileCount, plan.Reached, (long long)cells,
                        Ssim(before, after, merged.Width(), merged.Height()),
                        BorderContrastAdded(before, after, merged.Width(), merged.Height(), Tile));
            if (!folder.empty())
                WritePictureFile(merged, folder + "/" + drawn.Name + "-" + MeasureName(measure) + ".png");
        }
    }
    return 0;
}
