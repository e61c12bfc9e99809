#include "app/TMergeAssistant.h"

#include "app/TBackgroundWork.h"
#include "app/TDocumentHost.h"
#include "app/TUsesChart.h"
#include "app/TileListModel.h"
#include "tiles/MergeProgress.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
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

QString Number(int64_t value) { return QLocale::c().toString(qlonglong(value)); }

}  // namespace

TMergeAssistant::TMergeAssistant(TDocumentHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      candidateWork_(new TBackgroundWork(this)),
      planWork_(new TBackgroundWork(this)),
      reportWork_(new TBackgroundWork(this)),
      progressTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("FormMergeAssistant"));
    setWindowTitle(QStringLiteral("Merge assistant"));
    CreateControls();
    progressTimer_->setInterval(50);
    connect(progressTimer_, &QTimer::timeout, this, &TMergeAssistant::ShowProgress);
    for (TBackgroundWork* work : {candidateWork_, planWork_, reportWork_})
        connect(work, &TBackgroundWork::Delivered, this, &TMergeAssistant::ShowProgress);
    connect(&host_, &TDocumentHost::DocumentShown, this, [this] {
        if (isVisible())
            FollowDocument();
    });
    resize(640, 720);
}

TMergeAssistant::~TMergeAssistant() = default;

bool TMergeAssistant::Busy() const {
    return candidateWork_->Running() || planWork_->Running() || reportWork_->Running();
}

bool TMergeAssistant::ThreadsAlive() const {
    return candidateWork_->Threads() + planWork_->Threads() + reportWork_->Threads() > 0;
}

void TMergeAssistant::CreateControls() {
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("TabsAssistant"));
    Tabs->addTab(CreateCandidatesTab(), QStringLiteral("Candidates"));
    Tabs->addTab(CreateReportTab(), QStringLiteral("Report"));
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { FollowDocument(); });

    ProgressWork = new QProgressBar(this);
    ProgressWork->setObjectName(QStringLiteral("ProgressWork"));
    ProgressWork->setRange(0, 1000);
    ProgressWork->setTextVisible(false);
    LabelWork = new QLabel(this);
    LabelWork->setObjectName(QStringLiteral("LabelWork"));
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        for (TBackgroundWork* work : {candidateWork_, planWork_, reportWork_})
            work->Cancel();
        LabelWork->setText(QStringLiteral("Cancelled."));
        ShowProgress();
    });
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(LabelWork, 1);
    progressRow->addWidget(ProgressWork, 2);
    progressRow->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs, 1);
    layout->addLayout(progressRow);
    ShowProgress();
}

