// Internal to the platform layer (no toolkit header): the processor's vector state where control
// comes back from Qt to the programs.
//
// Qt's drawing and fill routines (QImage::fill, solid rectangles and lines, widget painting) can return
// with the upper halves of the AVX registers in use. Plain SSE code run after that, such as the
// programs' filters and fits, then pays a state-transition penalty on every instruction on many
// processors (several times slower). The layer clears the state at its boundary with Qt: after every
// event Qt delivers, at the start of every event handler, and on return from the layer's calls that
// make Qt draw or run events (canvas drawing through Qt, repaints, status-bar text, ProcessMessages,
// image conversions). The instruction runs only on processors with AVX.
#pragma once

namespace px {

inline void ClearUpperVectorState() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) asm volatile("vzeroupper" ::: "memory");
#endif
}

// Clears the state when the scope ends (also when it ends by an exception).
struct VectorStateGuard {
    VectorStateGuard() = default;
    VectorStateGuard(const VectorStateGuard&) = delete;
    VectorStateGuard& operator=(const VectorStateGuard&) = delete;
    ~VectorStateGuard() { ClearUpperVectorState(); }
};

}   // namespace px
