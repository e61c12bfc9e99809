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
    SwapRefinement(const TileCatalog& catalog, SurvivorSearch& search, const NeighbourLists& neighbourhoods)
        : catalog_(catalog), search_(search), neighbourhoods_(neighbourhoods),
          n_(size_t(catalog.TileCount)), first_(n_), second_(n_), loss_(n_, 0), delta_(n_, 0), stamp_(n_, 0),
          isLifted_(n_, 0), clients_(n_) {}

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
    void Restart() {
        std::fill(loss_.begin(), loss_.end(), 0);
        losses_.clear();
        for (std::vector<int32_t>& clients : clients_)
            clients.clear();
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

    // Finds the nearest two survivors of `o` again and books its share of
    // its survivor's removal loss. Both are looked for among the survivors
    // near `o` (its neighbours and their nearest survivors); only a tile with
    // none there is searched across the map. A second beyond them counts as
    // out of reach, which can only make a removal look dearer than it is.
    void Refresh(int32_t o) {
        ticker_->Tick(0);
        BestHits hits(catalog_, 2);
        // The survivor the tile had before, when still there, bounds the
        // search from the start.
        const int32_t before = first_[size_t(o)].Tile;
        if (before >= 0 && search_.IsSurvivor(before))
            hits.Offer({before, neighbourhoods_.Damage(o, before)});
        search_.NearestNearby(o, -1, hits, [&](int32_t u) { return first_[size_t(u)].Tile; });
        if (hits.At(0).Tile < 0) {
            BestHits nearest(catalog_, 1);
            search_.Nearest(o, -1, nearest);
            hits.Offer(nearest.At(0));
        }
        first_[size_t(o)] = hits.At(0);
        second_[size_t(o)] = hits.At(1);
        for (int32_t m : {hits.At(0).Tile, hits.At(1).Tile})
            if (m >= 0)
                AddClient(m, o);
        // A tile no survivor may take (the transparent entry) books nothing:
        // its Unreachable damage keeps any total with it from being chosen.
        if (first_[size_t(o)].Tile >= 0)
            loss_[size_t(first_[size_t(o)].Tile)] += Contribution(o);
    }

    // Takes survivor `m` out of the order of losses until Settle puts it
    // back, once a swap however many of its tiles move: the order is read
    // only between swaps. `held` is the loss it is filed under.
    void Lift(int32_t m, int64_t held) {
        if (isLifted_[size_t(m)] != 0)
            return;
        isLifted_[size_t(m)] = 1;
        losses_.erase({held, m});
        lifted_.push_back(m);
    }

    void Settle() {
        for (int32_t m : lifted_) {
            isLifted_[size_t(m)] = 0;
            if (search_.IsSurvivor(m))
                losses_.insert({loss_[size_t(m)], m});
        }
        lifted_.clear();
    }

    // The change of the total if `x` replaced the best survivor to lose
    // (named in `out`, -1 when none may go), from the damages of moving its
    // neighbours to it: their prices, or with `exact` false the lower bounds
    // of these, which cost nothing to read. A tile's share of the change
    // never falls as its damage grows, so the bounds give a lower bound of
    // the change.
    int64_t Change(int32_t x, bool exact, int32_t& out) {
        ++clock_;
        touched_.clear();
        const int64_t gain = CreditMovesTo(x, exact);
        return gain + CheapestLoss(out);
    }

    // Credits `x` and its neighbours with moving to `x`; returns what their
    // own damages gain.
    int64_t CreditMovesTo(int32_t x, bool exact) {
        int64_t gain = Credit(x, 0);
        for (size_t e = neighbourhoods_.First(x); e < neighbourhoods_.End(x); ++e) {
            // A tile whose move to x cannot come under its second survivor
            // is not credited: no need to price the move.
            const int32_t o = neighbourhoods_.Tile(e);
            const int64_t low = neighbourhoods_.BackLow(e);
            if (first_[size_t(o)].Tile >= 0 && low >= second_[size_t(o)].Error)
                continue;
            gain += Credit(o, exact ? neighbourhoods_.BackPrice(e) : low);
        }
        return gain;
    }

    // Tile `o` moving to the tile tried at damage `d`: returns the change of
    // its own damage, and books in delta_ how the loss of its survivor
    // changes (it no longer falls back on the second, or falls back on x).
    // The survivors booked this try are in touched_, stamped with clock_.
    int64_t Credit(int32_t o, int64_t d) {
        const Hit& near = first_[size_t(o)];
        const Hit& next = second_[size_t(o)];
        if (near.Tile < 0)
            return d < Unreachable ? d - Unreachable : 0;
        if (d >= next.Error)
            return 0;
        const size_t m = size_t(near.Tile);
        if (stamp_[m] != clock_) {
            stamp_[m] = clock_;
            delta_[m] = 0;
            touched_.push_back(int32_t(m));
        }
        if (d < near.Error) {
            delta_[m] += near.Error - next.Error;
            return d - near.Error;
        }
        delta_[m] += d - next.Error;
        return 0;
    }

    // The least loss of a survivor that may go, with this try's credits
    // booked; the survivor in `out` (-1 and Unreachable when none may go).
    int64_t CheapestLoss(int32_t& out) const {
        int64_t best = Unreachable;
        out = -1;
        for (int32_t m : touched_)
            if (!catalog_.IsKept(m) && loss_[size_t(m)] + delta_[size_t(m)] < best) {
                best = loss_[size_t(m)] + delta_[size_t(m)];
                out = m;
            }
        // The survivors untouched by the try lose what they are filed under,
        // in rising order: the first that may go is the cheapest of them.
        for (const auto& [loss, m] : losses_) {
            if (loss >= best)
                break;
            if (stamp_[size_t(m)] != clock_ && !catalog_.IsKept(m)) {
                best = loss;
                out = m;
                break;
            }
        }
        return best;
    }

    bool TrySwap(int32_t x) {
        // Most tries gain nothing even by the bounds: their moves are never priced.
        int32_t out = -1;
        if (Change(x, false, out) >= 0 || Change(x, true, out) >= 0 || out < 0)
            return false;
        Swap(out, x);
        return true;
    }

    // Notes that `m` is one of the nearest two survivors of `o`. Entries go
    // stale as tiles find other survivors; a list is swept of them whenever
    // it doubles.
    void AddClient(int32_t m, int32_t o) {
        std::vector<int32_t>& clients = clients_[size_t(m)];
        clients.push_back(o);
        if (clients.size() >= 64 && (clients.size() & (clients.size() - 1)) == 0) {
            ++clock_;
            size_t kept = 0;
            for (int32_t c : clients)
                if ((first_[size_t(c)].Tile == m || second_[size_t(c)].Tile == m) && stamp_[size_t(c)] != clock_) {
                    stamp_[size_t(c)] = clock_;
                    clients[kept++] = c;
                }
            clients.resize(kept);
        }
    }

    void Swap(int32_t out, int32_t in) {
        // The tiles that lose a survivor, and those that `in` may now serve:
        // the ones credited with moving to it. Each once.
        ++clock_;
        std::vector<int32_t> affected;
        const auto affect = [&](int32_t o) {
            if (stamp_[size_t(o)] != clock_) {
                stamp_[size_t(o)] = clock_;
                affected.push_back(o);
            }
        };
        affect(in);
        std::vector<int32_t> clients;
        clients.swap(clients_[size_t(out)]);
        for (int32_t o : clients)
            if (first_[size_t(o)].Tile == out || second_[size_t(o)].Tile == out)
                affect(o);
        for (size_t e = neighbourhoods_.First(in); e < neighbourhoods_.End(in); ++e)
            affect(neighbourhoods_.Tile(e));
        for (int32_t o : affected) {
            const int32_t m = first_[size_t(o)].Tile;
            if (m < 0)
                continue;
            Lift(m, loss_[size_t(m)]);
            loss_[size_t(m)] -= Contribution(o);
        }
        Lift(out, loss_[size_t(out)]);
        loss_[size_t(out)] = 0;
        search_.Remove(out);
        search_.Insert(in);
        Lift(in, loss_[size_t(in)]);
        // The tiles to search again lie all over memory: asked for at once.
        for (int32_t o : affected)
            neighbourhoods_.Warm(o);
        for (int32_t o : affected) {
            Refresh(o);
            const int32_t m = first_[size_t(o)].Tile;
            if (m >= 0)
                Lift(m, loss_[size_t(m)] - Contribution(o));
        }
        Settle();
    }

    const TileCatalog& catalog_;
    SurvivorSearch& search_;
    const NeighbourLists& neighbourhoods_;
    size_t n_;
    std::vector<Hit> first_;
    std::vector<Hit> second_;
    std::vector<int64_t> loss_;
    std::set<std::pair<int64_t, int32_t>> losses_;
    std::vector<int64_t> delta_;
    std::vector<uint32_t> stamp_;
    uint32_t clock_ = 0;
    std::vector<int32_t> touched_;
    std::vector<int32_t> lifted_;  // survivors out of losses_ during a swap
    std::vector<uint8_t> isLifted_;
    std::vector<std::vector<int32_t>> clients_;  // per survivor, tiles that have it nearest or second
    ProgressTicker* ticker_ = nullptr;  // the run's
};

