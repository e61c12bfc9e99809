#include "tiles/MergePlan.h"

#include "tiles/MergeCandidates.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <set>
#include <string>
#include <tuple>

namespace quarvel {
namespace {

// Stands for "no survivor reachable": far above any real error, yet small
// enough that sums of a few of them times the uses of a whole map stay in range.
constexpr int64_t Unreachable = int64_t(1) << 40;

// How many tiles each tile keeps as its neighbourhood for the swaps.
constexpr int32_t NeighbourCount = 16;

// How many reference tiles bound the errors from below.
constexpr int32_t PivotCount = 8;

// A survivor found for a tile, with its error from that tile.
struct Hit {
    int32_t Tile = -1;
    int64_t Error = Unreachable;
};

// The order of preference among survivors of one tile: least error, then the
// more used, then the lower number.
bool Prefer(const TileCatalog& catalog, const Hit& x, const Hit& y) {
    if (x.Tile < 0 || y.Tile < 0)
        return y.Tile < 0 && x.Tile >= 0;
    if (x.Error != y.Error)
        return x.Error < y.Error;
    const int64_t ux = catalog.Uses[size_t(x.Tile)];
    const int64_t uy = catalog.Uses[size_t(y.Tile)];
    return ux != uy ? ux > uy : x.Tile < y.Tile;
}

// Keeps the `capacity` preferred hits seen so far, best first.
class BestHits {
public:
    BestHits(const TileCatalog& catalog, int32_t capacity) : catalog_(catalog), capacity_(size_t(capacity)) {}

    // Errors above this cannot enter any more.
    int64_t Bound() const { return hits_.size() < capacity_ ? Unreachable : hits_.back().Error; }

    // A tile offered twice (found among the neighbours and again by the
    // wider search) counts once.
    void Offer(const Hit& hit) {
        if (hit.Error > Bound())
            return;
        for (const Hit& held : hits_)
            if (held.Tile == hit.Tile)
                return;
        auto at = hits_.begin();
        while (at != hits_.end() && !Prefer(catalog_, hit, *at))
            ++at;
        if (size_t(at - hits_.begin()) >= capacity_)
            return;
        hits_.insert(at, hit);
        if (hits_.size() > capacity_)
            hits_.pop_back();
    }

    const std::vector<Hit>& Hits() const { return hits_; }
    Hit At(size_t i) const { return i < hits_.size() ? hits_[i] : Hit{}; }

private:
    const TileCatalog& catalog_;
    size_t capacity_;
    std::vector<Hit> hits_;
};

// Errors to a few reference tiles spread over the map. Sums of per-position
// distances obey the triangle inequality up to the rounding of each
// position, so |e(t, p) - e(s, p)| - area is a lower bound on e(t, s): pairs
// whose bound already exceeds the best error found are never compared.
class Pivots {
public:
    explicit Pivots(const TileCatalog& catalog) : catalog_(catalog) {
        const int32_t n = catalog.TileCount;
        count_ = std::min(PivotCount, n);
        distances_.assign(size_t(n) * size_t(count_), 0);
        std::vector<int64_t> nearest(size_t(n), std::numeric_limits<int64_t>::max());
        int32_t pivot = 0;
        // Each next pivot is the tile farthest from those chosen so far.
        for (int32_t p = 0; p < count_; ++p) {
            int32_t farthest = 0;
            for (int32_t t = 0; t < n; ++t) {
                const int64_t e = TileError(catalog.Distances, catalog.Tile(t), catalog.Tile(pivot), catalog.TileArea);
                distances_[size_t(t) * size_t(count_) + size_t(p)] = int32_t(e);
                nearest[size_t(t)] = std::min(nearest[size_t(t)], e);
                if (nearest[size_t(t)] > nearest[size_t(farthest)])
                    farthest = t;
            }
            pivot = farthest;
        }
    }

    int32_t First(int32_t t) const { return count_ > 0 ? distances_[size_t(t) * size_t(count_)] : 0; }

