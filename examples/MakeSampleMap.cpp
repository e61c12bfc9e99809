// Draws the bundled sample map: a village by a lake, 512 x 384 pixels in
// 16 x 16 tiles over an 8-bit palette of its own. Everything is decided by a
// fixed seed, so the same file comes out on every machine. A handful of cells
// carry near-duplicates of common tiles (one or two pixels off, the kind of
// slip an artist makes), so a new user has something to merge straight away.
//
// usage: make-sample-map OUT.bmp

#include "imaging/BmpWriter.h"
#include "imaging/QuarvelError.h"
#include "imaging/TIndexedImage.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using quarvel::TIndexedImage;
using quarvel::PaletteColors;
using quarvel::Rgb;

// 32 x 16 and 24 x 16 give the 512 x 384 picture. The placing functions use cell positions written
// out as numbers, so a smaller grid would put some of them outside.
constexpr int TileEdge = 16;
constexpr int CellsX = 32;
constexpr int CellsY = 24;
constexpr uint64_t Seed = 0x5A3D1E0F2B7C4961ULL;

// The palette, one ink per use. Entries 252 to 255 are the editor's own and
// hold what its export writes there, so the file is what the editor would save.
enum Ink : uint8_t {
    // The order must match InkColors entry for entry, as the value is the palette index. Outline
    // is 0, which is also what a new Tile holds and what ShoreInk returns for "no bank", so
    // Outline cannot serve as a bank ink.
    Outline, White,
    GrassMid, GrassDark, GrassLight,
    Water, WaterLight, WaterDeep, Foam,
    Sand, SandDark, SandLight,
    PathStone, PathMortar, PathLight,
    CanopyDark, CanopyMid, CanopyLight, Trunk,
    Roof, RoofDark, RoofLight, Wall, WallShade, Wood, Glass, WoodDark,
    Rock, RockDark, RockLight,
    PetalRed, PetalYellow, PetalViolet,
    Soil, Furrow, Wheat,
    InkCount
};

// Sized by InkCount: a colour too many does not compile, but one too few leaves the last entry
// zero without an error.
constexpr std::array<Rgb, InkCount> InkColors{{
    {20, 16, 24}, {255, 255, 255},
    {86, 160, 60}, {62, 126, 50}, {124, 192, 84},
    {48, 98, 178}, {86, 142, 214}, {34, 72, 142}, {206, 232, 248},
    {224, 202, 142}, {194, 170, 112}, {242, 228, 178},
    {152, 148, 138}, {108, 104, 98}, {184, 180, 168},
    {30, 90, 40}, {50, 126, 52}, {96, 170, 74}, {104, 70, 40},
    {178, 64, 52}, {130, 42, 40}, {210, 104, 82}, {230, 212, 172}, {188, 162, 122}, {136, 92, 54},
    {150, 202, 232}, {84, 56, 36},
    {130, 130, 136}, {92, 92, 102}, {172, 172, 178},
    {232, 72, 82}, {250, 214, 64}, {188, 120, 222},
    {150, 108, 64}, {116, 82, 48}, {214, 186, 86},
}};

// The inks take entries 0 to 35; those from 36 to 251 keep their zero values.
PaletteColors SamplePalette() {
    PaletteColors palette{};
    for (int i = 0; i < InkCount; ++i)
        palette[size_t(i)] = InkColors[size_t(i)];
    palette[252] = Rgb{240, 240, 240};
    palette[253] = Rgb{192, 192, 192};
    palette[254] = Rgb{255, 255, 0};
    palette[255] = Rgb{0, 255, 0};
    return palette;
}

// ---------------------------------------------------------------- randomness

// SplitMix64: small, fast and the same everywhere, unlike the standard
// distributions, whose results differ between libraries.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        // Unsigned arithmetic wraps at 64 bits by definition, which the sequence relies on. The
        // state moves by a constant step, and the shifts and multiplications below only mix the
        // copy that is returned.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits fit a double exactly, so the quotient lies in [0, 1): a `p` of 0 never
    // succeeds and a `p` of 1 always does. Takes one draw either way.
    bool Chance(double p) { return double(Next() >> 11) / double(1ULL << 53) < p; }
    // Gives 0 to n - 1. `n` must be positive, as 0 would divide by zero. The bias of the remainder
    // is negligible for the small ranges used here.
    int Below(int n) { return int(Next() % uint64_t(n)); }

private:
    uint64_t state_;
};

