#include "tiles/SurvivorSwaps.h"

#include <algorithm>
#include <set>

namespace quarvel::planning {
namespace {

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

    // Where each tile went before the swaps: the first guesses of its nearest.
    void Start(const std::vector<int32_t>& survivorOf) {
        for (size_t t = 0; t < n_; ++t)
            first_[t].Tile = survivorOf[t];
    }

    void Run(int32_t maxPasses, int32_t rounds, ProgressTicker& ticker) {
        ticker_ = &ticker;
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
            total += first_[o].Error;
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
            if (!catalog_.IsKept(entry.second) && rank-- == 0)
                return entry.second;
        return -1;
    }

    // The non-survivor whose cells lose most by its merge, `rank` places down.
    int32_t WorstServed(size_t rank) const {
        std::vector<std::pair<int64_t, int32_t>> served;
        for (size_t o = 0; o < n_; ++o)
            if (!search_.IsSurvivor(int32_t(o)))
                served.push_back({-first_[o].Error, int32_t(o)});
        if (rank >= served.size())
            return -1;
        std::nth_element(served.begin(), served.begin() + std::ptrdiff_t(rank), served.end());
        return served[rank].second;
    }

    int64_t Contribution(int32_t o) const {
        return second_[size_t(o)].Error - first_[size_t(o)].Error;
    }

    // Searches the nearest two survivors of `o` again and books its share of
    // its survivor's removal loss. The nearest is searched exactly, the
    // second only among the neighbours: beyond them it counts as out of
    // reach, which can only make a removal look dearer than it is, and spares
    // searching far across the map for every tile.
    void Refresh(int32_t o) {
        ticker_->Tick(0);
        BestHits nearest(catalog_, 1);
        // The survivor the tile had before, when still there, bounds the
        // search from the start.
        const int32_t before = first_[size_t(o)].Tile;
        if (before >= 0 && search_.IsSurvivor(before))
            nearest.Offer({before, MergeDamage(catalog_, o, before)});
        search_.Nearest(o, -1, nearest);
        first_[size_t(o)] = nearest.At(0);
        BestHits hits(catalog_, 2);
        hits.Offer(nearest.At(0));
        search_.NearestNeighbours(o, -1, hits);
        second_[size_t(o)] = hits.At(1);
        // A tile no survivor may take (the transparent entry) books nothing:
        // its Unreachable damage keeps any total with it from being chosen.
        if (first_[size_t(o)].Tile >= 0)
            loss_[size_t(first_[size_t(o)].Tile)] += Contribution(o);
    }

    void Unbook(int32_t o) {
        const int32_t m = first_[size_t(o)].Tile;
        if (m < 0)
            return;
        losses_.erase({loss_[size_t(m)], m});
        loss_[size_t(m)] -= Contribution(o);
        losses_.insert({loss_[size_t(m)], m});
    }

    void Rebook(int32_t o) {
        Refresh(o);
        const int32_t m = first_[size_t(o)].Tile;
        if (m < 0)
            return;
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
            if (near.Tile < 0) {
                if (d < Unreachable)
                    gain += d - Unreachable;
                return;
            }
            if (d >= next.Error)
                return;
            const size_t m = size_t(near.Tile);
            if (stamp_[m] != clock_) {
                stamp_[m] = clock_;
                delta_[m] = 0;
                touched_.push_back(int32_t(m));
            }
            if (d < near.Error) {
                gain += d - near.Error;
                delta_[m] += near.Error - next.Error;
            } else {
                delta_[m] += d - next.Error;
            }
        };
        credit(x, 0);
        for (const Neighbour& n : neighbourhoods_[size_t(x)])
            credit(n.Tile, n.Back);

        int64_t best = Unreachable;
        int32_t out = -1;
        for (int32_t m : touched_)
            if (!catalog_.IsKept(m) && loss_[size_t(m)] + delta_[size_t(m)] < best) {
                best = loss_[size_t(m)] + delta_[size_t(m)];
                out = m;
            }
        for (const auto& [loss, m] : losses_) {
            if (loss >= best)
                break;
            if (stamp_[size_t(m)] != clock_ && !catalog_.IsKept(m)) {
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
            // A tile here costs far less than a search, which is the ticker's unit.
            if (o % 1024 == 0)
                ticker_->Tick(0);
            const int32_t t = int32_t(o);
            if (first_[o].Tile == out || second_[o].Tile == out || t == in) {
                affected.push_back(t);
                continue;
            }
            // Tiles that `in` comes nearer to than their second survivor,
            // or than their first where the second lies beyond the neighbours.
            const bool neighbour = std::binary_search(neighbourIds_[o].begin(), neighbourIds_[o].end(), in);
            const int64_t reach = neighbour ? second_[o].Error : first_[o].Error;
            if (DamageUpTo(catalog_, pivots_, t, in, reach) <= reach)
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
    ProgressTicker* ticker_ = nullptr;  // the run's
};

}  // namespace

std::vector<int32_t> RefineBySwaps(const TileCatalog& catalog, const Pivots& pivots, SurvivorSearch& search,
                                   const Neighbourhoods& neighbourhoods, const std::vector<int32_t>& survivorOf,
                                   int32_t maxPasses, int32_t rounds, ProgressTicker& ticker) {
    SwapRefinement swaps(catalog, pivots, search, neighbourhoods);
    swaps.Start(survivorOf);
    swaps.Run(maxPasses, rounds, ticker);
    std::vector<int32_t> nearest(size_t(catalog.TileCount));
    for (int32_t t = 0; t < catalog.TileCount; ++t)
        nearest[size_t(t)] = search.IsSurvivor(t) ? t : swaps.Nearest(t);
    return nearest;
}

}  // namespace quarvel::planning