    int64_t LowerBound(int32_t t, int32_t s) const {
        const int32_t* a = distances_.data() + size_t(t) * size_t(count_);
        const int32_t* b = distances_.data() + size_t(s) * size_t(count_);
        int32_t most = 0;
        for (int32_t p = 0; p < count_; ++p)
            most = std::max(most, a[p] > b[p] ? a[p] - b[p] : b[p] - a[p]);
        return int64_t(most) - catalog_.TileArea;
    }

private:
    const TileCatalog& catalog_;
    int32_t count_ = 0;
    std::vector<int32_t> distances_;
};

// A tile's neighbours: the tiles within the neighbourhood radius in pixels,
// with their errors, found once by the candidate search.
struct Neighbour {
    int32_t Tile = 0;
    int64_t Error = 0;
};
using Neighbourhoods = std::vector<std::vector<Neighbour>>;

Neighbourhoods FindNeighbourhoods(const TileCatalog& catalog, int32_t radius, const ProgressHook& progress) {
    Neighbourhoods lists(size_t(catalog.TileCount));
    for (const TilePair& pair : FindNearPairs(catalog, radius, progress)) {
        const int64_t error = TileError(catalog.Distances, catalog.Tile(pair.A), catalog.Tile(pair.B), catalog.TileArea);
        lists[size_t(pair.A)].push_back({pair.B, error});
        lists[size_t(pair.B)].push_back({pair.A, error});
    }
    return lists;
}

// The current survivors, searchable for those nearest to any tile. The
// neighbourhood gives a first answer at once; without a pixel limit the
// survivors are also kept sorted by their error to the first pivot, and an
// exact search walks outwards from the tile's own place there, stopping where
// the pivots' bound passes the best errors found. With a limit the
// neighbourhood (every tile within the limit) is the whole answer.
class SurvivorSearch {
public:
    SurvivorSearch(const TileCatalog& catalog, const Pivots& pivots, bool limited, const Neighbourhoods& neighbours)
        : catalog_(catalog), pivots_(pivots), limited_(limited), neighbours_(neighbours),
          alive_(size_t(catalog.TileCount), false) {}

    void Reset(const std::vector<int32_t>& survivors) {
        std::fill(alive_.begin(), alive_.end(), false);
        for (int32_t s : survivors)
            alive_[size_t(s)] = true;
        Rebuild();
    }

    bool IsSurvivor(int32_t t) const { return alive_[size_t(t)]; }

    void Remove(int32_t s) {
        alive_[size_t(s)] = false;
        if (++dead_ > sorted_.size() / 2 && sorted_.size() > 64)
            Rebuild();
    }

    void Insert(int32_t s) {
        alive_[size_t(s)] = true;
        const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), s, [&](int32_t x, int32_t y) {
            return std::make_pair(pivots_.First(x), x) < std::make_pair(pivots_.First(y), y);
        });
        if (at != sorted_.end() && *at == s) {
            --dead_;
            return;
        }
        sorted_.insert(at, s);
    }

    // The preferred survivors of `tile` among its neighbours, skipping `exclude`.
    void NearestNeighbours(int32_t tile, int32_t exclude, BestHits& hits) const {
        if (tile != exclude && alive_[size_t(tile)])
            hits.Offer({tile, 0});
        for (const Neighbour& n : neighbours_[size_t(tile)])
            if (n.Tile != exclude && alive_[size_t(n.Tile)])
                hits.Offer({n.Tile, n.Error});
    }

    // The preferred survivors of `tile` among all survivors, skipping
    // `exclude`; beyond the neighbours only those with errors up to `cap`.
    void Nearest(int32_t tile, int32_t exclude, BestHits& hits, int64_t cap = Unreachable) const {
        NearestNeighbours(tile, exclude, hits);
        if (limited_)
            return;
        const uint8_t* pixels = catalog_.Tile(tile);
        const auto consider = [&](int32_t s) {
            if (s == exclude || s == tile || !alive_[size_t(s)])
                return;
            const int64_t bound = std::min(hits.Bound(), cap);
            if (pivots_.LowerBound(tile, s) > bound)
                return;
            const int64_t error = TileErrorUpTo(catalog_.Distances, pixels, catalog_.Tile(s), catalog_.TileArea, bound);
            if (error <= bound)
                hits.Offer({s, error});
        };
        const int32_t key = pivots_.First(tile);
        size_t up = size_t(std::lower_bound(sorted_.begin(), sorted_.end(), key,
                                            [&](int32_t x, int32_t k) { return pivots_.First(x) < k; }) -
                           sorted_.begin());
        size_t down = up;
        const int64_t slack = catalog_.TileArea;
        for (;;) {
            const int64_t bound = std::min(hits.Bound(), cap);
            const bool upOpen = up < sorted_.size() && int64_t(pivots_.First(sorted_[up])) - key - slack <= bound;
            const bool downOpen = down > 0 && int64_t(key) - pivots_.First(sorted_[down - 1]) - slack <= bound;
            if (!upOpen && !downOpen)
                return;
            const bool goUp =
                upOpen && (!downOpen || pivots_.First(sorted_[up]) - key <= key - pivots_.First(sorted_[down - 1]));
            consider(goUp ? sorted_[up++] : sorted_[--down]);
        }
    }

private:
    void Rebuild() {
        sorted_.clear();
        for (int32_t t = 0; t < catalog_.TileCount; ++t)
            if (alive_[size_t(t)])
                sorted_.push_back(t);
        std::sort(sorted_.begin(), sorted_.end(), [&](int32_t x, int32_t y) {
            return std::make_pair(pivots_.First(x), x) < std::make_pair(pivots_.First(y), y);
        });
        dead_ = 0;
    }

