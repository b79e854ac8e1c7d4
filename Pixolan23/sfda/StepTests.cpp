/*
 * Gathers candidate pixels from a thresholded image, builds one intensity trace per pixel from
 * box-mean-minus-ring-mean values taken off a summed-area table of each frame, and scores the
 * traces with three step tests. TraceFrame fills one frame of the traces directly. TraceCollector
 * does the same work in a fixed order. Start keeps the pixel positions and allocates a tile, Frame
 * stages one tile row per frame and flushes when a frame of another 16-frame block arrives, and
 * Finish writes out what remains and releases the memory. Stest, Ptest and MStest read PIX::data,
 * which must already hold the trace, and write their scores into the same PIX.
 */
#include "sfda/StepTests.h"

#include <algorithm>
#include <climits>
#include <new>
#include <cmath>
#include <vector>

namespace pxsfda {

// Counts the pixels of the square minus those of the box: span 0 gives 25 − 1 = 24, span 1 gives
// 49 − 9 = 40, and span 2 gives 81 − 25 = 56. Every span above 1 returns 56.
int RingCount(int span) { return span <= 0 ? 24 : span == 1 ? 40 : 56; }

// Stops and returns cap as soon as cap pixels are held, and never looks at the pixels after that.
// Which pixels are kept therefore follows row order.
int CollectCandidates(const std::uint16_t* image, int sizeX, int sizeY, int thresh, const std::int32_t* drTmMap,
                      int margin, PIX* pix, int cap) {
    int count = 0;
    // Raised to 2 whatever the caller passes, so no candidate lies closer than two pixels to an
    // edge. Example: sizeY 10 with margin 2 scans rows 2 .. 7.
    margin = std::max(margin, 2);
    for (int y = margin; y <= sizeY - 1 - margin; ++y)
        for (int x = margin; x <= sizeX - 1 - margin; ++x) {
            const std::size_t i = std::size_t(y) * sizeX + x;
            if (image[i] < thresh || drTmMap[i] == 0) continue;
            // Checked after the pixel qualifies and before it is written, so the pix array never
            // receives more than cap entries.
            if (count >= cap) return count;
            // Only the position and the two flags are set; every other field keeps what pix held
            // before.
            PIX& p = pix[count++];
            p.x = x;
            p.y = y;
            p.good = true;
            p.aboveThr = true;
        }
    return count;
}

namespace {

// Integral image of frame (sizeX × sizeY) into integral ((sizeX + 1) × (sizeY + 1), first row and
// column 0) in 32-bit modular arithmetic: the sum over any (2·span+5)² square of 16-bit counts fits
// in 32 bits, so differences of the wrapped values are the exact integer sums.
void Integrate(const std::uint16_t* frame, int sizeX, int sizeY, std::uint32_t* integral) {
    // Row 0 of the integral and column 0 of every row are 0, so the entry at y·stride + x holds
    // the sum of the frame rows below y and the columns below x.
    const std::size_t stride = std::size_t(sizeX) + 1;
    std::fill_n(integral, stride, 0u);
    for (int y = 0; y < sizeY; ++y) {
        const std::uint16_t* row = frame + std::size_t(y) * sizeX;
        const std::uint32_t* above = integral + std::size_t(y) * stride;
        std::uint32_t* cur = const_cast<std::uint32_t*>(above) + stride;
        std::uint32_t run = 0;
        cur[0] = 0;
        for (int x = 0; x < sizeX; ++x) {
            // run is the sum of this frame row up to x. Adding the entry above it gives the sum of
            // the whole rectangle from the origin.
            run += row[x];
            cur[x + 1] = above[x + 1] + run;
        }
    }
}

// Box-minus-ring value of the pixel at y·stride + x of an integral image: offsets of the corners of
// the box and of the whole square, and the divisors.
struct BoxRing {
    // Offsets are relative to the pixel's entry. box[3] − box[2] − box[1] + box[0] picks the
    // rectangle x − span .. x + span, y − span .. y + span, and all[] does the same two pixels
    // further out.
    BoxRing(std::size_t stride, const TraceSettings& s) : noBackgr(s.noBackgr) {
        const std::ptrdiff_t st = std::ptrdiff_t(stride), sp = s.span, out = s.span + 2;
        box[0] = -sp * st - sp;
        box[1] = -sp * st + sp + 1;
        box[2] = (sp + 1) * st - sp;
        box[3] = (sp + 1) * st + sp + 1;
        all[0] = -out * st - out;
        all[1] = -out * st + out + 1;
        all[2] = (out + 1) * st - out;
        all[3] = (out + 1) * st + out + 1;
        // The divisor is the areaSize setting and is not recomputed from span, so the two settings
        // must agree for a true box mean.
        area = float(s.areaSize);
        ring = float(RingCount(s.span));
    }
    float operator()(const std::uint32_t* integral, std::size_t at) const {
        const std::uint32_t* i = integral + at;
        const std::uint32_t b = i[box[3]] - i[box[2]] - i[box[1]] + i[box[0]];
        const std::uint32_t a = i[all[3]] - i[all[2]] - i[all[1]] + i[all[0]];
        const float c = float(b) / area;   // counts per pixel, single precision
        // a − b is the ring sum. Example with span 2: a box sum of 2500 gives 100, and a ring sum
        // of 1120 over 56 pixels gives 20, so the value is 80.
        return noBackgr ? c : c - float(a - b) / ring;
    }
    std::ptrdiff_t box[4], all[4];
    float area, ring;
    bool noBackgr;
};

// True when the whole (2·span+5)² square lies inside the frame. Example: sizeX 64 and span 2
// accept x from 4 to 59.
bool RingInside(int x, int y, int sizeX, int sizeY, int span) {
    const int outer = span + 2;
    return x - outer >= 0 && y - outer >= 0 && x + outer < sizeX && y + outer < sizeY;
}

}   // namespace

void TraceFrame(const std::uint16_t* frame, int sizeX, int sizeY, PIX* pix, int n, int f, float frameTimeS,
                const std::int32_t* drTmMap, const std::int32_t* rsTmMap, const TraceSettings& s) {
    // Each call builds a fresh integral image, which costs an allocation and a pass over the whole
    // frame.
    if (n <= 0 || sizeX <= 0 || sizeY <= 0) return;
    const std::size_t stride = std::size_t(sizeX) + 1;
    std::vector<std::uint32_t> integral(stride * (std::size_t(sizeY) + 1));
    Integrate(frame, sizeX, sizeY, integral.data());
    const BoxRing value(stride, s);
    for (int k = 0; k < n; ++k) {
        PIX& p = pix[k];
        const int x = p.x, y = p.y;
        // Pixels outside keep their data[f] and their times unchanged.
        if (!RingInside(x, y, sizeX, sizeY, s.span)) continue;
        p.data[f] = value(integral.data(), std::size_t(y) * stride + x);
        const std::size_t i = std::size_t(y) * sizeX + x;
        // The frame numbers held in the maps are compared with f; a match stamps this frame's
        // time, in seconds.
        if (drTmMap[i] == f) p.dr_tm = frameTimeS;
        if (rsTmMap[i] == f) p.rs_tm = frameTimeS;
    }
}

void TraceCollector::Start(const PIX* pix, int n, int sizeX, int sizeY, const TraceSettings& s) {
    // Drop runs first, so starting again releases the previous tile and discards its staged rows
    // without writing them.
    Drop();
    sizeX_ = std::max(sizeX, 0);
    sizeY_ = std::max(sizeY, 0);
    n_ = std::max(n, 0);
    s_ = s;
    // Nothing is allocated on this path. tile_ stays empty, so Frame goes straight to TraceFrame,
    // which returns at once when there are no pixels or the frame is empty.
    if (n_ == 0 || sizeX_ == 0 || sizeY_ == 0) return;
    // Positions are kept as 32-bit offsets; larger frames are written straight through.
    if ((std::size_t(sizeX_) + 1) * (std::size_t(sizeY_) + 1) > std::size_t(INT32_MAX)) return;
    try {
        const std::size_t stride = std::size_t(sizeX_) + 1;
        integral_.resize(stride * (std::size_t(sizeY_) + 1));
        at_.resize(n_);
        mapAt_.resize(n_);
        // One row per frame of a block, with n_ values per row, so each frame writes its row in
        // pixel order.
        tile_.resize(std::size_t(kBlockFrames) * n_);
        for (int k = 0; k < n_; ++k) {
            const int x = pix[k].x, y = pix[k].y;
            const bool inside = RingInside(x, y, sizeX_, sizeY_, s.span);
            // −1 marks a pixel whose ring leaves the frame. Frame and Flush both pass over it, so
            // its trace is left untouched.
            at_[k] = inside ? std::int32_t(std::size_t(y) * stride + x) : -1;
            mapAt_[k] = inside ? std::int32_t(std::size_t(y) * sizeX_ + x) : -1;
        }
    } catch (const std::bad_alloc&) {
        Drop();   // written straight through
        // Drop zeroed n_ and released the vectors. The sizes are set again so that the
        // straight-through path in Frame still has the frame size and the pixel count.
        sizeX_ = std::max(sizeX, 0);
        sizeY_ = std::max(sizeY, 0);
        n_ = std::max(n, 0);
    }
}

void TraceCollector::Frame(const std::uint16_t* frame, PIX* pix, int n, int f, float frameTimeS,
                           const std::int32_t* drTmMap, const std::int32_t* rsTmMap) {
    // A call for more pixels than Start saw is cut to n_, because at_ and mapAt_ hold only n_
    // entries.
    n = std::min(n, n_);
    if (n <= 0 || f < 0) return;
    if (tile_.empty()) {
        TraceFrame(frame, sizeX_, sizeY_, pix, n, f, frameTimeS, drTmMap, rsTmMap, s_);
        return;
    }
    // Start of the 16-frame block that holds f: f 37 gives 32.
    const int block = f - f % kBlockFrames;
    if (block != block_) {
        // A frame from another block first writes out the rows staged so far. INT_MAX as traceLen
        // lets all 16 rows through, and Flush also clears rows_.
        Flush(pix, n, INT_MAX);
        block_ = block;
    }
    Integrate(frame, sizeX_, sizeY_, integral_.data());
    const BoxRing value(std::size_t(sizeX_) + 1, s_);
    const std::uint32_t* integral = integral_.data();
    // Row f − block of the tile. The values stay staged until the block changes or Finish is
    // called.
    float* row = tile_.data() + std::size_t(f - block) * n_;
    for (int k = 0; k < n; ++k) {
        const std::int32_t at = at_[k];
        if (at < 0) continue;
        row[k] = value(integral, std::size_t(at));
        // Valid whenever at is valid, because Start sets both from the same test.
        const std::int32_t i = mapAt_[k];
        if (drTmMap[i] == f) pix[k].dr_tm = frameTimeS;
        if (rsTmMap[i] == f) pix[k].rs_tm = frameTimeS;
    }
    // Marks frame f as staged. Frames of a block can arrive in any order, since each one sets its
    // own bit.
    rows_ |= 1u << (f - block);
}

void TraceCollector::Flush(PIX* pix, int n, int traceLen) {
    // rows_ is cleared before any early return, so no call leaves rows staged.
    const std::uint32_t rows = rows_;
    rows_ = 0;
    n = std::min(n, n_);
    if (rows == 0 || n <= 0 || block_ < 0) return;
    // Counts the rows of the block that lie below traceLen: block_ 32 with traceLen 40 gives 8. A
    // traceLen at or below block_ gives none.
    const int last = int(std::min<long long>(kBlockFrames, (long long)traceLen - block_));   // rows below it
    const float* tile = tile_.data();
    const std::size_t rowStride = std::size_t(n_);
    // When all 16 frames are staged and all lie inside traceLen, each pixel's 16 values are copied
    // without testing bits.
    if (rows == (1u << kBlockFrames) - 1 && last == kBlockFrames) {
        for (int k = 0; k < n; ++k) {
            if (at_[k] < 0) continue;
            float* d = pix[k].data + block_;
            // Reads down one tile column, one row per frame, and writes 16 consecutive trace
            // values.
            for (int r = 0; r < kBlockFrames; ++r) d[r] = tile[r * rowStride + k];
        }
        return;
    }
    for (int k = 0; k < n; ++k) {
        if (at_[k] < 0) continue;
        float* d = pix[k].data + block_;
        for (int r = 0; r < last; ++r)
            if (rows >> r & 1u) d[r] = tile[r * rowStride + k];
    }
}

void TraceCollector::Finish(PIX* pix, int n, int traceLen) {
    // Flush runs before Drop, so the staged rows are written before the tile is released.
    Flush(pix, n, traceLen);
    Drop();
}

void TraceCollector::Drop() {
    // Released, not just cleared: the tile of a full pass is 12.8 MB.
    std::vector<std::int32_t>().swap(at_);
    std::vector<std::int32_t>().swap(mapAt_);
    std::vector<std::uint32_t>().swap(integral_);
    std::vector<float>().swap(tile_);
    // With block_ at −1, the next Frame always sees a new block, and Flush returns at once.
    n_ = 0;
    block_ = -1;
    rows_ = 0;
}

TestNote Stest(PIX& p, int dt, int n, int windLen) {
    const float* v = p.data;
    // Reset first, so every early return leaves the S-test, up and down at 0.
    p.down = p.up = p.Stest = 0;
    // i is the number of frames before the drop, clamped to 0 .. n; j is the number of frames
    // after it.
    const int i = std::clamp(dt, 0, std::max(n, 0));
    const int j = n - dt - 1;
    // Frames outside 0 .. n − 1 add nothing; the sums keep their divisors.
    double u = 0, d = 0;
    for (int k = std::max(dt - windLen, 0); k < dt && k < n; ++k) u += v[k];
    for (int k = std::max(dt + 1, 0); k <= dt + 10 && k < n; ++k) d += v[k];
    // Example: with dt 5 and windLen 10, frames 0 .. 4 are summed and the sum is divided by 10.
    u /= windLen;
    d /= 10;
    // Two frames are needed on each side for the sample deviations below. On this path the means
    // are not stored.
    if (i < 2 || j < 2) return TestNote::WrongTiming;
    // A trace that rises at dt is not a drop: the pixel is marked not above threshold, and the
    // test stays 0 with no note.
    if (d > u) {
        p.aboveThr = false;
        return TestNote::None;
    }
    p.up = float(u);
    p.down = float(d);
    p.drop = float(u - d);
    double su = 0, sd = 0;
    // The deviations run over every frame before (or after) the drop, not just the window, and are
    // taken about the window means.
    for (int k = 0; k < dt; ++k) su += (u - v[k]) * (u - v[k]);
    for (int k = dt + 1; k < n; ++k) sd += (d - v[k]) * (d - v[k]);
    // Sample deviations divide by i − 1 and j − 1, which are both at least 1 after the timing
    // check.
    su = std::sqrt(su / (i - 1));
    sd = std::sqrt(sd / (j - 1));
    p.sUpSD = float(su);
    p.sDownSD = float(sd);
    // up, down, drop and both deviations stay set; only the score is left at 0.
    if (su == 0 || sd == 0) return TestNote::WrongSD;
    // Example: u 100, d 60, su 3 and sd 4 give 10 · 40 / 5 = 80.
    p.Stest = 10.0f * float((u - d) / std::sqrt(su * su + sd * sd));
    return TestNote::None;
}

TestNote Ptest(PIX& p, int dt, int rt, int n) {
    const float* v = p.data;
    // Each failure clears the rise and the score. Deviations written before the failure stay.
    auto fail = [&p](TestNote note) {
        p.rise = 0;
        p.Ptest = 0;
        return note;
    };
    // The rise frame must be 9 or later and at least four frames before the drop, which gives the
    // plateau rt + 1 .. dt − 1 three frames or more.
    if (rt > dt - 4 || rt < 9) return fail(TestNote::None);
    float sb = 0, sp = 0;
    int nb = 0, np = 0;
    // The baseline uses up to 10 frames before the rise and up to 9 after the drop; nb counts the
    // frames actually read.
    for (int k = std::max(rt - 10, 0); k <= rt - 1 && k < n; ++k, ++nb) sb += v[k];
    for (int k = dt + 1; k <= dt + 9 && k < n; ++k, ++nb) sb += v[k];
    for (int k = rt + 1; k <= dt - 1 && k < n; ++k, ++np) sp += v[k];
    // One frame after the drop has no variance of its own: too short, like the plateau.
    const int c2 = std::max(n - dt - 1, 0);
    if (np < 2 || nb == 0 || c2 < 2) return fail(TestNote::None);
    const float b = sb / float(nb), pl = sp / float(np);
    float v1 = 0, v2 = 0, vp = 0;
    int c1 = 0;
    // v1 runs over every frame before the rise and v2 over every frame after the drop, both about
    // the baseline. vp runs over the plateau about its own mean.
    for (int k = 0; k < rt && k < n; ++k, ++c1) v1 += (v[k] - b) * (v[k] - b);
    for (int k = dt + 1; k < n; ++k) v2 += (v[k] - b) * (v[k] - b);
    for (int k = rt + 1; k <= dt - 1 && k < n; ++k) vp += (v[k] - pl) * (v[k] - pl);
    if (vp == 0 || v1 == 0 || v2 == 0) return fail(TestNote::WrongSD);
    // Every divisor is at least 1 here. c2 ≥ 2 puts n beyond dt, so c1 equals rt, which is at
    // least 9.
    vp /= float(np - 1);
    v1 /= float(c1 - 1);
    v2 /= float(c2 - 1);
    // pUpSD is the plateau deviation and pDownSD the deviation after the drop.
    p.pUpSD = std::sqrt(vp);
    p.pDownSD = std::sqrt(v2);
    p.rise = pl - b;
    // A plateau below the baseline fails the test, but both deviations stay written.
    if (p.rise < 0) return fail(TestNote::None);
    // Example: rise 30, v1 4, v2 5 and a plateau variance of 16 give 10 · 30 / 5 = 60.
    p.Ptest = 10.0f * p.rise / std::sqrt(v2 + v1 + p.pUpSD * p.pUpSD);
    return TestNote::None;
}

void MStest(PIX& p, int n, int windLen, int numOfSteps, const float* timeS, float* der, float* stepFunc) {
    const float* v = p.data;
    const int wl = windLen;
    float kernel[21];
    // The kernel has 2·windLen + 1 taps: windLen taps of 1/windLen, a centre of 0, then windLen
    // taps of −1/windLen. The array has room for windLen up to 10.
    for (int q = 0; q < wl; ++q) kernel[q] = 1.0f / float(wl);
    kernel[wl] = 0;
    for (int q = wl + 1; q <= 2 * wl; ++q) kernel[q] = -1.0f / float(wl);
    p.rise = 0;
    p.drNum = 0;
    std::fill_n(p.drTm, 10, 0);
    std::fill_n(p.amp, 10, 0.0f);
    // Zeroed over all n values, so positions outside wl .. tEnd read as 0 in the search below.
    std::fill_n(der, std::max(n, 0), 0.0f);
    // der[t] is the mean of v[t − wl .. t − 1] minus the mean of v[t + 1 .. t + wl]. tEnd keeps
    // the highest frame read at n − 2. Example: n 100 and wl 5 give t from 5 to 93.
    const int tEnd = n - wl - 2;   // inclusive
    // Every position sums its kernel terms in kernel order; the positions run side by side.
    if (tEnd >= wl) {
        float* __restrict acc = der + wl;
        const int count = tEnd - wl + 1;
        for (int q = 0; q <= 2 * wl; ++q) {
            const float kq = kernel[q];
            const float* __restrict src = v + q;
            for (int t = 0; t < count; ++t) acc[t] += kq * src[t];
        }
    }
    const int h = wl / 2;
    float lowest = 0;
    // A step is where der climbs over the h = wl/2 positions before t and falls over the h
    // positions after it. The comparisons use ≤, so equal neighbours pass.
    for (int t = wl; t <= tEnd; ++t) {
        bool step = true;
        for (int k = t - h; k < t && step; ++k) step = der[k] <= der[k + 1];
        for (int k = t; k < t + h && step; ++k) step = der[k + 1] <= der[k];
        // Stored as t + 1, the first frame after the step.
        if (step) p.drTm[p.drNum++] = t + 1;
        // lowest starts at 0, so only negative der values (rises) are tracked. rs_tm holds a frame
        // number, not a time, and is left alone when der never goes below 0.
        if (der[t] < lowest) {
            lowest = der[t];
            p.rs_tm = float(t);
        }
        // Stops after 9 steps, so drTm and amp (10 entries each) still have room for amp[m].
        if (p.drNum > 8) break;
    }
    const int m = p.drNum;
    // The steps found stay in drTm and drNum even when the test is refused.
    if (m < 2 || m > numOfSteps) {
        p.Mtest = 0;
        return;
    }
    auto mean = [&](int from) {
        float s = 0;
        for (int k = from; k < from + wl; ++k) s += v[k];
        return s / float(wl);
    };
    // amp[s] is the mean of the wl frames just before step s; after is the mean of the wl frames
    // starting at the last step.
    for (int s = 0; s < m; ++s) p.amp[s] = mean(p.drTm[s] - wl);
    const int last = p.drTm[m - 1];
    const float after = mean(last);
    p.amp[m] = after;
    // stepFunc[k] is the level of the segment that holds k. Example with steps at 20 and 40: k 10
    // gives amp[0], k 30 gives amp[1], and k 45 gives after.
    for (int k = 0; k < n; ++k) {
        int s = 0;
        while (s < m && k >= p.drTm[s]) ++s;
        stepFunc[k] = s < m ? p.amp[s] : after;
    }
    const int from = p.drTm[0] - wl, to = last + wl - 1;
    float var = 0;
    for (int k = from; k <= to; ++k) var += (v[k] - stepFunc[k]) * (v[k] - stepFunc[k]);
    // Divides by the number of frames in from .. to, which is (last + wl − 1) − (drTm[0] − wl) +
    // 1.
    var /= float(last + 2 * wl - p.drTm[0]);
    const float total = p.amp[0] - after;
    // The mean step size over the residual deviation. Example: a total of 60 over 3 steps with var
    // 16 gives 10 · 20 / 4 = 50.
    p.Mtest = var > 0 ? 10.0f * (total / float(m)) / std::sqrt(var) : 0.0f;
    p.drop = total;
    p.dr_tm = timeS[last];
    // A rise is kept when the deepest negative der exceeds half the total drop and lies more than
    // wl frames before the last step.
    if (-lowest > total / 2 && float(last) > p.rs_tm + float(wl)) p.rise = -lowest;
}

}   // namespace pxsfda
