/*
 * Registers the commands that suggest, plan, apply and report on tile merges. Each binds its
 * options to a shared MergeOptions and returns a function that runs after parsing: it checks what
 * depends on the tile size, opens the map, builds a tile catalog under the given rules, computes,
 * and prints one line of JSON. Merges are computed in the catalog's numbering and translated to
 * the map's tile numbers before they are printed or applied. Progress goes to the error stream,
 * which leaves the output stream to the JSON.
 */
#include "cli/CliCommands.h"
#include "cli/CliJson.h"
#include "cli/CliOptions.h"
#include "cli/CliUsage.h"
#include "cli/EditorDocument.h"
#include "cli/MergeJson.h"
#include "cli/TerminalProgress.h"

#include "imaging/AtomicFile.h"
#include "imaging/PictureFile.h"
#include "tiles/FlipPlans.h"
#include "tiles/MergeApply.h"
#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/CutMap.h"
#include "tiles/SliceMap.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileReports.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <ostream>

namespace quarvel::cli {
namespace {

// The pixel limit: 0 when not given (the default of each command applies),
// checked against the tile size once that is known.
int32_t CheckedMaxPixels(int64_t maxPixels, int32_t tileSize) {
    // The parser admits up to 256 for either size; here 100 passes for 16x16 tiles (area 256) but
    // is refused for 8x8 (area 64).
    const int64_t area = int64_t(tileSize) * tileSize;
    if (maxPixels > area)
        throw UsageError("--max-pixels must lie between 1 and " + std::to_string(area) + " for " +
                         std::to_string(tileSize) + "x" + std::to_string(tileSize) + " tiles, not " +
                         std::to_string(maxPixels));
    return int32_t(maxPixels);
}

// One set of fields serves all four commands; a field whose option a command does not register
// keeps its default there. Defaults outside an option's accepted range mark it as not given.
struct MergeOptions {
    std::string MapPath;
    std::string OutPath;
    std::string PlanPath;
    int32_t TileSize = 16;
    // 0 means not given, as the option starts at 1.
    int64_t MaxPixels = 0;
    // 0 means not given; merge relies on this to tell a budget from a plan.
    int64_t Budget = 0;
    int64_t Limit = 100;
    ColorReduction Colors = ColorReduction::Quantize;
    // Must be a name MeasureFromName knows: RulesOf dereferences its result, and the parser checks
    // only values the user types.
    std::string Measure = "shape";
    std::vector<std::string> Keep;
    std::vector<std::string> KeepCells;
    // The option takes 0 to 255, so -1 can only mean that no entry was named.
    int64_t Transparent = -1;
    bool Flips = false;
};

// The measure, the kept tiles and the transparent entry a command was given,
// checked against the map's tiles and grid.
CatalogOptions RulesOf(const MergeOptions& options, const EditingState& state) {
    CatalogOptions rules;
    // A typed name has passed the check in AddRuleOptions, so the lookup yields a value here.
    rules.Measure = *MeasureFromName(options.Measure);
    for (const std::string& list : options.Keep)
        for (int64_t tile : NumberList(list)) {
            // The number is compared in 64 bits, before the cast below could change it. With 40
            // tiles, 39 is the last one accepted.
            if (tile >= state.TileCount)
                throw UsageError("--keep names tile " + std::to_string(tile) + ", but the map has " +
                                 std::to_string(state.TileCount) + " tiles (0 to " +
                                 std::to_string(state.TileCount - 1) + ")");
            rules.Kept.push_back(int32_t(tile));
        }
    for (const std::string& list : options.KeepCells) {
        // The option demands exactly four numbers per list, so r[0] to r[3] exist.
        const std::vector<int64_t> r = NumberList(list);
        // The sums are 64-bit and may equal the map's size: on a map 10 cells wide, X 8 with W 2
        // ends at 10 and fits, while W 3 is refused.
        if (r[2] < 1 || r[3] < 1 || r[0] + r[2] > state.MapTilesX || r[1] + r[3] > state.MapTilesY)
            throw UsageError("--keep-cells " + list + " must be a rectangle X,Y,W,H of at least one cell inside the " +
                             std::to_string(state.MapTilesX) + "x" + std::to_string(state.MapTilesY) +
                             " cells of the map");
        // Cells are turned into the tiles they use, so such a tile is kept wherever else it
        // appears too. Overlapping rectangles can add the same tile more than once.
        for (int32_t tile : TilesUsedInCells(state, int32_t(r[0]), int32_t(r[1]), int32_t(r[2]), int32_t(r[3])))
            rules.Kept.push_back(tile);
    }
    rules.Transparent = int32_t(options.Transparent);
    rules.Flips = options.Flips;
    return rules;
}

// The options that say what a merge may do and how it is priced.
void AddRuleOptions(CLI::App& command, MergeOptions& options) {
    // The parser takes an empty string as acceptance and any other text as the error message.
    const auto checkMeasure = [](const std::string& text) -> std::string {
        return MeasureFromName(text) ? "" : "must be shape or color, not '" + text + "'";
    };
    command.add_option("--measure", options.Measure,
                       "how merges are priced: shape (colour, edges and seams; the default) or color (colour alone)")
        ->check(CLI::Validator(checkMeasure, "shape|color"));
    AddNumberListOption(command, "--keep", options.Keep, 0, "tiles never to merge away: numbers like 3,17,40 (repeatable)");
    // The length 4 is what lets RulesOf index each list without checking its size.
    AddNumberListOption(command, "--keep-cells", options.KeepCells, 4,
                        "keep every tile used in the rectangle of cells X,Y,W,H (repeatable)");
    AddCountOption(command, "--transparent", options.Transparent, 0, 255,
                   "the palette entry no merge may add or remove (0 to 255)");
    AddFlipsOption(command, options.Flips);
}

// The bound is the area of the largest tile. Since --size may come after this option,
// CheckedMaxPixels applies the tighter bound once parsing is done.
void AddMaxPixelsOption(CLI::App& command, MergeOptions& options, const std::string& meaning) {
    AddCountOption(command, "--max-pixels", options.MaxPixels, 1, 16 * 16, meaning);
}

// The option is returned because the commands differ: plan makes it required, merge makes it
// exclude --plan.
CLI::Option* AddBudgetOption(CLI::App& command, MergeOptions& options) {
    return AddCountOption(command, "--budget", options.Budget, 1, MaxCount, "the most distinct tiles to keep");
}

// A map as the editor holds it right after opening it, cut at the tile size
// and ordered by use, so that tile numbers here are the ones the editor shows.
struct OpenedMap {
    // The picture stays beside its cut because the catalog takes the palette from it and the
    // report reads it again.
    TIndexedImage Map;
    EditingState State;
    TileCatalog Catalog;
};

// Without rules the catalog gets default options, which is how report calls it, having no rule
// options of its own.
OpenedMap OpenMap(const std::string& path, int32_t tileSize, ColorReduction colors,
                  const MergeOptions* rules = nullptr) {
    OpenedMap opened;
    // The map keeps its own colours in every entry, 252 to 255 included: the
    // cursor colours are the window's display only, and a merged map written
    // with them would repaint every pixel that uses those entries.
    opened.Map = ReadPictureFile(path, colors);
    SetStartDefaults(opened.State);
    AdoptCut(opened.State, CutMap(opened.Map, tileSize));
    // The cut must be adopted first: RulesOf checks tile numbers and rectangles against the tile
    // count and grid in the state.
    opened.Catalog = MakeTileCatalog(opened.State, opened.Map.Palette(),
                                     rules != nullptr ? RulesOf(*rules, opened.State) : CatalogOptions{});
    return opened;
}

Json ReportJson(const OpenedMap& opened, const MapReport& report) {
    Json json;
    json["tile_size"] = opened.State.TileSize;
    json["tile_count"] = opened.State.TileCount;
    // The arrays are created before their loops so that an empty result prints as [] and not as
    // null.
    json["palette_duplicates"] = Json::array();
    for (const PaletteDuplicate& duplicate : report.PaletteDuplicates) {
        Json item;
        item["color"] = Json::array({duplicate.Color.Red, duplicate.Color.Green, duplicate.Color.Blue});
        item["indices"] = duplicate.Indices;
        json["palette_duplicates"].push_back(item);
    }
    json["tiles_used_once"] = report.TilesUsedOnce;
    json["uses_histogram"] = Json::array();
    for (const UsesBin& bin : report.Uses) {
        Json item;
        // A bin covering one count is written as that number, a wider one as a range: 3 to 3 gives
        // "3", 4 to 7 gives "4-7".
        item["uses"] = bin.Least == bin.Most ? std::to_string(bin.Least)
                                             : std::to_string(bin.Least) + "-" + std::to_string(bin.Most);
        item["tiles"] = bin.Tiles;
        json["uses_histogram"].push_back(item);
    }
    json["flips"]["distinct"] = report.Flips.Distinct;
    json["flips"]["pairs"] = Json::array();
    for (const FlipTwin& twin : report.Flips.Twins) {
        Json item;
        item["tile"] = twin.Tile;
        item["twin"] = twin.Twin;
        item["flip"] = FlipName(twin.How);
        json["flips"]["pairs"].push_back(item);
    }
    const auto offsetJson = [](const OffsetCount& count) {
        Json item;
        item["dx"] = count.Dx;
        item["dy"] = count.Dy;
        item["cells"] = count.Cells;
        item["distinct"] = count.Distinct;
        return item;
    };
    // The current offset can be absent from the report; the key is still written, as null, so
    // readers find it in every result.
    json["offsets"]["current"] = report.Current ? offsetJson(*report.Current) : Json(nullptr);
    json["offsets"]["best"] = Json::array();
    // At most five offsets are listed, in the report's own order; a shorter list is written whole.
    for (size_t i = 0; i < report.Offsets.size() && i < 5; ++i)
        json["offsets"]["best"].push_back(offsetJson(report.Offsets[i]));
    return json;
}

// The plan as the map has it: numbers, cells and damages recomputed from the
// map, in the order of the file.
MergePlan PlanAsMapped(const TileCatalog& catalog, const MergePlan& read) {
    std::vector<int32_t> survivorOf(size_t(catalog.TileCount));
    for (size_t t = 0; t < survivorOf.size(); ++t)
        survivorOf[t] = int32_t(t);
    // Starting from a copy keeps what is not recomputed below, such as the tile numbers of each
    // step.
    MergePlan plan = read;
    plan.TileCount = catalog.TileCount;
    plan.Measure = catalog.Measure;
    plan.TotalDamage = 0;
    int32_t tiles = catalog.TileCount;
    for (MergeStep& step : plan.Steps) {
        // Checks and prices use the catalog's numbers in merge, while messages use those in step,
        // which are the ones written in the plan.
        const CatalogMerge merge = StepInCatalog(catalog, step);
        // The plan was made without the rules given here, or for other ones.
        if (catalog.IsKept(merge.From))
            throw MergePlanError("The plan merges tile " + std::to_string(step.From) + ", which is kept.");
        if (!MayMergeAs(catalog, merge.From, merge.To, merge.How))
            throw MergePlanError("The plan merges tile " + std::to_string(step.From) + " into tile " +
                                 std::to_string(step.To) + ", which moves pixels of the transparent entry " +
                                 std::to_string(catalog.Transparent) + ".");
        step.Cells = catalog.Uses[size_t(merge.From)];
        step.Pixels = DifferingPixelsAs(catalog, merge.From, merge.To, merge.How);
        step.Damage = MergeDamageAs(catalog, merge.From, merge.To, merge.How);
        // Each step removes one tile: from 100 tiles, the first step leaves 99 and the second 98.
        step.TilesAfter = --tiles;
        plan.TotalDamage += step.Damage;
    }
    // With no steps this is the catalog's full tile count.
    plan.Reached = tiles;
    return plan;
}

}  // namespace

CommandRun AddSuggestCommand(CLI::App& tool) {
    // The parser writes into these fields after this function has returned, and the command reads
    // them later still; the shared pointer captured below keeps them alive.
    auto options = std::make_shared<MergeOptions>();
    CLI::App* command = tool.add_subcommand(
        "suggest", "One line of JSON: pairs of tiles a few pixels apart, the merges that change the picture least first, and how many pairs there are in all.");
    AddFileArgument(*command, "MAP", options->MapPath, "the map to look at");
    AddTileSizeOption(*command, options->TileSize);
    AddColorsOption(*command, options->Colors);
    AddMaxPixelsOption(*command, *options, "the most pixels a pair may differ in (default: an eighth of a tile)");
    AddCountOption(*command, "--limit", options->Limit, 1, MaxCount, "how many pairs to list (default 100)");
    AddRuleOptions(*command, *options);
    return [options](std::ostream& out, std::ostream& err) {
        int32_t maxPixels = CheckedMaxPixels(options->MaxPixels, options->TileSize);
        // Here a missing limit becomes a fraction of the tile, whereas plan and merge pass the 0
        // on to the planner.
        if (maxPixels == 0)
            maxPixels = DefaultMaxPixels(options->TileSize);
        const OpenedMap opened = OpenMap(options->MapPath, options->TileSize, options->Colors, options.get());
        TerminalProgress progress(err, TerminalProgress::StandardErrorIsTerminal());
        const CandidateSelection found =
            FindBestMergeCandidates(opened.Catalog, maxPixels, size_t(options->Limit), progress.Stage("searching"));
        Json json;
        json["tile_size"] = opened.State.TileSize;
        json["tile_count"] = opened.State.TileCount;
        json["max_pixels"] = maxPixels;
        json["measure"] = MeasureName(opened.Catalog.Measure);
        // The total can exceed the number of candidates listed, which --limit caps.
        json["found"] = found.Total;
        // With flips, tile_count still counts the map's tiles, and with_flips gives the catalog's
        // count.
        if (opened.Catalog.Flips) {
            json["flips"] = true;
            json["with_flips"] = opened.Catalog.TileCount;
        }
        json["candidates"] = Json::array();
        // Candidates carry catalog numbers and are translated one by one, so the output names the
        // map's own tiles.
        for (const MergeCandidate& candidate : found.Best)
            json["candidates"].push_back(CandidateJson(CandidateInStateTiles(opened.Catalog, candidate), opened.Catalog.Flips));
        out << JsonText(json) << '\n';
        return 0;
    };
}

CommandRun AddPlanCommand(CLI::App& tool) {
    auto options = std::make_shared<MergeOptions>();
    CLI::App* command = tool.add_subcommand(
        "plan", "One line of JSON: the merges that bring the map down to a tile budget, cheapest first.");
    AddFileArgument(*command, "MAP", options->MapPath, "the map to plan for");
    AddBudgetOption(*command, *options)->required();
    AddTileSizeOption(*command, options->TileSize);
    AddColorsOption(*command, options->Colors);
    AddMaxPixelsOption(*command, *options, "merge only tiles this many pixels apart (default: any)");
    AddFileOption(*command, "--out", options->OutPath, "also write the plan to this file, for merge --plan");
    AddRuleOptions(*command, *options);
    return [options](std::ostream& out, std::ostream& err) {
        // A limit of 0 is left as it is and reaches the planner as no limit.
        const int32_t maxPixels = CheckedMaxPixels(options->MaxPixels, options->TileSize);
        const OpenedMap opened = OpenMap(options->MapPath, options->TileSize, options->Colors, options.get());
        TerminalProgress progress(err, TerminalProgress::StandardErrorIsTerminal());
        // The budget may be as large as MaxCount; it is lowered to MaxDistinctTiles before the
        // cast. The planner answers in catalog numbers, which the outer call turns into the map's.
        const MergePlan plan = PlanInStateTiles(
            opened.Catalog, PlanMerges(opened.Catalog, int32_t(std::min<int64_t>(options->Budget, MaxDistinctTiles)),
                                       maxPixels, progress.Stage("planning")));
        // The file and the output stream get the same text. The file comes first, so an error
        // thrown while writing it leaves nothing printed.
        const std::string text = JsonText(PlanJson(plan)) + "\n";
        if (!options->OutPath.empty())
            WriteFileAtomically(options->OutPath, text);
        out << text;
        return 0;
    };
}

CommandRun AddMergeCommand(CLI::App& tool) {
    auto options = std::make_shared<MergeOptions>();
    CLI::App* command = tool.add_subcommand(
        "merge", "Write OUT with the merges of a plan applied, made here (--budget) or read (--plan); print the plan.");
    AddFileArgument(*command, "MAP", options->MapPath, "the map to merge");
    AddFileArgument(*command, "OUT", options->OutPath, "the file to write: indexed PNG for .png, else an 8-bit BMP");
    CLI::Option* budget = AddBudgetOption(*command, *options);
    CLI::Option* plan = AddFileOption(*command, "--plan", options->PlanPath, "a plan written by plan --out");
    // The parser refuses both options together; having neither is caught when the command runs.
    budget->excludes(plan);
    CLI::Option* size = AddTileSizeOption(*command, options->TileSize);
    AddColorsOption(*command, options->Colors);
    AddMaxPixelsOption(*command, *options, "with --budget: merge only tiles this many pixels apart");
    AddRuleOptions(*command, *options);
    return [options, size](std::ostream& out, std::ostream& err) {
        if (options->Budget == 0 && options->PlanPath.empty())
            throw UsageError("merge needs --budget N or --plan PLAN.json");
        MergePlan read;
        if (!options->PlanPath.empty()) {
            // The plan is read before the map is opened because it can supply the tile size and
            // the flips that the steps below depend on.
            read = PlanFromJson(ReadJsonFile(options->PlanPath, MaxPlanFileBytes, "a plan"), options->PlanPath);
            // Only a size the user did not type is replaced. For an 8x8 plan, no --size means the
            // map is cut at 8, while an explicit --size 16 stays and is refused further down.
            if (size->count() == 0)
                options->TileSize = read.TileSize;
            // The plan says whether it merges classes of flips, as it says its tile size.
            if (options->Flips && !read.Flips)
                throw UsageError("--flips: the plan " + options->PlanPath + " was made without --flips");
            // A plan made with flips turns them on even when --flips was not given.
            options->Flips = read.Flips;
        }
        // This has to follow the plan's tile size, since the bound is that size's area.
        const int32_t maxPixels = CheckedMaxPixels(options->MaxPixels, options->TileSize);
        // The editor's own path: open, apply the plan as one step, export.
        const std::unique_ptr<Document> document = OpenInEditor(options->MapPath, options->TileSize, options->Colors);
        // The catalog is built from the document's own state, so the plan's tile numbers are the
        // ones ApplyPlan works with below.
        const TileCatalog catalog =
            MakeTileCatalog(document->State(), document->MapPalette(), RulesOf(*options, document->State()));
        MergePlan applied;
        if (options->PlanPath.empty()) {
            TerminalProgress progress(err, TerminalProgress::StandardErrorIsTerminal());
            applied = PlanInStateTiles(catalog, PlanMerges(catalog,
                                                           int32_t(std::min<int64_t>(options->Budget, MaxDistinctTiles)),
                                                           maxPixels, progress.Stage("planning")));
        } else {
            if (read.TileSize != options->TileSize)
                throw MergePlanError(options->PlanPath + ": the plan is for " + std::to_string(read.TileSize) + "x" +
                                     std::to_string(read.TileSize) + " tiles, not " +
                                     std::to_string(options->TileSize) + "x" + std::to_string(options->TileSize) +
                                     ".");
            // Checked against this map before anything is computed from it.
            PlanCellChanges(document->State(), read);
            applied = PlanAsMapped(catalog, read);
        }
        // The plan is applied in memory and then exported; the JSON is printed last, so an error
        // in either step leaves no line claiming success.
        document->ApplyPlan(applied);
        document->Export(options->OutPath);
        // For a plan read from a file this prints the figures recomputed for this map, not those
        // in the file.
        out << JsonText(PlanJson(applied)) << '\n';
        return 0;
    };
}

CommandRun AddReportCommand(CLI::App& tool) {
    auto options = std::make_shared<MergeOptions>();
    CLI::App* command = tool.add_subcommand(
        "report", "One line of JSON: palette twins, tile uses, tiles alike when flipped, and the best grid offsets.");
    AddFileArgument(*command, "MAP", options->MapPath, "the map to look at");
    AddTileSizeOption(*command, options->TileSize);
    AddColorsOption(*command, options->Colors);
    return [options](std::ostream& out, std::ostream& err) {
        // No rules are passed, so the report covers the map without kept tiles or a transparent
        // entry from the command line.
        const OpenedMap opened = OpenMap(options->MapPath, options->TileSize, options->Colors);
        TerminalProgress progress(err, TerminalProgress::StandardErrorIsTerminal());
        const MapReport report = ReportOnMap(opened.State, opened.Map, progress.Stage("reporting"));
        out << JsonText(ReportJson(opened, report)) << '\n';
        return 0;
    };
}

}  // namespace quarvel::cli