// A fixed scatter inside a tile: the same pixel always gets the same value,
// so two cells drawn alike give byte-equal tiles.
uint32_t Scatter(int x, int y, int salt) {
    // The casts make the products wrap instead of overflowing a signed int. `salt` keeps the
    // patterns of different materials, or of different tile sides, apart.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// ---------------------------------------------------------------- the world

enum class Ground { Grass, Flowers, Tree, Pine, Rock, Water, Sand, Path, Bridge, Field, Wheat, Fence, Roof, Wall };

// Variants of the plain tiles that are one or two pixels off.
constexpr uint8_t StrayVariant = 9;

// The meaning of `variant` depends on the ground. PlaceGrass gives all cells 0 to 2, and cells
// that later become sand, water or path keep that number, so their painters compare it with
// StrayVariant and ignore other values.
struct Cell {
    Ground ground = Ground::Grass;
    uint8_t variant = 0;
    // Houses only: where the cell sits in its house.
    uint8_t houseX = 0, houseY = 0, houseWidth = 0, houseHeight = 0;
    // Set on the one wall cell of a house that lies in its door column; the other wall cells get a
    // window.
    bool door = false;
};

// The cell grid, stored row by row. At does not check its arguments, so callers stay inside the
// grid or go through GroundNear.
class World {
public:
    World() : cells_(size_t(CellsX * CellsY)) {}
    static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < CellsX && y < CellsY; }
    Cell& At(int x, int y) { return cells_[size_t(y * CellsX + x)]; }
    const Cell& At(int x, int y) const { return cells_[size_t(y * CellsX + x)]; }
    // Beyond the border the world goes on as it is at the border.
    Ground GroundNear(int x, int y, int dx, int dy) const {
        // Outside the grid the answer is the cell's own ground. A river cell in the bottom row
        // therefore sees water to its south, and no bank is drawn along the edge of the picture.
        const int nx = x + dx, ny = y + dy;
        return Inside(nx, ny) ? At(nx, ny).ground : At(x, y).ground;
    }

private:
    std::vector<Cell> cells_;
};

// A bridge counts as both wet and road: the river gets no bank where it passes under it, and the
// path gets no grass verge where it runs onto it.
bool IsWet(Ground g) { return g == Ground::Water || g == Ground::Bridge; }
bool IsRoad(Ground g) { return g == Ground::Path || g == Ground::Bridge; }

double LakeDistance(int x, int y) {
    // Scaled so that the shore is at 1. In row 5, column 30 gives 5.5 / 5.6 = 0.98 and is water,
    // while column 31 gives 1.16 and becomes beach.
    const double dx = (x - 24.5) / 5.6, dy = (y - 5.0) / 4.1;
    return std::sqrt(dx * dx + dy * dy);
}

void PlaceGrass(World& world, Random& random) {
    for (int y = 0; y < CellsY; ++y)
        for (int x = 0; x < CellsX; ++x) {
            // 62 cells in a hundred are expected to be plain, 24 of variant 1 and 14 tufted. One
            // draw is made per cell, including cells that lake, roads or houses cover later.
            const int roll = random.Below(100);
            world.At(x, y).variant = roll < 62 ? 0 : roll < 86 ? 1 : 2;
        }
}

void PlaceLake(World& world) {
    for (int y = 0; y < CellsY; ++y)
        for (int x = 0; x < CellsX; ++x) {
            // The distance is below 1 in the water and below `beach` on the sand; further cells
            // keep their grass.
            const double d = LakeDistance(x, y);
            // A wider beach on the south-west shore, where the village bathes.
            const double beach = (x < 25 && y > 4) ? 1.62 : 1.28;
            if (d < 1.0)
                world.At(x, y).ground = Ground::Water;
            else if (d < beach)
                world.At(x, y).ground = Ground::Sand;
        }
}

// The sine moves the river's left column between 20 and 24, as 1.6 rounds to 2 at the extremes.
int RiverColumn(int y) { return 22 + int(std::lround(1.6 * std::sin(y * 0.45))); }

void PlaceRiver(World& world) {
    // Row 8 starts at column 21, where the lake distance is 0.96 and so still water; this joins
    // the river to the lake. The water replaces any beach in its way.
    for (int y = 8; y < CellsY; ++y)
        for (int x = RiverColumn(y); x < RiverColumn(y) + 2; ++x)
            world.At(x, y).ground = Ground::Water;
}

