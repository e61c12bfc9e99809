#pragma once

#include "imaging/QuarvelError.h"

#include <cstdint>
#include <functional>

namespace quarvel {

// Told how far a long operation has come (0 to 1, now and then, never
// decreasing); returns false to stop it. The window passes one that keeps
// itself responsive; an empty hook is never called.
using ProgressHook = std::function<bool(double fraction)>;

// A stride for work counted in tiles compared with one another (`area`
// pixels each): about a megabyte of pixels between two questions to the
// hook, a fraction of a millisecond.
inline long TileComparisonStride(int32_t area) { return area > 0 && area < (1 << 20) ? (1L << 20) / area : 1; }

// The hook for one part of a longer operation: the part's fractions 0 to 1
// reach `hook` as `from` to `to`. Empty when `hook` is; refers to `hook`,
// so it must not outlive it.
inline ProgressHook PartOfProgress(const ProgressHook& hook, double from, double to) {
    if (!hook)
        return {};
    return [&hook, from, to](double fraction) { return hook(from + (to - from) * fraction); };
}

// A long operation was stopped through its hook. Nothing was changed.
class MergeCancelledError : public QuarvelError {
public:
    MergeCancelledError() : QuarvelError("The operation was cancelled.") {}
};

// A plan that does not fit the map it is applied to, or that names tiles
// which do not exist. The message names the step and the tile.
class MergePlanError : public QuarvelError {
public:
    using QuarvelError::QuarvelError;
};

// Reports to a hook once every `stride` units of work, so calling it is
// cheap in inner loops: a stride should hold well under a millisecond of
// work, so that a stop is honoured long before anyone waits for it. Throws
// MergeCancelledError when the hook says stop.
class ProgressTicker {
public:
    ProgressTicker(const ProgressHook& hook, double total, long stride = 256)
        : hook_(hook), total_(total > 0 ? total : 1), stride_(stride > 0 ? stride : 1), countdown_(stride_) {}

    // `units` more of work done, `done` of `total` so far.
    void Tick(double done, long units = 1) {
        if (!hook_)
            return;
        countdown_ -= units;
        if (countdown_ > 0)
            return;
        countdown_ = stride_;
        Report(done);
    }

    void Report(double done) {
        if (hook_ && !hook_(done / total_ < 1 ? done / total_ : 1))
            throw MergeCancelledError();
    }

private:
    const ProgressHook& hook_;
    double total_;
    long stride_;
    long countdown_;
};

}  // namespace quarvel
