#include "tracks/Spot.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "HugePages.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLIDEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIDEX_ASAN 1
#endif
#endif
#ifdef GLIDEX_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace glidex {

// Memory of `size` bytes from `data` on, `used` of them handed out, zero where not yet handed out
// except below `dirty`: either mapped on its own (`mapped`: the mapping is those bytes, the header
// apart) or allocated zeroed together with its header.
struct PointBlock {
    std::atomic<long> holds{0};
    bool mapped = false;
    char* data = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    std::size_t populated = 0;   // bytes from data on whose pages have been filled in
    std::size_t dirty = 0;       // bytes from data on that may hold values of earlier records
};

namespace {

constexpr std::size_t kArrays = 7;   // I, X, Y, Z, iRed, mob, time
constexpr std::size_t kHugePage = px::kHugePageBytes;
constexpr std::size_t kHeaderBytes = (sizeof(PointBlock) + 63) / 64 * 64;
#ifdef GLIDEX_ASAN
constexpr std::size_t kGuardFloats = 4;   // between two arrays, poisoned
void Poison(const void* p, std::size_t n) { __asan_poison_memory_region(p, n); }
void Unpoison(const void* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
constexpr std::size_t kGuardFloats = 0;
void Poison(const void*, std::size_t) {}
void Unpoison(const void*, std::size_t) {}
#endif

std::atomic<long> gBlocksAlive{0};
std::atomic<PointBlockHook> gHook{nullptr};

bool Allowed(std::size_t bytes) {
    const PointBlockHook h = gHook.load(std::memory_order_relaxed);
    return !h || h(bytes);
}

std::size_t PageSize() {
    static const std::size_t page = [] {
        const long p = ::sysconf(_SC_PAGESIZE);
        return p > 0 ? std::size_t(p) : std::size_t(4096);
    }();
    return page;
}

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// A record's storage: the seven arrays of len + kPointPad floats, then the room for its kept MSD (the
// MSD window, 60 % of the points, rounded up; a longer one is kept apart), each part at 16 bytes (the
// alignment the arrays had as separate allocations) and followed by the guard of a sanitized build.
std::size_t Stride(int len) { return RoundUp(std::size_t(std::max(len, 0)) + kPointPad, 4) + kGuardFloats; }
std::size_t RoomValues(int len) { return (3 * std::size_t(std::max(len, 0)) + 4) / 5; }
std::size_t RoomFloats(int len) { return RoundUp(RoomValues(len), 4) + kGuardFloats; }
std::size_t RecordFloats(int len) { return kArrays * Stride(len) + RoomFloats(len); }

// A block with its header in front, as one zeroed allocation: a record's own storage.
PointBlock* OwnBlock(std::size_t bytes) {
    if (!Allowed(bytes)) return nullptr;
    void* m = std::calloc(1, kHeaderBytes + bytes);
    if (!m) return nullptr;
    auto* b = new (m) PointBlock;
    b->data = static_cast<char*>(m) + kHeaderBytes;
    b->size = bytes;
    Poison(b->data, bytes);
    gBlocksAlive.fetch_add(1, std::memory_order_relaxed);
    return b;
}

// Mapped blocks whose last holder let go, kept with their pages for later arenas (so that a set read
// again does not have its memory filled in anew page by page), up to kCachedBytes; the rest is given
// back. Never destroyed: records may let go of their blocks while the process ends.
constexpr std::size_t kCachedBytes = std::size_t(1) << 30;
struct BlockCache {
    std::mutex lock;
    std::vector<PointBlock*> blocks;
    std::size_t bytes = 0;
};
BlockCache& Cache() {
    static BlockCache* c = new BlockCache;
    return *c;
}

// A kept block of at least `bytes`: the smallest of at least `want`, else the largest; null when none.
PointBlock* CachedBlock(std::size_t want, std::size_t bytes) {
    BlockCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.lock);
    const std::size_t none = c.blocks.size();
    std::size_t best = none;
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        const std::size_t size = c.blocks[i]->size;
        if (size < bytes) continue;
        const std::size_t bestSize = best == none ? 0 : c.blocks[best]->size;
        if (best == none || (bestSize >= want ? size >= want && size < bestSize : size > bestSize)) best = i;
    }
    if (best == none) return nullptr;
    PointBlock* b = c.blocks[best];
    c.blocks.erase(c.blocks.begin() + std::ptrdiff_t(best));
    c.bytes -= b->size;
    b->used = 0;
    return b;
}

