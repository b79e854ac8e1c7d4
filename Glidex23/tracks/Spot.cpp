#include "tracks/Spot.h"

#include <new>

namespace glidex {

bool PointArray::Allocate(std::size_t n) {
    Release();
    p_ = new (std::nothrow) float[n]();
    return p_ != nullptr;
}

bool SPOT::AllocatePoints(int n) {
    const std::size_t size = std::size_t(n < 0 ? 0 : n) + kPointPad;
    for (PointArray* a : {&I, &X, &Y, &Z, &iRed, &mob, &time})
        if (!a->Allocate(size)) return false;
    return true;
}

bool SPOT::AllocateIXY(int n) {
    const std::size_t size = std::size_t(n < 0 ? 0 : n) + kPointPad;
    for (PointArray* a : {&I, &X, &Y})
        if (!a->Allocate(size)) return false;
    return true;
}

namespace {
SPOT* DefaultAllocator(std::size_t records) { return new (std::nothrow) SPOT[records](); }
SpotTableAllocator gAllocator = &DefaultAllocator;
}  // namespace

void SetSpotTableAllocator(SpotTableAllocator a) { gAllocator = a ? a : &DefaultAllocator; }

SpotTable AllocateSpotTable() { return SpotTable(gAllocator(kTableRecords)); }

}  // namespace glidex
