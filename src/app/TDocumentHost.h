#pragma once

#include "editor/Document.h"

#include <QObject>

#include <functional>
#include <optional>

// What a tool window (the merge assistant, the palette) is given instead of
// the main window: the document to read, one way to change it, and a signal
// when what is shown of it may have changed. Every change a tool window makes
// goes through RunCommand, so errors and repaints are handled in one place,
// as if the main window had run the command itself.
class TDocumentHost : public QObject {
    Q_OBJECT

public:
    using Command = std::function<std::optional<quarvel::RedrawResult>(quarvel::Document&)>;

    using QObject::QObject;

    virtual const quarvel::Document& EditorDocument() const = 0;
    // Runs `command` on the document: an error goes to the error box, what it
    // returns is shown, and DocumentShown follows either way.
    virtual void RunCommand(const Command& command) = 0;
    // Brings a cell of `tile` into the map view: the one nearest to the
    // middle of what it shows. Nothing when no cell uses it.
    virtual void RevealTile(int32_t tile) = 0;

signals:
    // Whatever is shown of the document may have changed: a tool window
    // compares the document's PictureId to see whether the map did.
    void DocumentShown();
};
