/*
 * Runs three kinds of background work on the document's map (a search for pairs of tiles to merge,
 * a plan of merges down to a budget, and a report on the tiles) and shows the results on three
 * tabs. FollowDocument is the hub: it compares the stored picture, tile size and rules ids with
 * the document's and, when they differ, builds a new catalog and searches again. Work gets shared,
 * constant snapshots and returns a function that fills the widgets, so a result may arrive after
 * the map has moved on; plans carry ids to detect this. Changes to the document go through the
 * host's RunCommand, and the DocumentShown signal that follows leads back to FollowDocument.
 */
#include "app/TMergeAssistant.h"

#include "app/TBackgroundWork.h"
#include "app/TDocumentHost.h"
#include "app/TUsesChart.h"
#include "app/TileListModel.h"
#include "tiles/FlipPlans.h"
#include "tiles/MergeProgress.h"
#include "tiles/TileReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The searches show their progress only once they take longer than this.
constexpr qint64 QuietMilliseconds = 200;
// How often the progress is shown while work runs.
constexpr int ProgressMilliseconds = 100;

// The values are tab positions, so they must match the order of the addTab calls in
// CreateControls; FollowDocument compares the current index with ReportTab to decide whether a
// report is wanted.
enum TabIndex { CandidatesTab = 0, PlanTab = 1, ReportTab = 2 };

// Matches the undo and redo keys: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y. The whole combination is
// compared, modifiers included, so Ctrl+Alt+Z is not one of them.
bool IsEditKey(const QKeyEvent* key) {
    const QKeySequence pressed(key->keyCombination());
    for (const QKeySequence& edit : {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                     QKeySequence(Qt::CTRL | Qt::Key_Y)})
        if (pressed == edit)
            return true;
    return false;
}

// Rows as tall as a tile drawn at the sheet's zoom, with a little room.
void FitRowsToTiles(QTableView* table, int tileSize, int zoom) {
    // For 16-pixel tiles at zoom 2 the icons are 32 pixels square and the rows 36 pixels high.
    table->setIconSize(QSize(tileSize * zoom, tileSize * zoom));
    table->verticalHeader()->setDefaultSectionSize(tileSize * zoom + 4);
}

// "12 candidates within 8 pixels among 300 tiles", or the best of them and
// how many more; with flips the catalog counts classes: "among 281 tiles
// with flips".
QString CandidatesSummary(int64_t shown, int64_t more, int32_t maxPixels, const quarvel::TileCatalog& catalog) {
    // With flips the catalog's TileCount is a count of classes, so the wording has to change with
    // it.
    const QString tiles =
        CountText(catalog.TileCount) + (catalog.Flips ? QStringLiteral(" tiles with flips") : QStringLiteral(" tiles"));
    // Nothing was left out of the list, so the shown count is the full count; otherwise the text
    // says that these are the best and how many more there are.
    if (more == 0)
        return QStringLiteral("%1 candidates within %2 pixels among %3").arg(CountText(shown)).arg(maxPixels).arg(tiles);
    return QStringLiteral("The best %1 candidates among %2, and %3 more within %4 pixels")
        .arg(CountText(shown))
        .arg(tiles)
        .arg(CountText(more))
        .arg(maxPixels);
}

}  // namespace

// The three works and the timer are made in the initializer list because CreateControls ends with
// ShowProgress and EnableButtons, which already use them. The candidate list starts as an empty
// vector, not as a null pointer.
TMergeAssistant::TMergeAssistant(TDocumentHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      candidates_(std::make_shared<const std::vector<quarvel::MergeCandidate>>()),
      candidateWork_(new TBackgroundWork(this)),
      planWork_(new TBackgroundWork(this)),
      reportWork_(new TBackgroundWork(this)),
      progressTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("FormMergeAssistant"));
    setWindowTitle(QStringLiteral("Merge assistant"));
    CreateControls();
    progressTimer_->setInterval(ProgressMilliseconds);
    connect(progressTimer_, &QTimer::timeout, this, &TMergeAssistant::ShowProgress);
    // A delivery refreshes the progress at once, so the bar goes away with the last result without
    // waiting for the next tick.
    for (TBackgroundWork* work : {candidateWork_, planWork_, reportWork_})
        connect(work, &TBackgroundWork::Delivered, this, &TMergeAssistant::ShowProgress);
    // Connected last, when the widgets that FollowDocument touches exist.
    connect(&host_, &TDocumentHost::DocumentShown, this, &TMergeAssistant::FollowDocument);
}

// Every run is told to stop before any is waited for, so they stop together.
TMergeAssistant::~TMergeAssistant() {
    for (TBackgroundWork* work : {candidateWork_, planWork_, reportWork_})
        work->Cancel();
}

// True while a search, a plan or a report is running, the same condition on which ShowProgress
// keeps the timer going.
bool TMergeAssistant::Busy() const {
    return candidateWork_->Running() || planWork_->Running() || reportWork_->Running();
}

bool TMergeAssistant::ThreadsAlive() const {
    return candidateWork_->Threads() + planWork_->Threads() + reportWork_->Threads() > 0;
}

