#pragma once

#include "cli/CliJson.h"
#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/SliceMap.h"
#include "tiles/TileReports.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::cli {

// The JSON forms of the merge assistant's answers, with the keys scripts read.
// With flips a candidate and every step of a plan also name the orientation
// the survivor takes ("flip": "none", "horizontal", "vertical", "both"), and
// a plan says "flips": true; without, the forms are as they always were.
Json CandidateJson(const MergeCandidate& candidate, bool flips = false);
Json PlanJson(const MergePlan& plan);

// The longest plan file merge --plan reads. A plan has fewer steps than
// MaxDistinctTiles, and a step's JSON text stays under 256 bytes even with
// every number at its widest, so any plan the tool writes fits.
constexpr uint64_t MaxPlanFileBytes = uint64_t(MaxDistinctTiles) * 256;

// A plan read back from its JSON form. Throws MergePlanError naming `source`
// and the first member that is missing or of the wrong kind.
MergePlan PlanFromJson(const Json& json, const std::string& source);

}  // namespace quarvel::cli
