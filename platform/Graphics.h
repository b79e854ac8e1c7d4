// Bitmaps and canvas drawing: pen, brush, font, lines, shapes, text, pixel access and BMP files.
//
// Drawing model (as the programs expect it):
// - Coordinates are bitmap pixels, (0,0) top-left. Right and bottom edges of rectangles are exclusive.
// - LineTo leaves out its end pixel, so chains of lines touch every joint once (XOR chains stay exact).
// - Pen.Mode (pmCopy, pmXor, pmNot, ...) applies to lines and to shape outlines and fills;
//   FillRect/FrameRect, text, Draw and Pixels ignore it.
// - Everything is clipped to ClipRect (the whole bitmap by default); no call writes outside the buffer.
// - Canvas colours are TColor (0x00BBGGRR); scan-line pixels of 32-bit bitmaps are 0x00RRGGBB words.
#pragma once

#include "PixelRows.h"
#include "SysUtils.h"
#include "Types.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TBitmap;
class TCanvas;

// clang-format off
class EInvalidGraphic : public Exception { public: using Exception::Exception; };   // bad or unsupported picture
class EOutOfResources : public Exception { public: using Exception::Exception; };   // a bitmap too large to hold
// clang-format on

// pf1bit, pf4bit, pf15bit and pf16bit are accepted and stored as pf32bit.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster operations of the pen against the pixels drawn over (P pen, D destination).
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle { bsSolid, bsClear };
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFontStyles {
    unsigned bits = 0;
    constexpr TFontStyles() = default;
    constexpr TFontStyles(TFontStyle f) : bits(f) {}
    constexpr bool Contains(TFontStyle f) const { return (bits & f) != 0; }
    constexpr TFontStyles operator<<(TFontStyle f) const {
        TFontStyles s = *this;
        s.bits |= f;
        return s;
    }
    constexpr TFontStyles operator>>(TFontStyle f) const {
        TFontStyles s = *this;
        s.bits &= ~unsigned(f);
        return s;
    }
    friend constexpr bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

// Block-transfer operations of CopyRect (S source, D destination).
enum TCopyMode { cmSrcCopy, cmSrcInvert, cmSrcAnd, cmSrcPaint, cmNotSrcCopy, cmDstInvert, cmBlackness, cmWhiteness };

class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;   // pixels; 0 and below draw as 1
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    void Assign(const TPen* p) {
        if (p) *this = *p;
    }
};

class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    void Assign(const TBrush* b) {
        if (b) *this = *b;
    }
};

// Size is in points at 96 dpi; Height in pixels, negative for the em height (Height = -Size*96/72, rounded).
// A positive Height asks for that cell height (ascent + descent).
class TFont {
public:
    TFont() = default;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    String Name = "MS Sans Serif";
    TColor Color = clWindowText;
    TFontStyles Style;
    int GetSize() const;
    void SetSize(int points);
    int GetHeight() const { return height_; }
    void SetHeight(int h) { height_ = h; }
    TProperty<TFont, int, &TFont::GetSize, &TFont::SetSize> Size{this};
    TProperty<TFont, int, &TFont::GetHeight, &TFont::SetHeight> Height{this};
    void Assign(const TFont* f);

private:
    int height_ = -11;   // 8 points
};

class TCanvas : public TObject {
public:
    // Pixels[x][y]: read gives the TColor of the pixel (-1 outside the clip area), write sets it.
    class TPixelRef {
    public:
        TPixelRef(TCanvas* c, int x, int y) : c_(c), x_(x), y_(y) {}
        operator TColor() const;
        TPixelRef& operator=(TColor color);
        TPixelRef& operator=(const TPixelRef& other) { return *this = TColor(other); }

    private:
        TCanvas* c_;
        int x_, y_;
    };
    class TPixelColumn {
    public:
        TPixelColumn(TCanvas* c, int x) : c_(c), x_(x) {}
        TPixelRef operator[](int y) const { return TPixelRef(c_, x_, y); }

    private:
        TCanvas* c_;
        int x_;
    };
    class TPixels {
    public:
        explicit TPixels(TCanvas* c) : c_(c) {}
        TPixelColumn operator[](int x) const { return TPixelColumn(c_, x); }

    private:
        TCanvas* c_;
    };

    explicit TCanvas(TBitmap* target);
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBitmap* Target() const { return target_; }   // the bitmap drawn into

    // Called after every call that changes pixels.
    std::function<void()> OnChange;
    void Changed();

    TPen* const Pen;
    TBrush* const Brush;
    TFont* const Font;
    TCopyMode CopyMode = cmSrcCopy;

    TPoint GetPenPos() const { return penPos_; }
    void SetPenPos(TPoint p) { penPos_ = p; }
    TProperty<TCanvas, TPoint, &TCanvas::GetPenPos, &TCanvas::SetPenPos> PenPos{this};
    // Drawing is limited to ClipRect intersected with the bitmap; an empty rectangle means the whole bitmap.
    TRect GetClipRect() const;
    void SetClipRect(TRect r);
    TProperty<TCanvas, TRect, &TCanvas::GetClipRect, &TCanvas::SetClipRect> ClipRect{this};
    TPixels Pixels{this};