// The eager swaps of FasterPAM with exact prices, for a handful of
// survivors: every tile knows its nearest two of them exactly.
class FewSurvivorSwaps {
public:
    FewSurvivorSwaps(const TileCatalog& catalog, const Pivots& pivots, SurvivorSearch& search, ProgressTicker& ticker)
        : catalog_(catalog), pivots_(pivots), search_(search), ticker_(ticker), n_(size_t(catalog.TileCount)),
          near1_(n_), near2_(n_), d1_(n_), d2_(n_), toX_(n_) {
        for (int32_t t = 0; t < catalog.TileCount; ++t)
            if (search.IsSurvivor(t))
                survivors_.push_back(t);
    }

    void Run() {
        // About this many comparisons a pass: every tile tried on maps up to
        // 1,400 tiles. On bigger maps the greedy start has already found
        // nearly all of it (on 30,000 tiles of art 266 tries a pass gained
        // 0.0 to 0.3%, 66 tries as much, at a quarter of the time).
        constexpr double Work = 2e6;
        const size_t tries = std::min(n_, std::max<size_t>(64, size_t(Work / double(n_))));
        Assign();
        for (int32_t pass = 0; pass < 4; ++pass) {
            bool swapped = false;
            for (size_t i = 0; i < tries; ++i) {
                // An even spread over the tiles, which are numbered by use.
                const int32_t x = int32_t(i * n_ / tries);
                if (!search_.IsSurvivor(x))
                    swapped |= TrySwap(x);
            }
            if (!swapped)
                break;
        }
    }