QWidget* TMergeAssistant::CreateCandidatesTab() {
    auto* page = new QWidget;
    SpinMaxPixels = new QSpinBox(page);
    SpinMaxPixels->setObjectName(QStringLiteral("SpinMaxPixels"));
    SpinMaxPixels->setRange(1, 256);
    SpinMaxPixels->setValue(quarvel::DefaultMaxPixels(16));
    SpinMaxPixels->setToolTip(QStringLiteral("Pairs of tiles that differ in at most this many pixels"));
    connect(SpinMaxPixels, &QSpinBox::valueChanged, this, [this] {
        if (followed_)
            StartCandidates();
    });
    LabelCandidates = new QLabel(page);
    LabelCandidates->setObjectName(QStringLiteral("LabelCandidates"));

    candidateModel_ = new TileListModel(false, this);
    TableCandidates = new QTableView(page);
    TableCandidates->setObjectName(QStringLiteral("TableCandidates"));
    TableCandidates->setModel(candidateModel_);
    TableCandidates->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableCandidates->setSelectionMode(QAbstractItemView::SingleSelection);
    TableCandidates->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(TableCandidates->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { SelectRow(current.isValid() ? current.row() : -1); });
    ButtonMerge = new QPushButton(QStringLiteral("Merge"), page);
    ButtonMerge->setObjectName(QStringLiteral("ButtonMerge"));
    ButtonMerge->setToolTip(QStringLiteral("Put the survivor in every cell of the merged tile"));
    connect(ButtonMerge, &QPushButton::clicked, this, &TMergeAssistant::MergeSelected);

    SpinBudget = new QSpinBox(page);
    SpinBudget->setObjectName(QStringLiteral("SpinBudget"));
    SpinBudget->setRange(0, 65536);
    SpinBudget->setSpecialValueText(QStringLiteral("none"));
    SpinBudget->setToolTip(QStringLiteral("The most distinct tiles the map may keep"));
    connect(SpinBudget, &QSpinBox::valueChanged, this, &TMergeAssistant::BudgetChanged);
    CheckWithinMaxPixels = new QCheckBox(QStringLiteral("Only within the maximum pixels"), page);
    CheckWithinMaxPixels->setObjectName(QStringLiteral("CheckWithinMaxPixels"));
    ButtonPlan = new QPushButton(QStringLiteral("Plan"), page);
    ButtonPlan->setObjectName(QStringLiteral("ButtonPlan"));
    connect(ButtonPlan, &QPushButton::clicked, this, &TMergeAssistant::StartPlan);
    ButtonApplyPlan = new QPushButton(QStringLiteral("Apply plan"), page);
    ButtonApplyPlan->setObjectName(QStringLiteral("ButtonApplyPlan"));
    connect(ButtonApplyPlan, &QPushButton::clicked, this, &TMergeAssistant::ApplyPlan);
    LabelPlan = new QLabel(page);
    LabelPlan->setObjectName(QStringLiteral("LabelPlan"));
    LabelPlan->setWordWrap(true);
    planModel_ = new TileListModel(true, this);
    TablePlan = new QTableView(page);
    TablePlan->setObjectName(QStringLiteral("TablePlan"));
    TablePlan->setModel(planModel_);
    TablePlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    TablePlan->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Maximum pixels:"), page));
    top->addWidget(SpinMaxPixels);
    top->addWidget(LabelCandidates, 1);
    top->addWidget(ButtonMerge);
    auto* planRow = new QHBoxLayout;
    planRow->addWidget(new QLabel(QStringLiteral("Budget:"), page));
    planRow->addWidget(SpinBudget);
    planRow->addWidget(CheckWithinMaxPixels);
    planRow->addStretch(1);
    planRow->addWidget(ButtonPlan);
    planRow->addWidget(ButtonApplyPlan);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(TableCandidates, 3);
    layout->addLayout(planRow);
    layout->addWidget(LabelPlan);
    layout->addWidget(TablePlan, 2);
    return page;
}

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
    layout->addWidget(LabelOffsets);
    return page;
}

void TMergeAssistant::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FollowDocument();
}

void TMergeAssistant::FollowDocument() {
    if (!isVisible())
        return;
    const quarvel::Document& document = host_.EditorDocument();
    const quarvel::TEditingState& state = document.State();
    const bool changed = !followed_ || picture_ != document.PictureId() || tileSize_ != state.TileSize;
    if (changed) {
        followed_ = true;
        picture_ = document.PictureId();
        tileSize_ = state.TileSize;
        reportCurrent_ = false;
        catalog_ = std::make_shared<const quarvel::TileCatalog>(document.MakeCatalog());
        const int area = std::max(1, state.TileSize * state.TileSize);
        if (SpinMaxPixels->maximum() != area) {
            const QSignalBlocker quiet(SpinMaxPixels);
            SpinMaxPixels->setRange(1, area);
            SpinMaxPixels->setValue(quarvel::DefaultMaxPixels(state.TileSize));
        }
        StartCandidates();
    } else if (candidateModel_->Zoom() != std::max(1, state.TilesetZoom)) {
        // The sheet's zoom changed: the tiles are drawn again at it.
        candidateModel_->SetZoom(state.TilesetZoom);
        planModel_->SetZoom(state.TilesetZoom);
    }
    if (!reportCurrent_ && Tabs->currentIndex() == 1)
        StartReport();
    EnableButtons();
}

