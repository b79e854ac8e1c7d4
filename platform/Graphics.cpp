// TCanvas: drawing into a TBitmap.
//
// Pixels are always written by this file: 1-pixel lines and rectangles by our own rasteriser, curved
// shapes and wide pens by Qt into a coverage mask that is then applied here with the pen mode, text
// by Qt into a mask of coverage levels that is blended here. So every pen mode works on every pixel
// format, nothing outside the clip area is touched, and the unused top byte of 32-bit pixels stays 0.
#include "Graphics.h"
#include "QtGlue.h"
#include "TestHooks.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

using i64 = long long;
using i128 = __int128;

// Used only by RayAngle, which turns the radians from atan2 into the degrees that QPainterPath arc
// calls take.
constexpr double kPi = 3.14159265358979323846;

// While `on` is set, TextExtent reports charWidth per character and this fixed height without
// asking any font. There is one global for every canvas: px::test::SetFixedFontMetrics fills it
// and ResetFontMetrics clears it.
struct FixedMetrics {
    bool on = false;
    int charWidth = 0, height = 0;
} g_fixed;

// Combines the pen value p with the destination value d, bit by bit, for each pen mode. Both are
// physical values: a palette index at 8 bits, an RGB word otherwise. Callers mask the result with
// Surface::Mask, so all-ones from pmWhite or pmNot becomes 0xFF or 0xFFFFFF. Example with pmXor:
// p=0x00FF00 and d=0x0000FF give 0x00FFFF, and a second pass with the same pen gives back d.
DWORD Rop2(TPenMode m, DWORD p, DWORD d) {
    switch (m) {
    case pmBlack: return 0;
    case pmWhite: return ~DWORD(0);
    case pmNop: return d;
    case pmNot: return ~d;
    case pmCopy: return p;
    case pmNotCopy: return ~p;
    case pmMergePenNot: return p | ~d;
    case pmMaskPenNot: return p & ~d;
    case pmMergeNotPen: return ~p | d;
    case pmMaskNotPen: return ~p & d;
    case pmMerge: return p | d;
    case pmNotMerge: return ~(p | d);
    case pmMask: return p & d;
    case pmNotMask: return ~(p & d);
    case pmXor: return p ^ d;
    case pmNotXor: return ~(p ^ d);
    }
    // A mode value outside the enum acts as pmCopy.
    return p;
}

// The copy-mode counterpart of Rop2 for blits, with s the source pixel and d the destination
// pixel. A value outside the enum copies the source.
DWORD RopCopy(TCopyMode m, DWORD s, DWORD d) {
    switch (m) {
    case cmSrcCopy: return s;
    case cmSrcInvert: return s ^ d;
    case cmSrcAnd: return s & d;
    case cmSrcPaint: return s | d;
    case cmNotSrcCopy: return ~s;
    case cmDstInvert: return ~d;
    case cmBlackness: return 0;
    case cmWhiteness: return ~DWORD(0);
    }
    return s;
}

// Names for the recorder's log lines. A value outside the table prints "ps?" rather than indexing
// past it.
const char* PenStyleName(TPenStyle s) {
    static const char* n[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
    return unsigned(s) < 7 ? n[s] : "ps?";
}
const char* PenModeName(TPenMode m) {
    static const char* n[] = {"pmBlack",       "pmWhite",      "pmNop",         "pmNot",        "pmCopy",  "pmNotCopy",
                              "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
                              "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
    return unsigned(m) < 16 ? n[m] : "pm?";
}
const char* CopyModeName(TCopyMode m) {
    static const char* n[] = {"cmSrcCopy",    "cmSrcInvert", "cmSrcAnd",    "cmSrcPaint",
                              "cmNotSrcCopy", "cmDstInvert", "cmBlackness", "cmWhiteness"};
    return unsigned(m) < 8 ? n[m] : "cm?";
}

// Formats only the low 24 bits of the colour as "$" and six upper-case hex digits, so 0x1234
// prints as "$001234" and any top byte is dropped.
String Hex(TColor c) {
    char b[16];
    std::snprintf(b, sizeof b, "$%06X", unsigned(c) & 0xFFFFFFu);
    return b;
}

// Checks only the shape of each sequence: a lead byte of a known length, followed by that many
// continuation bytes of the form 10xxxxxx.
bool ValidUtf8(const String& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        // 0xxxxxxx gives 1 byte, 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4. A stray
        // continuation byte 10xxxxxx, or a lead byte of 0xF8 or above, gives 0 and makes the
        // string invalid. Example: a lone Latin-1 byte 0xE9 reads as a 3-byte lead, so the string
        // is invalid unless two continuation bytes follow it.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut short by the end of the string makes the whole string invalid.
        if (len == 0 || i + size_t(len) > n) return false;
        for (int k = 1; k < len; ++k)
            if (((unsigned char)s[i + size_t(k)] >> 6) != 2) return false;
        i += size_t(len);
    }
    return true;
}

// UTF-8 text; 8-bit text that is not valid UTF-8 is read as Latin-1.
QString ToQ(const String& s) {
    // The choice is made once for the whole string, so a single invalid byte sends every character
    // through Latin-1.
    return ValidUtf8(s) ? QString::fromUtf8(s.data(), qsizetype(s.size()))
                        : QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// The name is trimmed and lower-cased before matching, so "  Tahoma" and "TAHOMA" map to the same
// family.
String FamilyFor(const String& name) {
    String n = LowerCase(Trim(name));
    if (n == "ms sans serif" || n == "tahoma" || n == "segoe ui") return "DejaVu Sans";
    if (n == "courier new" || n == "courier") return "Liberation Mono";
    if (n == "times new roman") return "Liberation Serif";
    return "Liberation Sans";   // Arial, "Areal", Helvetica and every unknown name
}

// Turns a TFont into a QFont. px::EnsureGuiApp runs before any QFont is made. Antialiasing is off
// and font merging is off, so glyphs come from one face with full hinting; DrawGlyphs smooths them
// later.
QFont MakeFont(const TFont& f) {
    px::EnsureGuiApp();
    QFont q(QString::fromStdString(FamilyFor(f.Name)));
    q.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    q.setHintingPreference(QFont::PreferFullHinting);
    q.setBold(f.Style.Contains(fsBold));
    q.setItalic(f.Style.Contains(fsItalic));
    q.setUnderline(f.Style.Contains(fsUnderline));
    q.setStrikeOut(f.Style.Contains(fsStrikeOut));
    // Negative height: the character height in pixels, used directly as the pixel size. Positive
    // height: a cell height, reached by scaling. Zero: 11 pixels. Both nonzero cases are capped at
    // 4096.
    int h = f.GetHeight();
    if (h < 0) {
        q.setPixelSize(std::min(-h, 4096));
    } else if (h > 0) {
        // a cell height: scale the em so that ascent + descent comes close to h
        h = std::min(h, 4096);
        // First pass: treat h as the em size and measure the cell this gives.
        q.setPixelSize(h);
        int cell = QFontMetrics(q).height();
        // One correction pass, so the final cell height comes near h but need not equal it.
        // Example: h=20 and a measured cell of 23 give round(20*20/23) = round(17.39) = 17 pixels.
        // A zero cell height leaves the size at h.
        if (cell > 0) q.setPixelSize(std::max(1, int(std::lround(double(h) * h / cell))));
    } else {
        q.setPixelSize(11);
    }
    return q;
}

// Coverage mask over a box of the bitmap (absolute coordinates).
struct Mask {
    // Absolute bitmap coordinates, with right and bottom exclusive.
    TRect box;
    // One byte per pixel, row after row, W() bytes per row. Plain masks hold 0 or 1; coverage
    // masks hold 0 to 255.
    std::vector<BYTE> bits;
    // A box with zero or negative width or height counts as empty. Init then keeps `bits` empty,
    // so At answers false and Set does nothing.
    bool Empty() const { return box.Right <= box.Left || box.Bottom <= box.Top; }
    int W() const { return box.Right - box.Left; }
    void Init(const TRect& b) {
        box = b;
        if (Empty()) {
            bits.clear();
            return;
        }
        bits.assign(size_t(W()) * size_t(box.Bottom - box.Top), 0);
    }
    // Any coordinate may be asked: outside the box, or with no bits, the answer is false.
    // ApplyMasks depends on this when it walks the union of two boxes.
    bool At(int x, int y) const {
        if (bits.empty() || x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) return false;
        return bits[size_t(y - box.Top) * size_t(W()) + size_t(x - box.Left)] != 0;
    }
    // Takes 64-bit coordinates so that Bresenham's unclipped minor coordinate is range-checked
    // before it is narrowed.
    void Set(i64 x, i64 y) {
        if (bits.empty() || x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) return;
        bits[size_t(y - box.Top) * size_t(W()) + size_t(x - box.Left)] = 1;
    }
    // Has no bounds check. The caller must stay inside `box`, as Text does by walking m.box.
    BYTE Coverage(int x, int y) const { return bits[size_t(y - box.Top) * size_t(W()) + size_t(x - box.Left)]; }
    // Adds what `paint` draws (Qt, in absolute coordinates) to the mask: with antialiasing off a pixel
    // is set or not; with `coverage` the mask keeps each pixel's coverage (0 .. 255).
    template <class F>
    void Paint(F&& paint, bool coverage = false) {
        if (Empty()) return;
        const px::VectorStateGuard clean;
        // Qt draws in opaque black on a transparent image, so only the alpha channel carries the
        // shape.
        QImage img(W(), box.Bottom - box.Top, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            // With geometry antialiasing off, shape edges come out fully drawn or not at all. Text
            // antialiasing follows `coverage`, which is how Text gets its grey levels.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, coverage);
            // The translation lets callers draw in absolute bitmap coordinates, even though the
            // image covers only the box.
            p.translate(-double(box.Left), -double(box.Top));
            paint(p);
        }
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            BYTE* m = bits.data() + size_t(y) * size_t(W());
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(row[x]);
                // Coverage masks keep the larger of the old and new alpha, so repeated Paint calls
                // form a union. Plain masks set a pixel at alpha 128 or above and never clear one.
                if (coverage) m[x] = BYTE(std::max<int>(m[x], a));
                else if (a >= 128) m[x] = 1;
            }
        }
    }
};

