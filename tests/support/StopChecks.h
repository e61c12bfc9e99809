#pragma once

// Checks that long work stops when its progress hook says so, by counting
// the hook's calls rather than by timing: work made long by its size must
// ask many times, and a stop asked at any one call must be the last call.

#include "tiles/MergeProgress.h"

#include <gtest/gtest.h>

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

// Work made long by its size must ask at least `leastCalls` times, and a
// stop asked half way must end it with that call.
inline void ExpectStopsHalfWay(const Work& work, int64_t leastCalls) {
    const int64_t calls = CountHookCalls(work);
    ASSERT_GE(calls, leastCalls) << "the long part must ask the hook as it goes";

    const StopOutcome stopped = StopAtCall(work, calls / 2);

    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_EQ(stopped.Calls, calls / 2) << "no work goes on after the stop";
    EXPECT_LT(stopped.Fraction, 1.0);
}

}  // namespace quarvel::stops
