#pragma once

#include "editor/Document.h"

#include <cstdint>
#include <optional>

namespace quarvel::test {

// One view setting changed through the document's one entry point, the others
// as the document has them, as the window's controls would change it.
template <typename Change>
std::optional<RedrawResult> ChangeSettings(Document& document, Change change) {
    ViewSettings settings = document.Settings();
    change(settings);
    return document.SetViewSettings(settings);
}

inline std::optional<RedrawResult> SetMapZoom(Document& document, int32_t zoom) {
    return ChangeSettings(document, [zoom](ViewSettings& settings) { settings.MapZoom = zoom; });
}

inline std::optional<RedrawResult> SetTilesetZoom(Document& document, int32_t zoom) {
    return ChangeSettings(document, [zoom](ViewSettings& settings) { settings.TilesetZoom = zoom; });
}

inline std::optional<RedrawResult> SetCursorColors(Document& document, TColor colorA, TColor colorB) {
    return ChangeSettings(document, [colorA, colorB](ViewSettings& settings) {
        settings.ColorA = colorA;
        settings.ColorB = colorB;
    });
}

inline std::optional<RedrawResult> SetTileBudget(Document& document, std::optional<int32_t> budget) {
    return ChangeSettings(document, [budget](ViewSettings& settings) { settings.TileBudget = budget; });
}

}  // namespace quarvel::test
