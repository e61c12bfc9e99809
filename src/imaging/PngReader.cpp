#include "imaging/PngReader.h"
#include "imaging/FileFailures.h"

#include "imaging/PictureLimits.h"
#include "imaging/RegularFile.h"
#include "imaging/TrueColorIndexer.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quarvel {
namespace {

[[noreturn]] void FailNotValid(const std::string& name, const std::string& reason) {
    quarvel::FailNotValid(name, reason, "PNG picture");
}

// Room for the chunks around the picture data (text, colour profiles, ...)
// that a PNG may carry before the decoder has to stop reading.
constexpr uint64_t AncillaryAllowance = uint64_t(16) << 20;

// The stream libspng reads through: front to back, never beyond `Budget`.
struct PngStream {
    ByteSource* Source = nullptr;
    std::string Name;
    uint64_t Position = 0;
    uint64_t Budget = 0;
    bool OverBudget = false;
    bool EndedEarly = false;  // a read came back short: the file ends there
    std::exception_ptr ReadFailure;
    uint8_t Header[33] = {};  // signature and IHDR, for messages about them
};

int ReadFromStream(spng_ctx*, void* user, void* destination, size_t length) {
    auto& stream = *static_cast<PngStream*>(user);
    if (stream.Position + length > stream.Budget) {
        stream.OverBudget = true;
        return SPNG_IO_ERROR;
    }
    size_t got = 0;
    try {
        got = stream.Source->ReadAt(stream.Position, destination, length);
    } catch (...) {
        stream.ReadFailure = std::current_exception();
        return SPNG_IO_ERROR;
    }
    if (stream.Position < sizeof stream.Header)
        std::memcpy(stream.Header + stream.Position, destination,
                    std::min<uint64_t>(got, sizeof stream.Header - stream.Position));
    stream.Position += got;
    if (got != length)
        stream.EndedEarly = true;
    return got == length ? 0 : SPNG_IO_EOF;
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::string SizeText(uint64_t width, uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

[[noreturn]] void FailTooLarge(const std::string& name, uint64_t width, uint64_t height) {
    FailNotValid(name, SizeText(width, height) + " is larger than a map can be");
}

// Turns a libspng result into our error, naming the file.
void Check(int result, const PngStream& stream) {
    if (result == 0)
        return;
    if (stream.ReadFailure)
        std::rethrow_exception(stream.ReadFailure);
    if (stream.OverBudget)
        FailNotValid(stream.Name, "it holds far more data than its picture can need");
    switch (result) {
    case SPNG_IO_EOF:
    case SPNG_EOF:
    case SPNG_EIDAT_TOO_SHORT:
        FailRead(stream.Name, "the file ends before the picture is complete");
    case SPNG_EMEM:
        FailRead(stream.Name, "not enough memory to decode the picture");
    case SPNG_ESIGNATURE:
        FailNotValid(stream.Name, "it does not start with the PNG signature");
    case SPNG_ECHUNK_CRC:
    case SPNG_ECHUNK_STDLEN:
        FailNotValid(stream.Name, "a chunk is damaged: its checksum does not match");
    case SPNG_EIDAT_STREAM:
    case SPNG_EZLIB:
    case SPNG_EFILTER:
        FailNotValid(stream.Name, "its compressed picture data is damaged");
    case SPNG_ECHUNK_LIMITS:
        FailNotValid(stream.Name, "it holds a chunk far larger than its picture can need");
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
        FailTooLarge(stream.Name, BigEndian32(stream.Header + 16), BigEndian32(stream.Header + 20));
    default:
        FailNotValid(stream.Name, spng_strerror(result));
    }
}

// The most bytes the filtered rows of this picture can take before
// compression, over all interlace passes.
uint64_t RawDataSize(const spng_ihdr& header) {
    static const int Channels[] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t bitsPerPixel = uint64_t(Channels[header.color_type]) * header.bit_depth;
    const uint64_t rowBytes = (uint64_t(header.width) * bitsPerPixel + 7) / 8;
    // Interlacing adds a filter byte and a partial byte per pass row at most.
    return uint64_t(header.height) * (rowBytes + 1) + uint64_t(header.height) * 2 * 7;
}

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// Unpacks rows of 1, 2 or 4-bit indices (leftmost pixel in the high bits)
// into one byte per pixel.
void UnpackIndices(const uint8_t* packed, size_t rowBytes, int bitDepth, TIndexedImage& image) {
    const int32_t width = image.Width();
    const int perByte = 8 / bitDepth;
    const uint8_t mask = uint8_t((1 << bitDepth) - 1);
    for (int32_t y = 0; y < image.Height(); ++y) {
        const uint8_t* in = packed + size_t(y) * rowBytes;
        uint8_t* out = image.PixelRow(y);
        for (int32_t x = 0; x < width; ++x) {
            const int shift = 8 - bitDepth * (x % perByte + 1);
            out[x] = uint8_t(in[x / perByte] >> shift) & mask;
        }
    }
}

// Reads the rest of the file up to its end chunk, checking every checksum, so
// that a file damaged after the last row of pixels is noticed too. Nothing
// more is inflated. libspng takes an end chunk whose checksum is cut off as
// complete; a file cut there is refused as one without an end chunk is.
void ReadToTheEnd(spng_ctx* context, PngStream& stream) {
    spng_time time{};
    const int result = spng_get_time(context, &time);
    if (result != SPNG_ECHUNKAVAIL)
        Check(result, stream);
    if (stream.EndedEarly)
        FailRead(stream.Name, "the file ends before the picture is complete");
}

void DecodeIndexed(spng_ctx* context, const spng_ihdr& header, PngStream& stream, TIndexedImage& image) {
    spng_plte plte{};
    Check(spng_get_plte(context, &plte), stream);
    PaletteColors palette{};
    for (uint32_t i = 0; i < plte.n_entries && i < 256; ++i)
        palette[i] = Rgb{plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue};

    size_t size = 0;
    Check(spng_decoded_image_size(context, SPNG_FMT_PNG, &size), stream);
    if (header.bit_depth == 8) {
        Check(spng_decode_image(context, image.Pixels(), size, SPNG_FMT_PNG, 0), stream);
    } else {
        std::vector<uint8_t> packed(size);
        Check(spng_decode_image(context, packed.data(), size, SPNG_FMT_PNG, 0), stream);
        UnpackIndices(packed.data(), size / header.height, header.bit_depth, image);
    }
    ReadToTheEnd(context, stream);
    const size_t count = size_t(image.Width()) * size_t(image.Height());
    const uint8_t highest = *std::max_element(image.Pixels(), image.Pixels() + count);
    if (highest >= plte.n_entries)
        FailNotValid(stream.Name, "a pixel uses palette entry " + std::to_string(highest) + " but the palette has " +
                                      std::to_string(plte.n_entries) + " entries");
    image.WritePalette(palette);
}

// A libspng context reading the stream from its start, limited by the caps,
// with the header read and checked.
Context OpenAtStart(PngStream& stream, spng_ihdr& header) {
    stream.Position = 0;
    stream.EndedEarly = false;
    // Until the header tells the picture's size, only room for what may come
    // before the picture data.
    stream.Budget = AncillaryAllowance;
    Context context(spng_ctx_new(0));
    if (!context)
        FailRead(stream.Name, "not enough memory to decode the picture");
    spng_set_png_stream(context.get(), ReadFromStream, &stream);
    spng_set_image_limits(context.get(), uint32_t(MaxPictureSide), uint32_t(MaxPictureSide));
    spng_set_chunk_limits(context.get(), AncillaryAllowance, AncillaryAllowance);

    Check(spng_get_ihdr(context.get(), &header), stream);
    if (uint64_t(header.width) * header.height > uint64_t(MaxPicturePixels))
        FailTooLarge(stream.Name, header.width, header.height);
    stream.Budget = 2 * RawDataSize(header) + AncillaryAllowance;
    const uint64_t largestChunk = std::min<uint64_t>(stream.Budget, std::numeric_limits<int32_t>::max());
    spng_set_chunk_limits(context.get(), size_t(largestChunk), AncillaryAllowance);
    return context;
}

void PackColors(const uint8_t* rgb, size_t width, uint32_t* colors) {
    for (size_t x = 0; x < width; ++x, rgb += 3)
        colors[x] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

// Rows of a non-interlaced picture, decoded one at a time as the indexer asks
// for them; asking for an earlier row decodes again from the start (the
// indexer's second pass over a picture of many colours).
class ProgressiveRows {
public:
    ProgressiveRows(Context context, PngStream& stream, size_t width)
        : context_(std::move(context)), stream_(stream), row_(width * 3) {
        Start();
    }

    void Read(int32_t y, uint32_t* colors) {
        if (y < next_) {
            spng_ihdr header{};
            context_ = OpenAtStart(stream_, header);
            Start();
        }
        while (next_ <= y) {
            const int result = spng_decode_row(context_.get(), row_.data(), row_.size());
            if (result != SPNG_EOI)
                Check(result, stream_);
            if (result == SPNG_EOI)
                ReadToTheEnd(context_.get(), stream_);
            ++next_;
        }
        PackColors(row_.data(), row_.size() / 3, colors);
    }

private:
    void Start() {
        Check(spng_decode_image(context_.get(), nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE), stream_);
        next_ = 0;
    }

    Context context_;
    PngStream& stream_;
    std::vector<uint8_t> row_;
    int32_t next_ = 0;
};

// Non-interlaced pictures cost one row beside the picture; interlaced ones
// are decoded whole first, 3 bytes per pixel, since their rows come in passes.
void DecodeTrueColor(Context context, const spng_ihdr& header, PngStream& stream, TIndexedImage& image,
                     ColorReduction reduction) {
    const size_t width = size_t(image.Width());
    if (header.interlace_method == SPNG_INTERLACE_NONE) {
        ProgressiveRows rows(std::move(context), stream, width);
        IndexTrueColor([&rows](int32_t y, uint32_t* colors) { rows.Read(y, colors); }, image, reduction);
        return;
    }
    size_t size = 0;
    Check(spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size), stream);
    std::vector<uint8_t> rgb(size);
    Check(spng_decode_image(context.get(), rgb.data(), size, SPNG_FMT_RGB8, 0), stream);
    ReadToTheEnd(context.get(), stream);
    IndexTrueColor([&](int32_t y, uint32_t* colors) { PackColors(rgb.data() + size_t(y) * width * 3, width, colors); },
                   image, reduction);
}

}  // namespace

TIndexedImage ReadPngSource(ByteSource& source, ColorReduction reduction) {
    if (source.Size() == 0)
        return TIndexedImage();
    const std::string& name = source.Name();
    PngStream stream;
    stream.Source = &source;
    stream.Name = name;
    spng_ihdr header{};
    Context context = OpenAtStart(stream, header);

    TIndexedImage image;
    try {
        // The decoder writes every pixel or fails, so the picture is not filled first.
        image.Allocate(int32_t(header.width), int32_t(header.height));
        if (header.color_type == SPNG_COLOR_TYPE_INDEXED) {
            DecodeIndexed(context.get(), header, stream, image);
            image.Origin = ColorOrigin{ColorMethod::Exact, image.CountUsedIndices()};
        } else {
            DecodeTrueColor(std::move(context), header, stream, image, reduction);
        }
    } catch (const std::bad_alloc&) {
        FailRead(name, "not enough memory for a picture of " + SizeText(header.width, header.height));
    } catch (const OutOfMemoryError&) {
        FailRead(name, "not enough memory for a picture of " + SizeText(header.width, header.height));
    }
    return image;
}

TIndexedImage ReadPngBytes(const uint8_t* data, size_t size, const std::string& name, ColorReduction reduction) {
    MemoryByteSource source(data, size, name);
    return ReadPngSource(source, reduction);
}

TIndexedImage ReadPngFile(const std::string& path, ColorReduction reduction) {
    RegularFile file(path);
    return ReadPngSource(file, reduction);
}

}  // namespace quarvel