// Builds the tabs first, then the row of buttons and progress under them. The order matters, as
// the handlers and the two calls at the end reach across widgets of every tab.
void TMergeAssistant::CreateControls() {
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("TabsAssistant"));
    Tabs->addTab(CreateCandidatesTab(), QStringLiteral("Candidates"));
    Tabs->addTab(CreatePlanTab(), QStringLiteral("Plan"));
    Tabs->addTab(CreateReportTab(), QStringLiteral("Report"));
    // Connected after the tabs are added: the first addTab emits currentChanged, and
    // FollowDocument would then reach EnableButtons before the Undo and Redo buttons exist.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { FollowDocument(); });

    ButtonUndo = new QPushButton(QStringLiteral("Undo"), this);
    ButtonUndo->setObjectName(QStringLiteral("ButtonUndo"));
    ButtonRedo = new QPushButton(QStringLiteral("Redo"), this);
    ButtonRedo->setObjectName(QStringLiteral("ButtonRedo"));
    for (QPushButton* button : {ButtonUndo, ButtonRedo}) {
        // The focus stays where the user works, in a table.
        button->setFocusPolicy(Qt::TabFocus);
        // One handler serves both buttons. The command captures the choice by value, so it depends
        // on neither the button nor this widget.
        connect(button, &QPushButton::clicked, this, [this, button] {
            const bool undo = button == ButtonUndo;
            host_.RunCommand([undo](quarvel::Document& document) { return undo ? document.Undo() : document.Redo(); });
        });
    }
    ProgressWork = new QProgressBar(this);
    ProgressWork->setObjectName(QStringLiteral("ProgressWork"));
    // ShowProgress scales the fraction done to thousandths, so a quarter done is 250.
    ProgressWork->setRange(0, 1000);
    ProgressWork->setTextVisible(false);
    LabelWork = new QLabel(this);
    LabelWork->setObjectName(QStringLiteral("LabelWork"));
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ButtonCancel, &QPushButton::clicked, this, &TMergeAssistant::CancelWork);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ButtonUndo);
    bottom->addWidget(ButtonRedo);
    bottom->addWidget(LabelWork, 1);
    bottom->addWidget(ProgressWork, 1);
    bottom->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs, 1);
    layout->addLayout(bottom);
    // Hides the bar and the Cancel button and sets the first enabled states; both calls read
    // widgets made above, so they come last.
    ShowProgress();
    EnableButtons();
}

// Makes a table in which one whole row is selected at a time. Moving to another row selects its
// two tiles in the document through SelectPair, so browsing the list also moves the map view.
QTableView* TMergeAssistant::CreateTable(const char* name, TileListModel* model, QWidget* page) {
    auto* table = new QTableView(page);
    table->setObjectName(QString::fromLatin1(name));
    // Set before the connection below: setModel gives the view a new selection model, and a
    // connection to the earlier one would be lost.
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are not sized by their contents; FitRowsToTiles sets their height.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(true);
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, model](const QModelIndex& current) {
                // The current index can be invalid, when no row is current, and then only the
                // buttons are updated.
                if (current.isValid() && current.row() < model->Rows()) {
                    // A copy of the row, so it stays whole even if the command run by SelectPair
                    // leads to the model being filled anew.
                    const TileListModel::Row row = model->RowAt(current.row());
                    SelectPair(row.From, row.To);
                }
                EnableButtons();
            });
    return table;
}

QWidget* TMergeAssistant::CreateCandidatesTab() {
    auto* page = new QWidget;
    SpinMaxPixels = new QSpinBox(page);
    SpinMaxPixels->setObjectName(QStringLiteral("SpinMaxPixels"));
    // 256 is the pixel count of a 16 by 16 tile, the size assumed until a document is followed;
    // SearchDocumentAgain then sets the range to the real tile area.
    SpinMaxPixels->setRange(1, 256);
    SpinMaxPixels->setValue(quarvel::DefaultMaxPixels(16));
    SpinMaxPixels->setToolTip(QStringLiteral("Pairs of tiles that differ in at most this many pixels"));
    // The filter watches both the spin box and the line edit inside it, so the undo and redo keys
    // are let through whichever of the two is sent them.
    SpinMaxPixels->installEventFilter(this);
    SpinMaxPixels->findChild<QLineEdit*>()->installEventFilter(this);
    // Connected after the first value is set. While followed_ is false no search is started here,
    // because the next FollowDocument on a visible assistant starts one with the value the box has
    // then.
    connect(SpinMaxPixels, &QSpinBox::valueChanged, this, [this] {
        if (followed_)
            StartCandidates();
    });
    LabelCandidates = new QLabel(page);
    LabelCandidates->setObjectName(QStringLiteral("LabelCandidates"));
    LabelCandidates->setWordWrap(true);

    candidateModel_ = new TileListModel(false, this);
    TableCandidates = CreateTable("TableCandidates", candidateModel_, page);
    ButtonMerge = new QPushButton(QStringLiteral("Merge"), page);
    ButtonMerge->setObjectName(QStringLiteral("ButtonMerge"));
    ButtonMerge->setToolTip(QStringLiteral("Put the survivor (Into) in every cell of the merged tile"));
    ButtonMerge->setFocusPolicy(Qt::TabFocus);
    connect(ButtonMerge, &QPushButton::clicked, this, &TMergeAssistant::MergeSelected);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Maximum pixels:"), page));
    top->addWidget(SpinMaxPixels);
    top->addStretch(1);
    top->addWidget(ButtonMerge);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(LabelCandidates);
    layout->addWidget(TableCandidates, 1);
    return page;
}

