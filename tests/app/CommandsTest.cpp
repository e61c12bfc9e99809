/*
 * Drives the real editor window with scripted dialogs and pointer events, then reads the editing
 * state, pictures, labels and written files to see what a command did. The Commands fixture starts
 * with a 64 x 16 map of three solid tiles, where a cell takes 32 view pixels at the starting zoom
 * of 2. Dialog answers are queued before the click that asks for them, and an empty queue cancels.
 * Some tests export first, which takes the overlays off the view, so that overlays seen later
 * prove a refresh.
 */
#include "GuiTestSupport.h"

#include "app/TColorSwatch.h"
#include "imaging/BmpReader.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

// Tiles A to C are solid 1 to 3, so an index of 252 or more in their shown map comes from an
// overlay. Pass ShownMap() here, as the ImageMap picture is plain.
bool HasOverlay(const TIndexedImage& map) {
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x)
            if (map.PixelRow(y)[x] >= 252)
                return true;
    return false;
}

// Tiles A A B C in one row: A is tile 0 (two uses), B 1, C 2.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        mapPath = window.WriteMap("map.bmp", LetterMapImage(16, 4, "AABC"));
        window.Import(mapPath);
        ASSERT_EQ(window.State().TileCount, 3);
        map = window.Control("ImageMap");
    }

    // The solid index each cell of the map picture shows at its pixel (0, 0),
    // which no overlay ever covers.
    std::string CellLetters() const {
        std::string letters;
        const TIndexedImage& picture = window.Pictures().ImageMap;
        // Index 1 gives 'A': the 64-pixel picture has 4 cells, and index 2 at x = 32 gives 'A' + 2
        // - 1 = 'B'. The step of 16 is fixed, so this works at tile size 16 and reads the first
        // row of cells alone.
        for (int32_t cell = 0; cell < picture.Width() / 16; ++cell)
            letters += char('A' + picture.PixelRow(0)[cell * 16] - 1);
        return letters;
    }

    // Exports the plain map, which leaves the view without overlays until
    // the next refresh: a way to see whether a command refreshed.
    void ExportTo(const std::string& name) {
        // The answer must be queued before the click, which asks for the file name while it is
        // being handled; an empty queue would cancel the export.
        window.Dialogs->ExportAnswers.push_back(window.PathOf(name));
        QTest::mouseClick(window.Button("SpeedButtonExport"), Qt::LeftButton);
        ASSERT_FALSE(HasOverlay(window.ShownMap()));
    }

    TWindowFixture window;
    std::string mapPath;
    QWidget* map = nullptr;
};

TEST_F(Commands, ReplaceRightWithLeftKeepsTileA) {
    Click(map, Qt::RightButton, {2 * 32, 0});  // B
    ASSERT_EQ(window.State().TileB, 1);
    QTest::mouseClick(window.Button("SpeedButtonReplaceAB"), Qt::LeftButton);
    EXPECT_EQ(CellLetters(), "AAAC");
    EXPECT_EQ(window.State().TileCount, 2);
    EXPECT_EQ(window.State().TileA, 0);
    EXPECT_EQ(window.State().TileB, 0);
    EXPECT_EQ(window.Text("LabelInfo"), "2 tiles");
    EXPECT_EQ(window.Text("LabelInfoTileA"), "Id:0 (3 entries)");
    EXPECT_EQ(window.Text("LabelInfoTileB"), "Id:0 (3 entries)");
}

TEST_F(Commands, ReplaceLeftWithRightKeepsTileB) {
    Click(map, Qt::RightButton, {2 * 32, 0});
    QTest::mouseClick(window.Button("SpeedButtonReplaceBA"), Qt::LeftButton);
    EXPECT_EQ(CellLetters(), "BBBC");
    EXPECT_EQ(window.State().TileCount, 2);
    EXPECT_EQ(window.State().TileA, 0);
    EXPECT_EQ(window.State().TileB, 0);
    // Number 0 alone would fit either tile; index 2 shows that B survived and took number 0.
    EXPECT_EQ(window.Pictures().ImageTileA.PixelRow(0)[0], 2);
    EXPECT_EQ(window.Pictures().ImageTileB.PixelRow(0)[0], 2);
}

