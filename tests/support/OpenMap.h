#pragma once

#include "editor/Document.h"
#include "imaging/BmpWriter.h"
#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <string>

namespace quarvel::test {

// `map` written to `path` as a BMP and loaded into `document` as the editor
// opens a file, cut at `tileSize`: the size is set before the load, so the
// map is cut once and the history starts empty.
inline RedrawResult OpenMap(Document& document, const TIndexedImage& map, const std::string& path,
                            int32_t tileSize) {
    WriteBmpFile(map, path);
    if (tileSize != document.State().TileSize)
        document.ChangeTileSize(tileSize);
    return document.Load(path);
}

}  // namespace quarvel::test