QWidget* TMergeAssistant::CreatePlanTab() {
    auto* page = new QWidget;
    SpinBudget = new QSpinBox(page);
    SpinBudget->setObjectName(QStringLiteral("SpinBudget"));
    SpinBudget->setRange(0, 65536);
    // Qt shows the special text in place of the minimum, so 0 reads "none". BudgetChanged stores 0
    // as no budget, and StartPlan does nothing with it.
    SpinBudget->setSpecialValueText(QStringLiteral("none"));
    SpinBudget->setToolTip(QStringLiteral("The most distinct tiles the map may keep"));
    SpinBudget->installEventFilter(this);
    SpinBudget->findChild<QLineEdit*>()->installEventFilter(this);
    connect(SpinBudget, &QSpinBox::valueChanged, this, &TMergeAssistant::BudgetChanged);
    ComboMeasure = new QComboBox(page);
    ComboMeasure->setObjectName(QStringLiteral("ComboMeasure"));
    // The order of the items counts: SearchDocumentAgain takes index 1 as colour only and any
    // other index as shape.
    ComboMeasure->addItem(QStringLiteral("Shape and seams"));
    ComboMeasure->addItem(QStringLiteral("Colour only"));
    ComboMeasure->setToolTip(QStringLiteral("How merges are priced: colour, edges and seams with the neighbours, "
                                            "or the colour change alone"));
    // Connected after the items are added: the first addItem changes the index from -1 to 0, and
    // DropPlan would then run before the plan's model and label exist.
    connect(ComboMeasure, &QComboBox::currentIndexChanged, this, [this] {
        // Candidates and plans priced the other way: everything again.
        DropPlan();
        // The map itself is unchanged, so the ids would still match; clearing followed_ is what
        // makes FollowDocument build a new catalog. If the assistant is hidden, the flag stays
        // cleared until it is shown.
        followed_ = false;
        FollowDocument();
    });
    CheckWithinMaxPixels = new QCheckBox(QStringLiteral("Only within the maximum pixels"), page);
    CheckWithinMaxPixels->setObjectName(QStringLiteral("CheckWithinMaxPixels"));
    CheckPlanFlips = FlipChoice(page, QStringLiteral("CheckPlanFlips"),
                                QStringLiteral("The budget counts tiles equal up to a flip once, and a merge may "
                                               "put a survivor mirrored into the merged cells (as on hardware that "
                                               "flips tiles for free); the same choice as on the Report tab"));
    ButtonPlan = new QPushButton(QStringLiteral("Plan"), page);
    ButtonPlan->setObjectName(QStringLiteral("ButtonPlan"));
    connect(ButtonPlan, &QPushButton::clicked, this, &TMergeAssistant::StartPlan);
    ButtonApplyPlan = new QPushButton(QStringLiteral("Apply plan"), page);
    ButtonApplyPlan->setObjectName(QStringLiteral("ButtonApplyPlan"));
    ButtonApplyPlan->setFocusPolicy(Qt::TabFocus);
    connect(ButtonApplyPlan, &QPushButton::clicked, this, &TMergeAssistant::ApplyPlan);
    LabelPlan = new QLabel(page);
    LabelPlan->setObjectName(QStringLiteral("LabelPlan"));
    LabelPlan->setWordWrap(true);
    planModel_ = new TileListModel(true, this);
    TablePlan = CreateTable("TablePlan", planModel_, page);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Budget:"), page));
    top->addWidget(SpinBudget);
    top->addWidget(new QLabel(QStringLiteral("Measure:"), page));
    top->addWidget(ComboMeasure);
    top->addStretch(1);
    top->addWidget(ButtonPlan);
    top->addWidget(ButtonApplyPlan);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(CheckWithinMaxPixels);
    layout->addWidget(CheckPlanFlips);
    layout->addWidget(LabelPlan);
    layout->addWidget(TablePlan, 1);
    return page;
}

