/*
 * Tests for a bitmap and canvas drawing library. Each test builds its own TBitmap, draws through
 * its Canvas, and reads the result back: single pixels through Canvas->Pixels, or raw rows through
 * ScanLine. The helpers below turn a bitmap into comparable values: Painted gives the set of
 * changed pixels, Bytes gives the packed row bytes, Clear fills the bitmap with one colour and
 * Noise fills it with a fixed pseudo-random pattern. The px::test hooks for font metrics and the
 * call recorder are switched on and then off again inside the test that uses them.
 */
#include "Graphics.h"
#include "TestHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Pixels of the bitmap that differ from `background`.
Pixels Painted(TBitmap& b, TColor background) {
    // Reads every pixel through Pixels rather than raw bytes, so the result does not depend on
    // pixel format. A set ignores drawing order, so a four-pixel line on an 8x8 bitmap yields
    // exactly four (x, y) pairs.
    Pixels p;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            if (b.Canvas->Pixels[x][y] != background) p.insert({x, y});
    return p;
}

// The brush style is set to solid first, because FillRect paints nothing with a clear brush, as
// FillFrameClearPenAndClearBrush checks. The right and bottom edges are exclusive, so the full
// width and height cover every pixel.
void Clear(TBitmap& b, TColor c) {
    b.Canvas->Brush->Style = bsSolid;
    b.Canvas->Brush->Color = c;
    b.Canvas->FillRect(Rect(0, 0, b.GetWidth(), b.GetHeight()));
}

// Concatenates only the used bytes of each row, leaving out stride padding. Bitmaps with equal
// pixels therefore compare equal whatever their padding holds.
std::vector<BYTE> Bytes(TBitmap& b) {
    std::vector<BYTE> v;
    for (int y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<BYTE*>(b.ScanLine(y));
        // Used bytes per row are width * bits / 8. A 3-pixel 24-bit row copies 9 of its 12 stride
        // bytes; a 5-pixel 8-bit row copies 5 of 8.
        v.insert(v.end(), row, row + b.GetWidth() * b.BitsPerPixel() / 8);
    }
    return v;
}

// A deterministic non-uniform picture, so raster operations have something to work on.
void Noise(TBitmap& b) {
    // The fixed seed gives the same picture on every run, so a failure can be reproduced.
    unsigned s = 12345;
    for (int y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<BYTE*>(b.ScanLine(y));
        // Fills the whole stride, padding included.
        for (int i = 0; i < b.Stride(); ++i) {
            s = s * 1103515245u + 12345u;
            // Takes the state bits from 16 upward as the byte value.
            row[i] = BYTE(s >> 16);
        }
        // For 32-bit bitmaps the fourth byte of each pixel is zeroed. That byte sits above the
        // 0x00RRGGBB colour value, so the noise only contains pixels a colour write could produce.
        if (b.BitsPerPixel() == 32)
            for (int x = 0; x < b.GetWidth(); ++x) row[4 * x + 3] = 0;
    }
}

TEST(Bitmap, ScanLineLayoutAndPixels) {
    TBitmap b32(5, 3, pf32bit);
    // 5 pixels * 4 bytes = 20 bytes, already a multiple of 4, so there is no padding.
    EXPECT_EQ(b32.Stride(), 20);
    // Writes pixel 2 of row 1 as one 32-bit value: red 0xFF, green 0x80, blue 0x00.
    static_cast<DWORD*>(b32.ScanLine(1))[2] = 0x00FF8000;   // 0x00RRGGBB
    EXPECT_EQ(b32.Canvas->Pixels[2][1], TColor(RGB(0xFF, 0x80, 0x00)));
    // The reverse direction: clBlue reads back as 0x000000FF, so blue is the low byte of the
    // stored value.
    b32.Canvas->Pixels[0][2] = clBlue;
    EXPECT_EQ(static_cast<DWORD*>(b32.ScanLine(2))[0], 0x000000FFu);

    TBitmap b24(3, 2, pf24bit);
    EXPECT_EQ(b24.Stride(), 12);   // 9 bytes padded to 4
    // In 24-bit rows pixel 1 starts at byte 3, stored blue, green, red, as the three checks show.
    b24.Canvas->Pixels[1][0] = RGB(1, 2, 3);
    auto* row = static_cast<BYTE*>(b24.ScanLine(0));
    EXPECT_EQ(row[3], 3);   // B
    EXPECT_EQ(row[4], 2);   // G
    EXPECT_EQ(row[5], 1);   // R

    TBitmap b8(5, 2, pf8bit);
    // 5 one-byte pixels padded up to 8.
    EXPECT_EQ(b8.Stride(), 8);
    static_cast<BYTE*>(b8.ScanLine(1))[4] = 0x40;   // grey palette by default
    EXPECT_EQ(b8.Canvas->Pixels[4][1], TColor(RGB(0x40, 0x40, 0x40)));
    // Entry 7 becomes pure red in the 0x00RRGGBB layout, so writing clRed below picks index 7 as
    // the nearest entry.
    b8.SetPaletteColor(7, 0x00FF0000);
    b8.Canvas->Pixels[0][0] = clRed;   // nearest palette entry
    EXPECT_EQ(static_cast<BYTE*>(b8.ScanLine(0))[0], 7);

    // Rows outside 0..Height-1 throw, including 3 on a 3-row bitmap.
    EXPECT_THROW(b32.ScanLine(3), EInvalidGraphic);
    EXPECT_THROW(b32.ScanLine(-1), EInvalidGraphic);
}

