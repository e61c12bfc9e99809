/*
 * Checks the window as it stands right after construction: with no argument, with a map path, with
 * a path that does not exist and with an empty string. It covers the default settings, the texts,
 * the first drawn pictures and the position of the controls. The path goes to the fixture's
 * constructor, so tests that need a file or folder first build another fixture to supply one,
 * declared earlier so that it outlives the window under test. Positions are compared as literal
 * numbers, so a layout change has to be repeated here.
 */
#include "GuiTestSupport.h"

#include "app/TColorSwatch.h"
#include "app/TZoomedImage.h"
#include "views/CursorPalette.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QScrollArea>

namespace quarvel::test {
namespace {

TEST(Startup, WithoutArgumentShowsTheEmptyEditor) {
    TWindowFixture window;
    // One button of each group starts down: zoom 2x for the map and the tileset, and the cursor
    // mode for A and B. The loop after this one checks that the others in those groups are up.
    for (const char* down : {"SpeedButtonMap2x", "SpeedButtonTileset2x", "SpeedButtonTileACursor",
                             "SpeedButtonTileBCursor"})
        EXPECT_TRUE(window.Button(down)->isChecked()) << down;
    for (const char* up : {"SpeedButtonMap3x", "SpeedButtonMap4x", "SpeedButtonTileset3x", "SpeedButtonTileset4x",
                           "SpeedButtonTileASolo", "SpeedButtonTileANone", "SpeedButtonTileBSolo",
                           "SpeedButtonTileBNone"})
        EXPECT_FALSE(window.Button(up)->isChecked()) << up;
    EXPECT_EQ(window.Control<QComboBox>("ComboBoxSize")->currentText(), "16x16");
    EXPECT_EQ(window.Control<TColorSwatch>("ShapeA")->Color(), clLime);
    EXPECT_EQ(window.Control<TColorSwatch>("ShapeB")->Color(), clYellow);
    EXPECT_EQ(window.Text("LabelInfo"), "0 tiles");
    // Tile 0 is selected even though no tiles exist, so the label names it with a count of zero.
    EXPECT_EQ(window.Text("LabelInfoTileA"), "Id:0 (0 entries)");
    EXPECT_EQ(window.Text("LabelInfoTileB"), "Id:0 (0 entries)");
    EXPECT_EQ(window.Control("ImageMap")->size(), QSize(0, 0));
    EXPECT_TRUE(window.Dialogs->Errors.empty());

    // The first refresh has run before any input: the store exists and both
    // close-ups show its cleared slot 0.
    const EditingState& state = window.State();
    EXPECT_EQ(state.TileSize, 16);
    EXPECT_EQ(window.Settings().MapZoom, 2);
    EXPECT_EQ(window.Settings().TilesetZoom, 2);
    EXPECT_EQ(window.PenColor(), 0);
    EXPECT_GT(state.TileCapacity, 0);
    // The sizes are asserted before the pixels, since PixelRow(y)[x] relies on a 16 x 16 picture.
    // Asserting inside the loops stops at the first wrong pixel instead of reporting up to 2 * 256
    // of them.
    for (const TIndexedImage* closeUp : {&window.Pictures().ImageTileA, &window.Pictures().ImageTileB}) {
        ASSERT_EQ(closeUp->Width(), 16);
        ASSERT_EQ(closeUp->Height(), 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(closeUp->PixelRow(y)[x], 0);
    }
}

TEST(Startup, WindowHasItsTitleSizeAndFont) {
    TWindowFixture window;
    EXPECT_EQ(window.Form->windowTitle(), "Quarvel v1.0");
    // The client area has the designed size; the menu bar sits above it.
    EXPECT_EQ(window.Form->ClientArea()->size(), QSize(1298, 717));
    // Equal values mean that the client area starts right below the menu bar, with no gap or
    // overlap; the next check rules out a bar of height 0, which would make this one pass too
    // easily.
    EXPECT_EQ(window.Form->ClientArea()->y(), window.Control("MenuBarMain")->height());
    EXPECT_GT(window.Control("MenuBarMain")->height(), 0);
    EXPECT_EQ(window.Form->font().pixelSize(), 13);
    EXPECT_EQ(window.Control("PanelTools")->height(), 341);
    EXPECT_EQ(window.Control("SplitterMap")->height(), 9);
    // The tools panel, the splitter and the map view share the client height without a remainder:
    // 341 + 9 + 367 = 717.
    EXPECT_EQ(window.Control("PanelMapView")->height(), 717 - 341 - 9);
}

TEST(Startup, ArgumentLoadsTheMap) {
    // This window only provides a folder and a map file; the file has to exist before the second
    // window is constructed with its path.
    TWindowFixture folder;
    const std::string path = folder.WriteMap("map.bmp", LetterMapImage(16, 4, "AABC"));
    TWindowFixture window(path);
    EXPECT_TRUE(window.Dialogs->Errors.empty());
    EXPECT_EQ(window.State().TileCount, 3);
    EXPECT_EQ(window.State().TileA, 0);
    EXPECT_EQ(window.State().TileB, 0);
    EXPECT_EQ(window.Text("LabelInfo"), "3 tiles");
    // The count is the number of cells that use the tile: A occurs twice in AABC.
    EXPECT_EQ(window.Text("LabelInfoTileA"), "Id:0 (2 entries)");
    // Four cells of 16 pixels make a 64 x 16 picture, shown at zoom 2 as 128 x 32.
    EXPECT_EQ(window.Control("ImageMap")->size(), QSize(128, 32));
    // The loaded path also becomes the name to export to.
    EXPECT_EQ(window.Form->ExportFileName(), path);
}

TEST(Startup, MissingFileShowsOneErrorAndOpensWithoutMap) {
    TWindowFixture folder;
    const std::string missing = folder.PathOf("missing.bmp");
    TWindowFixture window(missing);
    // Asserted, not expected, because the next line reads Errors[0]. A failed load must report
    // once, not once per step that fails.
    ASSERT_EQ(window.Dialogs->Errors.size(), 1u);
    EXPECT_FALSE(window.Dialogs->Errors[0].empty());
    EXPECT_EQ(window.State().TileCount, 0);
    EXPECT_EQ(window.Pictures().ImageMap.Width(), 0);
    EXPECT_EQ(window.Control("ImageMap")->size(), QSize(0, 0));
    EXPECT_EQ(window.Text("LabelInfo"), "0 tiles");
    // The name is kept although nothing was loaded, so the export name does not show whether a map
    // is open.
    EXPECT_EQ(window.Form->ExportFileName(), missing);
}

TEST(Startup, EmptyArgumentCountsAsNone) {
    // An empty path is not tried as a file, or the failed load would have left an error as in the
    // test above.
    TWindowFixture window("");
    EXPECT_TRUE(window.Dialogs->Errors.empty());
    EXPECT_EQ(window.Form->ExportFileName(), "");
    EXPECT_EQ(window.Text("LabelInfo"), "0 tiles");
}

// One row of the layout table below: where a control sits in the tools panel and which texts it
// carries.
struct ControlPlace {
    const char* Name;
    // Left, top, width and height, counted from the inside of the panel's frame.
    QRect Geometry;
    // Null for controls that are not buttons, such as the combo box and the colour swatches; their
    // caption is not checked.
    const char* Caption;
    // Compared exactly, so an empty string demands that the control has no tool tip.
    const char* Hint;
};

TEST(Startup, ToolsPanelControlsSitWhereTheyBelong) {
    const ControlPlace places[] = {
        {"SpeedButtonImport", {8, 6, 57, 22}, "Import", "Import map from BMP file"},
        {"SpeedButtonExport", {70, 6, 55, 22}, "Export", "Export map to BMP file"},
        {"ComboBoxSize", {132, 5, 60, 24}, nullptr, "Select tile size"},
        {"SpeedButtonMap2x", {350, 6, 23, 22}, "2x", ""},
        {"SpeedButtonMap3x", {374, 6, 23, 22}, "3x", ""},
        {"SpeedButtonMap4x", {398, 6, 23, 22}, "4x", ""},
        {"SpeedButtonTileset2x", {465, 6, 23, 22}, "2x", ""},
        {"SpeedButtonTileset3x", {489, 6, 23, 22}, "3x", ""},
        {"SpeedButtonTileset4x", {513, 6, 23, 22}, "4x", ""},
        {"ShapeA", {8, 51, 14, 14}, nullptr, "Color of the LMB tile cursor (click to change)"},
        {"SpeedButtonTileACursor", {28, 46, 23, 22}, "C", "Show cursor on selected tile"},
        {"SpeedButtonTileASolo", {52, 46, 23, 22}, "S", "Hide all but selected tiles"},
        {"SpeedButtonTileANone", {76, 46, 23, 22}, "N", "Don't show cursor on selected tile"},
        {"SpeedButtonReplaceBA", {242, 46, 22, 22}, "<", "Replace tile on the left with tile on the right"},
        {"SpeedButtonReplaceAB", {280, 46, 22, 22}, ">", "Replace tile on the right with tile on the left"},
        {"SpeedButtonTileBCursor", {312, 46, 23, 22}, "C", "Show cursor on selected tile"},
        {"SpeedButtonTileBSolo", {336, 46, 23, 22}, "S", "Hide all but selected tiles"},
        {"SpeedButtonTileBNone", {360, 46, 23, 22}, "N", "Don't show cursor on selected tile"},
        {"ShapeB", {522, 51, 14, 14}, nullptr, "Color of the RMB tile cursor (click to change)"},
        {"ImageTileA", {8, 74, 256, 256}, nullptr, ""},
        {"ImageTileB", {280, 74, 256, 256}, nullptr, ""},
    };
    TWindowFixture window;
    const auto* panel = window.Control<QFrame>("PanelTools");
    // Qt counts a child's geometry from the panel's outer corner, frame included. Subtracting this
    // offset gives the table's coordinates whatever the frame width is.
    const QPoint client = panel->contentsRect().topLeft();
    for (const ControlPlace& place : places) {
        const QWidget* control = window.Control(place.Name);
        ASSERT_NE(control, nullptr) << place.Name;
        // The coordinates hold for direct children of the panel; with another parent in between,
        // the same numbers would mean another place.
        EXPECT_EQ(control->parentWidget(), panel) << place.Name;
        EXPECT_EQ(control->geometry().translated(-client), place.Geometry) << place.Name;
        EXPECT_EQ(control->toolTip(), place.Hint) << place.Name;
        if (place.Caption != nullptr) {
            EXPECT_EQ(window.Button(place.Name)->text(), place.Caption) << place.Name;
        }
    }
    // Labels are checked for position, height and text but not for width.
    const struct {
        const char* Name;
        QPoint At;
        const char* Text;
    } labels[] = {{"LabelInfo", {201, 8}, "0 tiles"}, {"Label1", {280, 8}, "Zoom map:"},
                  {"Label2", {429, 8}, "Tiles:"},     {"LabelInfoTileA", {119, 49}, "Id:0 (0 entries)"},
                  {"LabelInfoTileB", {392, 49}, "Id:0 (0 entries)"}};
    for (const auto& label : labels) {
        const QWidget* control = window.Control(label.Name);
        EXPECT_EQ(control->pos() - client, label.At) << label.Name;
        EXPECT_EQ(control->height(), 16) << label.Name;
        EXPECT_EQ(window.Text(label.Name), label.Text);
        EXPECT_TRUE(control->toolTip().isEmpty()) << label.Name;
    }
    EXPECT_EQ(window.Control("ScrollBoxTileset")->pos() - client, QPoint(552, 6));
    // A QScrollArea puts its widget into its viewport, so that is the parent to expect, not the
    // scroll area itself.
    EXPECT_EQ(window.Control("ImageMap")->parentWidget(), window.Control<QScrollArea>("ScrollBoxMap")->viewport());
    EXPECT_EQ(window.Control("ImageTileset")->parentWidget(),
              window.Control<QScrollArea>("ScrollBoxTileset")->viewport());
    EXPECT_NE(window.Control("ScrollBoxMap"), nullptr);
    EXPECT_NE(window.Control("PanelMapView"), nullptr);
    const QStringList sizes = {window.Control<QComboBox>("ComboBoxSize")->itemText(0),
                               window.Control<QComboBox>("ComboBoxSize")->itemText(1)};
    // The order counts as well as the texts: 8x8 is item 0 and 16x16 is item 1.
    EXPECT_EQ(sizes, QStringList({"8x8", "16x16"}));
}

}  // namespace
}  // namespace quarvel::test