void TMergeAssistant::StartCandidates() {
    candidates_.clear();
    candidateModel_->Clear();
    if (plan_ && planPicture_ != picture_) {
        // The plan names tiles of a map that is no more.
        plan_.reset();
        planWork_->Cancel();
    }
    ShowPlan();
    if (!catalog_ || catalog_->TileCount < 2) {
        LabelCandidates->setText(QStringLiteral("No tiles to merge."));
        EnableButtons();
        return;
    }
    LabelCandidates->setText(QStringLiteral("Finding candidates..."));
    const int32_t maxPixels = SpinMaxPixels->value();
    const std::shared_ptr<const quarvel::TileCatalog> catalog = catalog_;
    const quarvel::TPalette palette = host_.EditorDocument().Pictures().ImageMap.Palette();
    const int zoom = host_.EditorDocument().State().TilesetZoom;
    candidateWork_->Start(
        [this, catalog, maxPixels, palette, zoom](const quarvel::ProgressHook& progress) -> std::function<void()> {
            auto found = std::make_shared<std::vector<quarvel::MergeCandidate>>(
                quarvel::FindMergeCandidates(*catalog, maxPixels, progress));
            return [this, found, catalog, palette, zoom, maxPixels] {
                candidates_ = std::move(*found);
                candidateModel_->Show(int(candidates_.size()), [this](int row) {
                    const quarvel::MergeCandidate& c = candidates_[size_t(row)];
                    return TileListModel::Row{c.From, c.To, c.Cells, c.Pixels, c.Damage, 0};
                }, catalog, palette, zoom);
                TableCandidates->resizeColumnsToContents();
                TableCandidates->verticalHeader()->setDefaultSectionSize(catalog->TileSize * std::max(1, zoom) + 4);
                LabelCandidates->setText(
                    QStringLiteral("%1 candidates within %2 pixels among %3 tiles")
                        .arg(Number(int64_t(candidates_.size())))
                        .arg(maxPixels)
                        .arg(catalog->TileCount));
                lastCandidatesMs_ = candidateWork_->Elapsed();
                EnableButtons();
            };
        },
        [this](const std::string& message) { LabelCandidates->setText(QString::fromStdString(message)); });
    progressTimer_->start();
    ShowProgress();
}