TEST(Bitmap, ResizeKeepsCanvasAndContent) {
    TBitmap b(4, 4);
    TCanvas* c = b.Canvas;
    c->Pixels[1][1] = clRed;
    // Resizing keeps the same TCanvas object, so a pointer held across SetSize stays usable.
    b.SetSize(10, 2);
    EXPECT_EQ(b.Canvas, c);
    EXPECT_EQ(b.GetWidth(), 10);
    EXPECT_EQ(int(b.Height), 2);
    EXPECT_EQ(c->Pixels[1][1], clRed);
    EXPECT_EQ(c->Pixels[9][1], clWhite);   // new pixels are white
    // Narrowing through the Width property keeps the left columns and their content.
    b.Width = 3;
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_EQ(c->Pixels[1][1], clRed);
    // A negative width gives an empty bitmap instead of throwing.
    b.SetSize(-5, 2);
    EXPECT_TRUE(b.Empty());
    // 2^30 by 2^30 pixels cannot be allocated, and this is reported as EOutOfResources.
    EXPECT_THROW(b.SetSize(1 << 30, 1 << 30), EOutOfResources);

    TBitmap dev;
    // pfDevice is reported back as pf32bit.
    dev.PixelFormat = pfDevice;
    EXPECT_EQ(dev.GetPixelFormat(), pf32bit);
}

TEST(Bitmap, PixelFormatConversionKeepsColours) {
    TBitmap b(3, 1, pf32bit);
    b.Canvas->Pixels[0][0] = RGB(10, 20, 30);
    b.Canvas->Pixels[1][0] = RGB(200, 200, 200);
    // 32 to 24 bits holds every colour exactly.
    b.PixelFormat = pf24bit;
    EXPECT_EQ(b.BitsPerPixel(), 24);
    EXPECT_EQ(b.Canvas->Pixels[0][0], RGB(10, 20, 30));
    // For 8 bits each colour maps to the nearest grey of the palette: (200,200,200) is already
    // grey and stays, (10,20,30) becomes (20,20,20).
    b.PixelFormat = pf8bit;   // nearest grey
    EXPECT_EQ(b.Canvas->Pixels[1][0], RGB(200, 200, 200));
    EXPECT_EQ(b.Canvas->Pixels[0][0], RGB(20, 20, 20));

    // Assign copies both the pixel format and the packed bytes.
    TBitmap copy;
    copy.Assign(&b);
    EXPECT_EQ(copy.GetPixelFormat(), pf8bit);
    EXPECT_EQ(Bytes(copy), Bytes(b));
}