void PlaceRoads(World& world) {
    constexpr int RoadRow = 15;
    for (int x = 0; x < CellsX; ++x) {
        Cell& cell = world.At(x, RoadRow);
        // Needs the river to be in place already: in row 15 it fills columns 23 and 24, which
        // become the bridge.
        cell.ground = IsWet(cell.ground) ? Ground::Bridge : Ground::Path;
    }
    // Lanes from the doors down to the road and up to the shore.
    for (int y = 13; y < RoadRow; ++y) {
        // Columns 5 and 12 are the door columns of the two houses that PlaceHouses sets with their
        // walls in row 12, so lanes and doors must be moved together.
        world.At(5, y).ground = Ground::Path;
        world.At(12, y).ground = Ground::Path;
    }
    // Climbs from row 14 until something other than grass is met, here the beach at row 8, so the
    // lane fills rows 14 to 9. The row is tested before the cell is read, and trees must not stand
    // yet or they would cut the lane short.
    for (int y = RoadRow - 1; y >= 0 && world.At(17, y).ground == Ground::Grass; --y)
        world.At(17, y).ground = Ground::Path;
}

// The last row is wall and the rows above it roof, so a house needs a height of at least 2 to have
// a roof. `doorX` is a column of the map, not of the house, and the whole house must lie inside
// the grid.
void PlaceHouse(World& world, int left, int top, int width, int height, int doorX) {
    for (int hy = 0; hy < height; ++hy)
        for (int hx = 0; hx < width; ++hx) {
            Cell& cell = world.At(left + hx, top + hy);
            cell.ground = hy < height - 1 ? Ground::Roof : Ground::Wall;
            cell.houseX = uint8_t(hx);
            cell.houseY = uint8_t(hy);
            cell.houseWidth = uint8_t(width);
            cell.houseHeight = uint8_t(height);
            cell.door = hy == height - 1 && left + hx == doorX;
        }
}

void PlaceHouses(World& world) {
    PlaceHouse(world, 3, 10, 4, 3, 5);
    PlaceHouse(world, 11, 11, 3, 2, 12);
    PlaceHouse(world, 8, 17, 3, 2, 9);
}

void PlaceField(World& world) {
    // Fences close the top and bottom rows, 18 and 23. Between them columns 1 to 3 are bare field
    // and 4 to 6 wheat.
    for (int x = 1; x < 7; ++x) {
        world.At(x, 18).ground = Ground::Fence;
        world.At(x, 23).ground = Ground::Fence;
        for (int y = 19; y < 23; ++y)
            world.At(x, y).ground = x < 4 ? Ground::Field : Ground::Wheat;
    }
}

// The test that keeps later steps from building over earlier ones: a cell that has become anything
// but grass is left alone.
bool IsOpenGrass(const World& world, int x, int y) { return world.At(x, y).ground == Ground::Grass; }

// Dense forest in the north-west, thinning out, and a few trees elsewhere.
void PlaceTrees(World& world, Random& random) {
    for (int y = 0; y < CellsY; ++y)
        for (int x = 0; x < CellsX; ++x) {
            // Inside the forest ellipse the chance of a tree falls from 0.92 at the centre to 0.37
            // at the rim; outside it is 0.06.
            const double d = std::hypot((x - 3.0) / 9.0, (y - 2.5) / 6.5);
            const double p = d < 1.0 ? 0.92 - 0.55 * d : 0.06;
            // The draw is made only for open grass, so placing anything more in an earlier step
            // shifts the random numbers of all the cells and steps after it.
            if (!IsOpenGrass(world, x, y) || !random.Chance(p))
                continue;
            world.At(x, y).ground = random.Chance(0.35) ? Ground::Pine : Ground::Tree;
        }
}

void PlaceMeadow(World& world, Random& random) {
    for (int y = 0; y < CellsY; ++y)
        for (int x = 0; x < CellsX; ++x) {
            if (!IsOpenGrass(world, x, y))
                continue;
            const bool meadow = x >= 25 && y >= 17;
            // A failed flower draw is followed by a second one for rocks, likelier near the lake.
            // Flowers take a new variant of 0 or 1 because PaintFlowers reads it as the colour,
            // and the cell still holds its grass variant.
            if (random.Chance(meadow ? 0.38 : 0.03)) {
                world.At(x, y).ground = Ground::Flowers;
                world.At(x, y).variant = uint8_t(random.Below(2));
            } else if (random.Chance(LakeDistance(x, y) < 2.2 ? 0.2 : 0.02)) {
                world.At(x, y).ground = Ground::Rock;
            }
        }
}

