// The MSD per lag of a track as its last measure pass computed it, with what it was computed from, so
// the averaged MSD curve can be formed without computing every MSD from the points again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glidex {

// Values kept for a track: in room set aside beside its points, or in storage of their own when they
// need more than that room. Moving leaves the source empty.
class KeptValues {
public:
    KeptValues() = default;
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;
    KeptValues(KeptValues&& o) noexcept
        : room_(o.room_), roomSize_(o.roomSize_), size_(o.size_), own_(std::move(o.own_)) {
        o.Forget();
    }
    KeptValues& operator=(KeptValues&& o) noexcept {
        if (this != &o) {
            room_ = o.room_;
            roomSize_ = o.roomSize_;
            size_ = o.size_;
            own_ = std::move(o.own_);
            o.Forget();
        }
        return *this;
    }

    const float* data() const { return size_ <= roomSize_ ? room_ : own_.data(); }
    float* data() { return size_ <= roomSize_ ? room_ : own_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    float& operator[](std::size_t i) { return data()[i]; }
    float operator[](std::size_t i) const { return data()[i]; }

    void clear() { size_ = 0; }
    void assign(const float* first, const float* last) {
        const std::size_t n = std::size_t(last - first);
        if (n > roomSize_) own_.assign(first, last);
        else std::copy(first, last, room_);
        size_ = n;
    }
    // The room beside the points (null, 0: none); the values held are dropped.
    void SetRoom(float* room, std::size_t n) {
        room_ = room;
        roomSize_ = room ? n : 0;
        size_ = 0;
    }

private:
    void Forget() {
        room_ = nullptr;
        roomSize_ = size_ = 0;
    }
    float* room_ = nullptr;
    std::size_t roomSize_ = 0;
    std::size_t size_ = 0;
    std::vector<float> own_;
};

struct KeptMsd {
    KeptValues msd_um2;         // [0] = 0, [L] = MSD at lag L for L = 1 .. W - 1
    const float* x = nullptr;   // the point arrays the values were computed from
    const float* y = nullptr;
    const float* z = nullptr;        // null: two-dimensional
    int len = -1;                    // track length at that time
    bool independentPairs = false;   // stride rule at that time
    std::uint64_t fingerprint = 0;   // of the coordinates of points 0 .. W - 1
    // The track's Dlat formed from these values, and the interval and mode it was formed with.
    bool dlatKept = false;
    float dlatInterval = 0;    // dT passed
    double dlatTimeUnit = 0;   // dTime · timeMult of the frame-time table
    bool dlatSlope = false;    // UseMSDslope
    int dlatFitTo = 0;         // fitMSDupTo
    double dlat = 0;
};

}   // namespace glidex