// The labels start empty and are filled by StartReport, which FollowDocument calls only while this
// tab is in front.
QWidget* TMergeAssistant::CreateReportTab() {
    auto* page = new QWidget;
    auto label = [page](const char* name) {
        auto* created = new QLabel(page);
        created->setObjectName(QString::fromLatin1(name));
        created->setWordWrap(true);
        created->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return created;
    };
    LabelPaletteDuplicates = label("LabelPaletteDuplicates");
    LabelUsedOnce = label("LabelUsedOnce");
    LabelFlips = label("LabelFlips");
    LabelOffsets = label("LabelOffsets");
    ChartUses = new TUsesChart(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(LabelPaletteDuplicates);
    layout->addWidget(LabelUsedOnce);
    layout->addWidget(new QLabel(QStringLiteral("Tiles by how often the map uses them:"), page));
    layout->addWidget(ChartUses, 1);
    layout->addWidget(LabelFlips);
    CheckCountFlips = FlipChoice(page, QStringLiteral("CheckCountFlips"),
                                 QStringLiteral("The tile count in the main window then notes the tiles "
                                                "with flips under it: \"(281 with flips)\", and "
                                                "candidates and plans count and merge them so"));
    layout->addWidget(CheckCountFlips);
    layout->addWidget(LabelOffsets);
    return page;
}

// The flip choice appears on two tabs; both boxes drive the one document setting.
QCheckBox* TMergeAssistant::FlipChoice(QWidget* page, const QString& name, const QString& tip) {
    auto* box = new QCheckBox(QStringLiteral("Tiles that differ only by a flip count once"), page);
    box->setObjectName(name);
    box->setToolTip(tip);
    // The toggled signal also fires when code changes the box, so code that sets these boxes from
    // the document blocks their signals first.
    connect(box, &QCheckBox::toggled, this, &TMergeAssistant::SetCountFlips);
    return box;
}

// Both boxes end up here. The setting lives in the document; the boxes only mirror it, and
// FollowDocument sets them again from it.
void TMergeAssistant::SetCountFlips(bool on) {
    // One choice, shown on two tabs: the count, the candidates and the plans.
    for (QCheckBox* box : {CheckPlanFlips, CheckCountFlips}) {
        // Without the blocker, setting the other box would emit toggled and call this method again
        // from within itself.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    // The document already agrees, so no command is run and the plan and candidates are kept.
    if (host_.EditorDocument().CountsFlips() == on)
        return;
    host_.RunCommand([on](quarvel::Document& document) -> std::optional<quarvel::RedrawResult> {
        document.SetCountFlips(on);
        return document.Refresh();
    });
    // Candidates and plans counted the other way: everything again.
    DropPlan();
    // Makes the catalog be built again even if the document's ids have not changed.
    followed_ = false;
    FollowDocument();
}

// While hidden, FollowDocument starts no search, so changes made in the meantime are caught up
// with here. Qt already reports the widget as visible when the show event arrives.
void TMergeAssistant::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FollowDocument();
}

// Keeps the spin boxes from taking the undo and redo keys for their own text. Qt sends
// ShortcutOverride before it looks for a shortcut, and a text field that accepts it gets the key
// instead of the shortcut. The type is tested before the cast because only then is the event known
// to be a key event.
bool TMergeAssistant::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && IsEditKey(static_cast<QKeyEvent*>(event))) {
        // Not taken here: the key goes on to the Edit action's shortcut.
        event->ignore();
        // Returning true keeps the event from the spin box, which could otherwise accept it; its
        // ignored state tells Qt to go on to the shortcut.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// True only when there is a plan and the picture, tile size and rules it was made for are still
// the document's. Callers rely on the first part: after a true result plan_ may be dereferenced.
bool TMergeAssistant::PlanFits() const {
    const quarvel::Document& document = host_.EditorDocument();
    return plan_ && planPicture_ == document.PictureId() && planTileSize_ == document.State().TileSize &&
           planRules_ == document.RulesId();
}

// Drops both a finished plan and one still being made. The cancel comes before ShowPlan, which
// leaves the label alone while planning runs.
void TMergeAssistant::DropPlan() {
    plan_.reset();
    planWork_->Cancel();
    ShowPlan();
}

// Brings the assistant in line with the document, and may be called at any time: with nothing
// changed it starts no new search. Reached from DocumentShown, a change of tab, the show event and
// the handlers that clear followed_.
void TMergeAssistant::FollowDocument() {
    // The plan names tiles by number: any change to the map or its cut makes
    // it a plan for another map, even while the assistant is hidden; one made
    // before a tile was kept or the transparent entry chosen may break them.
    if (plan_ && !PlanFits())
        DropPlan();
    // No search runs for a hidden window. The stored ids are left as they were, so the difference
    // is still found when the window is shown.
    if (!isVisible()) {
        EnableButtons();
        return;
    }
    const quarvel::Document& document = host_.EditorDocument();
    for (QCheckBox* box : {CheckPlanFlips, CheckCountFlips}) {
        const QSignalBlocker quiet(box);
        box->setChecked(document.CountsFlips());
    }
    // A changed map, tile size or rule needs new searches; otherwise at most the zoom of the drawn
    // tiles has to follow.
    if (!FollowsDocument())
        SearchDocumentAgain();
    else
        FollowTilesetZoom();
    // Comes after the search step, which clears reportCurrent_ for a new map. The report is left
    // until its tab is in front, so editing with another tab open does not pay for it.
    if (!reportCurrent_ && Tabs->currentIndex() == ReportTab)
        StartReport();
    EnableButtons();
}

// Compares what the last search was made for with the document as it is now. A cleared followed_
// overrides the ids and forces a new search.
bool TMergeAssistant::FollowsDocument() const {
    const quarvel::Document& document = host_.EditorDocument();
    return followed_ && picture_ == document.PictureId() && tileSize_ == document.State().TileSize &&
           rules_ == document.RulesId();
}

// Records the ids of the document, takes a new catalog from it and starts the candidate search.
// StartPlan later stamps its plans with these same ids, so they and catalog_ must be set together.
void TMergeAssistant::SearchDocumentAgain() {
    const quarvel::Document& document = host_.EditorDocument();
    const int32_t tileSize = document.State().TileSize;
    followed_ = true;
    picture_ = document.PictureId();
    tileSize_ = tileSize;
    rules_ = document.RulesId();
    reportCurrent_ = false;
    // The pointer is replaced and the old catalog is not altered, so work or a table reader that
    // still holds the old one can go on reading it.
    catalog_ = std::make_shared<const quarvel::TileCatalog>(document.MakeCatalog(
        ComboMeasure != nullptr && ComboMeasure->currentIndex() == 1 ? quarvel::DamageMeasure::Color
                                                                      : quarvel::DamageMeasure::Shape));
    const int area = std::max(1, tileSize * tileSize);
    // The limit is reset only when the tile area changes, for example from 256 to 64 on going from
    // 16 to 8 pixels; after an ordinary edit the user's value stays. The signal is blocked because
    // followed_ is already true and valueChanged would start a search that the end of this method
    // starts anyway.
    if (SpinMaxPixels->maximum() != area) {
        const QSignalBlocker quiet(SpinMaxPixels);
        SpinMaxPixels->setRange(1, area);
        SpinMaxPixels->setValue(quarvel::DefaultMaxPixels(tileSize));
    }
    // FollowDocument's own check sees only finished plans, so a plan still in the making is
    // dropped here.
    if (planWork_->Running())
        DropPlan();  // planned for the map before
    StartCandidates();
}

// For a document whose map is unchanged: the lists stay and only the size of the drawn tiles and
// rows is adapted.
void TMergeAssistant::FollowTilesetZoom() {
    // A zoom below 1 counts as 1, so icons and rows keep a positive size.
    const int zoom = std::max(1, host_.EditorDocument().Settings().TilesetZoom);
    if (candidateModel_->Zoom() == zoom)
        return;
    // The sheet's zoom changed: the tiles are drawn again at it.
    candidateModel_->SetZoom(zoom);
    planModel_->SetZoom(zoom);
    for (QTableView* table : {TableCandidates, TablePlan})
        FitRowsToTiles(table, tileSize_, zoom);
}

// Empties the list before searching, so no pair of an earlier catalog can be selected or merged
// while the new search runs. The rows come back through ShowCandidates when the work delivers.
void TMergeAssistant::StartCandidates() {
    candidates_ = std::make_shared<const std::vector<quarvel::MergeCandidate>>();
    moreCandidates_ = 0;
    candidateModel_->Clear();
    // A pair needs two tiles. A search still running for an earlier catalog is cancelled, or its
    // result would replace this message, and the row waiting to be selected is forgotten.
    if (!catalog_ || catalog_->TileCount < 2) {
        candidateWork_->Cancel();
        LabelCandidates->setText(QStringLiteral("No tiles to merge."));
        nextRow_ = -1;
        EnableButtons();
        ShowProgress();
        return;
    }
    LabelCandidates->setText(QStringLiteral("Finding candidates..."));
    const int32_t maxPixels = SpinMaxPixels->value();
    // The work holds its own reference, since catalog_ may be replaced while the search is
    // running. The pixel limit is read above for the same reason: the work itself touches no
    // widget.
    const std::shared_ptr<const quarvel::TileCatalog> catalog = catalog_;
    // Shared with the delivery function, so the time stored in lastCandidatesMs_ covers the
    // search, the wait for delivery and the filling of the table.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    candidateWork_->Start(
        [this, catalog, maxPixels, clock](const quarvel::ProgressHook& progress) -> std::function<void()> {
            auto found = std::make_shared<quarvel::CandidateSelection>(
                quarvel::FindBestMergeCandidates(*catalog, maxPixels, size_t(ShownCandidates), progress));
            // Good for one run only, as the result is moved out of `found`. The rows have to be in
            // the model before SelectRowAfterMerge picks one, and the buttons are set last because
            // they depend on the current row.
            return [this, found, catalog, maxPixels, clock] {
                ShowCandidates(std::move(*found), catalog, maxPixels);
                lastCandidatesMs_ = clock->elapsed();
                SelectRowAfterMerge();
                EnableButtons();
            };
        },
        [this](const std::string& message) { LabelCandidates->setText(QString::fromStdString(message)); });
    // ShowProgress stops this timer when no work is running, so each start of work has to start it
    // again.
    progressTimer_->start();
    ShowProgress();
}

