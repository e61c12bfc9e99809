#pragma once

#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/TileCatalog.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTimer;
class TBackgroundWork;
class TDocumentHost;
class TUsesChart;
class TileListModel;

// Tools > Merge assistant...: the merges that would cost the picture least, a
// plan down to a tile budget and a report on the map, each on a tab of its
// own, all following the map as it changes. The searches run on copies of
// the tiles on threads of their own; the window shows their progress once a
// search takes longer than 200 ms and can cancel it. Every change to the map
// goes through the host's document commands; the Edit keys and the Undo and
// Redo buttons work from here as from the main window.
class TMergeAssistant : public QWidget {
    Q_OBJECT

public:
    // The table shows at most this many of the best candidates and counts
    // the rest.
    static constexpr int64_t ShownCandidates = 100000;

    explicit TMergeAssistant(TDocumentHost& host, QWidget* parent = nullptr);
    ~TMergeAssistant() override;

    // Whether a search is still running (tests wait for it to end).
    bool Busy() const;
    // Whether a thread of a search, cancelled or not, has yet to end.
    bool ThreadsAlive() const;
    // The candidates found, in the catalog's numbers (with flips, classes;
    // the table shows them in the map's).
    const std::vector<quarvel::MergeCandidate>& Candidates() const { return *candidates_; }
    // Candidates within the maximum pixels beyond those shown.
    int64_t MoreCandidates() const { return moreCandidates_; }
    const std::optional<quarvel::MergePlan>& Plan() const { return plan_; }
    // Milliseconds from the start of the last finished candidate search to
    // its candidates shown; -1 before the first.
    qint64 LastCandidatesMilliseconds() const { return lastCandidatesMs_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Lets the Edit keys through the number fields, which would otherwise
    // take Ctrl+Z as an undo of their own text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateCandidatesTab();
    QWidget* CreatePlanTab();
    QWidget* CreateReportTab();
    QTableView* CreateTable(const char* name, TileListModel* model, QWidget* page);
    // Drops a plan that no longer fits the document, then starts the
    // searches again when the map or its cut changed since they ran (only
    // while shown).
    void FollowDocument();
    // Whether the catalog and the searches are of the document's map, cut
    // and rules as they are now.
    bool FollowsDocument() const;
    // A new catalog of the document, and the candidates searched in it.
    void SearchDocumentAgain();
    // The tables draw their tiles at the sheet's zoom.
    void FollowTilesetZoom();
    bool PlanFits() const;
    void DropPlan();
    void StartCandidates();
    void ShowCandidates(quarvel::CandidateSelection found, const std::shared_ptr<const quarvel::TileCatalog>& catalog,
                        int32_t maxPixels);
    // After a merge, the row that took the merged one's place, focused.
    void SelectRowAfterMerge();
    void StartReport();
    void StartPlan();
    void MergeSelected();
    void ApplyPlan();
    void CancelWork();
    void SelectPair(int32_t merged, int32_t survivor);
    void BudgetChanged(int value);
    // Both flip check boxes: the document counts, plans and lists with flips or without.
    void SetCountFlips(bool on);
    void ShowProgress();
    void ShowPlan();
    void EnableButtons();

    TDocumentHost& host_;
    std::shared_ptr<const quarvel::TileCatalog> catalog_;
    uint64_t picture_ = 0;  // what catalog_ was made from
    int32_t tileSize_ = 0;
    uint64_t rules_ = 0;  // the kept tiles and transparent entry catalog_ follows
    bool followed_ = false;
    bool reportCurrent_ = false;
    std::shared_ptr<const std::vector<quarvel::MergeCandidate>> candidates_;
    int64_t moreCandidates_ = 0;
    int nextRow_ = -1;  // the row to select when the candidates after a merge arrive
    std::optional<quarvel::MergePlan> plan_;
    uint64_t planPicture_ = 0;  // the picture the plan was made for
    int32_t planTileSize_ = 0;
    uint64_t planRules_ = 0;
    qint64 lastCandidatesMs_ = -1;

    TBackgroundWork* candidateWork_;
    TBackgroundWork* planWork_;
    TBackgroundWork* reportWork_;
    QTimer* progressTimer_;

    QTabWidget* Tabs = nullptr;
    QSpinBox* SpinMaxPixels = nullptr;
    QLabel* LabelCandidates = nullptr;
    QTableView* TableCandidates = nullptr;
    TileListModel* candidateModel_ = nullptr;
    QPushButton* ButtonMerge = nullptr;
    QSpinBox* SpinBudget = nullptr;
    QCheckBox* CheckWithinMaxPixels = nullptr;
    QComboBox* ComboMeasure = nullptr;  // how merges are priced, for the list and the plan
    QPushButton* ButtonPlan = nullptr;
    QPushButton* ButtonApplyPlan = nullptr;
    QLabel* LabelPlan = nullptr;
    QTableView* TablePlan = nullptr;
    TileListModel* planModel_ = nullptr;
    QLabel* LabelPaletteDuplicates = nullptr;
    QLabel* LabelUsedOnce = nullptr;
    QLabel* LabelFlips = nullptr;
    // Notes the count with flips under the tile count of the main window.
    QCheckBox* FlipChoice(QWidget* page, const QString& name, const QString& tip);
    QCheckBox* CheckCountFlips = nullptr;
    QCheckBox* CheckPlanFlips = nullptr;
    QLabel* LabelOffsets = nullptr;
    TUsesChart* ChartUses = nullptr;
    QPushButton* ButtonUndo = nullptr;
    QPushButton* ButtonRedo = nullptr;
    QProgressBar* ProgressWork = nullptr;
    QLabel* LabelWork = nullptr;
    QPushButton* ButtonCancel = nullptr;
};