// With all nine cells wet, PaintShore draws nothing, so such tiles differ by their variant alone
// and a stray one is a true near-duplicate.
bool IsPlainWater(const World& world, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!IsWet(world.GroundNear(x, y, dx, dy)))
                return false;
    return world.At(x, y).ground == Ground::Water;
}

// Road to the west and east and none to the north and south means the same two verges on each such
// tile. The border columns qualify too, as GroundNear repeats the path there.
bool IsPlainRoad(const World& world, int x, int y) {
    return world.At(x, y).ground == Ground::Path && IsRoad(world.GroundNear(x, y, -1, 0)) &&
           IsRoad(world.GroundNear(x, y, 1, 0)) && !IsRoad(world.GroundNear(x, y, 0, -1)) &&
           !IsRoad(world.GroundNear(x, y, 0, 1));
}

// Sand or water on the four sides means no grass fringe. Corners are not tested because PaintSand
// does not look at them.
bool IsPlainSand(const World& world, int x, int y) {
    if (world.At(x, y).ground != Ground::Sand)
        return false;
    for (auto [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
        const Ground g = world.GroundNear(x, y, dx, dy);
        if (g != Ground::Sand && !IsWet(g))
            return false;
    }
    return true;
}

// Only variant 0 qualifies, since PaintGrass draws the stray tile over the pattern of variant 0.
bool IsPlainGrass(const World& world, int x, int y) {
    return world.At(x, y).ground == Ground::Grass && world.At(x, y).variant == 0;
}

// Turns `count` of the cells that pass `plain` into their near-duplicate,
// always leaving most of them as they were so the original stays the common one.
template <typename Plain>
void Slip(World& world, Random& random, int count, Plain plain) {
    // Collected row by row, a fixed order that the picks below depend on for the same map to come
    // out again.
    std::vector<std::pair<int, int>> candidates;
    for (int y = 0; y < CellsY; ++y)
        for (int x = 0; x < CellsX; ++x)
            if (plain(world, x, y))
                candidates.push_back({x, y});
    // A pick lowers the left side by 1 and the right by 2, so once the first test passes the rest
    // do, and either `count` cells change or none. For 5 slips, 11 candidates pass (11 > 10) and
    // leave 6 originals, while 10 change nothing.
    for (int i = 0; i < count && int(candidates.size()) > 2 * (count - i); ++i) {
        const size_t pick = size_t(random.Below(int(candidates.size())));
        world.At(candidates[pick].first, candidates[pick].second).variant = StrayVariant;
        // Removing the picked cell keeps it from being drawn twice, which would yield fewer slips
        // than asked.
        candidates.erase(candidates.begin() + std::ptrdiff_t(pick));
    }
}

// Must come after all ground is final, because the tests look at neighbours. Slips change variants
// and not grounds, so one group does not disturb the candidates of the next.
void PlaceSlips(World& world, Random& random) {
    Slip(world, random, 5, IsPlainGrass);
    Slip(world, random, 3, IsPlainWater);
    Slip(world, random, 2, IsPlainRoad);
    Slip(world, random, 2, IsPlainSand);
}

// The order matters twice: later steps overwrite or avoid what earlier ones placed, and they share
// one random stream, so swapping two steps that draw from it changes the map.
World BuildWorld() {
    Random random(Seed);
    World world;
    PlaceGrass(world, random);
    PlaceLake(world);
    PlaceRiver(world);
    PlaceRoads(world);
    PlaceHouses(world);
    PlaceField(world);
    PlaceTrees(world, random);
    PlaceMeadow(world, random);
    PlaceSlips(world, random);
    return world;
}

// ---------------------------------------------------------------- painting

struct Tile {
    // Row by row, 16 to a row. The call operator does not check its arguments, so painters must
    // stay within 0 to 15 on both axes.
    std::array<uint8_t, TileEdge * TileEdge> ink{};
    uint8_t& operator()(int x, int y) { return ink[size_t(y * TileEdge + x)]; }
    void Fill(uint8_t value) { ink.fill(value); }
};

// What a cell needs to know about its surroundings to be painted.
struct Surroundings {
    // The order is relied on by index: corner c lies between side c and side (c + 3) % 4, as
    // north-west (0) lies between north (0) and west (3). DistanceToSide numbers the sides the
    // same way.
    Ground side[4];    // north, east, south, west
    Ground corner[4];  // north-west, north-east, south-east, south-west
};

Surroundings Around(const World& world, int x, int y) {
    return {{world.GroundNear(x, y, 0, -1), world.GroundNear(x, y, 1, 0), world.GroundNear(x, y, 0, 1),
             world.GroundNear(x, y, -1, 0)},
            {world.GroundNear(x, y, -1, -1), world.GroundNear(x, y, 1, -1), world.GroundNear(x, y, 1, 1),
             world.GroundNear(x, y, -1, 1)}};
}

// Distance of (x, y) from side s of the tile, and the position along it.
int DistanceToSide(int s, int x, int y) {
    // 0 is the row or column that touches the side. Pixel (2, 5) is 5 from north, 13 from east, 10
    // from south and 2 from west.
    const int d[4] = {y, TileEdge - 1 - x, TileEdge - 1 - y, x};
    return d[s];
}
int AlongSide(int s, int x, int y) { return (s % 2 == 0) ? x : y; }

void PaintGrass(Tile& t, int variant) {
    t.Fill(GrassMid);
    // The stray tile takes the pattern of variant 0 so that the pixel changed at the end is its
    // one difference.
    const int salt = variant == StrayVariant ? 0 : variant;
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            const uint32_t h = Scatter(x, y, 100 + salt);
            // A dark blade is two pixels tall and reaches into the row above, hence y > 0. That
            // row is already painted, so the blade may cover a light speck there.
            if (h % 19 == 0 && y > 0) {
                t(x, y) = GrassDark;
                t(x, y - 1) = GrassDark;
            } else if (h % 23 == 1) {
                t(x, y) = GrassLight;
            }
        }
    if (salt == 2)  // the tufted grass
        for (auto [x, y] : {std::pair{4, 5}, {11, 10}, {6, 13}}) {
            t(x - 1, y) = GrassDark;
            t(x + 1, y) = GrassDark;
            t(x, y + 1) = GrassDark;
        }
    // Picks an ink other than the one already there, so exactly one pixel differs whatever the
    // pattern put at this spot.
    if (variant == StrayVariant)
        t(10, 7) = t(10, 7) == GrassDark ? GrassLight : GrassDark;
}

