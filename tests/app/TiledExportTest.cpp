/*
 * Exports maps as Tiled TMX files with a tileset PNG and reads both back to prove that they give
 * the source picture again. ReadTmx parses the XML into plain numbers, and CompareRendering checks
 * those and the tileset against the picture, returning an empty text when they agree. The first
 * test calls the exporter directly and compares its numbering with the editor's own slicing and
 * sorting. The others go through the menu action, with the dialog answers set before it is
 * triggered. The last one covers the tile count with flips in the merge assistant.
 */
#include "GuiTestSupport.h"

#include "editor/TiledMapExport.h"
#include "imaging/PictureFile.h"
#include "imaging/PngReader.h"
#include "support/BmpBuilder.h"
#include "support/TiledRender.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "views/TileSheetExport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <QCheckBox>

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// Reads a TMX file with Qt's XML reader: the attributes of the map, its one
// tileset and image, and the CSV data of its one layer.
test::TiledMapRead ReadTmx(const std::string& path, std::string& problems) {
    test::TiledMapRead read;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        // Failures are collected as text instead of asserted, so the caller compares with an empty
        // string and sees them together. The result returned here is still at its defaults.
        problems += "cannot open the map; ";
        return read;
    }
    QXmlStreamReader xml(&file);
    int layers = 0;
    // Reads from the element the reader stands on, so it must be called before the reader moves
    // on. A missing or malformed attribute gives 0.
    auto number = [&xml](const char* name) { return xml.attributes().value(QLatin1String(name)).toInt(); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        if (element == QLatin1String("map")) {
            if (xml.attributes().value(QLatin1String("orientation")) != QLatin1String("orthogonal"))
                problems += "not orthogonal; ";
            read.Width = number("width");
            read.Height = number("height");
            read.TileWidth = number("tilewidth");
            read.TileHeight = number("tileheight");
        } else if (element == QLatin1String("tileset")) {
            read.FirstGid = number("firstgid");
            read.TileCount = number("tilecount");
            read.Columns = number("columns");
        } else if (element == QLatin1String("image")) {
            read.Image = xml.attributes().value(QLatin1String("source")).toString().toStdString();
            read.ImageWidth = number("width");
            read.ImageHeight = number("height");
        } else if (element == QLatin1String("layer")) {
            ++layers;
        } else if (element == QLatin1String("data")) {
            if (xml.attributes().value(QLatin1String("encoding")) != QLatin1String("csv"))
                problems += "data not CSV; ";
            // readElementText() moves the reader to the closing tag, after which the attributes
            // are gone; the encoding is therefore checked first.
            const QString text = xml.readElementText();
            // Trimming removes the line breaks between rows. The numbers are read unsigned because
            // Tiled marks flipped cells in the highest bits of the number, beyond the range of a
            // signed int.
            for (const QString& field : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
                read.Gids.push_back(field.trimmed().toUInt());
        }
    }
    // The loop also ends on malformed XML, since atEnd() is true after an error, so the two cases
    // are told apart here.
    if (xml.hasError())
        problems += "XML error: " + xml.errorString().toStdString() + "; ";
    if (layers != 1)
        problems += std::to_string(layers) + " layers; ";
    return read;
}

