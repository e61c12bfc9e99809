// Feeds arbitrary bytes to the in-memory BMP reader. Errors the reader reports
// are expected; anything else escaping, a sanitizer report, or a picture that
// does not survive its own export is a finding.
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Legal pictures of millions of pixels cost a large allocation each; they
// teach the fuzzer nothing the small ones do not and would slow it to a crawl.
// Sizes beyond what the reader accepts still go through, to exercise its refusal.
bool IsLargeButAccepted(const uint8_t* data, size_t size) {
    if (size < 26)
        return false;
    uint32_t headerSize;
    std::memcpy(&headerSize, data + 14, 4);
    int64_t width;
    int64_t height;
    if (headerSize == 12) {
        width = data[18] | data[19] << 8;
        height = data[20] | data[21] << 8;
    } else {
        int32_t w;
        int32_t h;
        std::memcpy(&w, data + 18, 4);
        std::memcpy(&h, data + 22, 4);
        width = w;
        height = h < 0 ? -int64_t(h) : h;
    }
    const int64_t pixels = width * height;
    return width <= (int64_t(1) << 20) && height <= (int64_t(1) << 20) && pixels > (int64_t(1) << 22) && pixels <= (int64_t(1) << 28);
}

bool SamePicture(const quarvel::TIndexedImage& a, const quarvel::TIndexedImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Palette() != b.Palette())
        return false;
    if (a.CoreHeader != b.CoreHeader || a.TopDown != b.TopDown || a.XPelsPerMeter != b.XPelsPerMeter ||
        a.YPelsPerMeter != b.YPelsPerMeter)
        return false;
    return std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * size_t(a.Height())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (IsLargeButAccepted(data, size))
        return 0;
    quarvel::TIndexedImage picture;
    try {
        picture = quarvel::ReadBmpBytes(data, size, "fuzz.bmp");
    } catch (const quarvel::BmpError&) {
        return 0;
    } catch (const quarvel::QuarvelError&) {
        return 0;
    }
    if (picture.IsEmpty())
        return 0;
    const std::vector<uint8_t> exported = quarvel::EncodeBmp(picture);
    const quarvel::TIndexedImage again = quarvel::ReadBmpBytes(exported.data(), exported.size(), "again.bmp");
    if (!SamePicture(picture, again) || quarvel::EncodeBmp(again) != exported)
        std::abort();
    return 0;
}
