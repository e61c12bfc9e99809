#pragma once

namespace quarvel::planning {

// A hint that `at` is read soon. The tiles a plan meets in the random splits,
// and the tiles whose lists it prices, lie anywhere in memory; asking for
// several at once lets the misses overlap instead of waiting for each in turn.
inline void Prefetch(const void* at) {
#if defined(__GNUC__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}

}  // namespace quarvel::planning
