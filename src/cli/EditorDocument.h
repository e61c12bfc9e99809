#pragma once

#include "editor/Document.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quarvel::cli {

// The map at `path` opened as the editor opens it, in a document without a
// window and without undo: cut at `tileSize`, both selections 0. What the
// tool writes through it (Document::Export) is the editor's export by
// construction, and a map the editor refuses is refused here with the same
// message. Throws the reader's errors, QuarvelError for a size that is no
// tile size, TileLimitError over the tile limit.
std::unique_ptr<Document> OpenInEditor(const std::string& path, int32_t tileSize);

}  // namespace quarvel::cli