TEST_F(Commands, ZoomButtonAlreadyDownRunsNoRefresh) {
    ExportTo("plain.bmp");
    // The 2x buttons are down from the start. A refresh would bring the overlays back, so a view
    // that stays plain proves that none ran.
    QTest::mouseClick(window.Button("SpeedButtonMap2x"), Qt::LeftButton);
    QTest::mouseClick(window.Button("SpeedButtonTileset2x"), Qt::LeftButton);
    EXPECT_TRUE(window.Button("SpeedButtonMap2x")->isChecked());
    EXPECT_TRUE(window.Button("SpeedButtonTileset2x")->isChecked());
    EXPECT_FALSE(HasOverlay(window.ShownMap()));
    EXPECT_EQ(map->size(), QSize(128, 32));
}

TEST_F(Commands, MapZoomFourDoublesTheView) {
    QTest::mouseClick(window.Button("SpeedButtonMap4x"), Qt::LeftButton);
    EXPECT_EQ(window.Settings().MapZoom, 4);
    EXPECT_EQ(map->size(), QSize(256, 64));
    EXPECT_FALSE(window.Button("SpeedButtonMap2x")->isChecked());
    EXPECT_TRUE(window.Button("SpeedButtonMap4x")->isChecked());
    EXPECT_EQ(window.Text("LabelInfo"), "3 tiles");
    // Pointer positions follow the zoom: 64 view pixels per cell.
    Click(map, Qt::LeftButton, {2 * 64 + 1, 1});
    // 129 / 64 is cell 2, which holds B; at 32 view pixels per cell the same x would lie past the
    // last cell.
    EXPECT_EQ(window.State().TileA, 1);
}

TEST_F(Commands, TilesetZoomChangesTheSheetCells) {
    ExportTo("plain.bmp");
    QTest::mouseClick(window.Button("SpeedButtonTileset3x"), Qt::LeftButton);
    EXPECT_EQ(window.Settings().TilesetZoom, 3);
    EXPECT_TRUE(HasOverlay(window.ShownMap()));
    QWidget* sheet = window.Control("ImageTileset");
    EXPECT_EQ(sheet->height(), 48);
    EXPECT_EQ(sheet->width() % 48, 0);
    // 97 / 48 is column 2, so tile 2 is chosen; with the former 32-pixel cells it would be column
    // 3, past the last tile.
    Click(sheet, Qt::LeftButton, {2 * 48 + 1, 1});
    EXPECT_EQ(window.State().TileA, 2);
}

struct ModeCase {
    const char* ButtonA;
    const char* ButtonB;
    uint8_t CellA, CellB, CellC;  // pixel (1, 0) of the cells of tiles A, B and C
};

TEST_F(Commands, DisplayModesShowInTheMapPicture) {
    // TileA is A (index 1), TileB is B (index 2). Pixel (1, 0) of a cell is
    // dithered in Cursor mode and dark grey (253) under the hiding checker.
    const ModeCase cases[] = {
        {"SpeedButtonTileACursor", "SpeedButtonTileBCursor", 255, 254, 3},
        {"SpeedButtonTileASolo", "SpeedButtonTileBCursor", 1, 2, 253},
        {"SpeedButtonTileANone", "SpeedButtonTileBCursor", 1, 254, 3},
        {"SpeedButtonTileANone", "SpeedButtonTileBSolo", 253, 2, 253},
        {"SpeedButtonTileANone", "SpeedButtonTileBNone", 1, 2, 3},
        {"SpeedButtonTileACursor", "SpeedButtonTileBNone", 255, 2, 3},
    };
    Click(map, Qt::RightButton, {2 * 32, 0});
    for (const ModeCase& mode : cases) {
        QTest::mouseClick(window.Button(mode.ButtonA), Qt::LeftButton);
        QTest::mouseClick(window.Button(mode.ButtonB), Qt::LeftButton);
        // Checked after the click on the B button, so it also shows that a choice for B leaves the
        // choice for A alone.
        EXPECT_TRUE(window.Button(mode.ButtonA)->isChecked());
        const TIndexedImage picture = window.ShownMap();
        EXPECT_EQ(picture.PixelRow(0)[0 * 16 + 1], mode.CellA) << mode.ButtonA << " " << mode.ButtonB;
        EXPECT_EQ(picture.PixelRow(0)[2 * 16 + 1], mode.CellB) << mode.ButtonA << " " << mode.ButtonB;
        EXPECT_EQ(picture.PixelRow(0)[3 * 16 + 1], mode.CellC) << mode.ButtonA << " " << mode.ButtonB;
    }
}

