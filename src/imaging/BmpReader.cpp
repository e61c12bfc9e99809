/*
 * Turns a path, a byte source or a memory buffer into an indexed picture by parsing the headers
 * and handing the layout to one of two pixel decoders. The path entry filters by extension and
 * opens the file, the memory entry wraps its buffer, and both end in ReadBmpSource. That function
 * picks the decoder by bit count and turns a lack of memory into a read failure naming the source.
 */
#include "imaging/BmpReader.h"

#include "imaging/FileFailures.h"
#include "imaging/BmpIndexedDecoder.h"
#include "imaging/BmpLayout.h"
#include "imaging/BmpTrueColorDecoder.h"
#include "imaging/PictureFile.h"
#include "imaging/RegularFile.h"

#include <new>

namespace quarvel {
namespace {

enum class ExtensionKind { Bitmap, OtherPicture, Unknown };

// The comparison is exact: only lower-case text without a dot matches.
ExtensionKind KindOfExtension(const std::string& extension) {
    if (extension == "bmp")
        return ExtensionKind::Bitmap;
    if (extension == "ico" || extension == "emf" || extension == "wmf")
        return ExtensionKind::OtherPicture;
    return ExtensionKind::Unknown;
}

}  // namespace

TIndexedImage ReadBmpSource(ByteSource& source, ColorReduction reduction) {
    if (source.Size() == 0)
        return TIndexedImage();
    // Parsed outside the try block because the failure message below quotes the width and height.
    const bmp::BmpLayout layout = bmp::ParseBmpLayout(source);
    try {
        if (!layout.IsIndexed())
            return bmp::DecodeTrueColorBmp(layout, reduction);
        TIndexedImage image = bmp::DecodeIndexedBmp(layout);
        image.Origin = ColorOrigin{ColorMethod::Exact, image.CountUsedIndices()};
        return image;
    } catch (const OutOfMemoryError&) {
    } catch (const std::bad_alloc&) {
    }
    // Reached only through the two empty handlers, since both decoding paths return.
    FailRead(source.Name(), "not enough memory for a picture of " + std::to_string(layout.Width) + " x " +
                                     std::to_string(layout.Height) + " pixels");
}

TIndexedImage ReadBmpBytes(const uint8_t* data, size_t size, const std::string& name, ColorReduction reduction) {
    MemoryByteSource source(data, size, name);
    return ReadBmpSource(source, reduction);
}

TIndexedImage ReadBmpFile(const std::string& path, ColorReduction reduction) {
    const std::string extension = FileNameExtension(path);
    const ExtensionKind kind = KindOfExtension(extension);
    // Checked before the file is opened, so an unknown extension is reported even when the path
    // does not exist.
    if (kind == ExtensionKind::Unknown)
        FailUnknownExtension(path, extension);
    RegularFile file(path);
    // Icons and metafiles are not bitmaps: once the file opens, the map is simply empty.
    if (kind == ExtensionKind::OtherPicture)
        return TIndexedImage();
    return ReadBmpSource(file, reduction);
}

}  // namespace quarvel