    void MoveTo(int x, int y);
    void LineTo(int x, int y);   // from PenPos, end pixel left out; PenPos becomes (x, y)
    void Polyline(const TPoint* points, int count);
    void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), int(points.size())); }
    void Polygon(const TPoint* points, int count);   // closed, filled (odd-even) with the brush
    void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), int(points.size())); }

    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);    // brush only
    void FrameRect(const TRect& r);   // 1-pixel border in the brush colour
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH);
    // Ellipse inscribed in (x1,y1)-(x2,y2), counter-clockwise from the ray centre->(x3,y3) to the ray
    // centre->(x4,y4); equal rays give the whole ellipse.
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    // Text at (x, y) = top-left of the text cell, in Font.Color, on an opaque box in the brush colour
    // unless the brush is clear. PenPos moves to (x + TextWidth, y).
    void TextOut(int x, int y, const String& text);
    void TextRect(const TRect& r, int x, int y, const String& text);   // clipped to r
    int TextWidth(const String& text);
    int TextHeight(const String& text);
    TPoint TextExtent(const String& text);   // (width, height)

    void Draw(int x, int y, const TBitmap* bmp);
    void StretchDraw(const TRect& dest, const TBitmap* bmp);
    // Copies src's srcRect onto dest, scaling (nearest pixel) and mirroring when the sizes or signs differ;
    // uses CopyMode.
    void CopyRect(const TRect& dest, TCanvas* src, const TRect& srcRect);

    struct Impl;

private:
    friend struct Impl;
    TBitmap* target_;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
    TRect clip_;
    std::vector<String>* recorder_ = nullptr;   // px::test::SetRecorder (TestHooks.h)
    bool rasterise_ = true;
};

class TBitmap : public TObject {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = pf32bit);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    TCanvas* const Canvas;   // the same object for the bitmap's whole life

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    // Keeps the overlapping top-left content; new pixels are white (palette index 255 for 8 bits).
    void SetSize(int w, int h);
    TPixelFormat GetPixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat f);   // converts the pixels
    TProperty<TBitmap, int, &TBitmap::GetWidth, &TBitmap::SetWidth> Width{this};
    TProperty<TBitmap, int, &TBitmap::GetHeight, &TBitmap::SetHeight> Height{this};
    TProperty<TBitmap, TPixelFormat, &TBitmap::GetPixelFormat, &TBitmap::SetPixelFormat> PixelFormat{this};
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Row `row` (0 = top): 8 bits: palette indexes; 24 bits: B,G,R bytes; 32 bits: 0x00RRGGBB words.
    // A row outside the bitmap throws EInvalidGraphic.
    void* ScanLine(int row);
    const void* ScanLine(int row) const;
    int Stride() const { return stride_; }   // bytes between rows (rows padded to 4 bytes)
    int BitsPerPixel() const;                // 8, 24 or 32
    // The rows and the palette as plain memory (as ScanLine gives them), for code without the toolkit.
    px::PixelRows Rows();

    // Palette of 8-bit bitmaps (grey ramp by default): 0x00RRGGBB words.
    DWORD GetPaletteColor(int index) const;
    void SetPaletteColor(int index, DWORD rgb);
    int NearestPaletteIndex(DWORD rgb) const;   // closest palette entry to a 0x00RRGGBB colour

    // Uncompressed BMP of 8, 24 or 32 bits. Errors throw EFOpenError / EFCreateError / EWriteError /
    // EInvalidGraphic; a failed load leaves the bitmap unchanged.
    void SaveToFile(const String& fileName) const;
    void LoadFromFile(const String& fileName);
    std::vector<BYTE> SaveToBytes() const;
    void LoadFromBytes(const std::vector<BYTE>& data, const String& nameForMessages = "");

    void Assign(const TBitmap* src);   // size, pixel format, palette and pixels

private:
    friend struct TCanvas::Impl;
    void Reallocate(int w, int h, TPixelFormat f, bool keep);
    // The pixels, filled white on first use: a large bitmap that is never drawn costs no memory traffic.
    BYTE* Bits() const;
    // Storage whose bytes start uninitialised (untouched pages stay unmapped until first written).
    template <class T>
    struct RawAllocator {
        using value_type = T;
        RawAllocator() = default;
        template <class U>
        RawAllocator(const RawAllocator<U>&) {}
        T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
        void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
        template <class U>
        void construct(U*) noexcept {}
        template <class U, class... A>
        void construct(U* p, A&&... a) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
        friend bool operator==(const RawAllocator&, const RawAllocator&) { return true; }
    };
    std::unique_ptr<TCanvas> canvas_;
    int width_ = 0, height_ = 0, stride_ = 0;
    TPixelFormat format_ = pf32bit;
    mutable std::vector<BYTE, RawAllocator<BYTE>> bits_;
    mutable bool blank_ = false;   // bits_ not yet filled white
    std::array<DWORD, 256> palette_{};
};