void PaintFlowers(Tile& t, int variant) {
    PaintGrass(t, 1);
    const uint8_t petal = variant == 0 ? PetalRed : PetalViolet;
    const uint8_t heart = variant == 0 ? PetalYellow : White;
    // The hearts keep at least one pixel from the tile's edge, which leaves room for the four
    // petals around them.
    for (auto [x, y] : {std::pair{3, 3}, {11, 2}, {7, 8}, {13, 11}, {3, 12}}) {
        t(x, y) = heart;
        t(x - 1, y) = t(x + 1, y) = t(x, y - 1) = t(x, y + 1) = petal;
    }
}

void PaintRoundTree(Tile& t) {
    PaintGrass(t, 0);
    for (int x = 3; x <= 12; ++x)
        t(x, 15) = GrassDark;  // shadow
    // Trunk after shadow and canopy after trunk: the canopy covers the trunk's rows 11 and 12, so
    // it shows in rows 13 to 15.
    for (int y = 11; y < 16; ++y)
        t(7, y) = t(8, y) = Trunk;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            const double r = std::hypot(x - 7.5, y - 6.5);
            if (r > 6.6)
                continue;
            uint8_t ink = CanopyMid;
            // The rim and the lower right are tested first and go dark; the light patch is at the
            // upper left, so the light seems to fall from there.
            if (r > 5.7 || (x - 7.5) + (y - 6.5) > 4.5)
                ink = CanopyDark;
            else if (std::hypot(x - 5.0, y - 4.0) < 2.3)
                ink = CanopyLight;
            t(x, y) = ink;
        }
}

void PaintPine(Tile& t) {
    PaintGrass(t, 0);
    for (int y = 12; y < 16; ++y)
        t(7, y) = t(8, y) = Trunk;
    for (int y = 0; y < 13; ++y) {
        // Half the width of the row: the layers grow from 1 to 5, 2 to 6 and 3 to 7 over four rows
        // apiece. The widest row, 11, thus spans columns 1 to 14 and stays in the tile.
        const int half = 1 + (y % 4) + y / 3;  // three stacked layers
        for (int x = 8 - half; x < 8 + half; ++x)
            if (x >= 0 && x < TileEdge)
                t(x, y) = x < 8 ? CanopyMid : CanopyDark;
        if (8 - half >= 0)
            t(8 - half, y) = CanopyDark;
    }
    t(6, 4) = t(5, 8) = t(6, 11) = CanopyLight;
}

