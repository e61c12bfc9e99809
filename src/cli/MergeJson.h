#pragma once

#include "cli/CliJson.h"
#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/TileReports.h"

#include <string>
#include <vector>

namespace quarvel::cli {

// The JSON forms of the merge assistant's answers, with the keys scripts read.
Json CandidateJson(const MergeCandidate& candidate);
Json PlanJson(const MergePlan& plan);

// A plan read back from its JSON form. Throws MergePlanError naming `source`
// and the first member that is missing or of the wrong kind.
MergePlan PlanFromJson(const Json& json, const std::string& source);

}  // namespace quarvel::cli