// The font's glyphs drawn with greyscale antialiasing at the places the font's own (unsmoothed,
// fully hinted) layout gives them: text keeps the widths it is measured with and reads clearly at
// small sizes, where the unsmoothed glyphs of repeated round letters ("000") run together.
void DrawGlyphs(QPainter& p, const QFont& font, const QString& text, QPointF baseline) {
    // Lays the text out as one unwrapped line with the hinted, unsmoothed font, so glyph positions
    // and advances match the widths that TextExtent measures.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    // The smoothed faces by the font's key; kept to the end of the program (never destroyed after
    // the toolkit's font engines).
    static auto& smoothFonts = *new std::unordered_map<QString, QRawFont>;
    auto it = smoothFonts.find(font.key());
    if (it == smoothFonts.end()) {
        // After more than 64 faces the map is emptied whole; the face asked for is then made
        // again.
        if (smoothFonts.size() > 64) smoothFonts.clear();
        QFont smooth = font;
        smooth.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
        // The smoothed copy differs from the layout font only in style strategy, so it has the
        // same key and the same glyph indices.
        it = smoothFonts.emplace(font.key(), QRawFont::fromFont(smooth)).first;
    }
    const QRawFont& raw = it->second;
    // Moves the caller's baseline point to the line's top-left origin, which is where the layout's
    // glyph positions are measured from.
    const QPointF origin = baseline - QPointF(line.x(), line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
        // If no smoothed face could be made, the run keeps the layout's own unsmoothed font.
        if (raw.isValid()) run.setRawFont(raw);
        p.drawGlyphRun(origin, run);
    }
}

// A figure's pen and brush masks as runs of pixels per row, for figures drawn many times at other
// places: pen runs where the pen mask is set, brush runs where only the brush mask is.
struct Stamp {
    // [x0, x1) of row y, relative to the placement
    struct Run {
        // x0 inclusive and x1 exclusive, in the coordinates of the masks the stamp was made from,
        // so they may be negative.
        int y, x0, x1;
        bool pen;
    };
    std::vector<Run> runs;
    // The union of the two mask boxes; a width of 0 or less here means neither mask had pixels
    // yet.
    TRect box;   // holds every run
    // Scans each row of the union box left to right, labelling each pixel as pen (pen mask set),
    // brush (only the brush mask set) or none. A run closes whenever the label changes. Example: a
    // row with the pen at x=2, brush at 3..5 and the pen at 6 gives the runs [2,3) pen, [3,6)
    // brush and [6,7) pen.
    Stamp(const Mask* pen, const Mask* brush) {
        box = pen && !pen->Empty() ? pen->box : TRect();
        if (brush && !brush->Empty())
            box = box.Width() <= 0
                      ? brush->box
                      : TRect(std::min(box.Left, brush->box.Left), std::min(box.Top, brush->box.Top),
                              std::max(box.Right, brush->box.Right), std::max(box.Bottom, brush->box.Bottom));
        for (int y = box.Top; y < box.Bottom; ++y) {
            int kind = 0, from = box.Left;   // 0 none, 1 pen, 2 brush
            for (int x = box.Left; x <= box.Right; ++x) {
                // The extra column at x == box.Right counts as "none", so a run reaching the right
                // edge is closed and stored.
                const int k = x == box.Right ? 0 : pen && pen->At(x, y) ? 1 : brush && brush->At(x, y) ? 2 : 0;
                if (k == kind) continue;
                if (kind) runs.push_back(Run{y, from, x, kind == 1});
                kind = k;
                from = x;
            }
        }
    }
};

// When the rectangles do not overlap, the result is collapsed to zero width or height at the
// clamped corner, never a negative size.
TRect Intersect(const TRect& a, const TRect& b) {
    TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom));
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

// Box (64-bit corners, exclusive right/bottom) clipped to `clip`.
TRect ClipBox(i64 l, i64 t, i64 r, i64 b, const TRect& clip) {
    l = std::max<i64>(l, clip.Left);
    t = std::max<i64>(t, clip.Top);
    r = std::min<i64>(r, clip.Right);
    b = std::min<i64>(b, clip.Bottom);
    if (r <= l || b <= t) return TRect(clip.Left, clip.Top, clip.Left, clip.Top);
    return TRect(int(l), int(t), int(r), int(b));
}

// Lets callers give the corners in any order; afterwards x1 <= x2 and y1 <= y2.
void Normalise(int& x1, int& y1, int& x2, int& y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
}

// Dash patterns of 1-pixel pens, in pixels: on, off, on, off, ...
const std::vector<int>& Pattern(TPenStyle s) {
    // `solid` is empty, and PatternOn reads an empty pattern as always on. The function-local
    // statics are built on first use.
    static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (s) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    default: return solid;
    }
}

// i is the pixel's index along the line. It is reduced modulo the pattern's period, and even
// entries are "on". Example with dashDot {9,6,3,6}, period 24: i=40 gives k=16, which passes 9 and
// 6 and lands in the third entry (index 2), so the pixel is drawn. The callers' indices are never
// negative, so the remainder is not negative either.
bool PatternOn(const std::vector<int>& pat, i64 i) {
    if (pat.empty()) return true;
    int period = 0;
    for (int v : pat) period += v;
    i64 k = i % period;
    for (size_t j = 0; j < pat.size(); ++j) {
        if (k < pat[j]) return j % 2 == 0;
        k -= pat[j];
    }
    return true;
}

}   // namespace

// ---------------------------------------------------------------------------------------------------------
// Fonts and test metrics

void px::test::SetFixedFontMetrics(int charWidth, int height) {
    // Negative widths or heights become 0.
    g_fixed = {true, std::max(charWidth, 0), std::max(height, 0)};
}
void px::test::ResetFontMetrics() { g_fixed = {}; }

// Rounds half away from zero through double, e.g. MulDivRound(10, 96, 72) = round(13.33) = 13.
static int MulDivRound(i64 a, i64 b, i64 c) { return int(std::llround(double(a) * double(b) / double(c))); }

// height_ holds pixels at 96 per inch, negative for a character height, while Size is in points.
// Example: SetSize(10) stores -13, and GetSize then gives -round(-13*72/96) = -round(-9.75) = 10,
// so the round trip holds.
int TFont::GetSize() const { return -MulDivRound(height_, 72, 96); }
void TFont::SetSize(int points) { height_ = -MulDivRound(points, 96, 72); }

// A null pointer or the font itself is a no-op. Otherwise name, colour, style and stored height
// are copied.
void TFont::Assign(const TFont* f) {
    if (!f || f == this) return;
    Name = f->Name;
    Color = f->Color;
    Style = f->Style;
    height_ = f->height_;
}

// ---------------------------------------------------------------------------------------------------------
// Pixel access

struct TCanvas::Impl {
    // The bitmap's pixels with the canvas clip area.
    struct Surface {
        // Points into the target bitmap's pixel memory. It stays null when there is no target or
        // the target is empty.
        BYTE* bits = nullptr;
        // stride is the number of bytes per row; bpp is 8, 24 or 32.
        int stride = 0, bpp = 32;
        // Needed only at 8 bits, for palette lookups in both directions.
        const TBitmap* bmp = nullptr;
        // The canvas clip area, already intersected with the bitmap by GetClipRect. Every write
        // path checks against it.
        TRect clip;