void PaintRock(Tile& t) {
    PaintGrass(t, 0);
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            // Below 1 inside an ellipse centred low in the tile. The outline test comes first, so
            // the dark rim stays closed whatever the shading inside.
            const double e = std::hypot((x - 7.5) / 6.0, (y - 9.5) / 4.6);
            if (e > 1.0)
                continue;
            uint8_t ink = Rock;
            if (e > 0.84)
                ink = Outline;
            else if ((x - 7.5) + (y - 9.5) > 3.0)
                ink = RockDark;
            else if (std::hypot(x - 5.0, y - 7.5) < 1.8)
                ink = RockLight;
            t(x, y) = ink;
        }
}

void PaintWaterSurface(Tile& t, int variant) {
    t.Fill(Water);
    // Start column, row and length of each wave crest; the longest reach to the right is column
    // 14.
    for (auto [x, y, length] : {std::array{2, 3, 4}, {9, 7, 3}, {4, 11, 4}, {12, 13, 2}, {13, 2, 2}}) {
        for (int i = 0; i < length; ++i)
            t(x + i, y) = WaterLight;
        t(x + length / 2, y + 1) = WaterDeep;
    }
    // The second crest covers columns 9 to 11 of row 7. Clearing 9 and setting 12 moves it to 10
    // to 12, two pixels away from the plain tile.
    if (variant == StrayVariant) {  // one wave crest drawn a pixel too far right
        t(9, 7) = Water;
        t(12, 7) = WaterLight;
    }
}

// The bank a shore pixel shows, `d` pixels into the water from land `g`.
uint8_t ShoreInk(Ground g, int d) {
    // 0 tells PaintShore to leave the water as it is. At 0, 1 and 2 pixels a sandy shore gives
    // Sand, Sand, Foam and other land GrassDark, Sand, Foam.
    if (d >= 3)
        return 0;
    if (g == Ground::Sand)
        return d < 2 ? Sand : Foam;
    return d == 0 ? GrassDark : d == 1 ? Sand : Foam;
}

void PaintShore(Tile& t, const Surroundings& around) {
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            // 99 is larger than any distance in a tile, so with no land around the pixel keeps its
            // water. The comparisons below are strict, so on a tie the side met first keeps the
            // pixel.
            int best = 99;
            Ground bank = Ground::Grass;
            for (int s = 0; s < 4; ++s) {
                if (IsWet(around.side[s]))
                    continue;
                // At about one position in four along the side the distance drops by one, which
                // moves the bank a pixel into the water and roughens the shoreline.
                const int d = DistanceToSide(s, x, y) - int(Scatter(AlongSide(s, x, y), s, 7) % 4 == 0);
                if (d < best)
                    best = d, bank = around.side[s];
            }
            for (int c = 0; c < 4; ++c) {
                // A land corner counts only when both sides that meet there are wet; otherwise the
                // band along a dry side already covers that corner.
                if (IsWet(around.corner[c]) == false && IsWet(around.side[c]) && IsWet(around.side[(c + 3) % 4])) {
                    const int dx = (c == 0 || c == 3) ? x : TileEdge - 1 - x;
                    const int dy = (c < 2) ? y : TileEdge - 1 - y;
                    const int d = dx > dy ? dx : dy;  // square, so the side bands run on
                    if (d < best)
                        best = d, bank = around.corner[c];
                }
            }
            if (const uint8_t ink = ShoreInk(bank, best))
                t(x, y) = ink;
        }
}

void PaintSand(Tile& t, int variant, const Surroundings& around) {
    t.Fill(Sand);
    // Starts true for ordinary tiles, which then keep all their specks. For a stray one it starts
    // false, and the first speck met is painted as plain sand and sets it.
    bool slipped = variant != StrayVariant;
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            const uint32_t h = Scatter(x, y, 300);
            if (h % 11 == 0) {
                t(x, y) = slipped ? SandDark : Sand;  // the slip loses its first speck
                slipped = true;
            } else if (h % 13 == 1) {
                t(x, y) = SandLight;
            }
        }
    for (int s = 0; s < 4; ++s) {
        const Ground g = around.side[s];
        if (g == Ground::Sand || IsWet(g))
            continue;
        // Adds 0 to 2 to the distance: the outermost pixels turn to grass when the addition is 0
        // or 1 and the next row when it is 0, giving a ragged fringe.
        for (int y = 0; y < TileEdge; ++y)
            for (int x = 0; x < TileEdge; ++x)
                if (DistanceToSide(s, x, y) + int(Scatter(AlongSide(s, x, y), s, 301) % 3) < 2)
                    t(x, y) = GrassMid;
    }
}

