#pragma once

// Checks that long work stops when its progress hook says so, by counting
// the hook's calls rather than by timing: work made long by its size must
// ask many times, and a stop asked at any one call must be the last call.

#include "tiles/MergeProgress.h"

#include <cstdint>
#include <functional>

namespace quarvel::stops {

using Work = std::function<void(const ProgressHook&)>;

// How often `work` asks its hook when let run to the end.
inline int64_t CountHookCalls(const Work& work) {
    int64_t calls = 0;
    work([&](double) {
        ++calls;
        return true;
    });
    return calls;
}

struct StopOutcome {
    bool Cancelled = false;  // the work ended with MergeCancelledError
    int64_t Calls = 0;       // calls of the hook, the refused one included
    double Fraction = 0;     // what the refused call was told
};

// Runs `work` with a hook that says stop at its `stopAt`-th call.
inline StopOutcome StopAtCall(const Work& work, int64_t stopAt) {
    StopOutcome outcome;
    try {
        work([&](double fraction) {
            if (++outcome.Calls == stopAt)
                outcome.Fraction = fraction;
            return outcome.Calls < stopAt;
        });
    } catch (const MergeCancelledError&) {
        outcome.Cancelled = true;
    }
    return outcome;
}

}  // namespace quarvel::stops
