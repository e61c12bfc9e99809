// Feeds arbitrary bytes to the in-memory PNG reader. Errors the reader reports
// are expected; anything else escaping, a sanitizer report, or a picture that
// does not survive its own export is a finding.
#include "imaging/PngReader.h"
#include "imaging/PngWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Legal pictures of millions of pixels cost a large allocation each; they
// teach the fuzzer nothing the small ones do not and would slow it to a crawl.
// Sizes beyond what the reader accepts still go through, to exercise its refusal.
bool IsLargeButAccepted(const uint8_t* data, size_t size) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    auto bigEndian = [](const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    const int64_t width = bigEndian(data + 16);
    const int64_t height = bigEndian(data + 20);
    // Both sides are checked before they are multiplied: two of 2^32 - 1 overflow.
    if (width > (int64_t(1) << 20) || height > (int64_t(1) << 20))
        return false;
    const int64_t pixels = width * height;
    return pixels > (int64_t(1) << 20) && pixels <= (int64_t(1) << 28);
}

bool SamePicture(const quarvel::TIndexedImage& a, const quarvel::TIndexedImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Palette() != b.Palette())
        return false;
    return std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * size_t(a.Height())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (IsLargeButAccepted(data, size))
        return 0;
    quarvel::TIndexedImage picture;
    try {
        picture = quarvel::ReadPngBytes(data, size, "fuzz.png");
    } catch (const quarvel::QuarvelError&) {
        return 0;
    }
    if (picture.IsEmpty())
        return 0;
    const std::vector<uint8_t> exported = quarvel::EncodePng(picture);
    const quarvel::TIndexedImage again = quarvel::ReadPngBytes(exported.data(), exported.size(), "again.png");
    if (!SamePicture(picture, again) || quarvel::EncodePng(again) != exported)
        std::abort();
    return 0;
}
