// Prints, for five drawn maps (text, a town of outlined buildings, a night
// sky of sparse stars, a dusk landscape shaded by dithering, a platform
// game's screen), what a plan down to half the tiles does under each
// measure: its damage priced by both measures, the SSIM of lightness between
// the map before and after, the contrast the merges add across cell borders,
// and what became of the inks that carry the picture (letters, outlines,
// windows, stars). With a folder argument it also writes each map and its
// merged versions there as PNG, to look at.

#include "support/ArtMaps.h"

#include "imaging/PictureFile.h"
#include "tiles/CutMap.h"
#include "support/ApplyPlanReference.h"
#include "tiles/MergeApply.h"
#include "tiles/MergePlan.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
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

// What became of the pixels drawn in `inks`: how many there were, how many
// still have their ink, how many the merged map has, how many cells held
// them and in how many any of them changed (appeared, vanished or took
// another of the inks).
struct InkCount {
    int64_t Before = 0;
    int64_t Kept = 0;
    int64_t After = 0;
    int64_t Cells = 0;
    int64_t CellsChanged = 0;
};

InkCount CountInks(const TIndexedImage& before, const TIndexedImage& after, const std::set<uint8_t>& inks,
                   int32_t tile) {
    InkCount count;
    const int32_t columns = before.Width() / tile;
    std::vector<bool> held(size_t(columns) * size_t(before.Height() / tile + 1));
    std::vector<bool> changed(held.size());
    for (int32_t y = 0; y < before.Height(); ++y)
        for (int32_t x = 0; x < before.Width(); ++x) {
            const uint8_t was = before.PixelRow(y)[x], now = after.PixelRow(y)[x];
            const bool inkWas = inks.count(was) != 0, inkNow = inks.count(now) != 0;
            count.Before += inkWas;
            count.After += inkNow;
            count.Kept += inkWas && was == now;
            if (x / tile >= columns)
                continue;
            const size_t cell = size_t(y / tile) * size_t(columns) + size_t(x / tile);
            held[cell] = held[cell] || inkWas;
            changed[cell] = changed[cell] || ((inkWas || inkNow) && was != now);
        }
    count.Cells = std::count(held.begin(), held.end(), true);
    count.CellsChanged = std::count(changed.begin(), changed.end(), true);
    return count;
}

// The damage of `plan`'s merges priced on `catalog`, which numbers the same
// tiles (another measure of the same cut).
int64_t PricedOn(const TileCatalog& catalog, const MergePlan& plan) {
    int64_t total = 0;
    for (const MergeStep& step : plan.Steps)
        total += MergeDamage(catalog, step.From, step.To);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "";
    using namespace artmaps;
    struct Inks {
        const char* Name;
        std::set<uint8_t> Entries;
    };
    struct Drawn {
        const char* Name;
        TIndexedImage Map;
        std::vector<Inks> Watched;
    };
    std::vector<Drawn> maps;
    maps.push_back({"text", TextMap(256, 256, 7), {{"letter", {Letter}}}});
    const std::vector<Inks> town = {
        {"outline", {Outline}}, {"window", {Window}}, {"coast", {Sand}}, {"blade", {GrassDark, GrassLight}}};
    maps.push_back({"town", TownMap(256, 256, 11), town});
    maps.push_back({"stars", NightMap(256, 256, 13), {{"star", {Star, StarBlue, StarRed}}, {"window", {Window}}}});
    maps.push_back({"dusk", DuskMap(320, 240, 17),
                    {{"sky", {dusk::Sky0, dusk::Sky1, dusk::Sky2, dusk::Sky3}},
                     {"rock", {dusk::Rock0, dusk::Rock1, dusk::Rock2}},
                     {"outline", {dusk::RockOutline}}}});
    maps.push_back({"platform", PlatformMap(320, 240, 19),
                    {{"outline", {platform::Outline}},
                     {"aa", {platform::OutlineSoft}},
                     {"mortar", {platform::Mortar}},
                     {"coin", {platform::Coin}}}});
    constexpr int32_t Tile = 8;
    for (Drawn& drawn : maps) {
        const std::vector<double> before = Lightness(drawn.Map);
        if (!folder.empty())
            WritePictureFile(drawn.Map, folder + "/" + drawn.Name + ".png");
        EditingState state;
        SetStartDefaults(state);
        AdoptCut(state, CutMap(drawn.Map, Tile));
        std::vector<TileCatalog> catalogs;
        for (DamageMeasure measure : {DamageMeasure::Color, DamageMeasure::Shape}) {
            CatalogOptions options;
            options.Measure = measure;
            catalogs.push_back(MakeTileCatalog(state, drawn.Map.Palette(), options));
        }
        for (const TileCatalog& catalog : catalogs) {
            const int32_t budget = std::max(1, catalog.TileCount / 2);
            const MergePlan plan = PlanMerges(catalog, budget);
            TIndexedImage merged = drawn.Map;
            EditingState applied = state;
            reference::ApplyMergePlan(applied, merged, plan);
            const std::vector<double> after = Lightness(merged);
            int64_t cells = 0;
            for (const MergeStep& step : plan.Steps)
                cells += step.Cells;
            std::printf("%-5s %-5s tiles %d -> %d, cells changed %lld, damage color %lld shape %lld, SSIM(L) %.4f, "
                        "border contrast added %.0f\n",
                        drawn.Name, MeasureName(catalog.Measure), catalog.TileCount, plan.Reached, (long long)cells,
                        (long long)PricedOn(catalogs[0], plan), (long long)PricedOn(catalogs[1], plan),
                        Ssim(before, after, merged.Width(), merged.Height()),
                        BorderContrastAdded(before, after, merged.Width(), merged.Height(), Tile));
            for (const Inks& inks : drawn.Watched) {
                const InkCount count = CountInks(drawn.Map, merged, inks.Entries, Tile);
                std::printf("      %-7s pixels %lld, kept %lld, after %lld; in %lld cells, changed in %lld\n",
                            inks.Name, (long long)count.Before, (long long)count.Kept, (long long)count.After,
                            (long long)count.Cells, (long long)count.CellsChanged);
            }
            if (!folder.empty())
                WritePictureFile(merged, folder + "/" + drawn.Name + "-" + MeasureName(catalog.Measure) + ".png");
        }
    }
    return 0;
}