// A block of at least `bytes`: a kept one, or fresh anonymous pages (zero already), at huge-page
// boundaries when it spans several.
PointBlock* MappedBlock(std::size_t want, std::size_t bytes) {
    if (!Allowed(bytes)) return nullptr;
    if (PointBlock* b = CachedBlock(want, bytes)) {
        gBlocksAlive.fetch_add(1, std::memory_order_relaxed);
        return b;
    }
    auto* b = new (std::nothrow) PointBlock;
    if (!b) return nullptr;
    bytes = std::max(want, bytes);
    const bool huge = bytes >= 2 * kHugePage;
    const std::size_t size = RoundUp(bytes, huge ? kHugePage : PageSize());
    void* m = huge ? px::MapHugePages(size)
                   : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (!m || m == MAP_FAILED) {
        delete b;
        return nullptr;
    }
    b->mapped = true;
    b->data = static_cast<char*>(m);
    b->size = size;
    Poison(b->data, size);
    gBlocksAlive.fetch_add(1, std::memory_order_relaxed);
    return b;
}

// Keeps a mapped block no record holds for later arenas, or gives it back when it is smaller than an
// arena's first block or the cache is full.
void CacheOrUnmap(PointBlock* b) {
    Poison(b->data, b->size);
    if (b->size >= PointArena::kFirstBlockBytes) {
        BlockCache& c = Cache();
        std::lock_guard<std::mutex> lock(c.lock);
        if (c.bytes + b->size <= kCachedBytes) {
            try {
                c.blocks.push_back(b);
                c.bytes += b->size;
                return;
            } catch (const std::bad_alloc&) {}
        }
    }
    Unpoison(b->data, b->size);
    ::munmap(b->data, b->size);
    delete b;
}

void FreeBlock(PointBlock* b) {
    gBlocksAlive.fetch_sub(1, std::memory_order_relaxed);
    if (b->mapped) {
        b->dirty = std::max(b->dirty, b->used);
        CacheOrUnmap(b);
        return;
    }
    Unpoison(b->data, b->size);
    b->~PointBlock();
    std::free(b);
}

// Fills in the pages of a mapped block a step beyond its used end (a huge page in blocks of huge
// pages, else 64 kB), so that writing the records meets no page faults (one call per step in place of
// one fault per page); where the kernel cannot, the pages are filled in as they are first written.
void Populate(PointBlock* b) {
    if (!b->mapped || b->used <= b->populated) return;
    const std::size_t step = b->size >= 2 * kHugePage ? kHugePage : std::size_t(64) << 10;
    const std::size_t to = std::min(b->size, RoundUp(b->used, step));
#ifdef MADV_POPULATE_WRITE
    (void)::madvise(b->data + b->populated, to - b->populated, MADV_POPULATE_WRITE);
#endif
    b->populated = to;
}

// Cuts the pages of a mapped block beyond what was handed out off into a block of their own, kept for
// later arenas (or given back).
void TrimBlock(PointBlock* b) {
    if (!b->mapped) return;
    const std::size_t keep = RoundUp(b->used, PageSize());
    if (keep >= b->size) return;
    auto* tail = new (std::nothrow) PointBlock;
    if (tail) {
        tail->mapped = true;
        tail->data = b->data + keep;
        tail->size = b->size - keep;
        tail->populated = b->populated > keep ? b->populated - keep : 0;
        tail->dirty = b->dirty > keep ? b->dirty - keep : 0;
        CacheOrUnmap(tail);
    } else {
        Unpoison(b->data + keep, b->size - keep);
        ::munmap(b->data + keep, b->size - keep);
    }
    b->size = keep;
    b->populated = std::min(b->populated, keep);
    b->dirty = std::min(b->dirty, keep);
}

}   // namespace