// Puts a finished search into the table. The catalog is the one the search used, not catalog_,
// because the candidates can only be read against their own catalog.
void TMergeAssistant::ShowCandidates(quarvel::CandidateSelection found,
                                     const std::shared_ptr<const quarvel::TileCatalog>& catalog, int32_t maxPixels) {
    const quarvel::Document& document = host_.EditorDocument();
    const int zoom = std::max(1, document.Settings().TilesetZoom);
    // Read before the next line moves the list of the best out of `found`.
    moreCandidates_ = found.More();
    auto best = std::make_shared<const std::vector<quarvel::MergeCandidate>>(std::move(found.Best));
    candidates_ = best;
    // The reader holds the rows it reads: a later search cannot pull them
    // from under a view still drawing.
    candidateModel_->Show(int(best->size()), [best, catalog](int row) {
        // Converted to the document's tile numbers as a row is read, not for the whole list in
        // advance.
        const quarvel::MergeCandidate c = quarvel::CandidateInStateTiles(*catalog, (*best)[size_t(row)]);
        TileListModel::Row shown{c.From, c.To, c.Cells, c.Pixels, c.Damage, 0, std::nullopt};
        // Flip stays empty when flips are not counted, and MergeSelected then calls the MergeTiles
        // without a flip. With flips it is set for each row.
        if (catalog->Flips)
            shown.Flip = c.Flip;
        return shown;
    }, catalog, document.Pictures().ImageMap.Palette(), zoom);
    FitRowsToTiles(TableCandidates, catalog->TileSize, zoom);
    TableCandidates->resizeColumnsToContents();
    LabelCandidates->setText(CandidatesSummary(int64_t(best->size()), moreCandidates_, maxPixels, *catalog));
}

