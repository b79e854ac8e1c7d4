#include "reading/RecordLoad.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "SysUtils.h"

namespace pxv {

namespace {

// acc[i] += counts[i]; built for wide vectors where the processor has them.
__attribute__((target_clones("avx2", "default"))) void AddCounts(std::uint32_t* acc, const WORD* counts,
                                                                 std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) acc[i] += counts[i];
}

// Exact per-pixel sums of complete frames (at most 10,000 counts below 65,536 each fit 32 bits).
// The sums are taken at the first frame and the first frame is added at once; from the second frame
// on they are added on a worker thread while the next frames are read (at once when no thread starts).
class FrameSummer {
public:
    explicit FrameSummer(std::size_t len) : len_(len) {}
    ~FrameSummer() { Finish(); }
    // Takes the zeroed sums if not yet done; false when there is no memory for them.
    bool Reserve() {
        if (!acc_)
            acc_.reset(static_cast<std::uint32_t*>(std::calloc(std::max<std::size_t>(len_, 1), sizeof(std::uint32_t))));
        return acc_ != nullptr;
    }

    // Adds the first n counts of a frame (after Reserve); the counts must stay valid until Finish.
    void Add(const WORD* counts, std::size_t n) {
        n = std::min(n, len_);
        used_ = std::max(used_, n);
        if (added_++ == 1) StartWorker();
        if (!worker_.joinable()) {
            AddCounts(acc_.get(), counts, n);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            queue_.push_back({counts, n});
        }
        cv_.notify_one();
    }
    // Waits for the worker; the sums of pixels 0 .. Used() - 1 (null when never reserved).
    const std::uint32_t* Finish() {
        if (worker_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_);
                done_ = true;
            }
            cv_.notify_one();
            worker_.join();
        }
        return acc_.get();
    }
    std::size_t Used() const { return used_; }

private:
    struct Job {
        const WORD* counts;
        std::size_t n;
    };
    void Run() {
        for (;;) {
            std::vector<Job> jobs;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [this] { return done_ || !queue_.empty(); });
                if (queue_.empty()) return;
                jobs.swap(queue_);
            }
            for (const Job& j : jobs) AddCounts(acc_.get(), j.counts, j.n);
        }
    }
    struct Free {
        void operator()(std::uint32_t* p) const { std::free(p); }
    };
    void StartWorker() {
        try {
            worker_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {}
    }
    std::unique_ptr<std::uint32_t, Free> acc_;
    std::size_t len_ = 0, used_ = 0;
    int added_ = 0;
    std::thread worker_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Job> queue_;
    bool done_ = false;
};

}   // namespace

LoadResult LoadRecord(std::FILE* file, const RecordSlots& slots, const std::function<void(int)>& onFrame) {
    LoadResult res;
    Reader reader(file);
    const int maxFrames = static_cast<int>(
        std::min({slots.pixels.size(), slots.prm.size(), slots.addPrm.size(), static_cast<std::size_t>(kMaxFrames)}));
    reader.SetMaxFrames(maxFrames);
    const std::size_t meanLen = std::min<std::size_t>(slots.mean.size(), kMaxFramePixels);
    FrameSummer summer(meanLen);
    FrameAllocator store;
    for (;;) {
        PRM prm;
        ADD_PRM add;
        Status s = reader.NextHeader(prm, add);
        if (s != Status::Ok) {
            res.status = s;
            break;
        }
        const std::size_t count = static_cast<std::size_t>(prm.frSize);
        FrameBuf pixels = store.Take(count);
        if (!pixels || !summer.Reserve()) {
            res.status = Status::OutOfMemory;
            break;
        }
        s = reader.NextPixels(prm, pixels.get());
        if (s != Status::Ok) {
            res.status = s;
            break;
        }
        // The slot keeps the pixels alive while the summer reads them.
        const int n = res.frames;
        summer.Add(pixels.get(), count);
        slots.pixels[n] = std::move(pixels);
        slots.prm[n] = prm;
        slots.addPrm[n] = add;
        ++res.frames;
        if (onFrame) onFrame(n);
    }
    const std::uint32_t* sum = summer.Finish();
    if (res.frames > 0) {
        ReleaseFrom(slots.pixels, static_cast<std::size_t>(res.frames));
        const float k = static_cast<float>(res.frames);
        const std::size_t used = summer.Used();
        for (std::size_t i = 0; i < used; ++i) slots.mean[i] = static_cast<float>(sum[i]) / k;
        std::fill(slots.mean.begin() + static_cast<std::ptrdiff_t>(used),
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
        // below 1 nm, NaN and infinity alike (a NaN scale would pass every later comparison)
        auto bad = [](float v) { return !(v >= 1.0f) || !std::isfinite(v); };
        if (bad(h.X_nm_pix)) {
            h.X_nm_pix = 1.0f;
            c.scaleWarning = true;
        }
        if (bad(h.Y_nm_pix)) {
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

}   // namespace pxv
