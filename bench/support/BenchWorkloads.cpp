/*
 * Builds the benchmarks' tile maps and hands them out in memory or as BMP files. A workload
 * descriptor goes to WorkloadMap, which generates the picture on first use and keeps it for the
 * rest of the process; WorkloadFile writes that same picture to a temporary folder, also once.
 * Both caches go by the workload's name alone, so two descriptors sharing a name would share one
 * map. A caller wanting the huge workload should ask HasRoomForHugeWorkload first, since neither
 * of the others checks memory.
 */
#include "BenchWorkloads.h"

#include "imaging/BmpWriter.h"
#include "support/ArtMaps.h"
#include "support/NearDuplicateMaps.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <set>
#include <vector>

namespace quarvel::bench {

namespace {

using Tile = std::vector<uint8_t>;

// Raw engine output only, so the maps are the same with every standard library.
class Dice {
public:
    explicit Dice(uint64_t seed) : engine_(seed) {}
    // The bound must not be zero; the result runs from 0 to bound - 1.
    uint64_t Below(uint64_t bound) { return engine_() % bound; }
    // The top 53 bits, as many as a double holds exactly, times 2^-53: the result can be 0 but
    // stays below 1, which AssignCells relies on to keep its indexes in range.
    double Unit() { return double(engine_() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::mt19937_64 engine_;
};

// Draws until enough different tiles exist, so it ends only if the tile size allows at least
// Distinct patterns of 16 values. About half the pixels are 0, the rest spread over 1 to 15.
std::vector<Tile> MakeDistinctTiles(const Workload& workload, Dice& dice) {
    const size_t tileBytes = size_t(workload.TileSize) * size_t(workload.TileSize);
    std::set<Tile> seen;
    std::vector<Tile> tiles;
    while (tiles.size() < size_t(workload.Distinct)) {
        Tile tile(tileBytes);
        for (uint8_t& pixel : tile)
            pixel = dice.Below(2) == 0 ? 0 : uint8_t(1 + dice.Below(15));
        if (seen.insert(tile).second)
            tiles.push_back(std::move(tile));
    }
    return tiles;
}

// Every tile once, then a bias towards low numbers for the remaining cells,
// then shuffled into place.
std::vector<int32_t> AssignCells(const Workload& workload, size_t cellCount, Dice& dice) {
    std::vector<int32_t> cells(cellCount);
    for (size_t i = 0; i < cellCount; ++i) {
        if (i < size_t(workload.Distinct)) {
            cells[i] = int32_t(i);
        } else {
            const double u = dice.Unit();
            // Cubing pulls the draw down: with 30000 tiles, u = 0.5 gives tile 3750, so about half
            // of these cells share the first eighth of the tiles.
            cells[i] = int32_t(double(workload.Distinct) * u * u * u);
        }
    }
    // A hand-written shuffle, because std::shuffle may consume the engine differently in each
    // library.
    for (size_t i = cellCount; i > 1; --i)
        std::swap(cells[i - 1], cells[size_t(dice.Below(i))]);
    return cells;
}

TIndexedImage MakeMap(const Workload& workload) {
    // Tiles and cells draw from this one sequence, so swapping the two calls below or adding a
    // draw changes the whole map.
    Dice dice(0x51a7e5u + uint64_t(workload.Distinct));
    const int32_t size = workload.TileSize;
    const int32_t cellsX = workload.Width / size;
    const int32_t cellsY = workload.Height / size;
    const std::vector<Tile> tiles = MakeDistinctTiles(workload, dice);
    const std::vector<int32_t> cells = AssignCells(workload, size_t(cellsX) * size_t(cellsY), dice);

    TIndexedImage map;
    map.Resize(workload.Width, workload.Height);
    for (int32_t row = 0; row < cellsY; ++row)
        for (int32_t column = 0; column < cellsX; ++column) {
            const Tile& tile = tiles[size_t(cells[size_t(row) * size_t(cellsX) + size_t(column)])];
            for (int32_t y = 0; y < size; ++y)
                std::memcpy(map.PixelRow(row * size + y) + size_t(column) * size_t(size),
                            tile.data() + size_t(y) * size_t(size), size_t(size));
        }
    return map;
}

}  // namespace

const Workload& TypicalWorkload() {
    static const Workload workload{"typical", 1024, 1024, 16, 500};
    return workload;
}

const Workload& LargeWorkload() {
    static const Workload workload{"large", 4096, 4096, 8, 30000};
    return workload;
}

const Workload& MaxWorkload() {
    // 256 x 256 cells for 65536 tiles: each tile appears exactly once and no cell is left for the
    // biased draw.
    static const Workload workload{"max", 4096, 4096, 16, 65536};
    return workload;
}

const Workload& HugeWorkload() {
    static const Workload workload{"huge", 16384, 16384, 8, 60000};
    return workload;
}

namespace {

uint64_t AvailableKiB() {
    // Stays 0 if the file or the entry can't be read, and the huge workload is then skipped.
    uint64_t availableKiB = 0;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    while (meminfo >> key) {
        if (key == "MemAvailable:") {
            meminfo >> availableKiB;
            break;
        }
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return availableKiB;
}

}  // namespace

// Asked once, before the workload takes any memory, so that every benchmark
// and the closing report agree.
bool HasRoomForHugeWorkload(std::string& why) {
    // 4 x 2^20 KiB is 4 GiB.
    constexpr uint64_t NeededKiB = uint64_t(4) << 20;
    static const uint64_t availableKiB = AvailableKiB();
    if (availableKiB >= NeededKiB)
        return true;
    // Set only on refusal; on success the caller's string is left as it was.
    why = "skipped: the huge workload needs 4 GiB of free memory, the machine has " +
          std::to_string(availableKiB / 1024) + " MiB";
    return false;
}

const Workload& NearWorkload() {
    static const Workload workload{"near", 4096, 4096, 8, 30000};
    return workload;
}

const Workload& ManyWorkload() {
    static const Workload workload{"many", 1664, 1664, 8, 30000};
    return workload;
}

const Workload& WideWorkload() {
    static const Workload workload{"wide", 2048, 2048, 8, 7266};
    return workload;
}

const TIndexedImage& WorkloadMap(const Workload& workload) {
    // The pictures sit behind pointers owned here, so returned references stay valid as more maps
    // are added.
    static std::map<std::string, std::unique_ptr<TIndexedImage>> made;
    std::unique_ptr<TIndexedImage>& map = made[workload.Name];
    if (!map && workload.Name == "near") {
        test::NearMapRecipe recipe;
        recipe.Width = workload.Width;
        recipe.Height = workload.Height;
        recipe.TileSize = workload.TileSize;
        recipe.Bases = 1500;
        recipe.Distinct = workload.Distinct;
        recipe.MaxChanges = 12;
        recipe.Seed = 0x5eed;
        map = std::make_unique<TIndexedImage>(test::MakeNearMap(recipe));
    }
    // Drawn from width and height only; the descriptor's tile size and Distinct play no part.
    if (!map && workload.Name == "many")
        map = std::make_unique<TIndexedImage>(artmaps::TownMap(workload.Width, workload.Height, 0x70e));
    if (!map)
        map = std::make_unique<TIndexedImage>(MakeMap(workload));
    // Distinct colours, so that merges of the wide map differ in damage.
    if (workload.Name == "wide")
        map->WritePalette(test::NearMapPalette());
    return *map;
}

namespace {

// Holds the benchmark's files and removes them with the process.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable buffer. On failure the path stays
        // empty, which WorkloadFile turns into an exception.
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TemporaryFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

const std::string& WorkloadFile(const Workload& workload) {
    static TemporaryFolder folder;
    static std::map<std::string, std::string> written;
    std::string& path = written[workload.Name];
    if (path.empty()) {
        if (folder.Path().empty())
            throw std::runtime_error("no temporary folder for the benchmark's files");
        const std::string target = folder.Path() + "/" + workload.Name + ".bmp";
        WriteBmpFile(WorkloadMap(workload), target);
        // Recorded only after the write returns, so a write that throws is tried again on the next
        // call.
        path = target;
    }
    return path;
}

}  // namespace quarvel::bench