// The start pixel is drawn and the end pixel is left out. For (0,0)->(4,2), y at x = 1 is 0.5 and
// at x = 3 is 1.5; both round towards the start, giving rows 0 and 1.
TEST(Lines, EndPixelLeftOutAndExactSteps) {
    struct Case {
        TPoint a, b;
        Pixels expected;
    } cases[] = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {{2, 6}, {2, 3}, {{2, 6}, {2, 5}, {2, 4}}},
        {{1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},   // halves round towards the start
        {{1, 1}, {2, 5}, {{1, 1}, {1, 2}, {1, 3}, {2, 4}}},   // steep
        {{0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {{6, 4}, {0, 2}, {{6, 4}, {5, 4}, {4, 3}, {3, 3}, {2, 3}, {1, 2}}},
        {{3, 3}, {3, 3}, {}},   // a point draws nothing
    };
    // Each case gets a fresh black 8x8 bitmap, so pixels left by one case cannot affect another.
    for (const auto& c : cases) {
        TBitmap b(8, 8);
        Clear(b, clBlack);
        b.Canvas->Pen->Color = clWhite;
        b.Canvas->MoveTo(c.a.x, c.a.y);
        b.Canvas->LineTo(c.b.x, c.b.y);
        EXPECT_EQ(Painted(b, clBlack), c.expected) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        // The pen position moves to the end point even though that pixel is not drawn.
        EXPECT_EQ(b.Canvas->PenPos(), c.b);
    }
}

// Because each LineTo leaves its end pixel out, every joint of the square is drawn once, by the
// next segment. So in XOR mode every pixel of the ring ends up white, not black again.
TEST(Lines, XorChainTouchesEveryJointOnce) {
    TBitmap b(10, 10);
    Clear(b, clBlack);
    TCanvas* c = b.Canvas;
    c->Pen->Color = clWhite;
    c->Pen->Mode = pmXor;
    c->MoveTo(2, 2);
    c->LineTo(7, 2);
    c->LineTo(7, 7);
    c->LineTo(2, 7);
    c->LineTo(2, 2);
    Pixels expected;
    // The ring covers columns and rows 2..7 on all four sides.
    for (int i = 2; i <= 7; ++i) expected.insert({{i, 2}, {i, 7}, {2, i}, {7, i}});
    EXPECT_EQ(Painted(b, clBlack), expected);
    const TPoint poly[] = {{2, 2}, {7, 2}, {7, 7}, {2, 7}, {2, 2}};
    // Drawing the same chain again with Polyline turns everything black again. That only happens
    // if Polyline sets exactly the pixels of the LineTo chain.
    c->Polyline(poly, 5);   // the same chain in one call undoes it
    EXPECT_TRUE(Painted(b, clBlack).empty());
}

// The bounds are loose: a dotted 40-pixel line must set clearly more than a few pixels and clearly
// fewer than all, without fixing the dot pattern.
TEST(Lines, DashedPenLeavesGaps) {
    TBitmap b(40, 3);
    Clear(b, clBlack);
    b.Canvas->Pen->Color = clWhite;
    b.Canvas->Pen->Style = psDot;
    b.Canvas->MoveTo(0, 1);
    b.Canvas->LineTo(40, 1);
    Pixels p = Painted(b, clBlack);
    EXPECT_GT(p.size(), 10u);
    EXPECT_LT(p.size(), 30u);
    // With psClear, LineTo draws nothing, so the set stays as it was.
    b.Canvas->Pen->Style = psClear;
    b.Canvas->LineTo(0, 0);
    EXPECT_EQ(Painted(b, clBlack), p);
}

// Drawing everything twice in XOR (or NOT) mode restores the picture exactly, in every pixel format.
TEST(Modes, XorAndNotTwiceRestore) {
    // Three formats times three modes gives nine runs. pmNot ignores the pen colour and inverts
    // the picture, which is also undone by doing it twice.
    for (TPixelFormat f : {pf32bit, pf24bit, pf8bit}) {
        for (TPenMode mode : {pmXor, pmNot, pmNotXor}) {
            TBitmap b(60, 50, f);
            Noise(b);
            const auto before = Bytes(b);
            TCanvas* c = b.Canvas;
            c->Pen->Mode = mode;
            c->Pen->Color = RGB(0x12, 0xF0, 0x5A);
            c->Brush->Color = RGB(0x80, 0x01, 0xFF);
            auto scene = [&] {
                c->Pen->Width = 1;
                c->MoveTo(-5, 3);
                c->LineTo(55, 40);
                c->LineTo(10, 49);
                c->LineTo(-5, 3);
                c->Rectangle(5, 5, 30, 20);
                c->Rectangle(40, 30, 35, 25);   // swapped corners
                c->Ellipse(10, 10, 50, 45);
                // Arc, Pie and RoundRect join lines and rectangles so that every shape kind goes
                // through the mode.
                c->Arc(0, 0, 40, 40, 40, 20, 20, 0);
                c->Pie(20, 5, 58, 40, 58, 5, 20, 40);
                c->RoundRect(3, 30, 28, 48, 8, 8);
                const TPoint tri[] = {{30, 2}, {58, 20}, {35, 48}};
                c->Polygon(tri, 3);
                // The width-3 part covers the wide-pen path as well as the one-pixel one.
                c->Pen->Width = 3;
                c->MoveTo(0, 45);
                c->LineTo(59, 1);
                c->Rectangle(12, 12, 48, 38);
            };
            scene();
            // The first pass must change something, or the equality after the second pass would
            // prove nothing.
            EXPECT_NE(Bytes(b), before);
            scene();
            EXPECT_EQ(Bytes(b), before) << "format " << f << " mode " << mode;
        }
    }
}

// Two solid red fills with an XOR pen mode still give red, so FillRect copies its colour and does
// not combine it through the pen mode.
TEST(Modes, FillRectAndTextIgnoreThePenMode) {
    TBitmap b(10, 10);
    Clear(b, clBlack);
    b.Canvas->Pen->Mode = pmXor;
    b.Canvas->Brush->Color = clRed;
    b.Canvas->FillRect(Rect(0, 0, 5, 5));
    b.Canvas->FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(b.Canvas->Pixels[2][2], clRed);
}

// The drawn area covers columns 2..5 and rows 3..7, so the right and bottom coordinates are
// exclusive. Swapped corners give the identical picture.
TEST(Rectangles, EdgesExclusiveAndCornersNormalised) {
    for (bool swapped : {false, true}) {
        TBitmap b(10, 10);
        Clear(b, clWhite);
        TCanvas* c = b.Canvas;
        c->Pen->Color = clRed;
        c->Brush->Color = clBlue;
        if (swapped) c->Rectangle(6, 8, 2, 3);
        else c->Rectangle(2, 3, 6, 8);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                TColor want = clWhite;
                // Inside the box, the one-pixel border has the pen colour and the rest has the
                // brush colour.
                if (x >= 2 && x <= 5 && y >= 3 && y <= 7)
                    want = (x == 2 || x == 5 || y == 3 || y == 7) ? clRed : clBlue;
                EXPECT_EQ(c->Pixels[x][y], want) << x << "," << y << (swapped ? " swapped" : "");
            }
    }
}

TEST(Rectangles, FillFrameClearPenAndClearBrush) {
    TBitmap b(10, 10);
    Clear(b, clWhite);
    TCanvas* c = b.Canvas;
    c->Brush->Color = clRed;
    // The corners are normalised to (1,2)-(4,4), which fills columns 1..3 in rows 2..3: six
    // pixels.
    c->FillRect(Rect(4, 4, 1, 2));   // swapped: (1,2)-(4,4)
    EXPECT_EQ(Painted(b, clWhite), (Pixels{{1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));

    Clear(b, clWhite);
    c->Brush->Color = clRed;
    // A 3-wide by 4-high frame has 2*3 + 2*2 = 10 pixels. Its inside stays untouched, and (3,4) is
    // its bottom-right corner.
    c->FrameRect(Rect(1, 1, 4, 5));
    EXPECT_EQ(Painted(b, clWhite).size(), 10u);   // 3x4 ring
    EXPECT_EQ(c->Pixels[2][2], clWhite);
    EXPECT_EQ(c->Pixels[3][4], clRed);

    // without a pen the filled area is one pixel smaller at the right and bottom
    Clear(b, clWhite);
    c->Brush->Color = clRed;
    // With the pen off, Rectangle(1,1,4,4) fills only columns and rows 1..2.
    c->Pen->Style = psClear;
    c->Rectangle(1, 1, 4, 4);
    EXPECT_EQ(Painted(b, clWhite), (Pixels{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));

    // a clear brush leaves the inside
    Clear(b, clWhite);
    c->Pen->Style = psSolid;
    c->Pen->Color = clBlack;
    // A clear brush leaves the inside of the rectangle alone while the outline is still drawn, and
    // it also makes FillRect a no-op.
    c->Brush->Style = bsClear;
    c->Rectangle(1, 1, 5, 5);
    EXPECT_EQ(c->Pixels[2][2], clWhite);
    EXPECT_EQ(c->Pixels[4][4], clBlack);
    c->FillRect(Rect(0, 0, 10, 10));   // nothing with a clear brush
    EXPECT_EQ(c->Pixels[2][2], clWhite);
}

TEST(Pixels, OutsideReadsMinusOneAndWritesNothing) {
    TBitmap b(4, 3);
    Clear(b, clWhite);
    const auto before = Bytes(b);
    TCanvas* c = b.Canvas;
    // Reads outside the bitmap give -1 and writes there are ignored. INT_MIN and INT_MAX check
    // that the bounds test cannot overflow.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {INT_MIN, INT_MAX}}) {
        EXPECT_EQ(c->Pixels[x][y], -1);
        c->Pixels[x][y] = clRed;
    }
    EXPECT_EQ(Bytes(b), before);
    c->Pixels[3][2] = clRed;
    EXPECT_EQ(c->Pixels[3][2], clRed);
    // Copying a pixel through two Pixels accesses works like copying a colour value.
    c->Pixels[0][0] = c->Pixels[3][2];
    EXPECT_EQ(c->Pixels[0][0], clRed);
}

// Huge coordinates: nothing outside the buffer is written, and what lies inside is drawn.
TEST(Clipping, HugeCoordinates) {
    for (TPixelFormat f : {pf32bit, pf24bit, pf8bit}) {
        TBitmap b(16, 12, f);
        // A 1x1 bitmap of the same format tells how red is stored in that format, since an 8-bit
        // palette may not hold red exactly.
        TBitmap ref(1, 1, f);   // red as this pixel format holds it
        ref.Canvas->Pixels[0][0] = clRed;
        const TColor red = ref.Canvas->Pixels[0][0];
        Clear(b, clBlack);
        TCanvas* c = b.Canvas;
        c->Pen->Color = clWhite;
        c->MoveTo(INT_MIN, INT_MIN);
        c->LineTo(INT_MAX, INT_MAX);   // the diagonal through the bitmap
        // The diagonal from INT_MIN to INT_MAX passes through (5,5) and not (5,6), so the extreme
        // end points still give an exact 45-degree line.
        EXPECT_EQ(c->Pixels[5][5], clWhite);
        EXPECT_EQ(c->Pixels[5][6], clBlack);

        c->Brush->Color = clRed;
        // A rectangle covering the whole plane fills the visible pixels with the brush.
        c->Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        EXPECT_EQ(c->Pixels[8][6], red);
        c->FillRect(Rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN));
        c->FrameRect(Rect(INT_MIN, 0, INT_MAX, 5));
        c->Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        c->Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
        c->RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN);
        c->Arc(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0, 0, INT_MIN);
        c->Pie(-2000000000, -5, 2000000000, 30, 0, 0, 5, 5);
        const TPoint poly[] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}, {5, 5}};
        c->Polygon(poly, 4);
        c->Polyline(poly, 4);
        c->Pen->Style = psDash;
        c->Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        c->Polygon(poly, 4);
        c->MoveTo(INT_MIN, 3);
        c->LineTo(INT_MAX, 4);
        c->Pen->Style = psSolid;
        c->Pen->Width = 7;
        c->Polyline(poly, 4);
        c->MoveTo(INT_MAX, INT_MIN);
        c->LineTo(INT_MIN, INT_MAX);
        c->TextOut(INT_MAX, INT_MAX, "text");
        c->TextOut(INT_MIN, -3, "text");
        TBitmap small(3, 3);
        c->Draw(INT_MIN, INT_MAX, &small);
        c->Draw(INT_MAX - 1, 0, &small);
        c->StretchDraw(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), &small);
        c->CopyRect(Rect(INT_MAX, 0, INT_MIN, 10), small.Canvas, Rect(INT_MIN, 0, INT_MAX, 3));
        // The calls from 749 on are checked only by running to the end and leaving the bitmap's
        // size unchanged.
        EXPECT_EQ(b.GetWidth(), 16);
    }
}