// After a merge, keeps the user at the same place in the new list, so merges can be made one after
// another. With row 7 merged and 7 rows left, min(7, 6) selects the last row, 6. Setting the
// current index also selects that pair in the document.
void TMergeAssistant::SelectRowAfterMerge() {
    const int rows = candidateModel_->rowCount();
    if (nextRow_ >= 0 && rows > 0) {
        // The row that took the merged one's place.
        TableCandidates->setCurrentIndex(candidateModel_->index(std::min(nextRow_, rows - 1), 0));
        TableCandidates->setFocus();
    }
    // Used up even when the list is empty; otherwise a later search that no merge caused would
    // move the selection.
    nextRow_ = -1;
}

// Counts on copies of the state and the map, so the document can be edited meanwhile, and fills
// the labels and the chart when done.
void TMergeAssistant::StartReport() {
    // Set at the start, not on delivery: FollowDocument may be called many times while the count
    // runs, and each call would start it over. CancelWork clears it again.
    reportCurrent_ = true;
    const quarvel::Document& document = host_.EditorDocument();
    if (!document.HasMap()) {
        LabelPaletteDuplicates->setText(QStringLiteral("No map."));
        for (QLabel* label : {LabelUsedOnce, LabelFlips, LabelOffsets})
            label->clear();
        ChartUses->Show({});
        return;
    }
    for (QLabel* label : {LabelPaletteDuplicates, LabelUsedOnce, LabelFlips, LabelOffsets})
        label->setText(QStringLiteral("Counting..."));
    auto state = std::make_shared<const quarvel::EditingState>(document.State());
    auto map = std::make_shared<const quarvel::TIndexedImage>(document.PlainMapCopy());
    reportWork_->Start(
        [this, state, map](const quarvel::ProgressHook& progress) -> std::function<void()> {
            auto report = std::make_shared<const quarvel::MapReport>(quarvel::ReportOnMap(*state, *map, progress));
            // The count belongs to the copied state, so the totals in the labels fit the report
            // even if the document has since changed.
            const int32_t tiles = state->TileCount;
            return [this, report, tiles] {
                QStringList twins;
                for (const quarvel::PaletteDuplicate& d : report->PaletteDuplicates) {
                    QStringList indices;
                    for (int32_t index : d.Indices)
                        indices << QString::number(index);
                    // Each colour part is padded to two hex digits: entries 3 and 17 with red 255,
                    // green 128 and blue 0 read "3, 17 (#ff8000)". Without the padding the zero
                    // would be a single digit and the colour unreadable.
                    twins << QStringLiteral("%1 (#%2%3%4)")
                                 .arg(indices.join(QStringLiteral(", ")))
                                 .arg(d.Color.Red, 2, 16, QLatin1Char('0'))
                                 .arg(d.Color.Green, 2, 16, QLatin1Char('0'))
                                 .arg(d.Color.Blue, 2, 16, QLatin1Char('0'));
                }
                LabelPaletteDuplicates->setText(
                    twins.isEmpty() ? QStringLiteral("Palette duplicates: none.")
                                    : QStringLiteral("Palette duplicates (entries of one colour, both used): %1.")
                                          .arg(twins.join(QStringLiteral("; "))));
                LabelUsedOnce->setText(QStringLiteral("Tiles used once: %1 of %2.").arg(report->TilesUsedOnce).arg(tiles));
                LabelFlips->setText(QStringLiteral("Distinct with flips: %1 of %2 tiles (%3 are flips of another).")
                                        .arg(report->Flips.Distinct)
                                        .arg(tiles)
                                        .arg(report->Flips.Twins.size()));
                QStringList best;
                // Shows at most five offsets, in the order the report holds them, and fewer when
                // it has fewer.
                for (size_t i = 0; i < report->Offsets.size() && i < 5; ++i) {
                    const quarvel::OffsetCount& o = report->Offsets[i];
                    best << QStringLiteral("(%1, %2): %3").arg(o.Dx).arg(o.Dy).arg(o.Distinct);
                }
                // The report may have no count for the current grid, and the text then has an
                // empty place for it.
                const QString current = report->Current ? QString::number(report->Current->Distinct) : QString();
                LabelOffsets->setText(QStringLiteral("Best grid offsets (dx, dy): %1 tiles. Current (0, 0): %2.")
                                          .arg(best.join(QStringLiteral("; ")), current));
                ChartUses->Show(report->Uses);
            };
        },
        [this](const std::string& message) { LabelPaletteDuplicates->setText(QString::fromStdString(message)); });
    progressTimer_->start();
    ShowProgress();
}