TEST_F(Commands, DisplayModeButtonAlreadyDownStillRefreshes) {
    ExportTo("plain.bmp");
    // Unlike a zoom button, this one refreshes even when its mode is already chosen: the overlays
    // that the export removed are back.
    QTest::mouseClick(window.Button("SpeedButtonTileACursor"), Qt::LeftButton);
    EXPECT_TRUE(window.Button("SpeedButtonTileACursor")->isChecked());
    EXPECT_TRUE(HasOverlay(window.ShownMap()));
}

TEST_F(Commands, SwatchColorReachesEveryPicture) {
    auto* shapeA = window.Control<TColorSwatch>("ShapeA");
    auto* shapeB = window.Control<TColorSwatch>("ShapeB");
    // A TColor keeps red in its low byte: 0x0000FF comes out below as Rgb{255, 0, 0} and 0xFF0000
    // as Rgb{0, 0, 255}.
    window.Dialogs->ColorAnswers.push_back(TColor(0x0000FF));
    QTest::mouseClick(shapeA, Qt::LeftButton, {}, {3, 3});
    window.Dialogs->ColorAnswers.push_back(TColor(0xFF0000));
    QTest::mouseClick(shapeB, Qt::RightButton, {}, {3, 3});
    ASSERT_EQ(window.Dialogs->ColorsOffered, std::vector<TColor>({clLime, clYellow}));
    EXPECT_EQ(shapeA->Color(), TColor(0x0000FF));
    EXPECT_EQ(shapeB->Color(), TColor(0xFF0000));
    const ViewPictures& pictures = window.Pictures();
    for (const TIndexedImage* picture :
         {&pictures.ImageMap, &pictures.ImageTileset, &pictures.ImageTileA, &pictures.ImageTileB}) {
        EXPECT_EQ(picture->Palette()[255], (Rgb{255, 0, 0}));
        EXPECT_EQ(picture->Palette()[254], (Rgb{0, 0, 255}));
        EXPECT_EQ(picture->Palette()[253], (Rgb{192, 192, 192}));
        EXPECT_EQ(picture->Palette()[252], (Rgb{240, 240, 240}));
    }
}

TEST_F(Commands, CancelledColorDialogKeepsTheColorAndStillRefreshes) {
    ExportTo("plain.bmp");
    auto* shapeA = window.Control<TColorSwatch>("ShapeA");
    QTest::mouseClick(shapeA, Qt::LeftButton, {}, {3, 3});
    EXPECT_EQ(window.Dialogs->ColorsOffered.size(), 1u);
    EXPECT_EQ(shapeA->Color(), clLime);
    EXPECT_EQ(window.Pictures().ImageMap.Palette()[255], (Rgb{0, 255, 0}));
    EXPECT_TRUE(HasOverlay(window.ShownMap()));
}

TEST_F(Commands, ExportWritesThePlainMapAsTheCoreEncodesIt) {
    Click(map, Qt::RightButton, {2 * 32, 0});
    ASSERT_TRUE(HasOverlay(window.ShownMap()));
    const std::string target = window.PathOf("out.bmp");
    window.Dialogs->ExportAnswers.push_back(target);
    QTest::mouseClick(window.Button("SpeedButtonExport"), Qt::LeftButton);
    ASSERT_EQ(window.Dialogs->ProposedExports, std::vector<std::string>({mapPath}));
    EXPECT_TRUE(window.Dialogs->Errors.empty());

    // The map's own colours in entries 252 to 255, not the cursor colours;
    // the view shows the same plain pixels with the cursor colours.
    const TIndexedImage expected = ReadBmpFile(mapPath);
    // Comparing whole encoded files covers the palette as well as the pixels, so cursor colours
    // left in entries 252 to 255 would fail here.
    EXPECT_EQ(ReadFileBytes(target), EncodeBmp(expected));
    TIndexedImage shown = expected;
    ApplyCursorColors(shown, clLime, clYellow);
    EXPECT_EQ(EncodeBmp(window.ShownMap()), EncodeBmp(shown));
    EXPECT_EQ(window.State().TileB, 1);
    EXPECT_EQ(window.Form->ExportFileName(), target);
}

TEST_F(Commands, CancelledExportWritesNothingAndKeepsTheOverlays) {
    QTest::mouseClick(window.Button("SpeedButtonExport"), Qt::LeftButton);
    EXPECT_EQ(window.Dialogs->ProposedExports.size(), 1u);
    EXPECT_TRUE(HasOverlay(window.ShownMap()));
    EXPECT_EQ(window.Form->ExportFileName(), mapPath);
}