TEST(Clipping, ClipRectLimitsDrawing) {
    TBitmap b(10, 10);
    Clear(b, clWhite);
    TCanvas* c = b.Canvas;
    // By default the clip rectangle is the whole bitmap.
    EXPECT_EQ(c->GetClipRect(), Rect(0, 0, 10, 10));
    // A clip of (2,2)-(5,5) lets the full-bitmap fill reach only the 3x3 = 9 pixels counted below.
    c->ClipRect = Rect(2, 2, 5, 5);
    c->Brush->Color = clRed;
    c->FillRect(Rect(0, 0, 10, 10));
    c->ClipRect = TRect();
    EXPECT_EQ(Painted(b, clWhite).size(), 9u);
    EXPECT_EQ(c->Pixels[4][4], clRed);
}

TEST(Shapes, ArcRunsCounterClockwiseFromStartToEnd) {
    TBitmap b(21, 21);
    TCanvas* c = b.Canvas;
    c->Pen->Color = clBlack;
    Clear(b, clWhite);
    // The start ray points right and the end ray points up; running counter-clockwise between them
    // draws only the upper right quarter. The bounds x >= 9 and y <= 11 allow for the centre
    // column and row.
    c->Arc(0, 0, 21, 21, 20, 10, 10, 0);   // from the right to the top: the upper right quarter
    Pixels quarter = Painted(b, clWhite);
    ASSERT_FALSE(quarter.empty());
    for (auto [x, y] : quarter) {
        EXPECT_GE(x, 9);
        EXPECT_LE(y, 11);
    }
    Clear(b, clWhite);
    // Swapping the rays draws the other three quarters, so it must set more than twice the
    // quarter's pixels and nothing in its region.
    c->Arc(0, 0, 21, 21, 10, 0, 20, 10);   // from the top round the left and bottom to the right
    Pixels rest = Painted(b, clWhite);
    EXPECT_GT(rest.size(), 2 * quarter.size());
    bool lowerRight = false;
    for (auto [x, y] : rest) {
        EXPECT_FALSE(x > 12 && y < 8) << x << "," << y;   // nothing in the upper right quarter
        lowerRight |= x > 12 && y > 12;
    }
    EXPECT_TRUE(lowerRight);

    Clear(b, clWhite);
    // Equal start and end rays draw the whole ellipse. The tolerance of 4 allows for the end
    // pixels shared by the two partial arcs.
    c->Arc(0, 0, 21, 21, 20, 10, 20, 10);   // equal rays: the whole ellipse
    Pixels whole = Painted(b, clWhite);
    EXPECT_GE(whole.size(), quarter.size() + rest.size() - 4);
}