    const TileCatalog& catalog_;
    const Pivots& pivots_;
    bool limited_;
    const Neighbourhoods& neighbours_;
    std::vector<bool> alive_;
    std::vector<int32_t> sorted_;
    size_t dead_ = 0;
};

// Greedy start: every tile survives; then, until the budget is met, the
// survivor whose tiles would move to their next nearest survivors at the
// least added damage is removed and its tiles move there. Costs are kept in
// a queue and recomputed only for the survivors a removal touches. A tile's
// next survivor is looked for among its neighbours; one with none left there
// is priced at least `outside` per cell and searched exactly only when its
// survivor comes up for removal, which on most maps never happens.
class GreedyElimination {
public:
    GreedyElimination(const TileCatalog& catalog, SurvivorSearch& search, bool limited, int64_t outside)
        : catalog_(catalog), search_(search), limited_(limited), outside_(outside), n_(size_t(catalog.TileCount)),
          owner_(n_), ownError_(n_, 0), alt_(n_, None), altError_(n_, Unreachable), members_(n_), altUsers_(n_),
          version_(n_, 0) {}

    // Returns survivorOf.
    std::vector<int32_t> Run(int32_t budget, ProgressTicker& ticker) {
        std::vector<int32_t> all(n_);
        for (size_t t = 0; t < n_; ++t) {
            all[t] = int32_t(t);
            owner_[t] = int32_t(t);
            members_[t] = {int32_t(t)};
        }
        search_.Reset(all);
        for (size_t t = 0; t < n_; ++t) {
            FindAlternative(int32_t(t));
            ticker.Tick(0);
        }
        for (size_t t = 0; t < n_; ++t)
            Requeue(int32_t(t));
        size_t survivors = n_;
        while (survivors > size_t(budget) && !queue_.empty()) {
            const auto [cost, uses, negated, version] = queue_.top();
            const int32_t s = -negated;
            queue_.pop();
            if (!search_.IsSurvivor(s) || version != version_[size_t(s)])
                continue;
            if (cost >= Unreachable)
                break;
            if (Resolve(s)) {
                Requeue(s);
                continue;
            }
            Remove(s);
            --survivors;
            ticker.Tick(double(n_ - survivors));
        }
        return owner_;
    }

private:
    static constexpr int32_t None = -1;     // no survivor within reach
    static constexpr int32_t Unknown = -2;  // none among the neighbours, not searched further yet

    void Record(int32_t t, const Hit& hit) {
        alt_[size_t(t)] = hit.Tile;
        altError_[size_t(t)] = hit.Error;
        if (hit.Tile >= 0)
            altUsers_[size_t(hit.Tile)].push_back(t);
    }

    void FindAlternative(int32_t t) {
        BestHits hits(catalog_, 1);
        search_.NearestNeighbours(t, owner_[size_t(t)], hits);
        Hit hit = hits.At(0);
        if (hit.Tile < 0)
            hit.Tile = limited_ ? None : Unknown;
        Record(t, hit);
    }

    // Searches every survivor for the members of `s` priced by the bound
    // alone; returns whether there were any.
    bool Resolve(int32_t s) {
        bool any = false;
        for (int32_t t : members_[size_t(s)]) {
            if (alt_[size_t(t)] != Unknown)
                continue;
            BestHits hits(catalog_, 1);
            search_.Nearest(t, owner_[size_t(t)], hits);
            Record(t, hits.At(0));
            any = true;
        }
        return any;
    }

