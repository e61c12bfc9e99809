/*
 * Turns a picture given as raw samples into PNG bytes. PngChunks lays the rows out as filtered
 * scanlines, pass by pass when interlaced, packs them into one zlib stream and frames it with
 * header, palette and end chunks. AssemblePng then puts the signature in front and adds each
 * chunk's length and checksum. Because the two steps are separate, a test can alter, drop or
 * reorder chunks in between and still get matching checksums, while BuildPng simply runs both.
 */
#include "support/PngBuilder.h"

#include <zlib.h>

#include <stdexcept>

namespace quarvel::test {
namespace {

// PNG stores its integers with the high byte first, so 13 goes out as 0, 0, 0, 13.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

struct Pass {
    uint32_t X0, Y0, Dx, Dy;
};

// Appends one filtered row (filter type 0) of the pixels at x = x0, x0 + dx, ...
void PutRow(const PngPicture& p, uint32_t y, uint32_t x0, uint32_t dx, std::vector<uint8_t>& out) {
    const int channels = PngChannels(p.ColorType);
    out.push_back(0);
    uint32_t bits = 0;
    int filled = 0;
    for (uint32_t x = x0; x < p.Width; x += dx) {
        for (int c = 0; c < channels; ++c) {
            // The index counts samples, not pixels, and at() throws std::out_of_range when Samples
            // is too short for the picture.
            const uint16_t sample = p.Samples.at((size_t(y) * p.Width + x) * size_t(channels) + size_t(c));
            if (p.BitDepth == 16) {
                out.push_back(uint8_t(sample >> 8));
                out.push_back(uint8_t(sample));
            } else if (p.BitDepth == 8) {
                out.push_back(uint8_t(sample));
            } else {
                // The leftmost sample ends in the high bits. A sample must fit in BitDepth bits,
                // or it would be mixed into its neighbours. Depths 1, 2 and 4 divide 8, so filled
                // reaches exactly 8.
                bits = bits << p.BitDepth | sample;
                filled += p.BitDepth;
                if (filled == 8) {
                    out.push_back(uint8_t(bits));
                    bits = 0;
                    filled = 0;
                }
            }
        }
    }
    // A row ends on a whole byte, padded with low zero bits: samples 1, 2, 3 at depth 2 give 27 in
    // six bits, written as 27 << 2 = 108.
    if (filled > 0)
        out.push_back(uint8_t(bits << (8 - filled)));
}

}  // namespace

int PngChannels(uint8_t colorType) {
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    // Grey (0) and indexed (3) come here, and so does a number that is no PNG colour type.
    default:
        return 1;
    }
}

std::vector<uint8_t> IhdrData(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType, bool interlaced) {
    std::vector<uint8_t> data;
    PutU32(data, width);
    PutU32(data, height);
    data.push_back(bitDepth);
    data.push_back(colorType);
    // Compression method and filter method; PNG defines only 0 for both.
    data.push_back(0);
    data.push_back(0);
    data.push_back(interlaced ? 1 : 0);
    return data;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
    // compressBound gives the worst case; compress2 then lowers length to the bytes really
    // written, and the resize below cuts the unused tail.
    uLongf length = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, raw.data(), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib refused to compress");
    out.resize(length);
    return out;
}

std::vector<PngChunk> PngChunks(const PngPicture& p) {
    std::vector<PngChunk> chunks;
    chunks.push_back({"IHDR", IhdrData(p.Width, p.Height, p.BitDepth, p.ColorType, p.Interlaced)});
    if (!p.Palette.empty()) {
        std::vector<uint8_t> plte;
        for (const Rgb& entry : p.Palette) {
            plte.push_back(entry.Red);
            plte.push_back(entry.Green);
            plte.push_back(entry.Blue);
        }
        chunks.push_back({"PLTE", plte});
    }
    std::vector<uint8_t> raw;
    // The seven Adam7 passes as start and step in x and y; a plain picture is one pass that visits
    // every pixel.
    const std::vector<Pass> passes = p.Interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                      {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                      {0, 1, 1, 2}}
                                                  : std::vector<Pass>{{0, 0, 1, 1}};
    for (const Pass& pass : passes) {
        // A pass without pixels adds nothing. Without the test on X0, PutRow would still write a
        // filter byte for each row: a 1 x 1 interlaced picture must hold only the row of the first
        // pass.
        if (pass.X0 >= p.Width || pass.Y0 >= p.Height)
            continue;
        for (uint32_t y = pass.Y0; y < p.Height; y += pass.Dy)
            PutRow(p, y, pass.X0, pass.Dx, raw);
    }
    chunks.push_back({"IDAT", Deflate(raw)});
    chunks.push_back({"IEND", {}});
    return chunks;
}

std::vector<uint8_t> AssemblePng(const std::vector<PngChunk>& chunks) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const PngChunk& chunk : chunks) {
        PutU32(file, uint32_t(chunk.Data.size()));
        // The checksum covers type and data but not the length, so the start is taken after the
        // length is written.
        const size_t start = file.size();
        file.insert(file.end(), chunk.Type.begin(), chunk.Type.end());
        file.insert(file.end(), chunk.Data.begin(), chunk.Data.end());
        PutU32(file, uint32_t(crc32(0, file.data() + start, uInt(file.size() - start))));
    }
    return file;
}

std::vector<uint8_t> BuildPng(const PngPicture& picture) { return AssemblePng(PngChunks(picture)); }

}  // namespace quarvel::test