TEST(TiledExport, TmxParsedBackGivesTheGridAndATilesetEqualToTheSheet) {
    QTemporaryDir folder;
    // 9 x 4 cells of 16 pixels and a 5-pixel strip at the right.
    TIndexedImage map = LetterMapImage(16, 9, "ABACDEFGAABBCCDDAEAFAGBBACCDDEEFFGGA", 5);
    // Puts one odd pixel in each row, three columns further right each time: row 5 gets 31 at x =
    // 15, and row 50 wraps to 150 % 149 = 1. Cells with the same letter can so become different
    // tiles, and rows 48 and 49 reach the strip.
    for (int32_t y = 0; y < map.Height(); ++y)
        map.PixelRow(y)[(y * 3) % map.Width()] = uint8_t(30 + y % 4);
    const std::string path = (folder.path() + "/level.tmx").toStdString();

    TiledExportOptions options;
    options.Columns = 5;
    const TiledExportResult result = ExportTiledMap(map, path, options);

    std::string problems;
    const test::TiledMapRead tiled = ReadTmx(path, problems);
    EXPECT_EQ(problems, "");
    const TIndexedImage tileset = ReadPngFile(result.TilesetPicturePath);
    EXPECT_EQ(test::CompareRendering(tiled, tileset, map), "");

    // Builds the expected numbering separately, with the editor's own slicing and sorting by use.
    // Sorting must come after slicing, as it renumbers the tiles that slicing found.
    EditingState state;
    SetStartDefaults(state);
    state.TileSize = 16;
    SliceMap(state, map);
    SortTilesByUse(state);
    // Asserted because the loop indexes both lists with the same cell number.
    ASSERT_EQ(tiled.Gids.size(), state.TileMap.size());
    // Tile 0 is written as 1, because 0 stands for an empty cell in a TMX layer; this matches the
    // first number of 1 checked below.
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell)
        EXPECT_EQ(tiled.Gids[cell], uint32_t(state.TileMap[cell]) + 1) << cell;
    EXPECT_EQ(tiled.Width, 9);
    EXPECT_EQ(tiled.Height, 4);
    EXPECT_EQ(tiled.TileWidth, 16);
    EXPECT_EQ(tiled.FirstGid, 1);
    EXPECT_EQ(tiled.TileCount, state.TileCount);
    EXPECT_EQ(tiled.Columns, 5);
    // The picture is named without a folder, so the map and its tileset can be moved together.
    EXPECT_EQ(tiled.Image, "level-tileset.png");
    EXPECT_EQ(test::IndexRows(tileset), test::IndexRows(MakeTileSheet(state, map, 5)));
    EXPECT_EQ(tileset.Palette(), map.Palette());
    // The width is 9 * 16 + 5 = 149, and the 5 columns past the last whole cell are reported, not
    // exported.
    EXPECT_EQ(result.RightStrip, 5);
}

QAction* ExportTiledAction(const TWindowFixture& window) {
    return window.Form->findChild<QAction*>(QStringLiteral("ActionExportTiled"));
}

// The map uses palette entries 252 to 255, which the window shows in its
// cursor colours: the Tiled map must show the file's own colours there.
TEST(TiledExport, FileMenuWritesTheMapWithItsOwnColorsAndNotesTheStrips) {
    TWindowFixture window;
    window.Show();
    TIndexedImage picture = LetterMapImage(16, 4, "AABCDAAB", 5);
    // Draws a diagonal through the first cell with the indexes 252, 253, 254, 255 in turn, so the
    // reserved entries are really in use.
    for (int32_t y = 0; y < 16; ++y)
        picture.PixelRow(y)[y] = uint8_t(252 + y % 4);
    const std::string mapPath = window.WriteMap("level.bmp", picture);
    window.Import(mapPath);
    ASSERT_TRUE(window.Dialogs->Errors.empty());
    QAction* action = ExportTiledAction(window);
    ASSERT_NE(action, nullptr);

    const std::string tmx = window.PathOf("level.tmx");
    window.Dialogs->TiledAnswers.push_back(tmx);
    action->trigger();

    EXPECT_TRUE(window.Dialogs->Errors.empty()) << window.Dialogs->Errors.front();
    // The proposal is the imported file's name with the ending changed, in the same folder:
    // level.bmp gives level.tmx.
    EXPECT_EQ(window.Dialogs->ProposedTiledMaps, std::vector<std::string>{tmx});
    ASSERT_EQ(window.Dialogs->Notes.size(), 1u);
    EXPECT_NE(window.Dialogs->Notes[0].find("rightmost 5 pixel columns"), std::string::npos);
    std::string problems;
    const test::TiledMapRead tiled = ReadTmx(tmx, problems);
    EXPECT_EQ(problems, "");
    const TIndexedImage tileset = ReadPngFile(window.PathOf("level-tileset.png"));
    EXPECT_EQ(test::CompareRendering(tiled, tileset, picture), "");
    EXPECT_EQ(tileset.Palette(), picture.Palette());
    // A copy for another program: the map's own file stays the one to export to.
    EXPECT_EQ(window.Form->ExportFileName(), mapPath);

    // Asked again, the dialog proposes the Tiled map just written.
    action->trigger();
    // No second answer is queued, so this export counts as cancelled; the proposal is recorded all
    // the same.
    EXPECT_EQ(window.Dialogs->ProposedTiledMaps.back(), tmx);
}