    void Requeue(int32_t s) {
        int64_t cost = 0;
        for (int32_t t : members_[size_t(s)]) {
            if (alt_[size_t(t)] == None) {
                cost = Unreachable;
                break;
            }
            const int64_t moved = alt_[size_t(t)] == Unknown ? std::max(outside_, ownError_[size_t(t)])
                                                             : altError_[size_t(t)];
            cost += catalog_.Uses[size_t(t)] * (moved - ownError_[size_t(t)]);
        }
        queue_.push({std::min(cost, Unreachable), catalog_.Uses[size_t(s)], -s, ++version_[size_t(s)]});
    }

    void Remove(int32_t s) {
        search_.Remove(s);
        std::vector<int32_t> dirty;
        for (int32_t t : members_[size_t(s)]) {
            const int32_t to = alt_[size_t(t)];
            owner_[size_t(t)] = to;
            ownError_[size_t(t)] = altError_[size_t(t)];
            members_[size_t(to)].push_back(t);
            FindAlternative(t);
            dirty.push_back(to);
        }
        members_[size_t(s)].clear();
        members_[size_t(s)].shrink_to_fit();
        std::vector<int32_t> users;
        users.swap(altUsers_[size_t(s)]);
        for (int32_t t : users) {
            if (alt_[size_t(t)] != s || !search_.IsSurvivor(owner_[size_t(t)]))
                continue;
            FindAlternative(t);
            dirty.push_back(owner_[size_t(t)]);
        }
        std::sort(dirty.begin(), dirty.end());
        dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
        for (int32_t d : dirty)
            Requeue(d);
    }

    const TileCatalog& catalog_;
    SurvivorSearch& search_;
    bool limited_;
    int64_t outside_;
    size_t n_;
    std::vector<int32_t> owner_;
    std::vector<int64_t> ownError_;
    std::vector<int32_t> alt_;
    std::vector<int64_t> altError_;
    std::vector<std::vector<int32_t>> members_;
    std::vector<std::vector<int32_t>> altUsers_;
    std::vector<uint32_t> version_;
    // Cheapest first; at equal cost the less used tile goes, then the higher
    // number, so that free merges keep the tile most cells already show.
    using Entry = std::tuple<int64_t, int64_t, int32_t, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
};

// Swap refinement in the manner of FasterPAM: for each tile x that is not a
// survivor, the change of the total if x replaced the best survivor to lose,
// from each tile's nearest and second nearest survivors. Only the tiles in
// x's neighbourhood are credited with moving to x, so a swap can be missed
// but a swap taken always lowers the total. After a swap every tile whose nearest or second
// nearest may have changed is searched again exactly.
class SwapRefinement {
public:
    SwapRefinement(const TileCatalog& catalog, const Pivots& pivots, SurvivorSearch& search,
                   const Neighbourhoods& neighbourhoods)
        : catalog_(catalog), pivots_(pivots), search_(search), neighbourhoods_(neighbourhoods),
          neighbourIds_(SortedIds(neighbourhoods)),
          n_(size_t(catalog.TileCount)), first_(n_), second_(n_), loss_(n_, 0), delta_(n_, 0), stamp_(n_, 0) {}

    void Run(int32_t maxPasses, int32_t rounds, ProgressTicker& ticker) {
        Restart();
        LocalSearch(maxPasses, ticker);
        int64_t best = Total();
        std::vector<int32_t> bestSurvivors = Survivors();
        // Single swaps stop where moving a survivor from one family of tiles
        // to another would need the remaining survivor re-centred too. Each
        // round forces such a move (the cheapest survivor to lose for the
        // worst served tile), searches again, and keeps the result only if
        // the total fell.
        for (int32_t round = 0; round < rounds; ++round) {
            const int32_t out = CheapestSurvivor(size_t(round % 4));
            const int32_t in = WorstServed(size_t(round / 4));
            if (out < 0 || in < 0)
                break;
            Swap(out, in);
            LocalSearch(maxPasses, ticker);
            const int64_t total = Total();
            if (total < best) {
                best = total;
                bestSurvivors = Survivors();
            } else {
                search_.Reset(bestSurvivors);
                Restart();
            }
        }
    }

