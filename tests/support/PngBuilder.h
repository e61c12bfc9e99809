#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::test {

// A PNG described sample by sample, encoded by our own small writer so that
// tests can make every form the reader must accept, and break them.
struct PngPicture {
    uint32_t Width = 1;
    uint32_t Height = 1;
    uint8_t BitDepth = 8;
    uint8_t ColorType = 3;  // 0 grey, 2 RGB, 3 indexed, 4 grey + alpha, 6 RGBA
    bool Interlaced = false;
    // The samples of each pixel (as many as the colour type has channels),
    // pixel after pixel, rows top to bottom.
    std::vector<uint16_t> Samples;
    std::vector<Rgb> Palette;  // written as PLTE when not empty
};

struct PngChunk {
    std::string Type;
    std::vector<uint8_t> Data;
};

// Channels per pixel of a PNG colour type.
int PngChannels(uint8_t colorType);

// The IHDR, PLTE, IDAT and IEND chunks of the picture.
std::vector<PngChunk> PngChunks(const PngPicture& picture);

// The signature followed by the chunks, each with its length and checksum.
std::vector<uint8_t> AssemblePng(const std::vector<PngChunk>& chunks);

std::vector<uint8_t> BuildPng(const PngPicture& picture);

// A zlib stream of `raw`.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw);

// The data of an IHDR chunk.
std::vector<uint8_t> IhdrData(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType,
                              bool interlaced = false);

}  // namespace quarvel::test
