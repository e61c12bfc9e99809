/*
 * Chooses between the PNG and BMP code by the path's extension alone, never by the file's
 * contents, so "MAP.PNG" counts as PNG for reading and writing alike.
 */
#include "imaging/PictureFile.h"

#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "imaging/PngReader.h"
#include "imaging/PngWriter.h"

namespace quarvel {

std::string FileNameExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    // Dropping the folders first keeps "a.png/map" from passing as a PNG.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    // For "map." the start equals the length, which substr allows, giving an empty extension.
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension;
}

TIndexedImage ReadPictureFile(const std::string& path, ColorReduction reduction) {
    if (FileNameExtension(path) == "png")
        return ReadPngFile(path, reduction);
    return ReadBmpFile(path, reduction);
}

void WritePictureFile(const TIndexedImage& image, const std::string& path) {
    if (FileNameExtension(path) == "png")
        WritePngFile(image, path);
    else
        WriteBmpFile(image, path);
}

}  // namespace quarvel
