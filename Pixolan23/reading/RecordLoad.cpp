#include "reading/RecordLoad.h"

#include <algorithm>
#include <new>
#include <vector>

#include "SysUtils.h"

namespace pxv {

namespace {

// acc[i] += counts[i]; built for wide vectors where the processor has them.
__attribute__((target_clones("avx2", "default")))
void AddCounts(std::uint32_t* acc, const WORD* counts, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) acc[i] += counts[i];
}

void SubtractCounts(std::uint32_t* acc, const WORD* counts, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) acc[i] -= counts[i];
}

}  // namespace

LoadResult LoadRecord(std::FILE* file, const RecordSlots& slots, const std::function<void(int)>& onFrame) {
    LoadResult res;
    Reader reader(file);
    const int maxFrames = static_cast<int>(std::min({slots.pixels.size(), slots.prm.size(), slots.addPrm.size(),
                                                     static_cast<std::size_t>(kMaxFrames)}));
    reader.SetMaxFrames(maxFrames);
    const std::size_t meanLen = std::min<std::size_t>(slots.mean.size(), kMaxFramePixels);
    // Exact sums per pixel: at most 10,000 counts below 65,536 each fit 32 bits.
    std::vector<std::uint32_t> sum;
    for (;;) {
        const int n = res.frames;
        PRM prm;
        ADD_PRM add;
        Status s = reader.NextHeader(prm, add);
        if (s != Status::Ok) {
            res.status = s;
            break;
        }
        const std::size_t count = static_cast<std::size_t>(prm.frSize);
        const std::size_t len = std::min(count, meanLen);
        std::unique_ptr<WORD[]> pixels(new (std::nothrow) WORD[std::max<std::size_t>(count, 1)]);
        try {
            if (sum.size() < len) sum.resize(len, 0);
        } catch (const std::bad_alloc&) {
            pixels.reset();
        }
        if (!pixels) {
            res.status = Status::OutOfMemory;
            break;
        }
        // The pieces are summed while they are still in the cache; a frame cut short is taken out again.
        struct Sum {
            std::uint32_t* acc;
            std::size_t len;
            std::size_t added = 0;
        } ctx{sum.data(), len};
        s = reader.NextPixels(prm, pixels.get(), [](void* c, const WORD* p, std::size_t at, std::size_t m) {
            Sum& sm = *static_cast<Sum*>(c);
            if (at >= sm.len) return;
            const std::size_t k = std::min(m, sm.len - at);
            AddCounts(sm.acc + at, p, k);
            sm.added = at + k;
        }, &ctx);
        if (s != Status::Ok) {
            SubtractCounts(sum.data(), pixels.get(), ctx.added);
            res.status = s;
            break;
        }
        slots.pixels[n] = std::move(pixels);
        slots.prm[n] = prm;
        slots.addPrm[n] = add;
        ++res.frames;
        if (onFrame) onFrame(n);
    }
    if (res.frames > 0) {
        const float k = static_cast<float>(res.frames);
        for (std::size_t i = 0; i < sum.size(); ++i) slots.mean[i] = static_cast<float>(sum[i]) / k;
        std::fill(slots.mean.begin() + static_cast<std::ptrdiff_t>(sum.size()),
                  slots.mean.begin() + static_cast<std::ptrdiff_t>(meanLen), 0.0f);
    }
    res.bytesRead = reader.Position();
    return res;
}

std::string LoadMessage(Status s) {
    if (s == Status::OutOfMemory) return "Can not alloc Main Buf";
    if (IsError(s)) return "Frame Read Error!!! Reading Aborted!!!";
    return {};
}

float FrameTimeS(const PRM& prm) { return static_cast<float>(prm.frTimeMs * 0.001); }

double MeanFrameIntervalS(std::span<const float> t) {
    double dT = 0.0;
    for (std::size_t n = 1; n < t.size(); ++n) dT += static_cast<double>(t[n] - t[n - 1]);
    if (t.size() > 1) dT /= static_cast<double>(t.size() - 1);
    return dT + 0.0001;
}

RecordChecks CheckRecord(std::span<PRM> prm, std::span<const float> timesS) {
    RecordChecks c;
    if (prm.empty()) return c;
    const std::int64_t f0 = prm[0].frSize;
    for (std::size_t j = 0; j < prm.size(); ++j) {
        PRM& h = prm[j];
        c.palSize = std::max(c.palSize, 1 << std::min<int>(h.bitsPix, 30));
        const std::int64_t fj = h.frSize;
        if (!(f0 == fj || f0 == 2 * fj || 2 * f0 == fj)) c.sizeWarning = true;
        if (j > 0 && j < timesS.size() && timesS[j - 1] > timesS[j]) c.timeWarning = true;
        if (h.X_nm_pix < 1.0f) {
            h.X_nm_pix = 1.0f;
            c.scaleWarning = true;
        }
        if (h.Y_nm_pix < 1.0f) {
            h.Y_nm_pix = h.X_nm_pix;
            c.scaleWarning = true;
        }
    }
    return c;
}

std::vector<std::string> RecordWarnings(const RecordChecks& c) {
    std::vector<std::string> w;
    if (c.sizeWarning) w.push_back("ERROR!!! - Some Frames have different X or Y sizes");
    if (c.timeWarning) w.push_back("ERROR!!! - Wrong Time Stamp Detected ");
    if (c.scaleWarning) w.push_back("ERROR!!! - Wrong Scale(s) Detected => NO Tracking");
    return w;
}

std::string RecordCaption(const std::string& filename, int frames, std::int64_t bytesRead) {
    const double mb = static_cast<double>(bytesRead / 100000) / 10.0;
    return "Pixolan - " + filename + " (" + std::to_string(frames) + " frames, " + FloatToStr(mb) + " Mb)";
}

}  // namespace pxv