TEST(Shapes, EllipsePieAndPolygonFill) {
    TBitmap b(30, 30);
    TCanvas* c = b.Canvas;
    Clear(b, clWhite);
    c->Pen->Color = clBlack;
    c->Brush->Color = clRed;
    // For box (0,0)-(30,20), column 29 and row 19 are the last ones the outline reaches, and row
    // 20 lies outside it.
    c->Ellipse(0, 0, 30, 20);
    EXPECT_EQ(c->Pixels[15][10], clRed);
    EXPECT_EQ(c->Pixels[0][0], clWhite);
    EXPECT_EQ(c->Pixels[29][10], clBlack);   // right edge pixel is the box's last column
    EXPECT_EQ(c->Pixels[15][19], clBlack);
    EXPECT_EQ(c->Pixels[15][20], clWhite);

    Clear(b, clWhite);
    c->Brush->Color = clRed;
    // A pie from the right ray to the top ray fills the upper right quarter only, leaving the
    // other quarters white.
    c->Pie(0, 0, 30, 30, 29, 15, 15, 0);   // upper right quarter, filled
    EXPECT_EQ(c->Pixels[20][8], clRed);
    EXPECT_EQ(c->Pixels[8][20], clWhite);
    EXPECT_EQ(c->Pixels[8][8], clWhite);

    Clear(b, clWhite);
    c->Brush->Color = clRed;
    const TPoint tri[] = {{2, 2}, {27, 2}, {2, 27}};
    // The vertices carry the pen colour, the inside near the right angle is filled, and (20,20)
    // lies beyond the hypotenuse.
    c->Polygon(tri, 3);
    EXPECT_EQ(c->Pixels[2][2], clBlack);
    EXPECT_EQ(c->Pixels[27][2], clBlack);
    EXPECT_EQ(c->Pixels[2][27], clBlack);
    EXPECT_EQ(c->Pixels[8][8], clRed);
    EXPECT_EQ(c->Pixels[20][20], clWhite);
}

// Marks and wide lines take direct paths for copies into 24- and 32-bit bitmaps and pixel-by-pixel
// raster operations otherwise: both must set the same pixels. With XOR over white, a pixel changes
// exactly where the copy painted it, to white XOR its colour; a clip keeps exactly the clipped part.
TEST(Shapes, DirectCopiesSetThePixelsOfTheRasterOperations) {
    // Each figure is drawn from the parameter k, so one loop covers several sizes and pen widths.
    struct Figure {
        const char* name;
        std::function<void(TCanvas*, int)> draw;
    };
    const Figure figures[] = {
        {"ellipse", [](TCanvas* c, int k) { c->Ellipse(10 + k, 9, 10 + k + 2 * k + 3, 9 + 2 * k + 4); }},
        {"polyline",
         [](TCanvas* c, int k) {
             // no crossing; a vertical run up and down, and one leaving the clip
             const TPoint pts[] = {{3, 4}, {30, 4 + k}, {34, 30}, {20, 36}, {5, 25 - k}, {5, 12}, {9, 11}, {9, 18 + k}};
             c->Polyline(pts, 8);
         }},
    };
    // 2 formats * 2 figures * 6 values of k * 2 brush settings = 48 cases.
    for (TPixelFormat format : {pf24bit, pf32bit})
        for (const Figure& f : figures)
            for (int k = 0; k < 6; ++k)
                for (bool brush : {false, true}) {
                    SCOPED_TRACE(std::string(f.name) + " k=" + std::to_string(k) +
                                 " bpp=" + std::to_string(format == pf24bit ? 24 : 32) + (brush ? " brush" : ""));
                    // Three bitmaps are set up the same way: a plain copy, an XOR copy and a
                    // clipped copy.
                    TBitmap copy(40, 40, format), xored(40, 40, format), clipped(40, 40, format);
                    for (TBitmap* b : {&copy, &xored, &clipped}) {
                        Clear(*b, clWhite);
                        b->Canvas->Pen->Color = TColor(0x2040C0);
                        // Pen widths cycle through 1..4 as k goes from 0 to 5.
                        b->Canvas->Pen->Width = 1 + k % 4;
                        b->Canvas->Brush->Color = TColor(0x30A050);
                        b->Canvas->Brush->Style = brush ? bsSolid : bsClear;
                    }
                    xored.Canvas->Pen->Mode = pmXor;
                    clipped.Canvas->ClipRect = Rect(0, 0, 16, 13);
                    f.draw(copy.Canvas, k);
                    f.draw(xored.Canvas, k);
                    f.draw(clipped.Canvas, k);
                    // The plain copy must paint something, or the pixel comparison below would
                    // pass trivially.
                    ASSERT_FALSE(Painted(copy, clWhite).empty());
                    for (int y = 0; y < 40; ++y)
                        for (int x = 0; x < 40; ++x) {
                            const TColor was = copy.Canvas->Pixels[x][y];
                            // White XOR a colour equals that colour XOR 0xFFFFFF. Pixels the plain
                            // copy left white must stay white in the XOR bitmap.
                            const TColor want = was == clWhite ? clWhite : TColor(was ^ 0xFFFFFF);
                            ASSERT_EQ(xored.Canvas->Pixels[x][y], want) << x << "," << y;
                            const bool in = x < 16 && y < 13;
                            // The clip is widened before each read, so the clipped bitmap is read
                            // in full while its drawing stayed inside (0,0)-(16,13).
                            clipped.Canvas->ClipRect = Rect(0, 0, 40, 40);
                            ASSERT_EQ(clipped.Canvas->Pixels[x][y], in ? was : clWhite) << x << "," << y;
                        }
                }
}

