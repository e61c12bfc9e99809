#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/TileBandKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quarvel {

// Which kernels a band hashes and compares with: the fastest the processor
// runs, or the portable ones every x86-64 or other processor runs (kept
// selectable so that tests cover them on any machine).
enum class BandKernels { Fastest, Portable };

// One row of cells of the map, with a fast 64-bit hash of each cell's bytes in
// the tile layout (rows top to bottom, each left to right). The hash only
// narrows the search for an equal tile; equality is always decided by
// comparing the bytes.
//
// FixedSize is 8 or 16, the two tile sizes the editor offers: a tile row is
// then one or two whole words, the cells are read straight from the picture
// and hashed with vector instructions where the machine has them. For any
// other size (FixedSize 0) each cell is first copied into a padded buffer and
// hashed there. The vector kernels sit behind TileBandKernels.h.
template <int32_t FixedSize>
class TileBand {
public:
    TileBand(int32_t tileSize, int32_t cellsAcross, BandKernels kernels = BandKernels::Fastest)
        : size_(FixedSize != 0 ? FixedSize : tileSize),
          tileBytes_(size_t(size_) * size_t(size_)),
          paddedWords_((tileBytes_ + 15) / 16 * 2),
          across_(size_t(cellsAcross)),
          hashes_(across_, 0),
          kernels_(FixedSize != 0 ? &band::KernelsFor(FixedSize, kernels == BandKernels::Fastest) : nullptr) {
        if (FixedSize == 0)
            copies_.assign(paddedWords_ * across_, 0);
    }

    size_t TileBytes() const { return tileBytes_; }

    // Reads row `tileRow` of cells and hashes each of them.
    void Load(const TIndexedImage& map, int32_t tileRow) {
        if constexpr (FixedSize == 0)
            LoadCopies(map, tileRow);
        else
            LoadDirect(map, tileRow);
    }

    uint64_t Hash(size_t column) const { return hashes_[column]; }

    // Top-left byte of a cell and the distance between its rows.
    const uint8_t* Cell(size_t column) const {
        if constexpr (FixedSize == 0)
            return reinterpret_cast<const uint8_t*>(copies_.data() + column * paddedWords_);
        else
            return top_ + column * FixedSize;
    }
    size_t Stride() const { return FixedSize == 0 ? size_t(size_) : stride_; }

    // Whether the cell's bytes equal the tile at `slot` (tileBytes, rows back
    // to back).
    bool Equals(size_t column, const uint8_t* slot) const {
        if constexpr (FixedSize == 0)
            return std::memcmp(Cell(column), slot, tileBytes_) == 0;
        else
            return kernels_->Equals(Cell(column), stride_, slot);
    }

    // Writes the cell's bytes in the tile layout to `slot`.
    void CopyTo(size_t column, uint8_t* slot) const {
        const uint8_t* cell = Cell(column);
        const size_t edge = FixedSize != 0 ? size_t(FixedSize) : size_t(size_);
        for (size_t y = 0; y < edge; ++y)
            std::memcpy(slot + y * edge, cell + y * Stride(), edge);
    }

private:
    void LoadDirect(const TIndexedImage& map, int32_t tileRow) {
        top_ = map.PixelRow(tileRow * FixedSize);
        stride_ = size_t(map.Width());
        kernels_->HashRow(top_, stride_, across_, hashes_.data());
    }

    void LoadCopies(const TIndexedImage& map, int32_t tileRow) {
        const size_t edge = size_t(size_);
        for (size_t y = 0; y < edge; ++y) {
            const uint8_t* row = map.PixelRow(tileRow * size_ + int32_t(y));
            for (size_t column = 0; column < across_; ++column)
                std::memcpy(reinterpret_cast<uint8_t*>(copies_.data() + column * paddedWords_) + y * edge,
                            row + column * edge, edge);
        }
        for (size_t column = 0; column < across_; ++column) {
            const uint64_t* words = copies_.data() + column * paddedWords_;
            uint64_t sum = 0;
            for (size_t i = 0; i < paddedWords_; ++i)
                sum += band::Term(words[i], i);
            hashes_[column] = band::Mix(sum + tileBytes_);
        }
    }

    int32_t size_;
    size_t tileBytes_;
    size_t paddedWords_;
    size_t across_;
    std::vector<uint64_t> hashes_;
    std::vector<uint64_t> copies_;  // only for sizes other than 8 and 16
    const uint8_t* top_ = nullptr;
    size_t stride_ = 0;
    const band::RowKernels* kernels_;  // only for 8 and 16
};

}  // namespace quarvel
