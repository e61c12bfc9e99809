#pragma once

// Fixtures for driving the real editor window: scripted dialogs, map pictures
// built tile by tile, BMP files written to a temporary folder, and pointer
// events with any set of buttons held.

#include "app/TDialogs.h"
#include "app/UnitMain.h"
#include "imaging/BmpWriter.h"
#include "imaging/TIndexedImage.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::test {

// Answers the dialogs from queues filled by the test (an empty queue means
// cancel) and records what the window asked.
class TScriptedDialogs : public TDialogs {
public:
    std::deque<std::optional<std::string>> ImportAnswers;
    std::deque<std::optional<std::string>> ExportAnswers;
    std::deque<std::optional<std::string>> TiledAnswers;
    std::deque<std::optional<TColor>> ColorAnswers;
    std::deque<ExportChangesAnswer> ExportChangesAnswers;  // empty: Cancel
    ColorReduction ImportColorsAnswer = ColorReduction::Quantize;
    bool TiledFlipsAnswer = false;

    std::vector<std::string> Errors;
    std::vector<std::string> ProposedExports;
    std::vector<std::string> ProposedTiledMaps;
    std::vector<std::string> Notes;
    std::vector<TColor> ColorsOffered;
    std::vector<std::string> ExportChangesAsked;

    std::optional<std::string> OpenImportFile() override { return Next(ImportAnswers); }
    ColorReduction ImportColors() const override { return ImportColorsAnswer; }
    bool TiledFlips() const override { return TiledFlipsAnswer; }
    std::optional<std::string> SaveExportFile(const std::string& proposedPath) override {
        ProposedExports.push_back(proposedPath);
        return Next(ExportAnswers);
    }
    std::optional<TColor> ChooseColor(TColor current) override {
        ColorsOffered.push_back(current);
        return Next(ColorAnswers);
    }
    std::optional<std::string> SaveTiledMapFile(const std::string& proposedPath) override {
        ProposedTiledMaps.push_back(proposedPath);
        return Next(TiledAnswers);
    }
    void ShowError(const std::string& message) override { Errors.push_back(message); }
    void ShowNote(const std::string& message) override { Notes.push_back(message); }
    ExportChangesAnswer AskExportChanges(const std::string& name) override {
        ExportChangesAsked.push_back(name);
        if (ExportChangesAnswers.empty())
            return ExportChangesAnswer::Cancel;
        const ExportChangesAnswer answer = ExportChangesAnswers.front();
        ExportChangesAnswers.pop_front();
        return answer;
    }

private:
    template <typename T>
    static std::optional<T> Next(std::deque<std::optional<T>>& answers) {
        if (answers.empty())
            return std::nullopt;
        std::optional<T> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Palette entry i is (i, 255 - i, (i * 7) & 255): every entry is distinct.
inline PaletteColors DistinctPalette() {
    PaletteColors palette{};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) & 255)};
    return palette;
}

// A tile of `tileSize` x `tileSize` pixels of one index.
inline std::vector<uint8_t> SolidTile(int32_t tileSize, uint8_t index) {
    return std::vector<uint8_t>(size_t(tileSize * tileSize), index);
}

// A map picture whose cell (column, row) holds tiles[cells[row * columns + column]].
inline TIndexedImage TileMapImage(int32_t tileSize, int32_t columns, const std::vector<int>& cells,
                                  const std::vector<std::vector<uint8_t>>& tiles, int32_t extraWidth = 0) {
    const int32_t rows = int32_t(cells.size()) / columns;
    TIndexedImage image;
    image.Resize(columns * tileSize + extraWidth, rows * tileSize);
    image.WritePalette(DistinctPalette());
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.PixelRow(y)[x] = 7;
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        const std::vector<uint8_t>& tile = tiles[size_t(cells[cell])];
        const int32_t left = int32_t(cell) % columns * tileSize, top = int32_t(cell) / columns * tileSize;
        for (int32_t y = 0; y < tileSize; ++y)
            for (int32_t x = 0; x < tileSize; ++x)
                image.PixelRow(top + y)[left + x] = tile[size_t(y * tileSize + x)];
    }
    return image;
}

