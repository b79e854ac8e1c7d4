// TBitmap storage and pixel-format conversion.
#include "Graphics.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxSide = 65536;
constexpr long long kMaxBytes = 1LL << 31;

TPixelFormat Stored(TPixelFormat f) { return f == pf8bit || f == pf24bit ? f : pf32bit; }

int Bpp(TPixelFormat f) { return f == pf8bit ? 8 : f == pf24bit ? 24 : 32; }

// Rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bit gives (72+31)/32 = 3
// words, which is 12 bytes: 9 bytes of pixels and 3 bytes of padding. The long long keeps w*Bpp
// from overflowing for wide bitmaps.
int StrideOf(int w, TPixelFormat f) { return int(((long long)w * Bpp(f) + 31) / 32 * 4); }

// New pixels are white; the row padding is 0.
void FillWhite(BYTE* bits, int w, int h, int stride, TPixelFormat f) {
    if (!bits || stride <= 0) return;   // no pixels (a width of 0)
    const size_t rowBytes = size_t(w) * size_t(Bpp(f) / 8);
    for (size_t y = 0; y < size_t(h); ++y) {
        BYTE* row = bits + y * size_t(stride);
        if (f == pf32bit) {
            const DWORD white = 0x00FFFFFFu;
            // memcpy writes each DWORD without needing the row to be 4-byte aligned.
            for (size_t i = 0; i < rowBytes; i += 4) std::memcpy(row + i, &white, 4);
        } else {
            std::memset(row, 255, rowBytes);
        }
        std::memset(row + rowBytes, 0, size_t(stride) - rowBytes);
    }
}

}   // namespace

