#pragma once

#include "imaging/FileError.h"
#include "imaging/TIndexedImage.h"

#include <string>

namespace quarvel {

// The text after the last dot of the file name itself, in lower case; empty
// when the name has none. Dots in folder names do not count.
std::string FileNameExtension(const std::string& path);

// Reads a map picture, the name's extension choosing the format: "png" is
// read by ReadPngFile, everything else goes to ReadBmpFile, which reads "bmp",
// gives an empty picture for "ico", "emf" and "wmf" and refuses any other
// extension. `reduction` applies to true-colour pictures of more than 252
// colours (see IndexTrueColor). Throws FileError.
TIndexedImage ReadPictureFile(const std::string& path, ColorReduction reduction = ColorReduction::Quantize);

// Writes a map picture: an 8-bit indexed PNG when the name ends in ".png",
// otherwise an 8-bit BMP, whatever the name (the editor's export has always
// written bitmaps to any name). Throws FileError.
void WritePictureFile(const TIndexedImage& image, const std::string& path);

}  // namespace quarvel