        // Every drawing path checks this first, so a canvas without a target, or clipped to
        // nothing, draws nothing.
        bool Valid() const { return bits && clip.Right > clip.Left && clip.Bottom > clip.Top; }
        // The result of a raster operation is masked to one palette index, or to 24 bits so the
        // top byte of 32-bit pixels stays 0.
        DWORD Mask() const { return bpp == 8 ? 0xFFu : 0xFFFFFFu; }
        bool In(i64 x, i64 y) const { return x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom; }
        // Only the colour's low 24 bits are used. An 8-bit bitmap gets the index of the palette
        // entry nearest the colour, so drawing there can change the colour.
        DWORD Phys(TColor c) const {
            DWORD rgb = ColorToRGBWord(c & 0xFFFFFF);
            return bpp == 8 ? DWORD(bmp->NearestPaletteIndex(rgb)) : rgb;
        }
        DWORD ToRGB(DWORD phys) const { return bpp == 8 ? bmp->GetPaletteColor(int(phys)) : phys; }
        // Has no bounds check; every caller clips before asking.
        BYTE* At(int x, int y) const { return bits + size_t(y) * size_t(stride) + size_t(x) * size_t(bpp / 8); }
        DWORD Get(int x, int y) const {
            const BYTE* p = At(x, y);
            if (bpp == 8) return *p;
            // 24-bit pixels are stored as B, G, R; they are read into a word with the first byte
            // lowest.
            if (bpp == 24) return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16;
            DWORD v;
            std::memcpy(&v, p, 4);
            // The top byte of a 32-bit pixel is dropped on reading.
            return v & 0xFFFFFFu;
        }
        // Writes only the bytes the format has. At 32 bits the fourth byte is set to 0 whatever v
        // holds.
        void Put(int x, int y, DWORD v) {
            BYTE* p = At(x, y);
            if (bpp == 8) {
                *p = BYTE(v);
                return;
            }
            p[0] = BYTE(v);
            p[1] = BYTE(v >> 8);
            p[2] = BYTE(v >> 16);
            if (bpp == 32) p[3] = 0;
        }
        // n pixels of value v (24 bits: B, G, R; 32 bits: the top byte 0) from p on.
        static void CopyPixels(BYTE* p, i64 n, int bytes, DWORD v) {
            // At 32 bits the whole word is copied, including v's top byte.
            if (bytes == 4) {
                for (i64 i = 0; i < n; ++i, p += 4) std::memcpy(p, &v, 4);
                return;
            }
            const BYTE b = BYTE(v), g = BYTE(v >> 8), r = BYTE(v >> 16);
            for (i64 i = 0; i < n; ++i, p += 3) {
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
        // Pixels outside the clip are skipped quietly. Inside it, the destination is read first,
        // because most modes depend on it.
        void Plot(i64 x, i64 y, DWORD pen, TPenMode m) {
            if (!In(x, y)) return;
            Put(int(x), int(y), Rop2(m, pen, Get(int(x), int(y))) & Mask());
        }
        // Clamps to the clip first; a row outside the clip, or a span left empty, writes nothing.
        void Span(i64 x0, i64 x1, i64 y, DWORD pen, TPenMode m) {   // [x0, x1) of row y
            if (y < clip.Top || y >= clip.Bottom) return;
            x0 = std::max<i64>(x0, clip.Left);
            x1 = std::min<i64>(x1, clip.Right);
            // Plain copying at 24 or 32 bits can write bytes without reading the destination.
            // 8-bit bitmaps and every other mode go through Rop2 pixel by pixel.
            if (m == pmCopy && bpp != 8) {
                if (x1 <= x0) return;
                const int bytes = bpp / 8;
                BYTE* p = At(int(x0), int(y));
                // Spans of up to 16 pixels are written directly. Longer ones copy a prebuilt
                // 64-pixel block repeatedly, with the last copy trimmed. Example: 150 pixels at 24
                // bits are written as blocks of 64, 64 and 22 pixels, i.e. 192, 192 and 66 bytes.
                if (x1 - x0 <= 16) {
                    CopyPixels(p, x1 - x0, bytes, pen);
                    return;
                }
                // 64*4 bytes hold one block at either 3 or 4 bytes per pixel.
                BYTE chunk[64 * 4];   // long spans in blocks of 64 pixels
                CopyPixels(chunk, 64, bytes, pen);
                for (i64 x = x0; x < x1; x += 64, p += 64 * bytes)
                    std::memcpy(p, chunk, size_t(std::min<i64>(64, x1 - x)) * size_t(bytes));
                return;
            }
            for (i64 x = x0; x < x1; ++x) Put(int(x), int(y), Rop2(m, pen, Get(int(x), int(y))) & Mask());
        }
    };

    // Takes a snapshot of the target's pixel pointer, format and clip as they are at the call. An
    // empty or missing bitmap gives an invalid Surface, which draws nothing.
    static Surface Surf(TCanvas& c) {
        Surface s;
        TBitmap* b = c.target_;
        if (!b || b->Empty()) return s;
        s.bits = b->Bits();
        s.stride = b->stride_;
        s.bpp = b->BitsPerPixel();
        s.bmp = b;
        s.clip = c.GetClipRect();
        return s;
    }

    // False only while a recorder is set with rasterising off. Calls are then logged and not
    // drawn.
    static bool Drawing(TCanvas& c) { return c.rasterise_; }

    static void Log(TCanvas& c, const String& line) {
        if (c.recorder_) c.recorder_->push_back(line);
    }
    // Removing the log (null) always turns drawing back on. With a log, `rasterise` decides
    // whether calls still draw.
    static void SetRecorder(TCanvas& c, std::vector<String>* log, bool rasterise) {
        c.recorder_ = log;
        c.rasterise_ = log ? rasterise : true;
    }
    // Example with colour 0, width 1, solid style and copy mode: "pen=$000000,1,psSolid,pmCopy".
    static String PenText(const TCanvas& c) {
        return "pen=" + Hex(c.pen_.Color) + "," + std::to_string(c.pen_.Width) + "," + PenStyleName(c.pen_.Style) +
               "," + PenModeName(c.pen_.Mode);
    }
    static String BrushText(const TCanvas& c) {
        return "brush=" + Hex(c.brush_.Color) + "," + (c.brush_.Style == bsClear ? "bsClear" : "bsSolid");
    }
    // Style is written as the letters B, I, U and S in that order, or "-" when none is set; the
    // size is in points, as GetSize gives it.
    static String FontText(const TCanvas& c) {
        String st;
        if (c.font_.Style.Contains(fsBold)) st += "B";
        if (c.font_.Style.Contains(fsItalic)) st += "I";
        if (c.font_.Style.Contains(fsUnderline)) st += "U";
        if (c.font_.Style.Contains(fsStrikeOut)) st += "S";
        return "font=\"" + c.font_.Name + "\"," + std::to_string(c.font_.GetSize()) + "," + (st.empty() ? "-" : st) +
               "," + Hex(c.font_.Color);
    }
    // Points as "x,y" pairs separated by spaces; Nums joins plain numbers with commas, e.g. {1,2}
    // gives "1,2".
    static String Pts(const TPoint* p, int n) {
        String s;
        for (int i = 0; i < n; ++i) {
            if (i) s.push_back(' ');
            s.append(std::to_string(p[i].x)).append(1, ',').append(std::to_string(p[i].y));
        }
        return s;
    }
    static String Nums(std::initializer_list<int> v) {
        String s;
        for (int x : v) {
            if (!s.empty()) s.push_back(',');
            s.append(std::to_string(x));
        }
        return s;
    }

    static bool PenVisible(const TCanvas& c) { return c.pen_.Style != psClear; }
    static bool BrushVisible(const TCanvas& c) { return c.brush_.Style != bsClear; }
    // A pen width of 0 or below draws as 1 pixel everywhere.
    static int PenWidth(const TCanvas& c) { return std::max(c.pen_.Width, 1); }
    static bool ThinPen(const TCanvas& c) { return PenWidth(c) == 1; }

    // Visits the pixels of the line (x0,y0)-(x1,y1) without its end pixel, limited to `clip`, with the
    // pixel's index along the line: the major axis steps one pixel each, the minor coordinate is the exact
    // line rounded to the nearest pixel, halves towards the start.
    template <class F>
    static void Bresenham(i64 x0, i64 y0, i64 x1, i64 y1, const TRect& clip, F&& visit) {
        const i64 dx = x1 - x0, dy = y1 - y0;
        const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const i64 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        // When |dx| equals |dy| the line counts as x-major.
        const bool xMajor = adx >= ady;
        // n is the length along the major axis. The end pixel is left out, so a zero-length line
        // draws nothing and a chain of segments draws each joint only once.
        const i64 n = xMajor ? adx : ady;   // pixels drawn: 0 .. n-1
        if (n == 0) return;
        const i64 a = xMajor ? x0 : y0, s = xMajor ? sx : sy;
        // Clipping is done on the major axis only, by working out the range of steps directly. The
        // minor coordinate is not clipped here; the visitor or Plot or Set rejects pixels outside.
        const i64 lo = xMajor ? clip.Left : clip.Top, hi = xMajor ? clip.Right : clip.Bottom;   // [lo, hi)
        // steps i with a + s*i in [lo, hi)
        i64 i0, i1;
        if (s > 0) {
            i0 = lo - a;
            i1 = hi - a;
        } else {
            // Stepping down: a - i lies in [lo, hi) when i lies in [a-hi+1, a-lo+1). Example: a=10
            // with clip [0,5) gives steps 6 to 10, which are the coordinates 4 down to 0.
            i0 = a - hi + 1;
            i1 = a - lo + 1;
        }
        i0 = std::max<i64>(i0, 0);
        i1 = std::min<i64>(i1, n);
        const i64 major = n, minorD = xMajor ? ady : adx;
        if (i0 >= i1) return;
        // m = floor((2·i·minorD + major - 1) / (2·major)), stepped: the remainder grows by 2·minorD
        // (at most 2·major) a pixel, so m grows by 0 or 1. Everything below 2^34 except the first
        // quotient, formed once in 128 bits.
        const i128 first = i128(2) * i0 * minorD + major - 1;
        // The minor offset at the first visited step is computed directly, so a start clipped away
        // gives the same pixels as stepping from 0. Example (0,0)-(4,1): major=4, minorD=1,
        // first=3, den=8, grow=2. The remainder runs 3, 5, 7, 9, and m becomes 1 at i=3, giving
        // (0,0) (1,0) (2,0) (3,1); the exact half at i=2 rounds to 0.
        i64 m = i64(first / (i128(2) * major));
        i64 rem = i64(first % (i128(2) * major));
        const i64 den = 2 * major, grow = 2 * minorD;
        for (i64 i = i0; i < i1; ++i) {
            i64 x = xMajor ? x0 + sx * i : x0 + sx * m;
            i64 y = xMajor ? y0 + sy * m : y0 + sy * i;
            visit(x, y, i);
            rem += grow;
            if (rem >= den) {
                rem -= den;
                ++m;
            }
        }
    }

    // 1-pixel line straight into the bitmap.
    static void ThinLine(TCanvas& c, Surface& s, i64 x0, i64 y0, i64 x1, i64 y1) {
        // The pattern index restarts at 0 on each segment, so dashes begin afresh at every LineTo
        // and at every vertex of a Polyline.
        const DWORD pen = s.Phys(c.pen_.Color);
        const TPenMode mode = c.pen_.Mode;
        const auto& pat = Pattern(c.pen_.Style);
        Bresenham(x0, y0, x1, y1, s.clip, [&](i64 x, i64 y, i64 i) {
            if (PatternOn(pat, i)) s.Plot(x, y, pen, mode);
        });
    }

    // Colour does not matter because only mask alpha is read. The caps and joins are round, the
    // same shape WideLines stamps for its own pens.
    static QPen QtPen(const TCanvas& c) {
        QPen p(Qt::black);
        p.setWidth(PenWidth(c));
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    }

    // Applies the pen mask with the pen and the brush mask (where the pen is not) with the brush.
    // The masks may be placed (dx, dy) away from where they were made.
    static void ApplyMasks(TCanvas& c, Surface& s, const Mask* pen, const Mask* brush, int dx = 0, int dy = 0) {
        // Both masks are applied with the pen's mode. With pmXor, for example, the brush is XORed
        // as well.
        const DWORD pp = s.Phys(c.pen_.Color), bp = s.Phys(c.brush_.Color);
        const TPenMode mode = c.pen_.Mode;
        TRect box = pen && !pen->Empty() ? pen->box : TRect();
        if (brush && !brush->Empty()) {
            if (box.Width() <= 0) box = brush->box;
            else
                box = TRect(std::min(box.Left, brush->box.Left), std::min(box.Top, brush->box.Top),
                            std::max(box.Right, brush->box.Right), std::max(box.Bottom, brush->box.Bottom));
        }
        // The offset is applied before clipping, so a mask made elsewhere is clipped at its new
        // place.
        box = Intersect(TRect(box.Left + dx, box.Top + dy, box.Right + dx, box.Bottom + dy), s.clip);
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x) {
                // The pen wins where both masks are set, so each pixel is written at most once.
                // This is what keeps XOR drawing reversible.
                if (pen && pen->At(x - dx, y - dy)) s.Plot(x, y, pp, mode);
                else if (brush && brush->At(x - dx, y - dy)) s.Plot(x, y, bp, mode);
            }
    }

    // A stamp placed (dx, dy) away from where it was made: its pen runs with the pen, its brush runs
    // with the brush (as ApplyMasks with the masks it was made from).
    static void ApplyStamp(Surface& s, const Stamp& st, DWORD pp, DWORD bp, TPenMode mode, int dx, int dy) {
        // The containment test is done in 64 bits so that a stamp placed near the int limits
        // cannot overflow.
        const bool inside = i64(st.box.Left) + dx >= s.clip.Left && i64(st.box.Right) + dx <= s.clip.Right &&
                            i64(st.box.Top) + dy >= s.clip.Top && i64(st.box.Bottom) + dy <= s.clip.Bottom;
        // The direct row writes are only taken when the whole stamp lies inside the clip, so no
        // run needs clipping. Anything else goes through Span, which clips each run.
        if (inside && mode == pmCopy && s.bpp == 24) {   // the common cases: straight into the rows
            const BYTE pen[3] = {BYTE(pp), BYTE(pp >> 8), BYTE(pp >> 16)},
                       fill[3] = {BYTE(bp), BYTE(bp >> 8), BYTE(bp >> 16)};
            // The pointer to the placement's own pixel. Runs may start left of or above it,
            // because the stamp's box begins at negative offsets, and their offsets are added to
            // it.
            BYTE* origin = s.At(dx, dy);
            for (const Stamp::Run& r : st.runs) {
                BYTE* p = origin + i64(r.y) * s.stride + i64(r.x0) * 3;
                const BYTE* v = r.pen ? pen : fill;
                for (int x = r.x0; x < r.x1; ++x, p += 3) std::memcpy(p, v, 3);
            }
            return;
        }
        if (inside && mode == pmCopy && s.bpp == 32) {
            BYTE* origin = s.At(dx, dy);
            for (const Stamp::Run& r : st.runs) {
                BYTE* p = origin + i64(r.y) * s.stride + i64(r.x0) * 4;
                const DWORD v = r.pen ? pp : bp;
                for (int x = r.x0; x < r.x1; ++x, p += 4) std::memcpy(p, &v, 4);
            }
            return;
        }
        for (const Stamp::Run& r : st.runs)
            s.Span(i64(r.x0) + dx, i64(r.x1) + dx, i64(r.y) + dy, r.pen ? pp : bp, mode);
    }