// Plans merges on the current catalog down to the budget. The plan is only shown; the map changes
// when ApplyPlan is called.
void TMergeAssistant::StartPlan() {
    const int32_t budget = SpinBudget->value();
    if (budget < 1 || !catalog_)
        return;
    // The old plan goes first, and the label is set after ShowPlan, which would otherwise write
    // its own hint over "Planning...".
    plan_.reset();
    ShowPlan();
    LabelPlan->setText(QStringLiteral("Planning..."));
    // 0 stands for the box being off; it cannot be mistaken for a chosen limit, since the spin box
    // starts at 1.
    const int32_t maxPixels = CheckWithinMaxPixels->isChecked() ? SpinMaxPixels->value() : 0;
    const std::shared_ptr<const quarvel::TileCatalog> catalog = catalog_;
    // The ids stored with the catalog, not the document's present ones: the plan must be stamped
    // with the map it is made from.
    const uint64_t picture = picture_;
    const int32_t tileSize = tileSize_;
    const uint64_t rules = rules_;
    planWork_->Start(
        [this, catalog, budget, maxPixels, picture, tileSize, rules](const quarvel::ProgressHook& progress)
            -> std::function<void()> {
            auto plan = std::make_shared<quarvel::MergePlan>(
                quarvel::PlanInStateTiles(*catalog, quarvel::PlanMerges(*catalog, budget, maxPixels, progress)));
            return [this, plan, picture, tileSize, rules] {
                plan_ = std::move(*plan);
                planPicture_ = picture;
                planTileSize_ = tileSize;
                planRules_ = rules;
                // The stamps are set first because PlanFits compares them. A plan begun on one
                // picture and delivered after an edit finds another id, is discarded, and the line
                // below shows the hint instead.
                if (!PlanFits())
                    plan_.reset();  // made for a map that has changed since
                ShowPlan();
            };
        },
        [this](const std::string& message) { LabelPlan->setText(QString::fromStdString(message)); });
    progressTimer_->start();
    ShowProgress();
}

// Shows plan_ as it stands, in the table and in the summary; with no plan it clears the table and,
// unless one is being made, tells the user what to do next.
void TMergeAssistant::ShowPlan() {
    if (!plan_) {
        planModel_->Clear();
        if (!planWork_->Running())
            LabelPlan->setText(SpinBudget->value() > 0 ? QStringLiteral("Press Plan to plan merges down to the budget.")
                                                       : QStringLiteral("Set a budget to plan merges down to it."));
        EnableButtons();
        return;
    }
    // The table's reader gets its own copy of the steps, so it can still read them after plan_ is
    // reset.
    auto plan = std::make_shared<const quarvel::MergePlan>(*plan_);
    const quarvel::Document& document = host_.EditorDocument();
    const int zoom = std::max(1, document.Settings().TilesetZoom);
    planModel_->Show(int(plan->Steps.size()), [plan](int row) {
        const quarvel::MergeStep& s = plan->Steps[size_t(row)];
        // TilesAfter is the count left after this step; the candidates table passes 0 there, as
        // its rows are not a sequence.
        TileListModel::Row shown{s.From, s.To, s.Cells, s.Pixels, s.Damage, s.TilesAfter, std::nullopt};
        if (plan->Flips)
            shown.Flip = s.Flip;
        return shown;
    }, catalog_, document.Pictures().ImageMap.Palette(), zoom);
    if (catalog_)
        FitRowsToTiles(TablePlan, catalog_->TileSize, zoom);
    TablePlan->resizeColumnsToContents();
    QString text = (plan->Flips ? QStringLiteral("The plan reaches %1 tiles with flips from %2 in %3 steps, total damage %4.")
                                : QStringLiteral("The plan reaches %1 tiles from %2 in %3 steps, total damage %4."))
                       .arg(plan->Reached)
                       .arg(plan->TileCount)
                       .arg(plan->Steps.size())
                       .arg(CountText(plan->TotalDamage));
    // The planner may stop short: with a budget of 200 and 230 tiles reached, the second sentence
    // is added. Such a plan can still be applied.
    if (plan->Reached > plan->Budget)
        text += QStringLiteral(" The budget of %1 cannot be reached within %2 pixels.").arg(plan->Budget).arg(plan->MaxPixels);
    LabelPlan->setText(text);
    EnableButtons();
}

// Both tiles selected (the survivor as A, the merged one as B) and a cell of
// the merged one brought into the map view.
void TMergeAssistant::SelectPair(int32_t merged, int32_t survivor) {
    // The order turns round here: this method takes the merged tile first, SelectTiles the
    // survivor first.
    host_.RunCommand([merged, survivor](quarvel::Document& document) { return document.SelectTiles(survivor, merged); });
    host_.RevealTile(merged);
}

// Merges the pair in the current row. The new list is not made here but by the DocumentShown that
// follows the command, so the row to select next is left in nextRow_.
void TMergeAssistant::MergeSelected() {
    const QModelIndex current = TableCandidates->currentIndex();
    if (!current.isValid() || current.row() >= candidateModel_->Rows())
        return;
    // Copied because the command can lead to a new search, which clears the model.
    const TileListModel::Row row = candidateModel_->RowAt(current.row());
    // RunCommand returns nothing, so a changed PictureId is how a merge that took place is told
    // from a refused one.
    const uint64_t before = host_.EditorDocument().PictureId();
    // Set before the command, since the new search may be started from within it.
    nextRow_ = current.row();
    host_.RunCommand([row](quarvel::Document& document) -> std::optional<quarvel::RedrawResult> {
        return row.Flip ? document.MergeTiles(row.From, row.To, *row.Flip) : document.MergeTiles(row.From, row.To);
    });
    if (host_.EditorDocument().PictureId() == before)
        nextRow_ = -1;  // refused: no new list is coming for it
    TableCandidates->setFocus();
}