void PaintCobbles(Tile& t) {
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            const int course = y / 4;
            // Odd courses shift by half a stone. The index wraps at 2, so a stone cut by the right
            // edge (x = 15, shifted 19, index 0) has the shade of its other half at the left edge
            // of the next tile.
            const int shifted = x + (course % 2) * 4;
            const int stone = (shifted / 8) % 2;
            uint8_t ink = Scatter(stone, course, 400) % 3 == 0 ? PathLight : PathStone;
            if (shifted % 8 == 7 || y % 4 == 3)
                ink = PathMortar;
            else if (shifted % 8 == 0 && y % 4 == 0)
                ink = PathLight;
            t(x, y) = ink;
        }
}

void PaintPath(Tile& t, int variant, const Surroundings& around) {
    PaintCobbles(t);
    for (int s = 0; s < 4; ++s) {
        const Ground g = around.side[s];
        // Cobbles run to the edge towards other road and towards a house wall, so a lane meets its
        // door without a grass strip.
        if (IsRoad(g) || g == Ground::Wall)
            continue;
        for (int y = 0; y < TileEdge; ++y)
            for (int x = 0; x < TileEdge; ++x) {
                const int d = DistanceToSide(s, x, y);
                if (d == 0)
                    t(x, y) = Scatter(AlongSide(s, x, y), s, 401) % 3 == 0 ? GrassMid : GrassDark;
                else if (d == 1)
                    t(x, y) = PathMortar;
            }
    }
    // The pixel is inside a stone and clear of the two-pixel verges, so it holds one of the two
    // stone inks and the swap always changes it.
    if (variant == StrayVariant)  // a stone with its highlight missing
        t(4, 8) = t(4, 8) == PathLight ? PathStone : PathLight;
}

void PaintBridge(Tile& t) {
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            // The plank seams come every four columns, which divides 16, so they run on evenly
            // across neighbouring bridge tiles. The rails lie along the top and bottom, which
            // suits an east-west road.
            uint8_t ink = x % 4 == 3 ? WoodDark : Wood;
            if (y == 0 || y == 15)
                ink = Outline;
            else if (y <= 2 || y >= 13)
                ink = x % 8 == 1 ? WoodDark : Wood;
            else if (y == 3 || y == 12)
                ink = WoodDark;
            t(x, y) = ink;
        }
}

void PaintField(Tile& t, bool wheat) {
    t.Fill(Soil);
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            // Furrows fill the last row of every four. Wheat stands in the even columns with a
            // lighter first row as its ears; bare soil gets sprouts in the second row.
            if (y % 4 == 3)
                t(x, y) = Furrow;
            else if (wheat && x % 2 == 0)
                t(x, y) = y % 4 == 0 ? SandLight : Wheat;
            else if (!wheat && y % 4 == 1 && x % 3 == 1)
                t(x, y) = GrassLight;
        }
}

void PaintFence(Tile& t) {
    PaintGrass(t, 0);
    for (int x = 0; x < TileEdge; ++x) {
        t(x, 7) = t(x, 11) = Wood;
        t(x, 8) = t(x, 12) = WoodDark;
    }
    // Posts are painted after the rails so that they stand in front. They are 8 apart, and the
    // next tile's first post keeps that spacing.
    for (int post : {3, 11})
        for (int y = 5; y < 14; ++y)
            t(post, y) = y == 5 ? Wood : WoodDark;
}

void PaintRoof(Tile& t, const Cell& cell) {
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x) {
            const int shifted = x + ((y / 4) % 2) * 4;
            uint8_t ink = Roof;
            if (shifted % 8 == 7 || y % 4 == 3)
                ink = RoofDark;
            else if (y % 4 == 0)
                ink = RoofLight;
            t(x, y) = ink;
        }
    // The eave is the last row but one, since the last row of a house is wall. In a house two
    // cells high the same roof cell is both top and eave.
    const bool top = cell.houseY == 0, eave = cell.houseY == cell.houseHeight - 2;
    const bool left = cell.houseX == 0, right = cell.houseX == cell.houseWidth - 1;
    for (int i = 0; i < TileEdge; ++i) {
        if (top)
            t(i, 0) = Outline, t(i, 1) = t(i, 2) = RoofDark;
        if (eave)
            t(i, 14) = WoodDark, t(i, 15) = Outline;
        if (left)
            t(0, i) = Outline, t(1, i) = RoofDark;
        if (right)
            t(15, i) = Outline, t(14, i) = RoofDark;
    }
}

