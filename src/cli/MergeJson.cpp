/*
 * Turns merge candidates and merge plans into JSON and turns a plan's JSON back into a MergePlan.
 * PlanJson and PlanFromJson share their key names, so a key renamed in one must be renamed in the
 * other. Reading goes from the plan's own members to its steps in order, and the first bad member
 * throws. Only the tile size, budget, flips and the steps' tiles, cells and orientations are read
 * back; the tile count, measure and damage figures keep MergePlan's defaults.
 */
#include "cli/MergeJson.h"

#include <limits>
#include <optional>

namespace quarvel::cli {
namespace {

Json CellJson(const CellPosition& cell) { return Json::array({cell.Column, cell.Row}); }

// Keeps a reference to the source name, not a copy, so a reader must not outlive the string it was
// made with.
class PlanReader {
public:
    explicit PlanReader(const std::string& source) : source_(source) {}

    // Accepts values from `least` to 2147483647, which is why callers can cast the result to
    // int32_t without loss. A "tile_size" of 0 is refused because its `least` is 1, while a step's
    // "from" of 0 passes.
    int64_t Number(const Json& object, const char* key, const std::string& where, int64_t least = 0) const {
        const auto found = object.find(key);
        // The end test must come first, as the iterator cannot be read otherwise. A number written
        // as 7.0 is a float to the parser and is refused.
        if (found == object.end() || !found->is_number_integer())
            throw MergePlanError(source_ + ": " + where + " needs a whole number \"" + key + "\".");
        // Read at 64 bits so that 3000000000 is still seen as too large instead of wrapping into
        // the range.
        const int64_t value = found->get<int64_t>();
        if (value < least || value > std::numeric_limits<int32_t>::max())
            throw MergePlanError(source_ + ": " + where + " has \"" + key + "\" " + std::to_string(value) +
                                 ", which is out of range.");
        return value;
    }

    CellPosition Cell(const Json& object, const char* key, const std::string& where) const {
        const auto found = object.find(key);
        // The type and size are tested before the two elements are indexed; [3, 5] then gives
        // column 3, row 5.
        if (found == object.end() || !found->is_array() || found->size() != 2 || !(*found)[0].is_number_integer() ||
            !(*found)[1].is_number_integer())
            throw MergePlanError(source_ + ": " + where + " needs \"" + key + "\" as [column, row].");
        return {(*found)[0].get<int32_t>(), (*found)[1].get<int32_t>()};
    }

private:
    const std::string& source_;
};

}  // namespace

Json CandidateJson(const MergeCandidate& candidate, bool flips) {
    Json json;
    json["from"] = candidate.From;
    json["to"] = candidate.To;
    json["cells"] = candidate.Cells;
    json["pixels"] = candidate.Pixels;
    json["error"] = candidate.Error;
    json["damage"] = candidate.Damage;
    if (flips)
        json["flip"] = OrientationName(candidate.Flip);
    return json;
}

Json PlanJson(const MergePlan& plan) {
    Json json;
    json["tile_size"] = plan.TileSize;
    json["tile_count"] = plan.TileCount;
    json["budget"] = plan.Budget;
    json["measure"] = MeasureName(plan.Measure);
    json["reached"] = plan.Reached;
    // The key is left out rather than written as false; PlanFromJson takes its absence as false.
    if (plan.Flips)
        json["flips"] = true;
    // Set before the loop so that a plan without steps still writes an empty list, which
    // PlanFromJson requires to be present.
    json["steps"] = Json::array();
    for (const MergeStep& step : plan.Steps) {
        Json item;
        item["from"] = step.From;
        item["to"] = step.To;
        item["from_cell"] = CellJson(step.FromCell);
        item["to_cell"] = CellJson(step.ToCell);
        item["cells"] = step.Cells;
        item["pixels"] = step.Pixels;
        item["damage"] = step.Damage;
        item["tiles_after"] = step.TilesAfter;
        if (plan.Flips)
            item["flip"] = OrientationName(step.Flip);
        json["steps"].push_back(item);
    }
    json["total_damage"] = plan.TotalDamage;
    return json;
}

MergePlan PlanFromJson(const Json& json, const std::string& source) {
    if (!json.is_object())
        throw MergePlanError(source + ": a plan is a JSON object with \"tile_size\" and \"steps\".");
    const PlanReader reader(source);
    MergePlan plan;
    plan.TileSize = int32_t(reader.Number(json, "tile_size", "the plan", 1));
    plan.Budget = int32_t(reader.Number(json, "budget", "the plan", 1));
    // Read before the steps, because it decides whether each of them must name an orientation. A
    // null here is refused, unlike an absent member.
    const auto flips = json.find("flips");
    if (flips != json.end() && !flips->is_boolean())
        throw MergePlanError(source + ": the plan's \"flips\" must be true or false.");
    plan.Flips = flips != json.end() && flips->get<bool>();
    const auto steps = json.find("steps");
    if (steps == json.end() || !steps->is_array())
        throw MergePlanError(source + ": the plan needs its \"steps\" as a list.");
    for (size_t i = 0; i < steps->size(); ++i) {
        const Json& item = (*steps)[i];
        // Messages count steps from 1, so index 0 is reported as "step 1".
        const std::string where = "step " + std::to_string(i + 1);
        if (!item.is_object())
            throw MergePlanError(source + ": " + where + " is not an object.");
        MergeStep step;
        step.From = int32_t(reader.Number(item, "from", where));
        step.To = int32_t(reader.Number(item, "to", where));
        step.FromCell = reader.Cell(item, "from_cell", where);
        step.ToCell = reader.Cell(item, "to_cell", where);
        // Without flips a step's "flip" member is not looked at, and step.Flip keeps its default.
        if (plan.Flips) {
            const auto flip = item.find("flip");
            // A missing or non-string member becomes an empty value, so the one test below also
            // covers a name that gives no orientation.
            const std::optional<Orientation> how =
                flip != item.end() && flip->is_string() ? OrientationFromName(flip->get<std::string>()) : std::nullopt;
            if (!how)
                throw MergePlanError(source + ": " + where +
                                     " needs \"flip\" as \"none\", \"horizontal\", \"vertical\" or \"both\".");
            step.Flip = *how;
        }
        plan.Steps.push_back(step);
    }
    return plan;
}

}  // namespace quarvel::cli
