/*
 * Picks the top-left corner for a new window. Candidate corners come from the edges of the work
 * area and of every given rectangle, plus positions beside each title bar's grip, all kept inside
 * the work area. Each corner is scored with a tuple compared element by element, and the lowest
 * score wins. The Covered helpers measure overlap area, and HidesTitle decides whether a corner
 * leaves a title bar too narrow to grab. Nothing is kept between calls.
 */
#include "Placement.h"

#include <algorithm>
#include <tuple>

namespace px {

namespace {

// Overlap area of two right/bottom-exclusive rectangles; 0 when they are disjoint or only touch.
// For (0,0,10,10) and (5,5,20,20): w = 5, h = 5, giving 25.
long long Covered(const TRect& a, const TRect& b) {
    const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Sums each overlap separately, so a spot covered by two listed rectangles counts twice.
long long Covered(const TRect& a, const std::vector<TRect>& rects) {
    long long sum = 0;
    for (const TRect& r : rects) sum += Covered(a, r);
    return sum;
}

}   // namespace

bool HidesTitle(const TRect& r, const TRect& title, const TRect& work) {
    const int left = std::max(title.Left, work.Left), right = std::min(title.Right, work.Right);
    if (right <= left || title.Bottom <= title.Top) return false;   // nothing of it on the screen
    // Only a window spanning the bar's full height and reaching into its on-screen part can hide
    // it.
    if (r.Top > title.Top || r.Bottom < title.Bottom || r.Right <= left || r.Left >= right) return false;
    // The grip is capped at the visible width. With a visible bar of 100..300 and a window of
    // 120..290, the uncovered sides are 20 and 10; both are under 40, so the bar is hidden.
    const int grip = std::min(kTitleGrip, right - left);
    return std::max(r.Left - left, right - r.Right) < grip;
}

TPoint PlaceWindow(int w, int h, const PlacementAreas& areas, int head) {
    const TRect& work = areas.work;
    std::vector<int> xs{work.Right - w, work.Left}, ys{work.Bottom - h, work.Top};
    for (const auto* list : {&areas.keepClear, &areas.avoid, &areas.windows})
        for (const TRect& r : *list) {
            // Beside the rectangle on the left or right, or aligned with its right or left edge.
            xs.insert(xs.end(), {r.Left - w, r.Right, r.Right - w, r.Left});
            ys.insert(ys.end(), {r.Bottom, r.Top - h});
        }
    for (const TRect& t : areas.titles) {
        const int left = std::max(t.Left, work.Left), right = std::min(t.Right, work.Right);
        // Leaves exactly a grip free at either end of the bar's visible part, or lies fully beside
        // the bar.
        xs.insert(xs.end(), {left + kTitleGrip, right - kTitleGrip - w, t.Right, t.Left - w});
        ys.insert(ys.end(), {t.Bottom, t.Top - h});
    }
    // Within the work area; a window larger than it keeps its left and top edge there.
    for (int& x : xs) x = std::max(std::min(x, work.Right - w), work.Left);
    // min comes before max, so the left/top edge wins when the window is larger. With work 0..800
    // and w = 1000, min(x, -200) is then raised to 0.
    for (int& y : ys) y = std::max(std::min(y, work.Bottom - h), work.Top);
    std::sort(xs.begin(), xs.end());
    // Duplicates are removed so each corner is scored once.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    using Score = std::tuple<int, long long, long long, long long, long long>;
    // Replaced by the first candidate, because the -1 sentinel loses to any real score.
    TPoint best(xs.back(), ys.back());
    Score bestScore{-1, 0, 0, 0, 0};
    for (int x : xs)
        for (int y : ys) {
            const TRect r(x, y, x + w, y + h);
            int hidden = 0;
            for (const TRect& t : areas.titles) hidden += HidesTitle(r, t, work);
            // Smaller gaps are better. Their sum pulls the window toward the bottom-right corner,
            // and gapRight alone breaks ties toward the right edge.
            const long long gapRight = std::max(work.Right - r.Right, 0),
                            gapBottom = std::max(work.Bottom - r.Bottom, 0);
            // Other windows count only over this window's top `head` rows, where its own bars are.
            const long long bars = Covered(r, areas.keepClear) + Covered(TRect(x, y, x + w, y + head), areas.windows);
            const Score s{hidden, bars, Covered(r, areas.avoid), gapRight + gapBottom, gapRight};
            // Strict < keeps the earliest tie. Since xs and ys ascend, that is the smallest x,
            // then the smallest y.
            if (std::get<0>(bestScore) < 0 || s < bestScore) {
                bestScore = s;
                best = TPoint(x, y);
            }
        }
    return best;
}

}   // namespace px
