#pragma once

namespace quarvel::bench {

// What the undo history holds after 200 strokes on the large workload, in
// MiB; negative when that benchmark did not run.
extern double HistoryMiBAfterStrokes;

}  // namespace quarvel::bench
