#include "Placement.h"

#include <algorithm>
#include <tuple>

namespace px {

namespace {

long long Covered(const TRect& a, const TRect& b) {
    const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

long long Covered(const TRect& a, const std::vector<TRect>& rects) {
    long long sum = 0;
    for (const TRect& r : rects) sum += Covered(a, r);
    return sum;
}

}  // namespace

TPoint PlaceWindow(int w, int h, const PlacementAreas& areas) {
    const TRect& work = areas.work;
    std::vector<int> xs{work.Right - w, work.Left}, ys{work.Bottom - h, work.Top};
    for (const auto* list : {&areas.keepClear, &areas.avoid})
        for (const TRect& r : *list) {
            xs.insert(xs.end(), {r.Left - w, r.Right, r.Right - w, r.Left});
            ys.insert(ys.end(), {r.Bottom, r.Top - h});
        }
    // Within the work area; a window larger than it keeps its left and top edge there.
    for (int& x : xs) x = std::max(std::min(x, work.Right - w), work.Left);
    for (int& y : ys) y = std::max(std::min(y, work.Bottom - h), work.Top);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    using Score = std::tuple<long long, long long, long long, long long>;
    TPoint best(xs.back(), ys.back());
    Score bestScore{-1, 0, 0, 0};
    for (int x : xs)
        for (int y : ys) {
            const TRect r(x, y, x + w, y + h);
            const long long gapRight = std::max(work.Right - r.Right, 0), gapBottom = std::max(work.Bottom - r.Bottom, 0);
            const Score s{Covered(r, areas.keepClear), Covered(r, areas.avoid), gapRight + gapBottom, gapRight};
            if (std::get<0>(bestScore) < 0 || s < bestScore) {
                bestScore = s;
                best = TPoint(x, y);
            }
        }
    return best;
}

}  // namespace px
