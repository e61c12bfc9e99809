/*
 * Encodes an indexed picture to PNG in memory with libspng, then passes the bytes to the atomic
 * file writer. EncodePng knows no file name; EncodePngForFile turns its exceptions into a write
 * error that names the path. The encoder is set up in order: output option, header, palette, then
 * pixels, and only after that is the finished buffer fetched.
 */
#include "imaging/PngWriter.h"

#include "imaging/AtomicFile.h"
#include "imaging/FileFailures.h"

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace quarvel {
namespace {

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

void Check(int result) {
    // Kept apart from other errors so that EncodePngForFile can word it differently.
    if (result == SPNG_EMEM)
        throw std::bad_alloc();
    if (result != 0)
        throw QuarvelError(std::string("Cannot encode the picture as PNG: ") + spng_strerror(result) + ".");
}

}  // namespace

std::vector<uint8_t> EncodePng(const TIndexedImage& image) {
    if (image.IsEmpty())
        return {};
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context)
        throw std::bad_alloc();
    Check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1));

    // Fields left at zero count too: interlace method 0 means not interlaced.
    spng_ihdr header{};
    header.width = uint32_t(image.Width());
    header.height = uint32_t(image.Height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    Check(spng_set_ihdr(context.get(), &header));

    spng_plte plte{};
    plte.n_entries = 256;
    for (int i = 0; i < 256; ++i) {
        const Rgb& entry = image.Palette()[size_t(i)];
        plte.entries[i].red = entry.Red;
        plte.entries[i].green = entry.Green;
        plte.entries[i].blue = entry.Blue;
    }
    Check(spng_set_plte(context.get(), &plte));

    const size_t size = size_t(image.Width()) * size_t(image.Height());
    // Pixels go in as they are, one index byte each without row padding: 300 x 200 pixels are
    // exactly 60000 bytes. The finalize flag adds the end chunk.
    Check(spng_encode_image(context.get(), image.Pixels(), size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE));
    size_t length = 0;
    int error = 0;
    // The caller owns this malloc'ed buffer from here on; wrapping it before the check frees it
    // even when the check or the copy below throws.
    std::unique_ptr<void, decltype(&std::free)> buffer(spng_get_png_buffer(context.get(), &length, &error),
                                                       &std::free);
    Check(error);
    const auto* bytes = static_cast<const uint8_t*>(buffer.get());
    return std::vector<uint8_t>(bytes, bytes + length);
}

std::vector<uint8_t> EncodePngForFile(const TIndexedImage& image, const std::string& path) {
    try {
        return EncodePng(image);
    } catch (const std::bad_alloc&) {
        FailWrite(path, "not enough memory to build the file");
    } catch (const QuarvelError& error) {
        FailWrite(path, error.what());
    }
}

void WritePngFile(const TIndexedImage& image, const std::string& path) {
    WriteFileAtomically(path, EncodePngForFile(image, path));
}

}  // namespace quarvel