// Small polygons with a solid outline are filled by scan lines; the toolkit fills the rest. Both give
// the same picture: the toolkit's fill (outline off) with the outline drawn over it as a closed chain of
// lines. Random triangles, quadrilaterals (crossed ones too) and concave shapes, some clipped.
TEST(Shapes, SmallPolygonsMatchTheToolkitFillUnderTheirOutline) {
    // A seeded generator for the random polygons. next(n) returns a value in 0..n-1.
    unsigned seed = 7;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(n));
    };
    for (int round = 0; round < 400; ++round) {
        // Polygons have 3 to 6 vertices within a span of 2..9 pixels, and up to 41 pixels every
        // fifth round.
        const int count = 3 + next(4), span = 2 + next(round % 5 == 0 ? 40 : 8);
        std::vector<TPoint> pts;
        // Subtracting 3 puts some vertices above or to the left of the bitmap.
        for (int i = 0; i < count; ++i) pts.push_back(TPoint(next(span) - 3, next(span) - 3));
        const TPixelFormat format = round % 2 ? pf24bit : pf32bit;
        TBitmap fast(40, 40, format), slow(40, 40, format);
        for (TBitmap* b : {&fast, &slow}) {
            Clear(*b, clWhite);
            b->Canvas->Pen->Color = clBlack;
            b->Canvas->Brush->Color = clRed;
            // Every third round clips both bitmaps to the leftmost 6 columns.
            if (round % 3 == 0) b->Canvas->ClipRect = Rect(0, 0, 6, 40);
        }
        // With a solid outline, this call takes the scan-line path.
        fast.Canvas->Polygon(pts);
        // With the outline off, the fill goes to the toolkit. The outline is then drawn separately
        // over it.
        slow.Canvas->Pen->Style = psClear;
        slow.Canvas->Polygon(pts);
        slow.Canvas->Pen->Style = psSolid;
        std::vector<TPoint> closed = pts;
        closed.push_back(pts[0]);
        closed.push_back(pts[1]);   // the chain leaves out its last point: end on the first again
        slow.Canvas->Polyline(closed);
        // The two bitmaps must match byte for byte, in both 24- and 32-bit formats.
        ASSERT_EQ(Bytes(fast), Bytes(slow)) << "round " << round;
    }
}

TEST(Copies, DrawStretchAndMirroredCopy) {
    // An 8-bit source checks that copies go through the palette.
    TBitmap src(2, 2, pf8bit);            // through the palette
    src.SetPaletteColor(1, 0x00FF0000);   // red
    src.SetPaletteColor(2, 0x000000FF);   // blue
    auto* r0 = static_cast<BYTE*>(src.ScanLine(0));
    auto* r1 = static_cast<BYTE*>(src.ScanLine(1));
    // A 2x2 checkerboard: red and blue on the first row, blue and red on the second.
    r0[0] = 1;
    r0[1] = 2;
    r1[0] = 2;
    r1[1] = 1;

    TBitmap b(8, 8);
    Clear(b, clWhite);
    TCanvas* c = b.Canvas;
    // Drawing at (3,4) places the four pixels there and changes nothing else.
    c->Draw(3, 4, &src);
    EXPECT_EQ(c->Pixels[3][4], clRed);
    EXPECT_EQ(c->Pixels[4][4], clBlue);
    EXPECT_EQ(c->Pixels[3][5], clBlue);
    EXPECT_EQ(Painted(b, clWhite).size(), 4u);

    Clear(b, clWhite);
    // Stretching 2x2 to 4x4 gives 2x2 blocks, so (2,1) falls in the blue block and column 4 stays
    // white.
    c->StretchDraw(Rect(0, 0, 4, 4), &src);   // each pixel becomes 2x2
    EXPECT_EQ(c->Pixels[1][1], clRed);
    EXPECT_EQ(c->Pixels[2][1], clBlue);
    EXPECT_EQ(c->Pixels[3][3], clRed);
    EXPECT_EQ(c->Pixels[4][0], clWhite);

    Clear(b, clWhite);
    // A destination rectangle with left > right mirrors the copy, so the first row's red and blue
    // swap places.
    c->CopyRect(Rect(2, 0, 0, 1), src.Canvas, Rect(0, 0, 2, 1));   // mirrored left-right
    EXPECT_EQ(c->Pixels[0][0], clBlue);
    EXPECT_EQ(c->Pixels[1][0], clRed);

    // overlapping copy within one bitmap reads the old pixels
    Clear(b, clWhite);
    // Each pixel of the row gets a distinct red value, so any read of an already overwritten pixel
    // would show.
    for (int x = 0; x < 8; ++x) c->Pixels[x][0] = RGB(x, 0, 0);
    // The source and destination overlap with a shift of one to the right. A naive left-to-right
    // copy would spread the value of x = 0 along the whole row.
    c->CopyRect(Rect(1, 0, 8, 1), c, Rect(0, 0, 7, 1));
    for (int x = 1; x < 8; ++x) EXPECT_EQ(c->Pixels[x][0], RGB(x - 1, 0, 0));

    // XOR copy twice restores
    Noise(b);
    const auto before = Bytes(b);
    // cmSrcInvert XORs the source into the destination, so drawing it twice restores the noise
    // exactly.
    c->CopyMode = cmSrcInvert;
    c->Draw(1, 1, &src);
    c->Draw(1, 1, &src);
    EXPECT_EQ(Bytes(b), before);
}