    // The survivor nearest to `tile`, by the plan's rule.
    int32_t Nearest(int32_t tile) const { return first_[size_t(tile)].Tile; }

private:
    static std::vector<std::vector<int32_t>> SortedIds(const Neighbourhoods& neighbourhoods) {
        std::vector<std::vector<int32_t>> ids(neighbourhoods.size());
        for (size_t t = 0; t < ids.size(); ++t) {
            for (const Neighbour& n : neighbourhoods[t])
                ids[t].push_back(n.Tile);
            std::sort(ids[t].begin(), ids[t].end());
        }
        return ids;
    }

    void Restart() {
        std::fill(loss_.begin(), loss_.end(), 0);
        losses_.clear();
        for (size_t o = 0; o < n_; ++o)
            Refresh(int32_t(o));
        for (size_t m = 0; m < n_; ++m)
            if (search_.IsSurvivor(int32_t(m)))
                losses_.insert({loss_[m], int32_t(m)});
    }

    void LocalSearch(int32_t maxPasses, ProgressTicker& ticker) {
        for (int32_t pass = 0; pass < maxPasses; ++pass) {
            bool swapped = false;
            for (size_t x = 0; x < n_; ++x) {
                ticker.Tick(0);
                if (!search_.IsSurvivor(int32_t(x)))
                    swapped |= TrySwap(int32_t(x));
            }
            if (!swapped)
                break;
        }
    }

    int64_t Total() const {
        int64_t total = 0;
        for (size_t o = 0; o < n_; ++o)
            total += catalog_.Uses[o] * first_[o].Error;
        return total;
    }

    std::vector<int32_t> Survivors() const {
        std::vector<int32_t> survivors;
        for (size_t t = 0; t < n_; ++t)
            if (search_.IsSurvivor(int32_t(t)))
                survivors.push_back(int32_t(t));
        return survivors;
    }

    int32_t CheapestSurvivor(size_t rank) const {
        for (const auto& entry : losses_)
            if (rank-- == 0)
                return entry.second;
        return -1;
    }

    // The non-survivor whose cells lose most by its merge, `rank` places down.
    int32_t WorstServed(size_t rank) const {
        std::vector<std::pair<int64_t, int32_t>> served;
        for (size_t o = 0; o < n_; ++o)
            if (!search_.IsSurvivor(int32_t(o)))
                served.push_back({-catalog_.Uses[o] * first_[o].Error, int32_t(o)});
        if (rank >= served.size())
            return -1;
        std::nth_element(served.begin(), served.begin() + std::ptrdiff_t(rank), served.end());
        return served[rank].second;
    }

    int64_t Contribution(int32_t o) const {
        return catalog_.Uses[size_t(o)] * (second_[size_t(o)].Error - first_[size_t(o)].Error);
    }

    // Searches the nearest two survivors of `o` again and books its share of
    // its survivor's removal loss. The nearest is searched exactly, the
    // second only among the neighbours: beyond them it counts as out of
    // reach, which can only make a removal look dearer than it is, and spares
    // searching far across the map for every tile.
    void Refresh(int32_t o) {
        BestHits nearest(catalog_, 1);
        search_.Nearest(o, -1, nearest);
        first_[size_t(o)] = nearest.At(0);
        BestHits hits(catalog_, 2);
        hits.Offer(nearest.At(0));
        search_.NearestNeighbours(o, -1, hits);
        second_[size_t(o)] = hits.At(1);
        loss_[size_t(first_[size_t(o)].Tile)] += Contribution(o);
    }

    void Unbook(int32_t o) {
        const int32_t m = first_[size_t(o)].Tile;
        losses_.erase({loss_[size_t(m)], m});
        loss_[size_t(m)] -= Contribution(o);
        losses_.insert({loss_[size_t(m)], m});
    }

    void Rebook(int32_t o) {
        Refresh(o);
        const int32_t m = first_[size_t(o)].Tile;
        losses_.erase({loss_[size_t(m)] - Contribution(o), m});
        losses_.insert({loss_[size_t(m)], m});
    }