// The dialog's flip option: one tileset tile for a tile and its mirrors, and
// the cells drawn flipped give back the picture.
TEST(TiledExport, TheFlipOptionWritesOneTilePerClass) {
    TWindowFixture window;
    window.Show();
    TIndexedImage picture = LetterMapImage(16, 4, "AAAA");
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // The cell number 0 to 3 serves as two flags: bit 0 mirrors left to right and bit 1
            // top to bottom, so cell 3 has both.
            const int how = x / 16;
            const int32_t sx = (how & 1) ? 15 - x % 16 : x % 16;
            const int32_t sy = (how & 2) ? 15 - y : y;
            // The index depends on column and row, which makes the four mirrors differ. The top
            // left pixel is 0 in cell 0, 15 in cell 1, 16 * (15 % 8) = 112 in cell 2 and 127 in
            // cell 3.
            picture.PixelRow(y)[x] = uint8_t(sx + 16 * (sy % 8));
        }
    window.Import(window.WriteMap("mirrors.bmp", picture));
    ASSERT_TRUE(window.Dialogs->Errors.empty());
    const std::string tmx = window.PathOf("mirrors.tmx");
    window.Dialogs->TiledAnswers.push_back(tmx);
    window.Dialogs->TiledFlipsAnswer = true;
    ExportTiledAction(window)->trigger();

    ASSERT_TRUE(window.Dialogs->Errors.empty()) << window.Dialogs->Errors.front();
    std::string problems;
    const test::TiledMapRead tiled = ReadTmx(tmx, problems);
    EXPECT_EQ(problems, "");
    // Without the option the four cells would need four tiles, as the editor's own count at the
    // end shows.
    EXPECT_EQ(tiled.TileCount, 1);
    EXPECT_EQ(test::CompareRendering(tiled, ReadPngFile(window.PathOf("mirrors-tileset.png")), picture), "");
    EXPECT_EQ(window.State().TileCount, 4) << "the editor's own tiles stay byte-exact";
}

TEST(TiledExport, CancelledOrWithoutAMapWritesNothing) {
    TWindowFixture window;
    window.Show();
    // Without a map the action reports an error before it asks for a file name, so no proposal is
    // recorded.
    ExportTiledAction(window)->trigger();
    EXPECT_EQ(window.Dialogs->Errors.size(), 1u);
    EXPECT_TRUE(window.Dialogs->ProposedTiledMaps.empty());

    window.Import(window.WriteMap("level.bmp", LetterMapImage(16, 2, "AB")));
    // With a map but no queued answer the dialog is asked and counts as cancelled. The folder then
    // holds neither a TMX file nor a tileset picture, and the error count stays at the one from
    // before.
    ExportTiledAction(window)->trigger();
    EXPECT_EQ(window.Dialogs->ProposedTiledMaps.size(), 1u);
    EXPECT_EQ(QDir(window.Folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("level.bmp")});
    EXPECT_EQ(window.Dialogs->Errors.size(), 1u);
}

// The report's flip choice notes the count with flips under the tile count.
TEST(TiledExport, TheAssistantsFlipChoiceShowsTheCountWithFlips) {
    TWindowFixture window;
    TIndexedImage picture = LetterMapImage(16, 4, "AAAA");
    // Odd cells are mirrored left to right, so cells 0 and 2 are equal and so are 1 and 3: two
    // exact tiles, or one when flips count as the same.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x)
            picture.PixelRow(y)[x] = uint8_t(((x / 16) % 2 ? 15 - x % 16 : x % 16) + 16 * (y % 4));
    window.Import(window.WriteMap("mirrors.bmp", picture));
    window.Show();
    EXPECT_EQ(window.Text("LabelInfo"), QStringLiteral("2 tiles"));
    window.Control<QAction>("ActionMergeAssistant")->trigger();
    // Looked up after the trigger, with the null check guarding the use below.
    auto* check = window.Form->findChild<QCheckBox*>(QStringLiteral("CheckCountFlips"));
    ASSERT_NE(check, nullptr);
    check->setChecked(true);
    // The count with flips goes below the count, where the room is.
    EXPECT_EQ(window.Text("LabelInfo"), QStringLiteral("2 tiles\n(1 with flips)"));
    // Clearing the choice must take the second line away again, not leave the last count standing.
    check->setChecked(false);
    EXPECT_EQ(window.Text("LabelInfo"), QStringLiteral("2 tiles"));
}

}  // namespace
}  // namespace quarvel::test