void PaintDoor(Tile& t) {
    // Drawn over the finished wall, down to the bottom row so that the door meets the lane. The
    // single yellow pixel is its knob.
    for (int y = 4; y < TileEdge; ++y)
        for (int x = 5; x <= 10; ++x)
            t(x, y) = (x == 5 || x == 10 || y == 4) ? WoodDark : Wood;
    t(9, 10) = PetalYellow;
}

void PaintWindow(Tile& t) {
    // The frame, a two-pixel upright and a crossbar leave four panes, each 3 wide and 2 high. The
    // white pixels are glints in the two upper ones.
    for (int y = 4; y <= 10; ++y)
        for (int x = 3; x <= 12; ++x)
            t(x, y) = (x == 3 || x == 12 || y == 4 || y == 10 || x == 7 || x == 8 || y == 7) ? WoodDark : Glass;
    t(4, 5) = White;
    t(9, 5) = White;
}

void PaintWall(Tile& t, const Cell& cell) {
    // The tests together shade rows 0 to 2, as if under the eave, and then single lines at 7, 12
    // and 15.
    for (int y = 0; y < TileEdge; ++y)
        for (int x = 0; x < TileEdge; ++x)
            t(x, y) = (y <= 1 || y == 15 || y % 5 == 2) ? WallShade : Wall;
    if (cell.door)
        PaintDoor(t);
    else
        PaintWindow(t);
    // The outline goes on the outer edges alone, so neighbouring wall cells of one house join
    // without a line.
    for (int i = 0; i < TileEdge; ++i) {
        if (cell.houseX == 0)
            t(0, i) = Outline;
        if (cell.houseX == cell.houseWidth - 1)
            t(15, i) = Outline;
    }
}

// The position serves only to look up the cell and its neighbours, not to vary the drawing, so
// cells alike in both give identical tiles.
Tile PaintCell(const World& world, int x, int y) {
    const Cell& cell = world.At(x, y);
    const Surroundings around = Around(world, x, y);
    Tile t;
    // Each kind of ground has its case. A new one without a case would leave the tile all zeros,
    // which is the Outline ink.
    switch (cell.ground) {
    case Ground::Grass: PaintGrass(t, cell.variant); break;
    case Ground::Flowers: PaintFlowers(t, cell.variant); break;
    case Ground::Tree: PaintRoundTree(t); break;
    case Ground::Pine: PaintPine(t); break;
    case Ground::Rock: PaintRock(t); break;
    case Ground::Water:
        // The surface fills the whole tile, so the shore has to be painted after it.
        PaintWaterSurface(t, cell.variant);
        PaintShore(t, around);
        break;
    case Ground::Sand: PaintSand(t, cell.variant, around); break;
    case Ground::Path: PaintPath(t, cell.variant, around); break;
    case Ground::Bridge: PaintBridge(t); break;
    case Ground::Field: PaintField(t, false); break;
    case Ground::Wheat: PaintField(t, true); break;
    case Ground::Fence: PaintFence(t); break;
    case Ground::Roof: PaintRoof(t, cell); break;
    case Ground::Wall: PaintWall(t, cell); break;
    }
    return t;
}

TIndexedImage PaintWorld(const World& world) {
    TIndexedImage map;
    // The size comes first because the pixel rows written below must exist by then.
    map.Resize(CellsX * TileEdge, CellsY * TileEdge);
    map.WritePalette(SamplePalette());
    for (int cy = 0; cy < CellsY; ++cy)
        for (int cx = 0; cx < CellsX; ++cx) {
            Tile t = PaintCell(world, cx, cy);
            for (int y = 0; y < TileEdge; ++y)
                for (int x = 0; x < TileEdge; ++x)
                    map.PixelRow(cy * TileEdge + y)[cx * TileEdge + x] = t(x, y);
        }
    return map;
}

}  // namespace

// Exit codes: 0 when written, 2 for a wrong number of arguments, 1 when a QuarvelError is raised.
// The whole map is painted before the writer is called.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-map OUT.bmp\n");
        return 2;
    }
    try {
        quarvel::WriteBmpFile(PaintWorld(BuildWorld()), argv[1]);
    } catch (const quarvel::QuarvelError& error) {
        std::fprintf(stderr, "make-sample-map: %s\n", error.what());
        return 1;
    }
    return 0;
}