    bool TrySwap(int32_t x) {
        ++clock_;
        touched_.clear();
        int64_t gain = 0;
        const auto credit = [&](int32_t o, int64_t d) {
            const Hit& near = first_[size_t(o)];
            const Hit& next = second_[size_t(o)];
            if (d >= next.Error)
                return;
            const int64_t w = catalog_.Uses[size_t(o)];
            const size_t m = size_t(near.Tile);
            if (stamp_[m] != clock_) {
                stamp_[m] = clock_;
                delta_[m] = 0;
                touched_.push_back(int32_t(m));
            }
            if (d < near.Error) {
                gain += w * (d - near.Error);
                delta_[m] += w * (near.Error - next.Error);
            } else {
                delta_[m] += w * (d - next.Error);
            }
        };
        credit(x, 0);
        for (const Neighbour& n : neighbourhoods_[size_t(x)])
            credit(n.Tile, n.Error);

        int64_t best = Unreachable;
        int32_t out = -1;
        for (int32_t m : touched_)
            if (loss_[size_t(m)] + delta_[size_t(m)] < best) {
                best = loss_[size_t(m)] + delta_[size_t(m)];
                out = m;
            }
        for (const auto& [loss, m] : losses_) {
            if (loss >= best)
                break;
            if (stamp_[size_t(m)] != clock_) {
                best = loss;
                out = m;
                break;
            }
        }
        if (out < 0 || gain + best >= 0)
            return false;
        Swap(out, x);
        return true;
    }

    void Swap(int32_t out, int32_t in) {
        std::vector<int32_t> affected;
        for (size_t o = 0; o < n_; ++o) {
            const int32_t t = int32_t(o);
            if (first_[o].Tile == out || second_[o].Tile == out || t == in) {
                affected.push_back(t);
                continue;
            }
            // Tiles that `in` comes nearer to than their second survivor,
            // or than their first where the second lies beyond the neighbours.
            const bool neighbour = std::binary_search(neighbourIds_[o].begin(), neighbourIds_[o].end(), in);
            const int64_t reach = neighbour ? second_[o].Error : first_[o].Error;
            if (pivots_.LowerBound(t, in) > reach)
                continue;
            if (TileErrorUpTo(catalog_.Distances, catalog_.Tile(t), catalog_.Tile(in), catalog_.TileArea, reach) <=
                reach)
                affected.push_back(t);
        }
        for (int32_t o : affected)
            Unbook(o);
        losses_.erase({loss_[size_t(out)], out});
        loss_[size_t(out)] = 0;
        search_.Remove(out);
        search_.Insert(in);
        losses_.insert({loss_[size_t(in)], in});
        for (int32_t o : affected)
            Rebook(o);
    }

    const TileCatalog& catalog_;
    const Pivots& pivots_;
    SurvivorSearch& search_;
    const Neighbourhoods& neighbourhoods_;
    std::vector<std::vector<int32_t>> neighbourIds_;
    size_t n_;
    std::vector<Hit> first_;
    std::vector<Hit> second_;
    std::vector<int64_t> loss_;
    std::set<std::pair<int64_t, int32_t>> losses_;
    std::vector<int64_t> delta_;
    std::vector<uint32_t> stamp_;
    uint32_t clock_ = 0;
    std::vector<int32_t> touched_;
};

// What moving a tile to a survivor outside its neighbourhood costs at least,
// as far as the greedy start needs to know: each of the more than `radius`
// positions where they differ costs the least distance between two different
// colours of the tiles (an estimate only where the palette repeats colours).
int64_t OutsideBound(const TileCatalog& catalog, int32_t radius) {
    bool used[256] = {};
    for (uint8_t p : catalog.Pixels)
        used[p] = true;
    int64_t least = Unreachable;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < 256; ++b)
            if (used[a] && used[b] && catalog.Distances(uint8_t(a), uint8_t(b)) > 0)
                least = std::min<int64_t>(least, catalog.Distances(uint8_t(a), uint8_t(b)));
    return least == Unreachable ? 0 : least * (radius + 1);
}

}  // namespace

int32_t NearestSurvivor(const TileCatalog& catalog, const std::vector<bool>& isSurvivor, int32_t tile,
                        int32_t maxPixels) {
    Hit best;
    for (int32_t s = 0; s < catalog.TileCount; ++s) {
        if (!isSurvivor[size_t(s)])
            continue;
        if (maxPixels > 0 && CountDifferingPixels(catalog.Tile(tile), catalog.Tile(s), catalog.TileArea) > maxPixels)
            continue;
        const Hit hit{s, TileError(catalog.Distances, catalog.Tile(tile), catalog.Tile(s), catalog.TileArea)};
        if (Prefer(catalog, hit, best))
            best = hit;
    }
    return best.Tile;
}

