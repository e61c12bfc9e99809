#pragma once

namespace quarvel::planning {

// A hint that `at` is read soon. Tiles met in the random splits lie anywhere
// in memory; asking for a whole group's at once lets the misses overlap
// instead of waiting for each in turn.
inline void Prefetch(const void* at) {
#if defined(__GNUC__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}

}  // namespace quarvel::planning
