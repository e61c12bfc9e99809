#include "app/TBackgroundWork.h"

#include <QDeadlineTimer>
#include <QThread>

#include <exception>
#include <optional>

TBackgroundWork::TBackgroundWork(QObject* parent) : QObject(parent) {}

TBackgroundWork::~TBackgroundWork() {
    for (auto& [thread, run] : threads_)
        run->Cancelled = true;
    // Closing never hangs on work that does not stop soon: a thread still
    // running at the deadline is abandoned (it holds its own copies and its
    // result goes nowhere) and deletes itself once it ends.
    const QDeadlineTimer deadline(StopMilliseconds);
    for (auto& [thread, run] : threads_) {
        disconnect(thread, nullptr, this, nullptr);
        if (thread->wait(deadline))
            delete thread;
        else {
            connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            if (thread->isFinished())  // ended between the wait and the connection
                thread->deleteLater();
        }
    }
}

void TBackgroundWork::Start(Work work, Failed failed) {
    Cancel();
    auto run = std::make_shared<Run>();
    run->Clock.start();
    auto deliver = std::make_shared<std::function<void()>>();
    auto error = std::make_shared<std::optional<std::string>>();
    QThread* thread = QThread::create([run, work = std::move(work), deliver, error] {
        const quarvel::ProgressHook hook = [run](double fraction) {
            run->Progress = fraction;
            return !run->Cancelled.load();
        };
        try {
            *deliver = work(hook);
        } catch (const quarvel::MergeCancelledError&) {
        } catch (const std::exception& failure) {
            *error = std::string(failure.what());
        } catch (...) {
            *error = std::string("The work failed for an unknown reason.");
        }
    });
    // Queued to this object's thread: the result is delivered on the window's thread.
    connect(thread, &QThread::finished, this, [this, thread, run, deliver, error, failed = std::move(failed)] {
        threads_.erase(thread);
        thread->deleteLater();
        if (run != current_ || run->Cancelled)
            return;
        current_.reset();
        if (*error)
            failed(**error);
        else if (*deliver)
            (*deliver)();
        emit Delivered();
    });
    threads_[thread] = run;
    current_ = run;
    // At the window's own priority: the window's thread sleeps between events
    // and gets the processor when it needs it, while a lower priority would
    // only leave the search starved on a busy machine.
    thread->start();
}

void TBackgroundWork::Cancel() {
    if (current_)
        current_->Cancelled = true;
    current_.reset();
}
