#pragma once

#include "tiles/MergeProgress.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QThread;

// Runs one kind of long work (finding candidates, a plan, a report) on a
// thread of its own, so the window goes on repainting meanwhile. The work
// gets copies of what it needs, never the document. Starting again cancels
// the run in progress, whose result is then dropped: only the newest run is
// delivered, on the window's thread.
class TBackgroundWork : public QObject {
    Q_OBJECT

public:
    // The work runs on the other thread with a hook that reports its
    // progress and stops it (MergeCancelledError) once cancelled; it returns
    // what to do with its result back on the window's thread.
    using Work = std::function<std::function<void()>(const quarvel::ProgressHook& progress)>;
    using Failed = std::function<void(const std::string& message)>;

    // The longest the destructor waits for cancelled runs to end: a window
    // with three kinds of work, cancelled together first, closes within 200 ms.
    static constexpr int StopMilliseconds = 60;

    explicit TBackgroundWork(QObject* parent = nullptr);
    // Cancels every run and waits at most StopMilliseconds for their threads
    // (they stop at their next progress report); a thread still running then
    // is left to end on its own, and nothing of it is delivered.
    ~TBackgroundWork() override;

    void Start(Work work, Failed failed);
    void Cancel();

    bool Running() const { return current_ != nullptr; }
    // Threads not yet ended, cancelled ones included (they end at their next
    // progress report).
    size_t Threads() const { return threads_.size(); }
    // 0 to 1 for the current run.
    double Progress() const { return current_ ? current_->Progress.load() : 0; }
    // Milliseconds since the current run started.
    qint64 Elapsed() const { return current_ ? current_->Clock.elapsed() : 0; }

signals:
    // The newest run finished and its result (or failure) was delivered.
    void Delivered();

private:
    struct Run {
        std::atomic<bool> Cancelled{false};
        std::atomic<double> Progress{0};
        QElapsedTimer Clock;
    };

    std::shared_ptr<Run> current_;
    std::map<QThread*, std::shared_ptr<Run>> threads_;
};