    // A small polygon with a solid 1-pixel outline and a brush (the relief draws hundreds of thousands):
    // the outline stepped as Polygon steps it, the fill by scan lines straight into the rows. A pixel
    // is filled when its corner point (the toolkit samples pixel centres of the polygon moved by half a
    // pixel) lies inside by the odd-even rule; points exactly on an edge are outline pixels, so the
    // toolkit's rule for them never shows. Each pixel is written once: outline with the pen, else fill.
    static void SmallPolygon(TCanvas& c, Surface& s, const TPoint* pts, int count, i64 l, i64 t, i64 r, i64 b) {
        // The vertex bounds are inclusive, hence +1, and the box is clipped at once so that the
        // outline buffer never exceeds the visible part.
        const TRect box = ClipBox(l, t, r + 1, b + 1, s.clip);
        if (box.Width() <= 0 || box.Height() <= 0) return;
        const int bw = box.Width();
        // Per-thread and reused, so that drawing many small polygons does not allocate a buffer
        // for each one.
        thread_local std::vector<BYTE> outline;
        outline.assign(size_t(bw) * size_t(box.Height()), 0);
        for (int i = 0; i < count; ++i) {
            const TPoint& a = pts[i];
            const TPoint& z = pts[(i + 1) % count];
            // Each edge leaves out its end pixel, which is the next edge's first pixel. The
            // closing edge from the last vertex back to the first completes the ring.
            Bresenham(a.x, a.y, z.x, z.y, box, [&](i64 x, i64 y, i64) {   // clips the major axis only
                if (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom)
                    outline[size_t(y - box.Top) * size_t(bw) + size_t(x - box.Left)] = 1;
            });
        }
        const DWORD pp = s.Phys(c.pen_.Color), bp = s.Phys(c.brush_.Color);
        const TPenMode mode = c.pen_.Mode;
        // Polygon sends only polygons with at most 16 vertices here, so at most 16 edges can cross
        // a row.
        i64 cross[16];
        for (int y = box.Top; y < box.Bottom; ++y) {
            // edges crossing row y, half-open in y; x of each crossing rounded up: pixel x lies left of
            // the crossing when x < that value
            int m = 0;
            for (int i = 0; i < count; ++i) {
                const TPoint& a = pts[i];
                const TPoint& z = pts[(i + 1) % count];
                // An edge counts for row y only when its ends lie on different sides of y, so
                // horizontal edges never count.
                if ((a.y <= y) == (z.y <= y)) continue;
                const i64 dy = i64(z.y) - a.y, dx = i64(z.x) - a.x;
                // The crossing x is a.x + (y - a.y)*dx/dy, kept as the fraction num/den with den
                // made positive. Example: edge (0,0)-(3,4) at row 2 gives num=6 and den=4, so the
                // crossing is at 1.5.
                i64 num = i64(a.x) * dy + (i64(y) - a.y) * dx, den = dy;
                if (den < 0) {
                    num = -num;
                    den = -den;
                }
                // Integer ceiling in both signs. 6/4 gives 2; for num=-6 and den=4, -(6/4) = -1,
                // which is the ceiling of -1.5.
                cross[m++] = num >= 0 ? (num + den - 1) / den : -((-num) / den);   // ceil(num / den)
            }
            std::sort(cross, cross + m);
            const BYTE* row = &outline[size_t(y - box.Top) * size_t(bw)];
            // After sorting, the pairs of crossings (cross[0], cross[1]), (cross[2], cross[3]) and
            // so on bound the filled spans. k skips pairs that end at or before x.
            int k = 0;   // fill spans [cross[k], cross[k+1]), k even
            for (int x = box.Left; x < box.Right; ++x) {
                while (k + 1 < m && cross[k + 1] <= x) k += 2;
                // Outline pixels take the pen even where they lie inside a fill span, so no pixel
                // is written twice.
                if (row[x - box.Left]) s.Plot(x, y, pp, mode);
                else if (k + 1 < m && cross[k] <= x) s.Plot(x, y, bp, mode);
            }
        }
    }

    // Outline and fill of a curved or general shape. `bounds` is the shape's box before the pen width.
    template <class OutlineF, class FillF>
    static void Shape(TCanvas& c, i64 l, i64 t, i64 r, i64 b, OutlineF&& outline, FillF&& fill) {
        // Both masks go through Qt: the pen mask's box is grown by the pen width plus 1, the brush
        // mask's box by 1, and both are clipped. With neither visible, ApplyMasks gets two nulls
        // and draws nothing.
        Surface s = Surf(c);
        if (!s.Valid()) return;
        const int w = PenWidth(c);
        Mask pen, brush;
        if (PenVisible(c)) {
            pen.Init(ClipBox(l - w - 1, t - w - 1, r + w + 1, b + w + 1, s.clip));
            pen.Paint([&](QPainter& p) {
                p.setPen(QtPen(c));
                p.setBrush(Qt::NoBrush);
                outline(p);
            });
        }
        if (BrushVisible(c)) {
            brush.Init(ClipBox(l - 1, t - 1, r + 1, b + 1, s.clip));
            brush.Paint([&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                fill(p);
            });
        }
        ApplyMasks(c, s, PenVisible(c) ? &pen : nullptr, BrushVisible(c) ? &brush : nullptr);
    }

    // Parametric angle in degrees of the point where the ray centre->(x, y) meets the ellipse.
    static double RayAngle(double cx, double cy, double rx, double ry, double x, double y) {
        // dy is negated because screen y grows downwards, while Qt's angles run counter-clockwise
        // from 3 o'clock.
        double dx = x - cx, dy = cy - y;
        if (rx <= 0 || ry <= 0) return std::atan2(dy, dx) * 180 / kPi;
        // Scaling dy by rx and dx by ry gives the ellipse parameter at which (rx cos, ry sin) lies
        // on the ray. Example: rx=20, ry=10 and a point 10 right and 10 up give atan2(200, 100) =
        // 63.4 degrees, and (20 cos, 10 sin) at that angle is (8.9, 8.9), which lies on the
        // 45-degree ray.
        return std::atan2(dy * rx, dx * ry) * 180 / kPi;
    }

    enum class ArcKind { Arc, Pie, Chord };
    static void ArcShape(TCanvas& c, ArcKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        // After this, x1 <= x2 and y1 <= y2. Qt's pen is centred on the path, so the outline box
        // is one pixel smaller than the fill box, keeping the outline within x1..x2-1.
        Normalise(x1, y1, x2, y2);
        const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
        const QRectF outlineBox(x1, y1, double(x2) - x1 - 1, double(y2) - y1 - 1);
        const QRectF fillBox(x1, y1, double(x2) - x1, double(y2) - y1);
        const double rx = (double(x2) - x1) / 2, ry = (double(y2) - y1) / 2;
        double a0 = RayAngle(cx, cy, rx, ry, x3, y3), a1 = RayAngle(cx, cy, rx, ry, x4, y4);
        // The arc runs counter-clockwise from the start point to the end point. Example: a0=90 and
        // a1=0 give fmod(-90, 360) = -90, which becomes 270. Equal angles give a full 360-degree
        // turn.
        double sweep = std::fmod(a1 - a0, 360.0);
        if (sweep <= 1e-9) sweep += 360.0;
        auto path = [&](const QRectF& box, bool forFill) {
            QPainterPath p;
            // A pie runs centre, arc, back to the centre. A chord, or any fill, closes straight
            // across from the arc's end to its start. An arc's outline stays open.
            if (kind == ArcKind::Pie) {
                p.moveTo(box.center());
                p.arcTo(box, a0, sweep);
                p.closeSubpath();
            } else {
                p.arcMoveTo(box, a0);
                p.arcTo(box, a0, sweep);
                if (kind == ArcKind::Chord || forFill) p.closeSubpath();
            }
            return p;
        };
        // An arc has no fill; with the pen clear it draws nothing.
        if (kind == ArcKind::Arc) {
            if (!PenVisible(c)) return;
            Surface s = Surf(c);
            if (!s.Valid()) return;
            const int w = PenWidth(c);
            Mask pen;
            pen.Init(ClipBox(i64(x1) - w - 1, i64(y1) - w - 1, i64(x2) + w + 1, i64(y2) + w + 1, s.clip));
            pen.Paint([&](QPainter& p) {
                p.setPen(QtPen(c));
                p.drawPath(path(outlineBox, false));
            });
            ApplyMasks(c, s, &pen, nullptr);
            return;
        }
        Shape(
            c, x1, y1, x2, y2, [&](QPainter& p) { p.drawPath(path(outlineBox, false)); },
            [&](QPainter& p) { p.drawPath(path(fillBox, true)); });
    }

    static void ArcCall(TCanvas& c, ArcKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        // Logs the call first, including the brush for the filled kinds, so the recorder sees
        // calls that are not drawn.
        const char* name = kind == ArcKind::Arc ? "Arc " : kind == ArcKind::Pie ? "Pie " : "Chord ";
        String line = name + Nums({x1, y1, x2, y2, x3, y3, x4, y4}) + " " + PenText(c);
        if (kind != ArcKind::Arc) line += " " + BrushText(c);
        Log(c, line);
        if (!Drawing(c)) return;
        ArcShape(c, kind, x1, y1, x2, y2, x3, y3, x4, y4);
        c.Changed();
    }