TEST_F(Commands, FailedExportShowsOneErrorAndLeavesTheMapPlain) {
    // The folder does not exist, so the write fails. The view is plain all the same, while the
    // tiles stay.
    window.Dialogs->ExportAnswers.push_back(window.PathOf("no-such-folder/out.bmp"));
    QTest::mouseClick(window.Button("SpeedButtonExport"), Qt::LeftButton);
    EXPECT_EQ(window.Dialogs->Errors.size(), 1u);
    EXPECT_FALSE(HasOverlay(window.ShownMap()));
    EXPECT_EQ(window.State().TileCount, 3);
}

TEST_F(Commands, FailedImportChangesOnlyTheProposedExportName) {
    const std::string missing = window.PathOf("missing.bmp");
    window.Import(missing);
    EXPECT_EQ(window.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(window.Form->ExportFileName(), missing);
    EXPECT_EQ(window.State().TileCount, 3);
    EXPECT_EQ(CellLetters(), "AABC");
    EXPECT_EQ(map->size(), QSize(128, 32));
}

// Stops the whole test program when the guarded call has not returned in
// time: an Import stuck on a file would otherwise hang the run for ever.
class Watchdog {
public:
    // Starts the timing thread at once. The thread keeps the pointer `what`, so the text must
    // outlive this object; a string literal does.
    explicit Watchdog(const char* what)
        : thread_([this, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              // The predicate is tested under the lock before the wait and after each wake-up, so
              // a call that finished early is not missed and a spurious wake-up does not end the
              // wait.
              if (!done_.wait_for(lock, std::chrono::seconds(30), [this] { return finished_; })) {
                  std::fprintf(stderr, "%s did not return\n", what);
                  // The main thread is stuck inside the guarded call and cannot report a failure
                  // itself, so the whole process is ended.
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            // The flag is set under the mutex that the thread holds while testing it; otherwise
            // the notification could fall between its test and its sleep and be lost.
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        // Joining is required, since destroying a joinable std::thread calls std::terminate; it
        // also keeps the other members alive until the thread is done with them.
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    // Must stay the last member: members are built in this order, and the thread uses the mutex,
    // the condition and the flag as soon as it starts.
    std::thread thread_;
};

// A FIFO without a writer, an endless device and a folder, all named like a
// map: Import ends at once with one error box naming the file, and the map stays.
TEST_F(Commands, ImportOfAFileThatIsNotRegularEndsWithOneErrorBox) {
    const std::string fifo = window.PathOf("fifo.bmp");
    // A plain open of a FIFO for reading waits for a writer, and /dev/zero never reaches an end,
    // so reading either like a normal file would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string endless = window.PathOf("zero.bmp");
    ASSERT_EQ(::symlink("/dev/zero", endless.c_str()), 0);
    const std::string folder = window.PathOf("folder.bmp");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, endless, folder}) {
        window.Dialogs->Errors.clear();
        {
            Watchdog watchdog("Import");
            window.Import(path);
        }
        ASSERT_EQ(window.Dialogs->Errors.size(), 1u) << path;
        EXPECT_NE(window.Dialogs->Errors[0].find("\"" + path + "\": it is not a regular file"), std::string::npos)
            << window.Dialogs->Errors[0];
        EXPECT_EQ(window.State().TileCount, 3);
        EXPECT_EQ(CellLetters(), "AABC");
    }
}

TEST_F(Commands, CancelledImportChangesNothing) {
    // No answer is queued here, whereas window.Import would queue one. Unlike a failed import, a
    // cancelled one leaves the proposed export name alone.
    QTest::mouseClick(window.Button("SpeedButtonImport"), Qt::LeftButton);
    EXPECT_TRUE(window.Dialogs->Errors.empty());
    EXPECT_EQ(window.Form->ExportFileName(), mapPath);
    EXPECT_EQ(window.State().TileCount, 3);
}

TEST_F(Commands, SecondImportResetsSelectionsAndKeepsZoomAndPen) {
    Click(map, Qt::RightButton, {2 * 32, 0});
    // The right click takes the colour under the pointer as the pen: index 1, as tile A is solid
    // 1.
    Click(window.Control("ImageTileA"), Qt::RightButton, {5, 5});
    QTest::mouseClick(window.Button("SpeedButtonMap3x"), Qt::LeftButton);
    window.Import(window.WriteMap("second.bmp", LetterMapImage(16, 2, "CCDD")));
    EXPECT_EQ(window.State().TileB, 0);
    EXPECT_EQ(window.Settings().MapZoom, 3);
    // The pen is kept even though the new map holds just indices 3 and 4.
    EXPECT_EQ(window.PenColor(), 1);
    EXPECT_EQ(map->size(), QSize(96, 96));
    EXPECT_EQ(window.Text("LabelInfo"), "2 tiles");
}

TEST_F(Commands, SizeListSixteenEightSixteenGivesTheSameTiles) {
    Click(map, Qt::RightButton, {2 * 32, 0});
    const std::vector<uint8_t> before(window.State().Tiles.begin(), window.State().Tiles.begin() + 3 * 256);
    auto* sizes = window.Control<QComboBox>("ComboBoxSize");
    // List index 0 is 8 pixels and index 1 is 16. The map becomes 64 / 8 = 8 cells wide, and solid
    // tiles still give 3 distinct ones when cut smaller.
    sizes->setCurrentIndex(0);
    EXPECT_EQ(window.State().TileSize, 8);
    EXPECT_EQ(window.State().TileCount, 3);
    EXPECT_EQ(window.State().MapTilesX, 8);
    EXPECT_EQ(window.Pictures().ImageTileA.Width(), 8);
    EXPECT_EQ(window.Control("ImageTileA")->size(), QSize(256, 256));
    sizes->setCurrentIndex(1);
    EXPECT_EQ(window.State().TileSize, 16);
    EXPECT_EQ(window.State().TileA, 0);
    EXPECT_EQ(window.State().TileB, 0);
    const std::vector<uint8_t> after(window.State().Tiles.begin(), window.State().Tiles.begin() + 3 * 256);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(window.Dialogs->Errors.empty());
}

// 2056 x 2048 pixels with the 8 x 8 cell number in the first bytes of every
// cell: 257 x 256 = 65792 distinct 8-pixel tiles, but only 16384 at 16 pixels.
TIndexedImage OverTheLimitAtEight() {
    TIndexedImage image;
    image.Resize(2056, 2048);
    image.WritePalette(DistinctPalette());
    for (int32_t y = 0; y < image.Height(); ++y)
        std::fill(image.PixelRow(y), image.PixelRow(y) + image.Width(), uint8_t(0));
    int32_t number = 0;
    for (int32_t row = 0; row < 256; ++row)
        for (int32_t column = 0; column < 257; ++column, ++number) {
            uint8_t* first = image.PixelRow(row * 8) + column * 8;
            first[0] = uint8_t(number);
            first[1] = uint8_t(number >> 8);
            // The third byte is needed: cell 65536 would otherwise hold 0, 0 just like cell 0. The
            // highest number, 65791, still fits in three bytes.
            first[2] = uint8_t(number >> 16);
        }
    return image;
}

TEST(TileLimit, ImportOverTheLimitIsRefusedAndTheOldMapStays) {
    TWindowFixture window;
    const std::string small = window.WriteMap("small.bmp", LetterMapImage(16, 2, "AB"));
    const std::string big = window.WriteMap("big.bmp", OverTheLimitAtEight());
    window.Import(small);
    // The size chosen now also applies to the next import, so the big map is cut at 8 pixels and
    // goes over the limit.
    window.Control<QComboBox>("ComboBoxSize")->setCurrentIndex(0);
    ASSERT_EQ(window.State().TileSize, 8);
    window.Import(big);
    ASSERT_EQ(window.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(window.State().TileCount, 2);
    EXPECT_EQ(window.Pictures().ImageMap.Width(), 32);
    EXPECT_EQ(window.Form->ExportFileName(), big);
}

TEST(TileLimit, SizeChangeOverTheLimitIsRefusedAndTheListReturns) {
    TWindowFixture window;
    window.Import(window.WriteMap("big.bmp", OverTheLimitAtEight()));
    ASSERT_TRUE(window.Dialogs->Errors.empty());
    ASSERT_EQ(window.State().TileCount, 128 * 128);
    Click(window.Control("ImageMap"), Qt::RightButton, {40, 0});
    ASSERT_EQ(window.State().TileB, 1);
    auto* sizes = window.Control<QComboBox>("ComboBoxSize");
    sizes->setCurrentIndex(0);
    ASSERT_EQ(window.Dialogs->Errors.size(), 1u);
    // Index 1 is 16 pixels. The list goes back to the size still in use, and doing so raises no
    // second error.
    EXPECT_EQ(sizes->currentIndex(), 1);
    EXPECT_EQ(window.State().TileSize, 16);
    EXPECT_EQ(window.State().TileCount, 128 * 128);
    EXPECT_EQ(window.State().TileB, 1);
    EXPECT_TRUE(HasOverlay(window.ShownMap()));
}

}  // namespace
}  // namespace quarvel::test