// Solid tiles 1, 2, 3, ... for the letters of `cells` ("AABC": A=1, B=2, C=3).
inline TIndexedImage LetterMapImage(int32_t tileSize, int32_t columns, const std::string& cells,
                                    int32_t extraWidth = 0) {
    std::vector<std::vector<uint8_t>> tiles;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        tiles.push_back(SolidTile(tileSize, uint8_t(letter - 'A' + 1)));
    std::vector<int> indices;
    for (char c : cells)
        indices.push_back(c - 'A');
    return TileMapImage(tileSize, columns, indices, tiles, extraWidth);
}

// The current number of the tile with these pixels, -1 when none has them.
inline int32_t NumberOfTile(const EditingState& state, const std::vector<uint8_t>& pixels) {
    for (int32_t t = 0; t < state.TileCount; ++t)
        if (std::memcmp(TileSlot(state, t), pixels.data(), pixels.size()) == 0)
            return t;
    return -1;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sends one pointer event with exactly the given buttons (and keys) held.
inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                      QPoint position, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(position), QPointF(widget->mapToGlobal(position)), button, held, keys);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, Qt::MouseButtons held, QPoint position, Qt::MouseButton button,
                  Qt::KeyboardModifiers keys = Qt::NoModifier) {
    SendMouse(widget, QEvent::MouseButtonPress, button, held, position, keys);
}
inline void Move(QWidget* widget, Qt::MouseButtons held, QPoint position, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    SendMouse(widget, QEvent::MouseMove, Qt::NoButton, held, position, keys);
}
inline void Release(QWidget* widget, Qt::MouseButtons stillHeld, QPoint position, Qt::MouseButton button,
                    Qt::KeyboardModifiers keys = Qt::NoModifier) {
    SendMouse(widget, QEvent::MouseButtonRelease, button, stillHeld, position, keys);
}
// Press and release of one button with no move in between.
inline void Click(QWidget* widget, Qt::MouseButton button, QPoint position) {
    Press(widget, button, position, button);
    Release(widget, Qt::NoButton, position, button);
}

// The editor window with scripted dialogs and a folder for its files.
class TWindowFixture {
public:
    // Each window starts from the default layout, whatever an earlier one saved.
    explicit TWindowFixture(const std::string& firstArgument = std::string()) {
        QSettings().clear();
        auto dialogs = std::make_unique<TScriptedDialogs>();
        Dialogs = dialogs.get();
        Form = std::make_unique<TFormMain>(firstArgument, std::move(dialogs));
    }

    // Writes `image` as a BMP file in the fixture's folder.
    std::string WriteMap(const std::string& name, const TIndexedImage& image) {
        const std::string path = PathOf(name);
        WriteFileBytes(path, EncodeBmp(image));
        return path;
    }
    std::string PathOf(const std::string& name) const { return (Folder.path() + "/").toStdString() + name; }

    void Show() {
        Form->show();
        (void)QTest::qWaitForWindowExposed(Form.get());
    }

    void Import(const std::string& path) {
        Dialogs->ImportAnswers.push_back(path);
        QTest::mouseClick(Button("SpeedButtonImport"), Qt::LeftButton);
    }

    template <typename T = QWidget>
    T* Control(const char* name) const {
        return Form->findChild<T*>(QString::fromLatin1(name));
    }
    QToolButton* Button(const char* name) const { return Control<QToolButton>(name); }
    QString Text(const char* label) const { return Control<QLabel>(label)->text(); }
    const EditingState& State() const { return Form->State(); }
    const ViewSettings& Settings() const { return Form->EditorDocument().Settings(); }
    int32_t PenColor() const { return Form->EditorDocument().PenColor(); }
    const ViewPictures& Pictures() const { return Form->Pictures(); }
    // The map as its view shows it, overlays included (the picture is plain).
    TIndexedImage ShownMap() const { return Form->EditorDocument().ShownMap(); }

    QTemporaryDir Folder;
    TScriptedDialogs* Dialogs = nullptr;
    std::unique_ptr<TFormMain> Form;
};

}  // namespace quarvel::test