    // Copies a source rectangle into a destination rectangle of the target. It scales by nearest
    // pixel, mirrors when one rectangle's width or height is negative, converts between 8, 24 and
    // 32 bits, applies CopyMode, and clips to the canvas clip.
    static void Blit(TCanvas& c, const TRect& dest, const TBitmap* src, const TRect& srcRect) {
        Surface d = Surf(c);
        if (!d.Valid() || !src || src->Empty()) return;
        const i64 dw = i64(dest.Right) - dest.Left, dh = i64(dest.Bottom) - dest.Top;
        const i64 sw = i64(srcRect.Right) - srcRect.Left, sh = i64(srcRect.Bottom) - srcRect.Top;
        // Any zero width or height, on either side, copies nothing.
        if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
        const i64 adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
        // destination pixel k along x (0 .. adw-1) is at dest.Left + k, or dest.Left - 1 - k when dw < 0
        const i64 dxl = dw > 0 ? dest.Left : i64(dest.Left) + dw, dyt = dh > 0 ? dest.Top : i64(dest.Top) + dh;
        TRect box = ClipBox(dxl, dyt, dxl + adw, dyt + adh, d.clip);
        if (box.Width() <= 0 || box.Height() <= 0) return;

        // read the source through a copy when it is the bitmap being drawn on
        std::vector<BYTE> copy;
        const BYTE* sbits = static_cast<const BYTE*>(src->ScanLine(0));
        // When source and target are the same bitmap, reading from a copy means overlapping
        // rectangles see the original pixels, not pixels the blit has already written.
        if (src == c.target_) {
            copy.assign(sbits, sbits + size_t(src->Stride()) * size_t(src->GetHeight()));
            sbits = copy.data();
        }
        const int sbpp = src->BitsPerPixel(), sstride = src->Stride();
        auto srcRGB = [&](int x, int y) -> DWORD {
            const BYTE* p = sbits + size_t(y) * size_t(sstride) + size_t(x) * size_t(sbpp / 8);
            if (sbpp == 8) return src->GetPaletteColor(*p);
            return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16;
        };
        // Between 8-bit bitmaps whose 256 palette entries are all equal, indexes are copied as
        // they are and no nearest-colour search is needed.
        const bool sameIndexes = sbpp == 8 && d.bpp == 8 && [&] {
            for (int i = 0; i < 256; ++i)
                if (src->GetPaletteColor(i) != d.bmp->GetPaletteColor(i)) return false;
            return true;
        }();
        // One cache per blit, so each distinct source colour is matched to the destination palette
        // only once.
        std::unordered_map<DWORD, DWORD> nearest;
        auto toPhys = [&](int x, int y) -> DWORD {
            if (sameIndexes) return sbits[size_t(y) * size_t(sstride) + size_t(x)];
            DWORD rgb = srcRGB(x, y);
            if (d.bpp != 8) return rgb;
            auto it = nearest.find(rgb);
            if (it != nearest.end()) return it->second;
            return nearest[rgb] = DWORD(d.bmp->NearestPaletteIndex(rgb));
        };
        // Maps destination pixel k to the source pixel under its centre: j =
        // floor((2k+1)*as/(2*ad)), computed in 128 bits. Example: stretching 2 source pixels to 4
        // (ad=4, as=2) gives j = 0, 0, 1, 1 for k = 0..3.
        auto srcIndex = [](i64 k, i64 ad, i64 as, i64 s0, i64 sgn) -> i64 {
            i64 j = i64((i128(2) * k + 1) * as / (i128(2) * ad));
            return sgn > 0 ? s0 + j : s0 - 1 - j;
        };
        // Mirroring happens when exactly one of the two rectangles is reversed on an axis; two
        // reversals cancel out.
        const bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
        const i64 sx0 = sw > 0 ? srcRect.Left : i64(srcRect.Left) + sw,
                  sy0 = sh > 0 ? srcRect.Top : i64(srcRect.Top) + sh;
        // Equal sizes, the same 24- or 32-bit format and cmSrcCopy allow whole rows to be copied
        // with memcpy. If the source columns leave the bitmap, the slower paths below handle it.
        if (adw == asw && adh == ash && !flipX && !flipY && c.CopyMode == cmSrcCopy && sbpp == d.bpp && sbpp != 8) {
            // unscaled copy between equal 24- or 32-bit formats: whole rows
            const i64 sxFirst = sx0 + (box.Left - dxl);
            if (sxFirst >= 0 && sxFirst + box.Width() <= src->GetWidth()) {
                for (int y = box.Top; y < box.Bottom; ++y) {
                    const i64 sy = sy0 + (y - dyt);
                    // Rows that fall outside the source bitmap are skipped, so the destination
                    // keeps its pixels there.
                    if (sy < 0 || sy >= src->GetHeight()) continue;
                    BYTE* dst = d.At(box.Left, y);
                    const BYTE* from = sbits + size_t(sy) * size_t(sstride) + size_t(sxFirst) * size_t(sbpp / 8);
                    std::memcpy(dst, from, size_t(box.Width()) * size_t(sbpp / 8));
                    if (sbpp == 32)   // the unused top byte stays 0
                        for (int x = 0; x < box.Width(); ++x) dst[4 * x + 3] = 0;
                }
                return;
            }
        }
        if (adw == asw && adh == ash && !flipX && !flipY && c.CopyMode == cmSrcCopy && sbpp != 8 && d.bpp != 8) {
            // unscaled copy between 24- and 32-bit formats: pixel by pixel along whole rows
            const i64 sxFirst = sx0 + (box.Left - dxl);
            if (sxFirst >= 0 && sxFirst + box.Width() <= src->GetWidth()) {
                const int sb = sbpp / 8, db = d.bpp / 8;
                for (int y = box.Top; y < box.Bottom; ++y) {
                    const i64 sy = sy0 + (y - dyt);
                    if (sy < 0 || sy >= src->GetHeight()) continue;
                    BYTE* dst = d.At(box.Left, y);
                    const BYTE* from = sbits + size_t(sy) * size_t(sstride) + size_t(sxFirst) * size_t(sb);
                    int x = 0;
                    // Reading four bytes from a 3-byte pixel reaches into the next pixel, so this
                    // loop stops before the last pixel of the row. That pixel is copied byte by
                    // byte, and the read never goes past the row.
                    if (sb == 3 && db == 4)   // four bytes read, the fourth (the next pixel's) masked off
                        for (; x + 1 < box.Width(); ++x, dst += 4, from += 3) {
                            DWORD v;
                            std::memcpy(&v, from, 4);
                            v &= 0xFFFFFFu;
                            std::memcpy(dst, &v, 4);
                        }
                    for (; x < box.Width(); ++x, dst += db, from += sb) {
                        dst[0] = from[0];
                        dst[1] = from[1];
                        dst[2] = from[2];
                        if (db == 4) dst[3] = 0;
                    }
                }
                return;
            }
        }
        // The remaining unscaled, unmirrored cases: 8-bit bitmaps on either side, copy modes other
        // than cmSrcCopy, or source columns partly outside the bitmap, each handled pixel by
        // pixel.
        if (adw == asw && adh == ash && !flipX && !flipY) {   // unscaled copy: no index arithmetic
            for (int y = box.Top; y < box.Bottom; ++y) {
                const i64 sy = sy0 + (y - dyt);
                if (sy < 0 || sy >= src->GetHeight()) continue;
                for (int x = box.Left; x < box.Right; ++x) {
                    const i64 sx = sx0 + (x - dxl);
                    if (sx < 0 || sx >= src->GetWidth()) continue;
                    const DWORD sp = toPhys(int(sx), int(sy));
                    // With cmSrcCopy the destination pixel does not need to be read.
                    d.Put(x, y, (c.CopyMode == cmSrcCopy ? sp : RopCopy(c.CopyMode, sp, d.Get(x, y))) & d.Mask());
                }
            }
            return;
        }
        // Scaled or mirrored copies: each destination pixel looks up its source pixel through
        // srcIndex, counting from the mirrored end when flipped.
        for (int y = box.Top; y < box.Bottom; ++y) {
            i64 ky = y - dyt;
            i64 sy = srcIndex(flipY ? adh - 1 - ky : ky, adh, ash, sy0, 1);
            if (sy < 0 || sy >= src->GetHeight()) continue;
            for (int x = box.Left; x < box.Right; ++x) {
                i64 kx = x - dxl;
                i64 sx = srcIndex(flipX ? adw - 1 - kx : kx, adw, asw, sx0, 1);
                if (sx < 0 || sx >= src->GetWidth()) continue;
                DWORD sp = toPhys(int(sx), int(sy));
                d.Put(x, y, RopCopy(c.CopyMode, sp, d.Get(x, y)) & d.Mask());
            }
        }
    }

