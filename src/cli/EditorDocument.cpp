#include "cli/EditorDocument.h"

namespace quarvel::cli {

std::unique_ptr<Document> OpenInEditor(const std::string& path, int32_t tileSize) {
    auto document = std::make_unique<Document>(0);
    // Without a map, a tile size is no step and cuts nothing but the empty picture.
    document->ChangeTileSize(tileSize);
    document->Load(path);
    return document;
}

}  // namespace quarvel::cli