// Does nothing unless the plan still fits the document, so its tile numbers cannot be applied to
// another map.
void TMergeAssistant::ApplyPlan() {
    if (!PlanFits())
        return;
    // A local copy, because the command changes the map and FollowDocument may then reset plan_
    // while the command's plan is still in use. It lives until RunCommand returns, which is why
    // the lambda may hold it by reference.
    const quarvel::MergePlan plan = *plan_;
    host_.RunCommand(
        [&plan](quarvel::Document& document) -> std::optional<quarvel::RedrawResult> { return document.ApplyPlan(plan); });
}

// Stores the budget in the document's view settings, with 0 as no budget. The settings are copied
// and only the budget is changed, so the others keep their values.
void TMergeAssistant::BudgetChanged(int value) {
    const std::optional<int32_t> budget = value > 0 ? std::optional<int32_t>(value) : std::nullopt;
    host_.RunCommand([budget](quarvel::Document& document) {
        quarvel::ViewSettings settings = document.Settings();
        settings.TileBudget = budget;
        return document.SetViewSettings(settings);
    });
    // A plan for 200 tiles is dropped when the budget becomes 190. Otherwise ShowPlan still has to
    // run, because its hint and the Plan button depend on the budget.
    if (plan_ && plan_->Budget != value)
        DropPlan();
    else
        ShowPlan();
}

// Stops whatever is running and says so on the tab concerned. A cancelled candidate search leaves
// followed_ set, so merely showing the document again does not restart it.
void TMergeAssistant::CancelWork() {
    if (candidateWork_->Running()) {
        candidateWork_->Cancel();
        LabelCandidates->setText(QStringLiteral("Search cancelled."));
        // No list is coming for the row to be selected in, and a later search must not use it.
        nextRow_ = -1;
    }
    if (planWork_->Running()) {
        planWork_->Cancel();
        LabelPlan->setText(QStringLiteral("Planning cancelled."));
    }
    if (reportWork_->Running()) {
        reportWork_->Cancel();
        reportCurrent_ = false;  // counted again when next shown
        for (QLabel* label : {LabelPaletteDuplicates, LabelUsedOnce, LabelFlips, LabelOffsets})
            label->clear();
        LabelPaletteDuplicates->setText(QStringLiteral("Report cancelled."));
    }
    ShowProgress();
    EnableButtons();
}

// Sets every button from the present state, so it is called after anything that may change the
// selection, the lists, the plan or the undo history.
void TMergeAssistant::EnableButtons() {
    ButtonMerge->setEnabled(TableCandidates->currentIndex().isValid() && candidateModel_->Rows() > 0);
    ButtonPlan->setEnabled(SpinBudget->value() > 0 && catalog_ && catalog_->TileCount > 0);
    // PlanFits comes first: it is false without a plan, which keeps plan_ from being dereferenced
    // when empty.
    ButtonApplyPlan->setEnabled(PlanFits() && !plan_->Steps.empty());
    const quarvel::Document& document = host_.EditorDocument();
    ButtonUndo->setEnabled(document.CanUndo());
    ButtonUndo->setToolTip(document.CanUndo() ? QStringLiteral("Undo %1").arg(QString::fromStdString(document.UndoName()))
                                              : QString());
    ButtonRedo->setEnabled(document.CanRedo());
    ButtonRedo->setToolTip(document.CanRedo() ? QStringLiteral("Redo %1").arg(QString::fromStdString(document.RedoName()))
                                              : QString());
}

void TMergeAssistant::ShowProgress() {
    // The longest-running search speaks for all; none is shown before it has
    // taken QuietMilliseconds, and nothing is left once none runs.
    TBackgroundWork* longest = nullptr;
    for (TBackgroundWork* work : {candidateWork_, planWork_, reportWork_})
        if (work->Running() && (longest == nullptr || work->Elapsed() > longest->Elapsed()))
            longest = work;
    // Work that ends within 200 milliseconds never shows the bar, so short searches during editing
    // do not make it flicker.
    const bool show = longest != nullptr && longest->Elapsed() >= QuietMilliseconds;
    ProgressWork->setVisible(show);
    ButtonCancel->setVisible(show);
    if (show) {
        ProgressWork->setValue(int(longest->Progress() * 1000));
        LabelWork->setText(longest == candidateWork_ ? QStringLiteral("Finding candidates...")
                           : longest == planWork_    ? QStringLiteral("Planning...")
                                                     : QStringLiteral("Counting tiles at every grid offset..."));
    } else {
        ProgressWork->setValue(0);
        LabelWork->clear();
    }
    // Tests for running work, not for a visible bar: work still in its quiet time needs the ticks,
    // as one of them is what makes the bar appear.
    if (longest == nullptr)
        progressTimer_->stop();
}