    // Open chain of lines, the last point left out.
    static void Lines(TCanvas& c, const TPoint* points, int count) {
        // Fewer than two points, a null array or a clear pen draw nothing. Each segment leaves out
        // its end point, so shared vertices are drawn once.
        if (!points || count < 2 || !PenVisible(c)) return;
        Surface s = Surf(c);
        if (!s.Valid()) return;
        if (ThinPen(c)) {
            for (int i = 0; i + 1 < count; ++i)
                ThinLine(c, s, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
            return;
        }
        // The bounding box of all the points, used to size masks for the wide pen.
        i64 l = points[0].x, t = points[0].y, r = l, b = t;
        for (int i = 1; i < count; ++i) {
            l = std::min<i64>(l, points[i].x);
            r = std::max<i64>(r, points[i].x);
            t = std::min<i64>(t, points[i].y);
            b = std::max<i64>(b, points[i].y);
        }
        WideLines(c, s, points, count, l, t, r, b);
    }

    // Offsets of a round pen tip of width w (w >= 2) around a centre-line pixel.
    static const std::vector<TPoint>& PenTip(int w) {
        // Cached per width, per thread. Widths over 16 are clamped here, but WideLines sends them
        // to Qt before this is reached.
        static thread_local std::vector<TPoint> tips[17];
        w = std::min(w, 16);
        std::vector<TPoint>& tip = tips[w];
        if (tip.empty()) {
            // c is the middle of the offset range: 0 for odd widths, -0.5 for even ones. r2 is the
            // squared radius. Example: w=4 has offsets -2..1 and r2=4; the corner (-2,-2) lies 4.5
            // away and is dropped, leaving a 4x4 square without its corners, 12 pixels. At w=3 the
            // corners lie 2 away, so the full 3x3 square stays.
            const double c = (double(-(w / 2)) + double((w - 1) / 2)) / 2.0, r2 = double(w) * double(w) / 4.0;
            for (int dy = -(w / 2); dy <= (w - 1) / 2; ++dy)
                for (int dx = -(w / 2); dx <= (w - 1) / 2; ++dx)
                    if ((dx - c) * (dx - c) + (dy - c) * (dy - c) <= r2 + 1e-9) tip.push_back(TPoint(dx, dy));
        }
        return tip;
    }

    // Wide pen: the centre line stepped by our own rasteriser, a round tip stamped at every step (the
    // end points included, as round caps). Each pixel is set once, so XOR chains stay exact. Pens wider
    // than 16 pixels are rare and go through the toolkit.
    static void WideLines(TCanvas& c, Surface& s, const TPoint* points, int count, i64 l, i64 t, i64 r, i64 b) {
        // Pens wider than 16 pixels are drawn by Qt into a mask; the caps and joins are round, as
        // QtPen sets them.
        const int w = PenWidth(c);
        if (w > 16) {
            Mask pen;
            pen.Init(ClipBox(l - w - 1, t - w - 1, r + w + 2, b + w + 2, s.clip));
            pen.Paint([&](QPainter& p) {
                p.setPen(QtPen(c));
                QPolygonF poly;
                for (int i = 0; i < count; ++i) poly << QPointF(points[i].x, points[i].y);
                p.drawPolyline(poly);
            });
            ApplyMasks(c, s, &pen, nullptr);
            return;
        }
        const std::vector<TPoint>& tip = PenTip(w);
        const DWORD pp = s.Phys(c.pen_.Color);
        const TPenMode mode = c.pen_.Mode;
        // Tip centres up to w pixels outside the clip can still reach into it, so lines are
        // stepped within this wider box.
        const TRect reach(s.clip.Left - w, s.clip.Top - w, s.clip.Right + w, s.clip.Bottom + w);
        // Collects pixels for modes other than pmCopy. Sorting and removing duplicates plots each
        // pixel once, although neighbouring tips overlap, so XOR and similar modes are applied
        // exactly once.
        std::vector<std::uint64_t> keys;
        // The tip as one run per row (it is round, so each row is one run) and its box, for pmCopy.
        struct TipRun {
            int dy, dx0, dx1;
        };
        // The tip has at most 16 rows, one run each. PenTip lists its offsets row by row, so each
        // change of dy starts a new run.
        TipRun rows[17];
        int nRows = 0, tl = 0, tt = 0, tr = 0, tb = 0;
        for (const TPoint& o : tip) {
            if (nRows == 0 || rows[nRows - 1].dy != o.y) rows[nRows++] = TipRun{o.y, o.x, o.x + 1};
            else rows[nRows - 1].dx1 = std::max(rows[nRows - 1].dx1, o.x + 1);
            rows[nRows - 1].dx0 = std::min(rows[nRows - 1].dx0, o.x);
            tl = std::min(tl, o.x);
            tr = std::max(tr, o.x + 1);
            tt = std::min(tt, o.y);
            tb = std::max(tb, o.y + 1);
        }
        const bool copy24or32 = mode == pmCopy && s.bpp != 8;
        auto stamp = [&](i64 x, i64 y) {
            if (copy24or32) {
                // When the whole tip lies inside the clip, its rows are written without any
                // clipping. Otherwise Span clips each row.
                if (x + tl >= s.clip.Left && x + tr <= s.clip.Right && y + tt >= s.clip.Top &&
                    y + tb <= s.clip.Bottom) {
                    for (int k = 0; k < nRows; ++k)
                        Surface::CopyPixels(s.At(int(x + rows[k].dx0), int(y + rows[k].dy)), rows[k].dx1 - rows[k].dx0,
                                            s.bpp / 8, pp);
                } else {
                    for (int k = 0; k < nRows; ++k) s.Span(x + rows[k].dx0, x + rows[k].dx1, y + rows[k].dy, pp, mode);
                }
                return;
            }
            for (const TPoint& o : tip) {
                const i64 px = x + o.x, py = y + o.y;
                if (!s.In(px, py)) continue;
                if (mode == pmCopy) s.Plot(px, py, pp, mode);   // idempotent: no need to collect
                else keys.push_back((std::uint64_t(std::uint32_t(py)) << 32) | std::uint32_t(px));
            }
        };
        // Vertical lines (dense tracks draw one per pixel column) as the union of their tips, row by
        // row: the tip rows all share a column, so the rows a pixel row gets from several tips join.
        int maxDx0 = INT_MIN, minDx1 = INT_MAX;
        for (int k = 0; k < nRows; ++k) {
            maxDx0 = std::max(maxDx0, rows[k].dx0);
            minDx1 = std::min(minDx1, rows[k].dx1);
        }
        // The union of tips along a vertical line gives one run per pixel row only when every tip
        // row shares a column (maxDx0 < minDx1). It is used only for plain copying at 24 or 32
        // bits.
        const bool joinRows = copy24or32 && nRows > 0 && maxDx0 < minDx1;
        int unionDx0 = INT_MAX, unionDx1 = INT_MIN;
        for (int k = 0; k < nRows; ++k) {
            unionDx0 = std::min(unionDx0, rows[k].dx0);
            unionDx1 = std::max(unionDx1, rows[k].dx1);
        }
        // Steps are clipped to `reach` as Bresenham clips them, leaving tip centres lo..hi. Pixel
        // row y is then covered by every tip row dy whose centre y - dy lies in that range.
        auto vertical = [&](i64 x, i64 y0, i64 y1) {   // the steps of (x, y0)-(x, y1), end left out
            const i64 sy = y1 > y0 ? 1 : -1, n = y1 > y0 ? y1 - y0 : y0 - y1;
            i64 i0 = sy > 0 ? reach.Top - y0 : y0 - reach.Bottom + 1,
                i1 = sy > 0 ? reach.Bottom - y0 : y0 - reach.Top + 1;
            i0 = std::max<i64>(i0, 0);
            i1 = std::min<i64>(i1, n);
            if (i0 >= i1) return;
            const i64 ya = y0 + sy * i0, yb = y0 + sy * (i1 - 1);
            const i64 lo = std::min(ya, yb), hi = std::max(ya, yb);   // tip centres lo .. hi
            const int t0 = rows[0].dy, t1 = rows[nRows - 1].dy;
            const i64 yFirst = std::max<i64>(lo + t0, s.clip.Top), yEnd = std::min<i64>(hi + t1 + 1, s.clip.Bottom);
            const int bytes = s.bpp / 8;
            for (i64 y = yFirst; y < yEnd; ++y) {
                int u0 = unionDx0, u1 = unionDx1;   // every tip row reaches rows away from the ends
                // Only rows near either end of the line are missed by some tip rows; the union is
                // then rebuilt from those that reach. Rows in between take the union of all tip
                // rows.
                if (y - hi > t0 || y - lo < t1) {
                    u0 = INT_MAX;
                    u1 = INT_MIN;
                    for (i64 dy = std::max<i64>(t0, y - hi); dy <= std::min<i64>(t1, y - lo); ++dy) {
                        u0 = std::min(u0, rows[dy - t0].dx0);
                        u1 = std::max(u1, rows[dy - t0].dx1);
                    }
                }
                const i64 xa = std::max<i64>(x + u0, s.clip.Left), xb = std::min<i64>(x + u1, s.clip.Right);
                if (xa < xb) Surface::CopyPixels(s.At(int(xa), int(y)), xb - xa, bytes, pp);
            }
        };
        for (int i = 0; i + 1 < count; ++i) {
            const TPoint& a = points[i];
            const TPoint& z = points[i + 1];
            if (joinRows && a.x == z.x && a.y != z.y) vertical(a.x, a.y, z.y);
            else Bresenham(a.x, a.y, z.x, z.y, reach, [&](i64 x, i64 y, i64) { stamp(x, y); });
        }
        // Segments leave out their end points, and each inner point is stamped as the start of the
        // next segment, so only the final point needs stamping here, once, as the closing round
        // cap.
        const TPoint& e = points[count - 1];
        if (e.x >= reach.Left && e.x < reach.Right && e.y >= reach.Top && e.y < reach.Bottom) stamp(e.x, e.y);
        if (keys.empty()) return;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // The key holds y in the high 32 bits and x in the low 32 bits. Only in-clip, non-negative
        // pixels were collected, so they decode back to the same coordinates, in row order.
        for (std::uint64_t k : keys) s.Plot(i64(std::uint32_t(k)), i64(std::uint32_t(k >> 32)), pp, mode);
    }

    static void Text(TCanvas& c, const TRect* clipTo, int x, int y, const String& text) {
        Surface s = Surf(c);
        const TPoint ext = c.TextExtent(text);
        // The pen position moves to the text's end even when nothing can be drawn. The sum is
        // clamped to int.
        c.penPos_ = TPoint(int(std::clamp<i64>(i64(x) + ext.x, INT32_MIN, INT32_MAX)), y);
        if (!s.Valid()) return;
        if (clipTo) {
            TRect r = *clipTo;
            // The TextRect rectangle is normalised and narrows the clip, so neither background nor
            // glyphs leave it.
            Normalise(r.Left, r.Top, r.Right, r.Bottom);
            s.clip = Intersect(s.clip, r);
        }
        if (BrushVisible(c)) {
            const DWORD bp = s.Phys(c.brush_.Color);
            // TextOut fills the text's extent; TextRect fills its whole clipped rectangle. Both
            // use pmCopy whatever the pen mode.
            TRect box = clipTo ? s.clip : ClipBox(x, y, i64(x) + ext.x, i64(y) + ext.y, s.clip);
            for (int yy = box.Top; yy < box.Bottom; ++yy) s.Span(box.Left, box.Right, yy, bp, pmCopy);
        }
        if (text.empty()) return;
        QFont font = MakeFont(c.font_);
        QFontMetrics fm(font);
        QString q = ToQ(text);
        const i64 w = fm.horizontalAdvance(q), h = fm.height();
        Mask m;
        // The mask box reaches a text height beyond the advance on each side and one row below the
        // cell, leaving room for glyphs that overhang their advance.
        m.Init(ClipBox(i64(x) - h, y, i64(x) + w + h, i64(y) + h + 1, s.clip));
        m.Paint(
            [&](QPainter& p) {
                p.setPen(Qt::black);
                DrawGlyphs(p, font, q, QPointF(double(x), double(y) + fm.ascent()));
            },
            true);
        // Each pixel takes the font colour in proportion to its coverage (on 8-bit bitmaps the
        // palette entry nearest to the mixed colour).
        const DWORD fp = s.Phys(c.font_.Color), frgb = s.ToRGB(fp);
        std::unordered_map<DWORD, DWORD> nearest;
        for (int yy = m.box.Top; yy < m.box.Bottom; ++yy)
            for (int xx = m.box.Left; xx < m.box.Right; ++xx) {
                const DWORD a = m.Coverage(xx, yy);
                if (a == 0) continue;
                // Full coverage takes the font colour directly; only partial coverage is blended
                // with the pixel underneath.
                if (a == 255) {
                    s.Put(xx, yy, fp);
                    continue;
                }
                const DWORD bg = s.ToRGB(s.Get(xx, yy));
                DWORD mixed = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const DWORD f = (frgb >> shift) & 0xFF, b = (bg >> shift) & 0xFF;
                    // Each channel is mixed with rounding. Example: coverage 128, font channel 255
                    // and background 0 give (32640 + 127) / 255 = 128.
                    mixed |= ((f * a + b * (255 - a) + 127) / 255) << shift;
                }
                // At 8 bits the mixed colour becomes the nearest palette index, with a cache per
                // call, so antialiased edges can only use palette colours.
                if (s.bpp == 8) {
                    auto it = nearest.find(mixed);
                    mixed =
                        it != nearest.end() ? it->second : (nearest[mixed] = DWORD(s.bmp->NearestPaletteIndex(mixed)));
                }
                s.Put(xx, yy, mixed);
            }
    }
};

// ---------------------------------------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas(TBitmap* target) : Pen(&pen_), Brush(&brush_), Font(&font_), target_(target) {}
TCanvas::~TCanvas() = default;

// Every drawing call that reaches the pixels ends here, so OnChange can show the changes.
void TCanvas::Changed() {
    if (OnChange) OnChange();
}

// With no clip set, or an empty one, the clip is the whole bitmap; without a target it is
// (0,0,0,0). Otherwise the set clip is cut to the bitmap.
TRect TCanvas::GetClipRect() const {
    TRect all(0, 0, target_ ? target_->GetWidth() : 0, target_ ? target_->GetHeight() : 0);
    if (clip_.Right <= clip_.Left || clip_.Bottom <= clip_.Top) return all;
    return Intersect(clip_, all);
}

// Corners may be given in any order. A rectangle that is still empty after normalising means "no
// clip" to GetClipRect.
void TCanvas::SetClipRect(TRect r) {
    Normalise(r.Left, r.Top, r.Right, r.Bottom);
    clip_ = r;
}

void px::test::SetRecorder(TCanvas* canvas, std::vector<String>* log, bool rasterise) {
    TCanvas::Impl::SetRecorder(*canvas, log, rasterise);
}

// Returns -1 outside the clip or without a valid surface. At 8 bits the value is the palette
// colour of the stored index.
TCanvas::TPixelRef::operator TColor() const {
    Impl::Surface s = Impl::Surf(*c_);
    if (!s.Valid() || !s.In(x_, y_)) return -1;
    return RGBWordToColor(s.ToRGB(s.Get(x_, y_)));
}

// Writes the colour directly, ignoring the pen mode. At 8 bits it stores the nearest palette
// index. The call is logged even when drawing is off.
TCanvas::TPixelRef& TCanvas::TPixelRef::operator=(TColor color) {
    Impl::Log(*c_, "Pixels " + Impl::Nums({x_, y_}) + " " + Hex(color));
    if (!Impl::Drawing(*c_)) return *this;
    Impl::Surface s = Impl::Surf(*c_);
    if (s.Valid() && s.In(x_, y_)) {
        s.Put(x_, y_, s.Phys(color));
        c_->Changed();
    }
    return *this;
}

void TCanvas::MoveTo(int x, int y) {
    if (recorder_) Impl::Log(*this, "MoveTo " + Impl::Nums({x, y}));
    // Draws nothing; it only sets the start point for LineTo.
    penPos_ = TPoint(x, y);
}

void TCanvas::LineTo(int x, int y) {
    const TPoint line[2] = {penPos_, TPoint(x, y)};
    // The pen moves to the end before logging and drawing, so a recording-only canvas keeps the
    // same pen position as a drawing one.
    penPos_ = TPoint(x, y);
    if (recorder_) Impl::Log(*this, "LineTo " + Impl::Pts(line, 2) + " " + Impl::PenText(*this));
    if (!Impl::Drawing(*this)) return;
    Impl::Lines(*this, line, 2);
    Changed();
}

void TCanvas::Polyline(const TPoint* points, int count) {
    // A negative count logs no points, and Lines ignores it.
    if (recorder_) Impl::Log(*this, "Polyline " + Impl::Pts(points, std::max(count, 0)) + " " + Impl::PenText(*this));
    if (!Impl::Drawing(*this)) return;
    Impl::Lines(*this, points, count);
    Changed();
}

void TCanvas::Polygon(const TPoint* points, int count) {
    if (recorder_)
        Impl::Log(*this, "Polygon " + Impl::Pts(points, std::max(count, 0)) + " " + Impl::PenText(*this) + " " +
                             Impl::BrushText(*this));
    // Fewer than two points, or a null array, draws nothing, although the call is still logged.
    if (!points || count < 2 || !Impl::Drawing(*this)) return;
    Impl::Surface s = Impl::Surf(*this);
    if (!s.Valid()) return;
    i64 l = points[0].x, t = points[0].y, r = l, b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min<i64>(l, points[i].x);
        r = std::max<i64>(r, points[i].x);
        t = std::min<i64>(t, points[i].y);
        b = std::max<i64>(b, points[i].y);
    }
    const int w = Impl::PenWidth(*this);
    // The fast SmallPolygon path needs 3 to 16 vertices (its crossing buffer holds 16), a box of
    // at most 256 pixels, a solid 1-pixel pen, a visible brush and coordinates below 2^30, so that
    // its products stay in 64 bits.
    if (count >= 3 && count <= 16 && r - l <= 256 && b - t <= 256 && Impl::ThinPen(*this) && pen_.Style == psSolid &&
        Impl::BrushVisible(*this) && std::abs(l) < (i64(1) << 30) && std::abs(t) < (i64(1) << 30) && r - l >= 0) {
        Impl::SmallPolygon(*this, s, points, count, l, t, r, b);
        Changed();
        return;
    }
    Mask pen, brush;
    if (Impl::PenVisible(*this)) {
        pen.Init(ClipBox(l - w - 1, t - w - 1, r + w + 2, b + w + 2, s.clip));
        if (Impl::ThinPen(*this)) {
            const auto& pat = Pattern(pen_.Style);
            for (int i = 0; i < count; ++i) {
                const TPoint& a = points[i];
                const TPoint& z = points[(i + 1) % count];
                // The pattern index restarts on each edge. The clip is the mask's own box, and Set
                // rejects the unclipped minor axis.
                Impl::Bresenham(a.x, a.y, z.x, z.y, pen.box, [&](i64 x, i64 y, i64 k) {
                    if (PatternOn(pat, k)) pen.Set(x, y);
                });
            }
        } else {
            pen.Paint([&](QPainter& p) {
                p.setPen(Impl::QtPen(*this));
                QPolygonF poly;
                for (int i = 0; i < count; ++i) poly << QPointF(points[i].x, points[i].y);
                p.drawPolygon(poly);
            });
        }
    }
    if (Impl::BrushVisible(*this)) {
        brush.Init(ClipBox(l, t, r + 1, b + 1, s.clip));
        brush.Paint([&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            QPolygonF poly;
            // The half-pixel shift makes Qt's centre sampling test each pixel's corner point, as
            // SmallPolygon does, so both paths fill the same pixels.
            for (int i = 0; i < count; ++i) poly << QPointF(points[i].x + 0.5, points[i].y + 0.5);
            p.drawPolygon(poly, Qt::OddEvenFill);
        });
    }
    Impl::ApplyMasks(*this, s, Impl::PenVisible(*this) ? &pen : nullptr, Impl::BrushVisible(*this) ? &brush : nullptr);
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (recorder_)
        Impl::Log(*this, "Rectangle " + Impl::Nums({x1, y1, x2, y2}) + " " + Impl::PenText(*this) + " " +
                             Impl::BrushText(*this));
    if (!Impl::Drawing(*this)) return;
    Normalise(x1, y1, x2, y2);
    Impl::Surface s = Impl::Surf(*this);
    if (!s.Valid() || x2 <= x1 || y2 <= y1) return;
    const TPenMode mode = pen_.Mode;
    // Without an outline, Rectangle(0,0,10,10) fills 0..8 on each axis, 9x9 pixels.
    if (!Impl::PenVisible(*this)) {
        // without an outline the filled area is one pixel smaller at the right and bottom
        if (Impl::BrushVisible(*this)) {
            const DWORD bp = s.Phys(brush_.Color);
            TRect box = ClipBox(x1, y1, i64(x2) - 1, i64(y2) - 1, s.clip);
            for (int y = box.Top; y < box.Bottom; ++y) s.Span(box.Left, box.Right, y, bp, mode);
        }
        Changed();
        return;
    }
    if (Impl::ThinPen(*this) && pen_.Style != psClear) {
        const DWORD pp = s.Phys(pen_.Color), bp = s.Phys(brush_.Color);
        // The outline lies on x1..x2-1 and y1..y2-1. Example: (0,0,10,10) outlines 0..9 and fills
        // 1..8.
        const i64 l = x1, t = y1, r = i64(x2) - 1, b = i64(y2) - 1;   // inclusive outline
        const auto& pat = Pattern(pen_.Style);
        if (pat.empty()) {
            s.Span(l, r + 1, t, pp, mode);
            // A rectangle one row high draws that row only once, so XOR leaves no gap; in the same
            // way, r > l keeps a one-column rectangle from plotting its side twice.
            if (b > t) s.Span(l, r + 1, b, pp, mode);
            for (i64 y = std::max<i64>(t + 1, s.clip.Top); y < std::min<i64>(b, s.clip.Bottom); ++y) {
                s.Plot(l, y, pp, mode);
                if (r > l) s.Plot(r, y, pp, mode);
            }
        } else {
            // the outline as one closed path: top, right, bottom, left
            Mask m;
            m.Init(ClipBox(l, t, r + 1, b + 1, s.clip));
            const TPoint c[4] = {TPoint(int(l), int(t)), TPoint(int(r), int(t)), TPoint(int(r), int(b)),
                                 TPoint(int(l), int(b))};
            // The pattern index continues around the four sides, so dashes run on across the
            // corners. Each side adds its major-axis length, matching the steps Bresenham took.
            i64 k0 = 0;
            for (int i = 0; i < 4; ++i) {
                const TPoint& a = c[i];
                const TPoint& z = c[(i + 1) % 4];
                Impl::Bresenham(a.x, a.y, z.x, z.y, m.box, [&](i64 x, i64 y, i64 k) {
                    if (PatternOn(pat, k0 + k)) m.Set(x, y);
                });
                k0 += std::max(std::abs(i64(z.x) - a.x), std::abs(i64(z.y) - a.y));
            }
            Impl::ApplyMasks(*this, s, &m, nullptr);
        }
        if (Impl::BrushVisible(*this)) {
            // The fill stays strictly inside the outline, and both use the pen's mode.
            TRect box = ClipBox(l + 1, t + 1, r, b, s.clip);
            for (int y = box.Top; y < box.Bottom; ++y) s.Span(box.Left, box.Right, y, bp, mode);
        }
        Changed();
        return;
    }
    // Wide pens go through Qt. The outline rectangle is one pixel smaller, as in ArcShape.
    const double l = x1, t = y1, w = double(x2) - x1 - 1, h = double(y2) - y1 - 1;
    Impl::Shape(
        *this, x1, y1, x2, y2, [&](QPainter& p) { p.drawRect(QRectF(l, t, w, h)); },
        [&](QPainter& p) { p.drawRect(QRectF(l, t, w + 1, h + 1)); });
    Changed();
}