MergePlan PlanFromSurvivors(const TileCatalog& catalog, int32_t budget, int32_t maxPixels,
                            const std::vector<int32_t>& survivorOf) {
    MergePlan plan;
    plan.TileSize = catalog.TileSize;
    plan.TileCount = catalog.TileCount;
    plan.Budget = budget;
    plan.MaxPixels = maxPixels;
    for (int32_t t = 0; t < catalog.TileCount; ++t) {
        const int32_t s = survivorOf[size_t(t)];
        if (s == t)
            continue;
        MergeStep step;
        step.From = t;
        step.To = s;
        step.FromCell = catalog.FirstCell[size_t(t)];
        step.ToCell = catalog.FirstCell[size_t(s)];
        step.Cells = catalog.Uses[size_t(t)];
        step.Pixels = CountDifferingPixels(catalog.Tile(t), catalog.Tile(s), catalog.TileArea);
        step.Damage = step.Cells * TileError(catalog.Distances, catalog.Tile(t), catalog.Tile(s), catalog.TileArea);
        plan.Steps.push_back(step);
    }
    std::sort(plan.Steps.begin(), plan.Steps.end(), [](const MergeStep& x, const MergeStep& y) {
        return std::tie(x.Damage, x.Pixels, x.To, x.From) < std::tie(y.Damage, y.Pixels, y.To, y.From);
    });
    int32_t tiles = catalog.TileCount;
    for (MergeStep& step : plan.Steps) {
        step.TilesAfter = --tiles;
        plan.TotalDamage += step.Damage;
    }
    plan.Reached = tiles;
    return plan;
}

MergePlan PlanMerges(const TileCatalog& catalog, int32_t budget, int32_t maxPixels, const ProgressHook& progress) {
    if (budget < 1)
        throw MergePlanError("The tile budget must be at least 1, not " + std::to_string(budget) + ".");
    if (maxPixels < 0 || maxPixels > catalog.TileArea)
        throw MergePlanError("The pixel limit must lie between 1 and " + std::to_string(catalog.TileArea) +
                             ", not " + std::to_string(maxPixels) + ".");
    const size_t n = size_t(catalog.TileCount);
    std::vector<int32_t> survivorOf(n);
    for (size_t t = 0; t < n; ++t)
        survivorOf[t] = int32_t(t);
    if (n <= size_t(budget))
        return PlanFromSurvivors(catalog, budget, maxPixels, survivorOf);

    // Work estimate for the hook: greedy, swap passes, final assignment.
    ProgressTicker ticker(progress, double(n) * 6, 64);
    const Pivots pivots(catalog);
    // The neighbourhood: every tile within the pixel limit, or without one
    // within a quarter of the tile, which holds the near-duplicates of real
    // art; on tiny maps simply every tile.
    const bool limited = maxPixels > 0;
    const int32_t radius = limited ? maxPixels : n <= 256 ? catalog.TileArea : std::max(1, catalog.TileArea / 4);
    const Neighbourhoods neighbours = FindNeighbourhoods(catalog, radius, progress);
    SurvivorSearch search(catalog, pivots, limited, neighbours);
    const int64_t outside = OutsideBound(catalog, radius);
    survivorOf = GreedyElimination(catalog, search, limited, outside).Run(budget, ticker);

    if (!limited) {
        // Forced moves cost a fresh search of every tile each: fewer on big maps.
        // Forced moves cost a fresh search of every tile each: none on big maps.
        const int32_t rounds = int32_t(std::min<size_t>(20000 / n, 64));
        SwapRefinement swaps(catalog, pivots, search, neighbours);
        swaps.Run(8, rounds, ticker);
        // The swaps keep every tile's nearest survivor exact already.
        for (size_t t = 0; t < n; ++t)
            survivorOf[t] = search.IsSurvivor(int32_t(t)) ? int32_t(t) : swaps.Nearest(int32_t(t));
        return PlanFromSurvivors(catalog, budget, maxPixels, survivorOf);
    }

    // Every merged tile to its nearest survivor, searched exactly.
    for (size_t t = 0; t < n; ++t) {
        if (search.IsSurvivor(int32_t(t))) {
            survivorOf[t] = int32_t(t);
            continue;
        }
        BestHits hits(catalog, 1);
        search.Nearest(int32_t(t), -1, hits);
        survivorOf[t] = hits.At(0).Tile;
        ticker.Tick(0);
    }
    return PlanFromSurvivors(catalog, budget, maxPixels, survivorOf);
}

}  // namespace quarvel
