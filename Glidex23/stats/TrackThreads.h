// Work over the records of a track table shared out over threads in contiguous ranges, the results
// handed back in the records' order, so whatever is summed or listed from them keeps that order.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace glidex {

// Threads an analysis may use: the hardware's, at most 8.
inline int WorkerThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

// Splits [from, to) into contiguous ranges of at least minPerRange records (one range for small work),
// one per worker thread, and calls work(begin, end, result) for each on its own copy of `start`.
// Returns the results in range order. A range whose thread cannot be started runs on the caller;
// an exception from a range is thrown again after every range has ended.
template <class R, class Work>
std::vector<R> MapRanges(int from, int to, int minPerRange, const R& start, Work&& work) {
    const long long n = std::max(0LL, (long long)to - from);
    const int parts = int(std::clamp<long long>(n / std::max(minPerRange, 1), 1, WorkerThreads()));
    std::vector<R> results(std::size_t(parts), start);
    std::vector<std::exception_ptr> errors{std::size_t(parts)};
    auto range = [&](int p) {
        try {
            const int begin = int(from + n * p / parts), end = int(from + n * (p + 1) / parts);
            R own = start;   // worked on apart from the other ranges' results (no shared cache lines)
            work(begin, end, own);
            results[std::size_t(p)] = std::move(own);
        } catch (...) {
            errors[std::size_t(p)] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(parts));
    for (int p = 1; p < parts; ++p) {
        try {
            pool.emplace_back(range, p);
        } catch (const std::system_error&) {
            range(p);
        }
    }
    range(0);
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return results;
}

// Blocks 0 .. nBlocks-1 over up to `workers` threads (the caller among them), each taking the next
// block not yet taken, so a thread the machine holds back holds back no other: work(b, w) with w the
// worker's index, below the number of workers returned (fewer than asked when threads cannot be had).
// An exception from a block stops the taking of blocks and is thrown again once every worker has stopped.
template <class Work>
int ForBlocks(int nBlocks, int workers, Work&& work) {
    if (nBlocks <= 0) return 1;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex m;
    std::exception_ptr error;
    auto run = [&](int w) {
        try {
            for (int b; !stop.load(std::memory_order_relaxed) && (b = next.fetch_add(1)) < nBlocks;) work(b, w);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m);
            if (!error) error = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> pool;
    const int most = std::clamp(workers, 1, nBlocks);
    pool.reserve(std::size_t(most));
    for (int w = 1; w < most; ++w) {
        try {
            pool.emplace_back(run, w);
        } catch (const std::system_error&) {
            break;
        }
    }
    run(0);
    for (std::thread& t : pool) t.join();
    if (error) std::rethrow_exception(error);
    return int(pool.size()) + 1;
}

// Blocks 0 .. nBlocks-1 made over worker threads and taken in order: worker w runs produce(b, w, buffer)
// for blocks b = w, w + W, ... (W workers, the caller being worker 0), and consume(b, buffer) runs for
// b = 0, 1, ... one at a time, in order, on whichever worker has just finished the block next in line
// (so no thread has to be woken to take blocks). At most two blocks per worker wait, so the buffers
// stay bounded however many blocks there are. W is at most `workers`, fewer when threads cannot be had
// (1: everything on the caller); it is returned, and produce's worker index is below it. An exception
// from either side stops the work and is thrown again once every worker has stopped.
template <class Buf, class Produce, class Consume>
int OrderedBlocks(int nBlocks, int workers, Produce&& produce, Consume&& consume) {
    if (nBlocks <= 0) return 1;
    const int most = std::clamp(workers, 1, nBlocks);
    struct alignas(64) Slot {   // one cache line or more each: workers fill them side by side
        Buf buf{};
        bool full = false;
    };
    std::vector<Slot> slot(std::size_t(2 * most));
    std::mutex m;
    std::condition_variable cv;
    int W = 1, next = 0;   // W set once every thread that could be started runs
    bool go = false, stop = false, draining = false;
    std::exception_ptr error;
    auto work = [&](int w) {
        try {
            int n;
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return go; });
                n = W;
            }
            for (int b = w; b < nBlocks; b += n) {
                Slot& s = slot[std::size_t(b % (2 * n))];
                {
                    std::unique_lock<std::mutex> lock(m);
                    cv.wait(lock, [&] { return stop || !s.full; });
                    if (stop) return;
                }
                produce(b, w, s.buf);
                std::unique_lock<std::mutex> lock(m);
                s.full = true;
                if (draining || b != next) continue;
                draining = true;   // this worker takes every block ready in line
                while (!stop && slot[std::size_t(next % (2 * n))].full) {
                    Slot& t = slot[std::size_t(next % (2 * n))];
                    lock.unlock();
                    consume(next, t.buf);
                    lock.lock();
                    t.full = false;
                    ++next;
                    cv.notify_all();
                }
                draining = false;
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(m);
            if (!error) error = std::current_exception();
            stop = true;
            cv.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(most));
    for (int w = 1; w < most; ++w) {
        try {
            pool.emplace_back(work, w);
        } catch (const std::system_error&) {
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m);
        W = int(pool.size()) + 1;
        go = true;
        cv.notify_all();
    }
    work(0);
    for (std::thread& t : pool) t.join();
    if (error) std::rethrow_exception(error);
    return W;
}

}   // namespace glidex