void TCanvas::FillRect(const TRect& rect) {
    if (recorder_)
        Impl::Log(*this, "FillRect " + Impl::Nums({rect.Left, rect.Top, rect.Right, rect.Bottom}) + " " +
                             Impl::BrushText(*this));
    // Uses the brush with pmCopy, whatever the pen mode; a clear brush fills nothing. Right and
    // bottom are exclusive.
    if (!Impl::Drawing(*this) || !Impl::BrushVisible(*this)) return;
    TRect r = rect;
    Normalise(r.Left, r.Top, r.Right, r.Bottom);
    Impl::Surface s = Impl::Surf(*this);
    if (!s.Valid()) return;
    const DWORD bp = s.Phys(brush_.Color);
    TRect box = ClipBox(r.Left, r.Top, r.Right, r.Bottom, s.clip);
    for (int y = box.Top; y < box.Bottom; ++y) s.Span(box.Left, box.Right, y, bp, pmCopy);
    Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
    if (recorder_)
        Impl::Log(*this, "FrameRect " + Impl::Nums({rect.Left, rect.Top, rect.Right, rect.Bottom}) + " " +
                             Impl::BrushText(*this));
    // A 1-pixel frame in the brush colour on the rectangle's inner edge. A clear brush draws
    // nothing.
    if (!Impl::Drawing(*this) || !Impl::BrushVisible(*this)) return;
    TRect r = rect;
    Normalise(r.Left, r.Top, r.Right, r.Bottom);
    Impl::Surface s = Impl::Surf(*this);
    if (!s.Valid() || r.Right <= r.Left || r.Bottom <= r.Top) return;
    const DWORD bp = s.Phys(brush_.Color);
    const i64 l = r.Left, t = r.Top, rr = i64(r.Right) - 1, b = i64(r.Bottom) - 1;
    s.Span(l, rr + 1, t, bp, pmCopy);
    // For a rectangle one row high this writes the same row twice, which pmCopy leaves unchanged.
    s.Span(l, rr + 1, b, bp, pmCopy);
    for (i64 y = std::max<i64>(t + 1, s.clip.Top); y < std::min<i64>(b, s.clip.Bottom); ++y) {
        s.Plot(l, y, bp, pmCopy);
        s.Plot(rr, y, bp, pmCopy);
    }
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (recorder_)
        Impl::Log(*this, "Ellipse " + Impl::Nums({x1, y1, x2, y2}) + " " + Impl::PenText(*this) + " " +
                             Impl::BrushText(*this));
    if (!Impl::Drawing(*this)) return;
    Normalise(x1, y1, x2, y2);
    if (x2 <= x1 || y2 <= y1) return;
    // Without an outline the fill is one pixel smaller at the right and bottom, as in Rectangle.
    const double shrink = Impl::PenVisible(*this) ? 0 : 1;
    // Stamps are placed by int offsets, so corners near 2^30 would leave int range once the
    // stamp's margins are added.
    constexpr i64 kNear = i64(1) << 30;   // placed masks keep their corners within int
    if (i64(x2) - x1 <= 64 && i64(y2) - y1 <= 64 && std::abs(i64(x1)) < kNear && std::abs(i64(y1)) < kNear) {
        // Small ellipses (marks on graphs, thousands per picture): the masks of each size are made
        // once at the origin, kept as runs of pixels per row (outline runs, then fill runs where the
        // outline is not), and moved into place; the same pixels as applying the masks.
        Impl::Surface s = Impl::Surf(*this);
        if (!s.Valid()) return;
        const int pw = Impl::PenWidth(*this), w = x2 - x1, h = y2 - y1;
        const bool pv = Impl::PenVisible(*this), bv = Impl::BrushVisible(*this);
        struct Key {
            int w, h, pw;
            bool pv, bv;
            auto operator<=>(const Key&) const = default;
        };
        // Only shape matters for the key: colours and mode are applied when the stamp is placed,
        // so marks of one size share a stamp whatever their colour.
        static thread_local std::map<Key, Stamp> cache;
        // Consecutive marks of the same size skip the map lookup. The pointer stays valid because
        // map nodes do not move; after a clear, `last` is set again to the new entry before it is
        // used.
        static thread_local std::pair<Key, const Stamp*> last{Key{}, nullptr};   // marks come in series
        const Key key{w, h, pw, pv, bv};
        const Stamp* stamp = last.second && last.first == key ? last.second : nullptr;
        if (!stamp) {
            auto it = cache.find(key);
            if (it == cache.end()) {
                // More than 4096 different sizes empties the cache whole.
                if (cache.size() > 4096) cache.clear();
                Mask pen, brush;
                if (pv) {
                    // The masks are made with the ellipse at the origin and the same margins that
                    // Shape gives, so placing them at (x1, y1) gives the same pixels as drawing
                    // there.
                    pen.Init(TRect(-pw - 1, -pw - 1, w + pw + 1, h + pw + 1));
                    pen.Paint([&](QPainter& p) {
                        p.setPen(Impl::QtPen(*this));
                        p.setBrush(Qt::NoBrush);
                        p.drawEllipse(QRectF(0, 0, w - 1, h - 1));
                    });
                }
                if (bv) {
                    brush.Init(TRect(-1, -1, w + 1, h + 1));
                    brush.Paint([&](QPainter& p) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(Qt::black);
                        p.drawEllipse(QRectF(0, 0, w - shrink, h - shrink));
                    });
                }
                it = cache.emplace(key, Stamp(pv ? &pen : nullptr, bv ? &brush : nullptr)).first;
            }
            stamp = &it->second;
            last = {key, stamp};
        }
        // A hidden pen or brush passes colour 0, but the stamp then holds no runs of that kind.
        Impl::ApplyStamp(s, *stamp, pv ? s.Phys(pen_.Color) : 0, bv ? s.Phys(brush_.Color) : 0, pen_.Mode, x1, y1);
        Changed();
        return;
    }
    const double l = x1, t = y1, w = double(x2) - x1, h = double(y2) - y1;
    Impl::Shape(
        *this, x1, y1, x2, y2, [&](QPainter& p) { p.drawEllipse(QRectF(l, t, w - 1, h - 1)); },
        [&](QPainter& p) { p.drawEllipse(QRectF(l, t, w - shrink, h - shrink)); });
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH) {
    if (recorder_)
        Impl::Log(*this, "RoundRect " + Impl::Nums({x1, y1, x2, y2, cornerW, cornerH}) + " " + Impl::PenText(*this) +
                             " " + Impl::BrushText(*this));
    if (!Impl::Drawing(*this)) return;
    Normalise(x1, y1, x2, y2);
    if (x2 <= x1 || y2 <= y1) return;
    const double shrink = Impl::PenVisible(*this) ? 0 : 1;
    const double l = x1, t = y1, w = double(x2) - x1, h = double(y2) - y1;
    // Corner sizes become radii of half their absolute value, capped at half the box, so oversized
    // corners give an ellipse.
    const double rx = std::min(std::abs(double(cornerW)) / 2, w / 2),
                 ry = std::min(std::abs(double(cornerH)) / 2, h / 2);
    Impl::Shape(
        *this, x1, y1, x2, y2,
        [&](QPainter& p) { p.drawRoundedRect(QRectF(l, t, w - 1, h - 1), rx, ry, Qt::AbsoluteSize); },
        [&](QPainter& p) { p.drawRoundedRect(QRectF(l, t, w - shrink, h - shrink), rx, ry, Qt::AbsoluteSize); });
    Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    // Arc, Pie and Chord share one path. Their start and end points only fix angles, so they need
    // not lie on the ellipse.
    Impl::ArcCall(*this, Impl::ArcKind::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Impl::ArcCall(*this, Impl::ArcKind::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Impl::ArcCall(*this, Impl::ArcKind::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
}

// ---------------------------------------------------------------------------------------------------------
// Text

int TCanvas::TextWidth(const String& text) { return TextExtent(text).x; }
// Both take the extent at the current font, or from the fixed test metrics.
int TCanvas::TextHeight(const String& text) { return TextExtent(text).y; }

TPoint TCanvas::TextExtent(const String& text) {
    QString q = ToQ(text);
    if (g_fixed.on) {
        i64 chars = 0;
        // UTF-16 low surrogates are skipped, so each code point counts once. Example: "aé" with a
        // character width of 7 gives 14.
        for (auto ch : q) chars += ch.isLowSurrogate() ? 0 : 1;
        return TPoint(int(std::min<i64>(chars * g_fixed.charWidth, INT32_MAX)), g_fixed.height);
    }
    QFontMetrics fm(MakeFont(font_));
    return TPoint(fm.horizontalAdvance(q), fm.height());
}

void TCanvas::TextOut(int x, int y, const String& text) {
    if (recorder_)
        Impl::Log(*this, "TextOut " + Impl::Nums({x, y}) + " \"" + text + "\" " + Impl::FontText(*this) + " " +
                             Impl::BrushText(*this));
    // Even when not drawing, the pen moves past the text, as Text would move it.
    if (!Impl::Drawing(*this)) {
        penPos_ = TPoint(int(std::clamp<i64>(i64(x) + TextWidth(text), INT32_MIN, INT32_MAX)), y);
        return;
    }
    Impl::Text(*this, nullptr, x, y, text);
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const String& text) {
    if (recorder_)
        Impl::Log(*this, "TextRect " + Impl::Nums({r.Left, r.Top, r.Right, r.Bottom}) + " " + Impl::Nums({x, y}) +
                             " \"" + text + "\" " + Impl::FontText(*this) + " " + Impl::BrushText(*this));
    if (!Impl::Drawing(*this)) return;
    // Text moves the pen position; TextRect puts it back, so only TextOut advances it.
    const TPoint keep = penPos_;
    Impl::Text(*this, &r, x, y, text);
    penPos_ = keep;
    Changed();
}

// ---------------------------------------------------------------------------------------------------------
// Copies

void TCanvas::Draw(int x, int y, const TBitmap* bmp) {
    // A null bitmap is not even logged. An empty one is logged but not drawn.
    if (!bmp) return;
    if (recorder_)
        Impl::Log(*this, "Draw " + Impl::Nums({x, y}) + " bmp=" + std::to_string(bmp->GetWidth()) + "x" +
                             std::to_string(bmp->GetHeight()) + " " + CopyModeName(CopyMode));
    if (!Impl::Drawing(*this) || bmp->Empty()) return;
    // The bitmap is copied unscaled. The right and bottom edges are clamped to int, so a position
    // near the limit is clipped instead of overflowing.
    Impl::Blit(*this,
               TRect(x, y, int(std::clamp<i64>(i64(x) + bmp->GetWidth(), INT32_MIN, INT32_MAX)),
                     int(std::clamp<i64>(i64(y) + bmp->GetHeight(), INT32_MIN, INT32_MAX))),
               bmp, TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()));
    Changed();
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap* bmp) {
    if (!bmp) return;
    if (recorder_)
        Impl::Log(*this, "StretchDraw " + Impl::Nums({dest.Left, dest.Top, dest.Right, dest.Bottom}) +
                             " bmp=" + std::to_string(bmp->GetWidth()) + "x" + std::to_string(bmp->GetHeight()) + " " +
                             CopyModeName(CopyMode));
    if (!Impl::Drawing(*this) || bmp->Empty()) return;
    // The whole bitmap is scaled into dest; a reversed dest edge mirrors it.
    Impl::Blit(*this, dest, bmp, TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()));
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* src, const TRect& srcRect) {
    if (!src) return;
    if (recorder_)
        Impl::Log(*this, "CopyRect " + Impl::Nums({dest.Left, dest.Top, dest.Right, dest.Bottom}) + " from " +
                             Impl::Nums({srcRect.Left, srcRect.Top, srcRect.Right, srcRect.Bottom}) + " " +
                             CopyModeName(CopyMode));
    // Reads the source canvas's bitmap directly; its clip rectangle plays no part.
    if (!Impl::Drawing(*this) || !src->target_) return;
    Impl::Blit(*this, dest, src->target_, srcRect);
    Changed();
}