void TMergeAssistant::StartReport() {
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
    auto state = std::make_shared<const quarvel::TEditingState>(document.State());
    auto map = std::make_shared<const quarvel::TIndexedImage>(document.PlainMapCopy());
    reportWork_->Start(
        [this, state, map](const quarvel::ProgressHook& progress) -> std::function<void()> {
            auto report = std::make_shared<const quarvel::MapReport>(quarvel::ReportOnMap(*state, *map, progress));
            const int32_t tiles = state->TileCount;
            return [this, report, tiles] {
                QStringList twins;
                for (const quarvel::PaletteDuplicate& d : report->PaletteDuplicates) {
                    QStringList indices;
                    for (int32_t index : d.Indices)
                        indices << QString::number(index);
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
                for (size_t i = 0; i < report->Offsets.size() && i < 5; ++i) {
                    const quarvel::OffsetCount& o = report->Offsets[i];
                    best << QStringLiteral("(%1, %2): %3").arg(o.Dx).arg(o.Dy).arg(o.Distinct);
                }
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

void TMergeAssistant::StartPlan() {
    const int32_t budget = SpinBudget->value();
    if (budget < 1 || !catalog_)
        return;
    plan_.reset();
    ShowPlan();
    LabelPlan->setText(QStringLiteral("Planning..."));
    const int32_t maxPixels = CheckWithinMaxPixels->isChecked() ? SpinMaxPixels->value() : 0;
    const std::shared_ptr<const quarvel::TileCatalog> catalog = catalog_;
    const uint64_t picture = picture_;
    planWork_->Start(
        [this, catalog, budget, maxPixels, picture](const quarvel::ProgressHook& progress) -> std::function<void()> {
            auto plan = std::make_shared<quarvel::MergePlan>(quarvel::PlanMerges(*catalog, budget, maxPixels, progress));
            return [this, plan, picture] {
                if (picture != picture_)
                    return;  // made for a map that has changed since
                plan_ = std::move(*plan);
                planPicture_ = picture;
                ShowPlan();
            };
        },
        [this](const std::string& message) { LabelPlan->setText(QString::fromStdString(message)); });
    progressTimer_->start();
    ShowProgress();
}

void TMergeAssistant::ShowPlan() {
    if (!plan_) {
        planModel_->Clear();
        if (!planWork_->Running())
            LabelPlan->setText(SpinBudget->value() > 0 ? QStringLiteral("Press Plan to plan merges down to the budget.")
                                                       : QStringLiteral("Set a budget to plan merges down to it."));
        EnableButtons();
        return;
    }
    const quarvel::MergePlan& plan = *plan_;
    const quarvel::Document& document = host_.EditorDocument();
    planModel_->Show(int(plan.Steps.size()), [this](int row) {
        const quarvel::MergeStep& s = plan_->Steps[size_t(row)];
        return TileListModel::Row{s.From, s.To, s.Cells, s.Pixels, s.Damage, s.TilesAfter};
    }, catalog_, document.Pictures().ImageMap.Palette(), document.State().TilesetZoom);
    TablePlan->resizeColumnsToContents();
    if (catalog_)
        TablePlan->verticalHeader()->setDefaultSectionSize(catalog_->TileSize * planModel_->Zoom() + 4);
    QString text = QStringLiteral("The plan reaches %1 tiles from %2 in %3 steps, total damage %4.")
                       .arg(plan.Reached)
                       .arg(plan.TileCount)
                       .arg(plan.Steps.size())
                       .arg(Number(plan.TotalDamage));
    if (plan.Reached > plan.Budget)
        text += QStringLiteral(" The budget of %1 cannot be reached within %2 pixels.").arg(plan.Budget).arg(plan.MaxPixels);
    LabelPlan->setText(text);
    EnableButtons();
}

void TMergeAssistant::SelectRow(int row) {
    if (row < 0 || size_t(row) >= candidates_.size())
        return;
    const quarvel::MergeCandidate candidate = candidates_[size_t(row)];
    host_.RunCommand([candidate](quarvel::Document& document) { return document.SelectTiles(candidate.To, candidate.From); });
    EnableButtons();
}

void TMergeAssistant::MergeSelected() {
    const QModelIndex current = TableCandidates->currentIndex();
    if (!current.isValid() || size_t(current.row()) >= candidates_.size())
        return;
    const quarvel::MergeCandidate candidate = candidates_[size_t(current.row())];
    host_.RunCommand([candidate](quarvel::Document& document) -> std::optional<quarvel::TRedrawResult> {
        return document.MergeTiles(candidate.From, candidate.To);
    });
}

void TMergeAssistant::ApplyPlan() {
    if (!plan_ || planPicture_ != picture_)
        return;
    const quarvel::MergePlan plan = *plan_;
    host_.RunCommand(
        [&plan](quarvel::Document& document) -> std::optional<quarvel::TRedrawResult> { return document.ApplyPlan(plan); });
}

void TMergeAssistant::BudgetChanged(int value) {
    const std::optional<int32_t> budget = value > 0 ? std::optional<int32_t>(value) : std::nullopt;
    host_.RunCommand([budget](quarvel::Document& document) -> std::optional<quarvel::TRedrawResult> {
        document.SetTileBudget(budget);
        quarvel::TRedrawResult texts;
        texts.Info = document.CurrentInfo();
        texts.Views = quarvel::ViewTexts;
        return texts;
    });
    if (plan_ && plan_->Budget != value) {
        plan_.reset();
        planWork_->Cancel();
    }
    ShowPlan();
}

void TMergeAssistant::EnableButtons() {
    ButtonMerge->setEnabled(TableCandidates->currentIndex().isValid() && !candidates_.empty());
    ButtonPlan->setEnabled(SpinBudget->value() > 0 && catalog_ && catalog_->TileCount > 0);
    ButtonApplyPlan->setEnabled(plan_ && planPicture_ == picture_ && !plan_->Steps.empty());
}

void TMergeAssistant::ShowProgress() {
    // The longest-running search speaks for all; none is shown before it has
    // taken QuietMilliseconds.
    TBackgroundWork* longest = nullptr;
    for (TBackgroundWork* work : {candidateWork_, planWork_, reportWork_})
        if (work->Running() && (longest == nullptr || work->Elapsed() > longest->Elapsed()))
            longest = work;
    const bool show = longest != nullptr && longest->Elapsed() >= QuietMilliseconds;
    ProgressWork->setVisible(show);
    ButtonCancel->setVisible(show);
    if (show) {
        ProgressWork->setValue(int(longest->Progress() * 1000));
        LabelWork->setText(longest == candidateWork_ ? QStringLiteral("Finding candidates...")
                           : longest == planWork_    ? QStringLiteral("Planning...")
                                                     : QStringLiteral("Counting tiles at every grid offset..."));
    } else if (longest != nullptr) {
        LabelWork->clear();
    }
    if (longest == nullptr)
        progressTimer_->stop();
}
