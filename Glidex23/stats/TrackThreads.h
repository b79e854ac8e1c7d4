// Work over the records of a track table shared out over threads in contiguous ranges, the results
// handed back in the records' order, so whatever is summed or listed from them keeps that order.
#pragma once

#include <algorithm>
#include <exception>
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
            work(begin, end, results[std::size_t(p)]);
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

}  // namespace glidex