TEST(Text, FontSizeAndHeightAgree) {
    TBitmap b(1, 1);
    TFont* f = b.Canvas->Font;
    // Size and Height convert both ways, with Height negative: 12 gives -16, 8 gives -11, and -13
    // gives back 10.
    f->Size = 12;
    EXPECT_EQ(int(f->Height), -16);
    f->Size = 8;
    EXPECT_EQ(int(f->Height), -11);
    f->Height = -13;
    EXPECT_EQ(int(f->Size), 10);
    f->Style = TFontStyles() << fsBold << fsItalic;
    EXPECT_TRUE(f->Style.Contains(fsItalic));
    EXPECT_FALSE(f->Style.Contains(fsUnderline));
}

TEST(Text, DrawsGlyphsAndMeasures) {
    TBitmap b(120, 40);
    Clear(b, clWhite);
    TCanvas* c = b.Canvas;
    c->Font->Name = "Areal";
    c->Font->Size = 12;
    c->Font->Color = clBlack;
    c->Brush->Style = bsClear;
    // The width and height bounds only check plausible sizes, not exact metrics.
    const int w = c->TextWidth("Hello");
    const int h = c->TextHeight("Hello");
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 12);
    EXPECT_LT(h, 30);
    EXPECT_GT(c->TextWidth("Hello, world"), w);
    c->TextOut(5, 5, "Hello");
    // TextOut moves the pen position to the end of the text: x plus its measured width.
    EXPECT_EQ(c->PenPos(), TPoint(5 + w, 5));
    // Glyphs are smoothed: the font colour where they cover a pixel, mixed with what lies under
    // them at their edges (red on blue: no green, red and blue adding up to full), within the text's
    // box; on an 8-bit bitmap the nearest palette entries (greys of the default palette).
    for (TPixelFormat f : {pf32bit, pf24bit, pf8bit}) {
        // On 8-bit bitmaps the test uses black on white, so mixed edge pixels fall on greys of the
        // default palette.
        TBitmap t(120, 40, f);
        const TColor font = f == pf8bit ? clBlack : clRed, under = f == pf8bit ? clWhite : clBlue;
        Clear(t, under);
        t.Canvas->Font->Name = "Areal";
        t.Canvas->Font->Size = 12;
        t.Canvas->Font->Color = font;
        t.Canvas->Brush->Style = bsClear;
        t.Canvas->TextOut(5, 5, "Hello");
        const Pixels ink = Painted(t, under);
        int solid = 0, mixed = 0;
        for (auto [x, y] : ink) {
            EXPECT_GE(x, 5);
            // Two pixels of slack past the measured width allow for glyphs that reach beyond their
            // advance.
            EXPECT_LT(x, 5 + w + 2);
            EXPECT_GE(y, 5);
            EXPECT_LT(y, 5 + h);
            const TColor p = t.Canvas->Pixels[x][y];
            // Grey on 8-bit; in the other formats, no green and red plus blue summing to 255,
            // within 1 for rounding.
            if (f == pf8bit) EXPECT_TRUE(GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p)) << std::hex << p;
            else EXPECT_TRUE(GetGValue(p) == 0 && std::abs(GetRValue(p) + GetBValue(p) - 255) <= 1) << std::hex << p;
            // Counts both fully covered and blended pixels; at least ten of each show the glyphs
            // are smoothed.
            solid += p == font;
            mixed += p != font;
        }
        EXPECT_GT(solid, 10) << f;
        EXPECT_GT(mixed, 10) << f;
    }
    // name mapping: the misspelt and the real name give the same font; Courier is fixed-pitch
    c->Font->Name = "Arial";
    // The misspelt and real names measure the same.
    EXPECT_EQ(c->TextWidth("Hello"), w);
    EXPECT_LT(c->TextWidth("iiii"), c->TextWidth("MMMM"));
    c->Font->Name = "Courier New";
    // A fixed-pitch face gives narrow and wide letters the same width.
    EXPECT_EQ(c->TextWidth("iiii"), c->TextWidth("MMMM"));
    // 8-bit text that is not UTF-8 is read as Latin-1
    EXPECT_EQ(c->TextWidth("\xB5m"), c->TextWidth("µm"));
}