    std::vector<int32_t> SurvivorOf() const {
        std::vector<int32_t> of(n_);
        for (size_t t = 0; t < n_; ++t)
            of[t] = search_.IsSurvivor(int32_t(t)) ? int32_t(t) : near1_[t] < 0 ? -1 : survivors_[size_t(near1_[t])];
        return of;
    }

private:
    // The nearest two survivors of `o` among all of them.
    void Place(size_t o) {
        BestHits hits(catalog_, 2);
        for (int32_t s : survivors_)
            hits.Offer({s, s == int32_t(o) ? 0 : DamageUpTo(catalog_, pivots_, int32_t(o), s, hits.Bound())});
        near1_[o] = IndexOf(hits.At(0).Tile);
        near2_[o] = IndexOf(hits.At(1).Tile);
        d1_[o] = hits.At(0).Error;
        d2_[o] = hits.At(1).Error;
    }

    void Assign() {
        for (size_t o = 0; o < n_; ++o) {
            if (o % 256 == 0)
                ticker_.Tick(0);
            Place(o);
        }
        Book();
    }

    void Book() {
        loss_.assign(survivors_.size(), 0);
        for (size_t o = 0; o < n_; ++o)
            if (near1_[o] >= 0)
                loss_[size_t(near1_[o])] += d2_[o] - d1_[o];
    }

