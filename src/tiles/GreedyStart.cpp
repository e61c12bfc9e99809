#include "tiles/GreedyStart.h"

#include <algorithm>
#include <queue>
#include <tuple>

namespace quarvel::planning {
namespace {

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
        ticker_ = &ticker;
        std::vector<int32_t> all(n_);
        for (size_t t = 0; t < n_; ++t) {
            all[t] = int32_t(t);
            owner_[t] = int32_t(t);
            members_[t] = {int32_t(t)};
        }
        search_.Reset(all);
        const NeighbourLists& lists = search_.Neighbours();
        constexpr size_t Ahead = 4;
        for (size_t t = 0; t < n_; ++t) {
            if (t + Ahead < n_)
                lists.Warm(int32_t(t + Ahead));
            FindAlternative(int32_t(t));
            ticker.Tick(0);
        }
        for (size_t t = 0; t < n_; ++t)
            Requeue(int32_t(t));
        size_t survivors = n_;
        while (survivors > size_t(budget) && !queue_.empty()) {
            const auto [cost, uses, negated, version, s] = queue_.top();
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
            ticker_->Tick(0);
            BestHits hits(catalog_, 1);
            search_.NearestNearby(t, owner_[size_t(t)], hits, [&](int32_t u) { return owner_[size_t(u)]; });
            if (hits.At(0).Tile < 0)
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
            const int64_t moved = alt_[size_t(t)] == Unknown
                                       ? std::max(outside_ * catalog_.Uses[size_t(t)], ownError_[size_t(t)])
                                       : altError_[size_t(t)];
            cost += moved - ownError_[size_t(t)];
        }
        // A kept tile is never removed, so it never waits in the queue.
        if (catalog_.IsKept(s))
            return;
        queue_.push({std::min(cost, Unreachable), catalog_.Uses[size_t(s)], -catalog_.Number(s), ++version_[size_t(s)], s});
    }

    void Remove(int32_t s) {
        search_.Remove(s);
        std::vector<int32_t> dirty;
        for (int32_t t : members_[size_t(s)])
            search_.Neighbours().Warm(t);
        for (int32_t t : altUsers_[size_t(s)])
            search_.Neighbours().Warm(t);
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
    // The tile last, as the number may be one the catalog was renumbered from.
    using Entry = std::tuple<int64_t, int64_t, int32_t, uint32_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
    ProgressTicker* ticker_ = nullptr;  // the run's
};

}  // namespace

std::vector<int32_t> GreedyStart(const TileCatalog& catalog, SurvivorSearch& search, bool limited, int64_t outside,
                                 int32_t budget, ProgressTicker& ticker) {
    return GreedyElimination(catalog, search, limited, outside).Run(budget, ticker);
}

}  // namespace quarvel::planning