void PointHold::Release() {
    if (b_ && b_->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeBlock(b_);
    b_ = nullptr;
}

long PointBlocksAlive() { return gBlocksAlive.load(std::memory_order_relaxed); }

void SetPointBlockHook(PointBlockHook hook) { gHook.store(hook, std::memory_order_relaxed); }

float* PointArena::Take(std::size_t floats, PointHold& hold) {
    const std::size_t bytes = floats * sizeof(float);
    if (!block_ || block_->size - block_->used < bytes) {
        const std::size_t want = std::clamp(handedOut_, kFirstBlockBytes, kMaxBlockBytes);
        PointBlock* b = MappedBlock(want, bytes);
        if (!b && want > bytes) b = MappedBlock(bytes, bytes);
        if (!b) return nullptr;
        Close();
        b->holds.store(1, std::memory_order_relaxed);   // the arena's own hold
        block_ = b;
    }
    char* p = block_->data + block_->used;
    block_->used += bytes;
    handedOut_ += bytes;
    Populate(block_);
    if (p < block_->data + block_->dirty) {   // values of earlier records: zeroed as a fresh page is
        const std::size_t n = std::min(block_->used, block_->dirty) - std::size_t(p - block_->data);
        Unpoison(p, n);
        std::memset(p, 0, n);
        Poison(p, n);
    }
    block_->holds.fetch_add(1, std::memory_order_relaxed);
    hold.Release();
    hold.b_ = block_;
    return reinterpret_cast<float*>(p);
}

void PointArena::Close() {
    if (!block_) return;
    TrimBlock(block_);
    PointHold own;
    own.b_ = block_;   // let go of the arena's hold
    block_ = nullptr;
}

PointArena::~PointArena() { Close(); }

void SPOT::PlacePoints(float* p, int len) {
    const std::size_t n = std::size_t(std::max(len, 0)) + kPointPad;
    float* at = p;
    for (PointArray* a : {&I, &X, &Y, &Z, &iRed, &mob, &time}) {
        Unpoison(at, n * sizeof(float));
        a->p_ = at;
        at += Stride(len);
    }
    Unpoison(at, RoomValues(len) * sizeof(float));
    keptMsd.msd_um2.SetRoom(at, RoomValues(len));
}

void SPOT::ReleasePoints() {
    if (!points.b_) return;   // no storage: the arrays are null
    for (PointArray* a : {&I, &X, &Y, &Z, &iRed, &mob, &time}) a->p_ = nullptr;
    keptMsd.msd_um2.SetRoom(nullptr, 0);
    points.Release();
}

bool SPOT::AllocatePoints(int n) {
    ReleasePoints();
    PointBlock* b = OwnBlock(RecordFloats(n) * sizeof(float));
    if (!b) return false;
    b->holds.store(1, std::memory_order_relaxed);
    b->used = b->size;
    points.b_ = b;
    PlacePoints(reinterpret_cast<float*>(b->data), n);
    return true;
}

bool SPOT::AllocatePoints(int n, PointArena& arena) {
    ReleasePoints();
    float* p = arena.Take(RecordFloats(n), points);
    if (!p) return false;
    PlacePoints(p, n);
    return true;
}

namespace {
SPOT* DefaultAllocator(std::size_t records) { return new (std::nothrow) SPOT[records](); }
SpotTableAllocator gAllocator = &DefaultAllocator;
}   // namespace

void SetSpotTableAllocator(SpotTableAllocator a) { gAllocator = a ? a : &DefaultAllocator; }

SpotTable AllocateSpotTable() { return SpotTable(gAllocator(kTableRecords)); }

}   // namespace glidex