    int32_t IndexOf(int32_t s) const {
        const auto at = std::find(survivors_.begin(), survivors_.end(), s);
        return at == survivors_.end() ? -1 : int32_t(at - survivors_.begin());
    }

    bool TrySwap(int32_t x) {
        std::vector<int64_t> delta = loss_;
        int64_t gain = 0;
        for (size_t o = 0; o < n_; ++o) {
            if (o % 256 == 0)
                ticker_.Tick(0);
            // Above d2 when x is not among the nearest two.
            const int32_t t = int32_t(o);
            const int64_t e = t == x ? 0 : DamageUpTo(catalog_, pivots_, t, x, d2_[o] - 1);
            toX_[o] = e;
            if (near1_[o] < 0)
                continue;
            if (e < d1_[o]) {
                gain += e - d1_[o];
                delta[size_t(near1_[o])] += d1_[o] - d2_[o];
            } else if (e < d2_[o]) {
                delta[size_t(near1_[o])] += e - d2_[o];
            }
        }
        int32_t out = -1;
        for (size_t m = 0; m < survivors_.size(); ++m)
            if (!catalog_.IsKept(survivors_[m]) && (out < 0 || delta[m] < delta[size_t(out)]))
                out = int32_t(m);
        if (out < 0 || gain + delta[size_t(out)] >= 0)
            return false;
        search_.Remove(survivors_[size_t(out)]);
        search_.Insert(x);
        survivors_[size_t(out)] = x;
        // Only the tiles that lose a survivor need all of them again; for
        // the rest x comes in where it is nearer.
        for (size_t o = 0; o < n_; ++o) {
            if (o % 256 == 0)
                ticker_.Tick(0);
            if (near1_[o] == out || near2_[o] == out || near1_[o] < 0) {
                Place(o);
            } else if (toX_[o] < d1_[o]) {
                near2_[o] = near1_[o];
                d2_[o] = d1_[o];
                near1_[o] = out;
                d1_[o] = toX_[o];
            } else if (toX_[o] < d2_[o]) {
                near2_[o] = out;
                d2_[o] = toX_[o];
            }
        }
        Book();
        return true;
    }

    const TileCatalog& catalog_;
    const Pivots& pivots_;
    SurvivorSearch& search_;
    ProgressTicker& ticker_;
    size_t n_;
    std::vector<int32_t> survivors_;
    std::vector<int32_t> near1_, near2_;
    std::vector<int64_t> d1_, d2_;
    std::vector<int64_t> toX_;  // each tile's damage to the tile tried last, or above its d2
    std::vector<int64_t> loss_;
};

}  // namespace

std::vector<int32_t> RefineFewSurvivors(const TileCatalog& catalog, const Pivots& pivots, SurvivorSearch& search,
                                        ProgressTicker& ticker) {
    FewSurvivorSwaps swaps(catalog, pivots, search, ticker);
    swaps.Run();
    return swaps.SurvivorOf();
}

std::vector<int32_t> RefineBySwaps(const TileCatalog& catalog, SurvivorSearch& search,
                                   const NeighbourLists& neighbourhoods, const std::vector<int32_t>& survivorOf,
                                   int32_t maxPasses, int32_t rounds, ProgressTicker& ticker) {
    SwapRefinement swaps(catalog, search, neighbourhoods);
    swaps.Start(survivorOf);
    swaps.Run(maxPasses, rounds, ticker);
    std::vector<int32_t> nearest(size_t(catalog.TileCount));
    for (int32_t t = 0; t < catalog.TileCount; ++t)
        nearest[size_t(t)] = search.IsSurvivor(t) ? t : swaps.Nearest(t);
    return nearest;
}

}  // namespace quarvel::planning