// Squared RGB distance; the first of equal entries wins.
static int Nearest(const std::array<DWORD, 256>& pal, DWORD rgb) {
    int best = 0;
    // bestD of -1 means no entry has been taken yet. The strict < keeps the earlier of equal
    // entries, and an exact match ends the scan.
    long long bestD = -1;
    for (int i = 0; i < 256; ++i) {
        long long dr = int((pal[i] >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
        long long dg = int((pal[i] >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
        long long db = int(pal[i] & 0xFF) - int(rgb & 0xFF);
        long long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

TBitmap::TBitmap() : Canvas(new TCanvas(this)) {
    // canvas_ takes ownership of the canvas made for this bitmap. The default palette is a grey
    // ramp: entry i is i*0x010101, so entry 128 is 0x808080.
    canvas_.reset(Canvas);
    for (int i = 0; i < 256; ++i) palette_[size_t(i)] = DWORD(i) * 0x010101u;
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : TBitmap() {
    // The delegated constructor sets up the canvas and palette first. format_ is set before
    // SetSize so the first allocation uses the requested format.
    format_ = Stored(format);
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;

int TBitmap::BitsPerPixel() const { return Bpp(format_); }

void TBitmap::Reallocate(int w, int h, TPixelFormat f, bool keep) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    f = Stored(f);
    // The limits are checked before any allocation. The stride*height product is done in long long
    // so it cannot wrap.
    if (w > kMaxSide || h > kMaxSide || (long long)StrideOf(w, f) * h > kMaxBytes)
        throw EOutOfResources("Bitmap of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large");
    int stride = StrideOf(w, f);
    std::vector<BYTE, RawAllocator<BYTE>> bits;
    // A failed allocation leaves the bitmap unchanged, because no member is touched until the swap
    // below.
    try {
        bits.resize(size_t(stride) * size_t(h));
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Not enough memory for a bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                              " pixels");
    }
    // Old pixels are converted only when asked, when the old content was ever materialised, and
    // when both sizes are non-zero. Otherwise the new buffer stays blank.
    const bool copy = keep && !blank_ && width_ > 0 && height_ > 0 && w > 0 && h > 0;
    if (copy) {
        // The whole new buffer is made white first, so area beyond the old size is white and
        // padding is 0. Then only the overlapping cw x ch block is converted.
        FillWhite(bits.data(), w, h, stride, f);
        int cw = std::min(w, width_), ch = std::min(h, height_);
        for (int y = 0; y < ch; ++y) {
            const BYTE* s = bits_.data() + size_t(y) * size_t(stride_);
            BYTE* d = bits.data() + size_t(y) * size_t(stride);
            for (int x = 0; x < cw; ++x) {
                DWORD rgb;
                // Each old pixel is decoded to 0xRRGGBB: 8 bit through the palette, 24 bit from
                // bytes stored blue first, 32 bit from its low three bytes.
                if (format_ == pf8bit) rgb = palette_[s[x]];
                else if (format_ == pf24bit)
                    rgb = DWORD(s[3 * x]) | DWORD(s[3 * x + 1]) << 8 | DWORD(s[3 * x + 2]) << 16;
                else {
                    DWORD v;
                    std::memcpy(&v, s + 4 * x, 4);
                    rgb = v & 0xFFFFFFu;
                }
                // 8 bit to 8 bit keeps the index. Any other source is matched by Nearest, which
                // scans up to 256 entries per pixel.
                if (f == pf8bit) d[x] = format_ == pf8bit ? s[x] : BYTE(Nearest(palette_, rgb));
                else if (f == pf24bit) {
                    d[3 * x] = BYTE(rgb);
                    d[3 * x + 1] = BYTE(rgb >> 8);
                    d[3 * x + 2] = BYTE(rgb >> 16);
                } else std::memcpy(d + 4 * x, &rgb, 4);
            }
        }
    }
    // With no copy, the pixels are left unwritten. Bits() fills them white on first access.
    blank_ = !copy;
    bits_.swap(bits);
    width_ = w;
    height_ = h;
    stride_ = stride;
    format_ = f;
}

void TBitmap::SetSize(int w, int h) {
    // Clamped sizes are compared, so SetSize(-3, 0) on a 0 x 0 bitmap does nothing.
    if (std::max(w, 0) == width_ && std::max(h, 0) == height_) return;
    Reallocate(w, h, format_, true);
}

void TBitmap::SetPixelFormat(TPixelFormat f) {
    // Comparing Stored(f) makes a request for a format that maps to the current one a no-op.
    if (Stored(f) == format_) return;
    Reallocate(width_, height_, f, true);
}

void* TBitmap::ScanLine(int row) {
    // An empty bitmap has no valid row, so every index throws.
    if (row < 0 || row >= height_) throw EInvalidGraphic("Scan line index out of range");
    return Bits() + size_t(row) * size_t(stride_);
}

BYTE* TBitmap::Bits() const {
    // A blank buffer is filled white on first access, even through this const method.
    if (blank_) {
        FillWhite(bits_.data(), width_, height_, stride_, format_);
        blank_ = false;
    }
    return bits_.data();
}

// Forwards to the non-const overload, which may fill a blank bitmap.
const void* TBitmap::ScanLine(int row) const { return const_cast<TBitmap*>(this)->ScanLine(row); }

px::PixelRows TBitmap::Rows() {
    px::PixelRows r;
    // Bits() materialises a blank bitmap before its pointer is handed out. palette points into
    // this bitmap's own array.
    r.bits = Bits();
    r.stride = stride_;
    r.width = width_;
    r.height = height_;
    r.bitsPerPixel = BitsPerPixel();
    r.palette = palette_.data();
    return r;
}

// The index wraps to 8 bits: 257 reads entry 1, and -1 reads entry 255.
DWORD TBitmap::GetPaletteColor(int index) const { return palette_[size_t(index & 0xFF)]; }
void TBitmap::SetPaletteColor(int index, DWORD rgb) { palette_[size_t(index & 0xFF)] = rgb & 0xFFFFFFu; }

int TBitmap::NearestPaletteIndex(DWORD rgb) const { return Nearest(palette_, rgb & 0xFFFFFFu); }

void TBitmap::Assign(const TBitmap* src) {
    if (!src || src == this) return;
    // For a blank source only the size is taken. This bitmap is marked blank, so its old bytes are
    // overwritten with white on first access instead of copied.
    if (src->blank_) {
        bits_.resize(src->bits_.size());
        blank_ = true;
    } else {
        bits_ = src->bits_;
        blank_ = false;
    }
    width_ = src->width_;
    height_ = src->height_;
    stride_ = src->stride_;
    format_ = src->format_;
    palette_ = src->palette_;
    // The canvas is notified only after every field matches the source.
    Canvas->Changed();
}