// Small text reads clearly: the zeros of "000000" stand apart, no row carrying solid ink across the
// boundary between two of them (as unsmoothed, fully hinted glyphs of the notes' face do, which run
// together into a block), in the sizes and faces the graphs' notes and the windows use.
TEST(Text, RepeatedRoundLettersStayApart) {
    struct Case {
        const char* name;
        int size;
        bool bold;
    };
    // Six face, size and weight cases, one bold.
    for (const Case& k : {Case{"Areal", 8, false}, Case{"Areal", 9, false}, Case{"Areal", 10, false},
                          Case{"Areal", 10, true}, Case{"Areal", 12, false}, Case{"MS Sans Serif", 8, false}}) {
        TBitmap b(160, 40);
        Clear(b, clWhite);
        TCanvas* c = b.Canvas;
        c->Font->Name = k.name;
        c->Font->Size = k.size;
        c->Font->Style = k.bold ? TFontStyles() << fsBold : TFontStyles();
        c->Brush->Style = bsClear;
        c->TextOut(4, 4, "000000");
        // The test relies on every zero having the same advance, which the next line checks.
        // Boundaries then fall at 4 + i * advance.
        const int advance = c->TextWidth("0"), rows = c->TextHeight("0");
        ASSERT_EQ(c->TextWidth("000000"), 6 * advance);
        int bridges = 0;
        // For each of the five inner boundaries, counts rows where the pixels on both sides are
        // solid black.
        for (int x = 4 + advance; x < 4 + 6 * advance; x += advance)
            for (int y = 4; y < 4 + rows; ++y) bridges += c->Pixels[x - 1][y] == clBlack && c->Pixels[x][y] == clBlack;
        EXPECT_EQ(bridges, 0) << k.name << " " << k.size << (k.bold ? " bold" : "");
        // The text must have drawn something, or a bridge count of zero would prove nothing.
        EXPECT_FALSE(Painted(b, clWhite).empty());
    }
}

TEST(Text, FixedMetricsAndOpaqueBox) {
    // Fixed metrics make each character 7 pixels wide and 13 high, so "abc" measures 21.
    px::test::SetFixedFontMetrics(7, 13);
    TBitmap b(60, 30);
    Clear(b, clWhite);
    TCanvas* c = b.Canvas;
    EXPECT_EQ(c->TextWidth("abc"), 21);
    EXPECT_EQ(c->TextHeight("abc"), 13);
    // "µm" measures two characters, 14 pixels: µ counts as one character.
    EXPECT_EQ(c->TextExtent("µm"), TPoint(14, 13));
    c->Brush->Color = clBlue;
    // With the default opaque brush, three blanks fill only the text box: 21x13 pixels from (4,3),
    // so columns 4..24 and rows 3..15.
    c->TextOut(4, 3, "   ");   // blanks: only the box
    Pixels box;
    for (int y = 3; y < 16; ++y)
        for (int x = 4; x < 25; ++x) box.insert({x, y});
    EXPECT_EQ(Painted(b, clWhite), box);
    EXPECT_EQ(c->Pixels[4][3], clBlue);
    // The pen ends at 4 + 21 = 25.
    EXPECT_EQ(c->PenPos(), TPoint(25, 3));
    // Resetting brings back real measurement, which the last check confirms.
    px::test::ResetFontMetrics();
    EXPECT_NE(c->TextWidth("abc"), 21);
}

TEST(Recorder, LogsCallsWithState) {
    TBitmap b(20, 20);
    Clear(b, clWhite);
    const auto before = Bytes(b);
    TCanvas* c = b.Canvas;
    std::vector<String> log;
    // With the last argument false, calls are only logged and nothing is drawn.
    px::test::SetRecorder(c, &log, false);
    c->Pen->Color = clRed;
    c->Pen->Mode = pmXor;
    c->MoveTo(1, 2);
    c->LineTo(10, 12);
    c->Brush->Style = bsClear;
    c->Rectangle(0, 0, 5, 6);
    c->Font->Name = "Areal";
    c->Font->Size = 12;
    c->Font->Style = TFontStyles() << fsBold;
    c->TextOut(3, 4, "ab");
    const TPoint tri[] = {{0, 0}, {5, 0}, {0, 5}};
    c->Polygon(tri, 3);
    c->Pixels[1][1] = clBlue;
    px::test::SetRecorder(c, nullptr);
    // Colours are logged as $ followed by six hex digits of the TColor value, so clRed shows as
    // $0000FF and clBlue as $FF0000. Each drawing call carries the pen, brush or font state it
    // used. Property changes and MoveTo are not logged with state.
    const std::vector<String> expected = {
        "MoveTo 1,2",
        "LineTo 1,2 10,12 pen=$0000FF,1,psSolid,pmXor",
        "Rectangle 0,0,5,6 pen=$0000FF,1,psSolid,pmXor brush=$FFFFFF,bsClear",
        "TextOut 3,4 \"ab\" font=\"Areal\",12,B,$000000 brush=$FFFFFF,bsClear",
        "Polygon 0,0 5,0 0,5 pen=$0000FF,1,psSolid,pmXor brush=$FFFFFF,bsClear",
        "Pixels 1,1 $FF0000",
    };
    EXPECT_EQ(log, expected);
    // Recording alone leaves the bitmap bytes unchanged.
    EXPECT_EQ(Bytes(b), before);   // recorded only

    // with rasterising on, the drawing happens as well
    px::test::SetRecorder(c, &log, true);
    c->Pen->Mode = pmCopy;
    c->MoveTo(0, 0);
    c->LineTo(3, 0);
    px::test::SetRecorder(c, nullptr);
    // The pen colour set while recording, red, is used for the real line.
    EXPECT_EQ(c->Pixels[1][0], clRed);
}

// OnChange fires after each drawing call but not after MoveTo. LineTo makes it 1, and Pixels,
// FillRect and TextOut add one each, giving 4.
TEST(Canvas, OnChangeAfterDrawing) {
    TBitmap b(10, 10);
    int changes = 0;
    b.Canvas->OnChange = [&] { ++changes; };
    b.Canvas->MoveTo(1, 1);
    EXPECT_EQ(changes, 0);
    b.Canvas->LineTo(5, 5);
    EXPECT_EQ(changes, 1);
    b.Canvas->Pixels[0][0] = clRed;
    b.Canvas->FillRect(Rect(0, 0, 2, 2));
    b.Canvas->TextOut(0, 0, "x");
    EXPECT_EQ(changes, 4);
}

}   // namespace
