// TPxgraph: layout, drawing and mouse read-out.
#include "PxgraphClass.h"

#include "Decimals.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr double kLim = TPxgraph::kPixLimit;
// Tick stepping from 0 farther than this many ticks starts near its goal.
constexpr double kFarTicks = 10000;

// Pixel coordinate of a position in pixels: clamped to +-kPixLimit, cut towards zero; NaN gives 0.
int Pix(double v) { return SaturatingTrunc(v, -int(TPxgraph::kPixLimit), int(TPxgraph::kPixLimit)); }

// A whole pixel shift as int (clamped to the int range).
int ClampToInt(double v) { return SaturatingTrunc(v); }

bool InPixRange(double x, double y) { return std::abs(x) <= kLim && std::abs(y) <= kLim; }
bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Clips the segment (pixels) to the square +-kPixLimit; false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + kLim, kLim - x0, y0 + kLim, kLim - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    x1 = bx;
    y1 = by;
    return true;
}

// Steps p from 0 by dir*t while cond(p) holds; goals far from 0 start a few ticks before them.
template <class Cond>
double StepTicks(double goal, double t, int dir, Cond cond) {
    double p = 0;
    if (std::abs(goal) / t > kFarTicks) p = (std::trunc(goal / t) - 3.0 * dir) * t;
    for (int k = 0; k < kFarTicks + 10 && cond(p); ++k) p += dir * t;
    return p;
}

// Tick labels and grid lines as drawn, leaving out a repeat of the one drawn just before: ticks finer
// than a pixel land on the same position again and again, and drawing the same opaque label or the
// same copy-mode line twice changes no pixel.
class TickPainter {
public:
    explicit TickPainter(TCanvas* c) : c_(c) {}
    void Label(int x, int y, const String& s) {
        if (haveLabel_ && x == lx_ && y == ly_ && s == ltext_) return;
        c_->TextOut(x, y, s);
        haveLabel_ = true;
        lx_ = x;
        ly_ = y;
        ltext_ = s;
    }
    void Line(int x0, int y0, int x1, int y1) {
        const bool same = haveLine_ && x0 == a_.x && y0 == a_.y && x1 == b_.x && y1 == b_.y;
        if (same && c_->Pen->Mode == pmCopy) return;
        c_->MoveTo(x0, y0);
        c_->LineTo(x1, y1);
        haveLine_ = true;
        a_ = TPoint(x0, y0);
        b_ = TPoint(x1, y1);
    }
    void NewSeries() { haveLabel_ = haveLine_ = false; }

private:
    TCanvas* c_;
    bool haveLabel_ = false, haveLine_ = false;
    int lx_ = 0, ly_ = 0;
    String ltext_;
    TPoint a_, b_;
};

TPenStyle PenStyleOf(TTicksType t) {
    switch (t) {
    case ttDashed: return psDash;
    case ttDotted: return psDot;
    default: return psSolid;
    }
}

}   // namespace

TPxgraph::TPxgraph() {
    Bmp = new TBitmap();
    Bmp->PixelFormat = pf24bit;
    Bmp->Height = 2000;
    Bmp->Width = 3000;
    TCanvas* c = Bmp->Canvas;
    c->Pen->Color = clBlack;
    c->Brush->Color = 0x0000FF;
    c->Font->Name = "Areal";
    const TColor colors[10] = {0, 0xFF0000, 0x0000FF, 0, 0x008000, 0x0000FF, 0, 0, 0, 0};
    for (int g = 0; g < 10; ++g) graphAttr[g].color = colors[g];
}

TPxgraph::~TPxgraph() {
    delete titleBmp_;
    delete Bmp;
}

// ---------------------------------------------------------------- numeric helpers

double TPxgraph::RoundTickDist(double val, double div) {
    if (div == 0) return 1;
    const double a = val / div;
    double step = 1e-17;
    while (a * 0.1 > step) step *= 10;   // ends at inf for an infinite a
    if (a < 0.8 * step) return 5 * step;
    if (a < 1.5 * step) return step;
    if (a < 3 * step) return 2 * step;
    return 5 * step;
}

bool TPxgraph::RoundingUnits(double val, int digits, long long& units) { return ::RoundingUnits(val, digits, units); }
double TPxgraph::Rounding(double val, int digits) { return RoundDecimals(val, digits); }

double TPxgraph::FirstTickPos(double first, double tick) {
    if (!(tick > 0) || !std::isfinite(tick) || !std::isfinite(first)) return 0;
    if (first > 0) return StepTicks(first, tick, +1, [&](double p) { return p <= first; });
    return StepTicks(first, tick, -1, [&](double p) { return p > first + tick; });
}

double TPxgraph::LastTickPos(double last, double tick) {
    if (!(tick > 0) || !std::isfinite(tick) || !std::isfinite(last)) return 0;
    if (last > 0) return StepTicks(last, tick, +1, [&](double p) { return p < last; });
    return StepTicks(last, tick, -1, [&](double p) { return p > last; });
}

int TPxgraph::StepDecimals(double step) {
    const double s = absF(step);
    if (!(s > 0) || !std::isfinite(s)) return 0;
    const int top = int(std::floor(std::log10(s)));
    // The distances of RoundTickDist lie a few units in the last place off their decimal value.
    for (int k = top; k >= top - 5; --k) {
        const double q = s / std::pow(10.0, k);
        if (std::abs(q - std::round(q)) <= 1e-9 * q) return -k;
    }
    return 2 - top;
}

String TPxgraph::FvalToStr(double val, double step, bool exponent) {
    if (!std::isfinite(val)) return FloatToStr(val);
    const int d = StepDecimals(step);
    // The value as a whole number of units of 10^-d.
    long long units = 0;
    if (d >= 0) {
        if (!RoundingUnits(val, d, units)) return FloatToStr(val);
    } else {
        const double u = std::round(val / DecimalPower(-d));
        if (!(std::abs(u) < 9.2e18)) return FloatToStr(val);
        units = static_cast<long long>(u);
    }
    if (units == 0) return "0";
    const String sign = units < 0 ? "-" : "";
    // |units| as digits, without overflow at the most negative value
    String digits = std::to_string(units < 0 ? 0ULL - static_cast<unsigned long long>(units)
                                             : static_cast<unsigned long long>(units));
    if (exponent) {
        int zeros = 0;
        while (digits.size() > 1 && digits.back() == '0') {
            digits.pop_back();
            ++zeros;
        }
        const int e = int(digits.size()) - 1 + zeros - d;
        String t = sign;
        t += digits[0];
        if (digits.size() > 1) t.append(".").append(digits, 1);
        return t.append("E").append(IntToStr(e));
    }
    if (d < 0) {
        const double v = double(units) * DecimalPower(-d);
        if (!(std::abs(v) < 9.2e18)) return FloatToStr(v);
        return sign + digits + String(std::size_t(-d), '0');
    }
    if (digits.size() <= std::size_t(d)) digits.insert(0, std::size_t(d) + 1 - digits.size(), '0');
    const std::size_t point = digits.size() - std::size_t(d);
    std::size_t end = digits.size();
    while (end > point && digits[end - 1] == '0') --end;
    String t = sign;
    t.append(digits, 0, point);
    if (end > point) t.append(".").append(digits, point, end - point);
    return t;
}

// ---------------------------------------------------------------- parameters and layout

bool TPxgraph::CheckParams() {
    bool good = true;
    auto range = [&good](double& first, double& last) {
        if (!(first < last) || !std::isfinite(first) || !std::isfinite(last) || !std::isfinite(last - first)) {
            first = 0;
            last = 10;
            good = false;
        }
    };
    range(firstXaxVal, lastXaxVal);
    range(firstY0axVal, lastY0axVal);
    range(firstY1axVal, lastY1axVal);
    auto tick = [&good](double& t) {
        if (!(t > 0) || !std::isfinite(t)) {
            t = 1;
            good = false;
        }
    };
    tick(tickDistXax);
    tick(tickDistY0ax);
    tick(tickDistY1ax);
    if (numOfGraphs > 14 || numOfGraphs < 0) {
        numOfGraphs = std::clamp(numOfGraphs, 0, 14);
        good = false;
    }
    if (firstXval < 0) {
        firstXval = 0;
        good = false;
    }
    return good;
}

void TPxgraph::SetTicksLabelsScales() {
    showY1ax = false;
    firstXtickPos = lastXtickPos = firstY0tickPos = lastY0tickPos = firstY1tickPos = lastY1tickPos = 0;
    firstXtickPos = FirstTickPos(firstXaxVal, tickDistXax);
    lastXtickPos = LastTickPos(lastXaxVal, tickDistXax);
    firstY0tickPos = FirstTickPos(firstY0axVal, tickDistY0ax);
    lastY0tickPos = LastTickPos(lastY0axVal, tickDistY0ax);
    for (int g = 1; g <= numOfGraphs; ++g)
        if (graphAttr[g].show && graphAttr[g].useY1) showY1ax = true;
    if (showY1ax) {
        firstY1tickPos = FirstTickPos(firstY1axVal, tickDistY1ax);
        lastY1tickPos = LastTickPos(lastY1axVal, tickDistY1ax);
    }

    leftXpos = 0;
    widthY1 = 0;
    if (fontSize < 8) fontSize = 8;
    TCanvas* c = Bmp->Canvas;
    c->Font->Size = fontSize;
    c->Font->Style = c->Font->Style << fsBold;
    textH = c->TextHeight("HJyyp{") + 3;

    // Labels wider than a quarter of the picture are written in the exponent form where it is narrower:
    // the form and the widest label of an axis.
    const int room = Bmp->Width / 4;
    auto form = [&](double first, double last, double dist) {
        const int plain = WidestLabel(first, last, dist, false);
        const int exponent = plain > room ? WidestLabel(first, last, dist, true) : plain;
        return exponent < plain ? std::pair(true, exponent) : std::pair(false, plain);
    };
    exponentX_ = form(firstXtickPos, lastXtickPos, tickDistXax).first;
    const auto [expY0, wY0] = form(firstY0tickPos, lastY0tickPos, tickDistY0ax);
    exponentY0_ = expY0;
    leftXpos = wY0 + textH + 4;
    exponentY1_ = false;
    if (showY1ax) {
        const auto [expY1, wY1] = form(firstY1tickPos, lastY1tickPos, tickDistY1ax);
        exponentY1_ = expY1;
        // a blank column between the labels and the title
        widthY1 = wY1 + textH + 2;
    }

    lenX = Bmp->Width - widthY1;
    LayOutNotes();
    lenY = Bmp->Height - 2 * textH - static_cast<int>(noteLines_.size()) * textH;

    stepX = double(lenX - leftXpos) / (lastXaxVal - firstXaxVal);
    stepY0 = double(lenY) / (lastY0axVal - firstY0axVal);
    stepY1 = double(lenY) / (lastY1axVal - firstY1axVal);
}

// A text like the one before has its width.
int TPxgraph::WidestLabel(double first, double last, double dist, bool exponent) {
    TCanvas* c = Bmp->Canvas;
    int w = 0, n = 0;
    String prev;
    for (double v = first; v <= last && n < kMaxTicks; v += dist, ++n) {
        String s = FvalToStr(v, dist, exponent);
        if (n > 0 && s == prev) continue;
        w = std::max(w, c->TextWidth(s));
        prev = std::move(s);
    }
    return w;
}

// ---------------------------------------------------------------- drawing

void TPxgraph::DrawBmp() {
    if (!OutputCanvas) return;
    PrepareGraphs();
    OutputCanvas->Draw(bmpLeft, bmpTop, Bmp);
}

void TPxgraph::PrepareGraphs() {
    if (!CheckParams()) {
        Beep();
        return;
    }
    SetTicksLabelsScales();
    if (lenX - leftXpos < 1 || lenY < 1) {   // no room left for the plot
        TCanvas* c = Bmp->Canvas;
        c->Brush->Style = bsSolid;
        c->Brush->Color = panelColor;
        c->FillRect(Rect(0, 0, Bmp->Width, Bmp->Height));
        Beep();
        return;
    }
    DrawAxisGridLabels(true);
    if (dataReady) DrawGraphs();
}

// Copies the title, drawn horizontally into a scratch bitmap, turned 90 degrees counter-clockwise
// into Bmp: scratch row r goes to column destColumn0 + r, scratch column i (1 .. L-1) to row yc - i.
// The title is centred on the plot height; one longer than the rows from `top` to the plot's bottom
// is drawn in a smaller font (down to 7 points) and starts at `top` when centring would put it above.
void TPxgraph::DrawRotatedTitle(const String& text, int rows, int destColumn0, int top) {
    TCanvas* c = Bmp->Canvas;
    const int size = c->Font->Size;
    const int room = lenY - top;
    int L = c->TextWidth(text);
    for (int s = size - 1; L > room && s >= 7; --s) {
        c->Font->Size = s;
        L = c->TextWidth(text);
    }
    if (L < 2 || rows < 1) {
        c->Font->Size = size;
        return;
    }
    if (!titleBmp_) {
        titleBmp_ = new TBitmap();
        titleBmp_->PixelFormat = pf24bit;
    }
    const int th = std::max(rows, textH);
    if (titleBmp_->Width < L + 1 || titleBmp_->Height < th)
        titleBmp_->SetSize(std::max<int>(titleBmp_->Width, L + 1), std::max<int>(titleBmp_->Height, th));
    TCanvas* t = titleBmp_->Canvas;
    t->Font->Assign(c->Font);
    c->Font->Size = size;
    t->Brush->Style = bsSolid;
    t->Brush->Color = panelColor;
    t->FillRect(Rect(0, 0, titleBmp_->Width, titleBmp_->Height));
    t->TextOut(1, 0, text);

    const int W = Bmp->Width, H = Bmp->Height;
    int yc = L / 2 + lenY / 2;
    if (yc - L + 1 < top && L <= room) yc = top + L - 1;
    BYTE* dstBase = static_cast<BYTE*>(Bmp->ScanLine(0));
    const std::ptrdiff_t dstStride = Bmp->Stride();
    for (int r = 0; r < rows && r < titleBmp_->Height; ++r) {
        const int dx = destColumn0 + r;
        if (dx < 0 || dx >= W) continue;
        const BYTE* src = static_cast<const BYTE*>(titleBmp_->ScanLine(r));
        for (int i = 1; i < L; ++i) {
            const int dy = yc - i;
            if (dy < 0 || dy >= H) continue;
            std::memcpy(dstBase + dy * dstStride + 3 * std::ptrdiff_t(dx), src + 3 * i, 3);
        }
    }
    c->Changed();
}

void TPxgraph::DrawAxisGridLabels(bool deNovo) {
    TCanvas* c = Bmp->Canvas;
    const int W = Bmp->Width, H = Bmp->Height;
    c->Brush->Style = bsSolid;
    c->Brush->Color = panelColor;
    c->Font->Size = fontSize;
    c->Font->Color = fontColor;
    c->Font->Style = c->Font->Style << fsBold;
    c->Pen->Width = 1;
    if (deNovo) c->Rectangle(0, 0, W, H);

    // X labels. A label that would run past the picture's edge, or into the right axis's labels, is
    // moved inside; one that would then overlap the label drawn before it, or run into it without a
    // blank between them, is left out (its grid line stays).
    c->Font->Color = axXcolor;
    c->Pen->Color = axXcolor;
    TickPainter tp(c);
    const int blank = c->TextWidth(" ");
    const int labelH = c->TextHeight("0");
    const int xRight = showY1ax ? lenX + 2 - blank : W;
    std::vector<TRect> xBoxes;   // the X labels drawn
    double tickPos = (firstXtickPos - firstXaxVal) * stepX;
    double tickVal = firstXtickPos;
    const int xDigits = std::max(4, StepDecimals(tickDistXax));
    int drawnRight = INT_MIN;   // right edge of the last label drawn
    String prevX;
    int prevXWidth = 0;
    for (int n = 0; lenX - leftXpos > tickPos && n < kMaxTicks; ++n) {
        if (absF(tickVal) < 0.1) tickVal = Rounding(tickVal, xDigits);
        String s = FvalToStr(tickVal, tickDistXax, exponentX_);
        if (n == 0 || s != prevX) prevXWidth = c->TextWidth(s);
        const int x = std::min(Pix(tickPos + leftXpos - 3), xRight - prevXWidth);
        if (x >= 0 && (drawnRight == INT_MIN || x >= drawnRight + blank)) {
            tp.Label(x, lenY + 1, s);
            drawnRight = x + prevXWidth;
            if (xBoxes.empty() || xBoxes.back().Left != x)
                xBoxes.push_back(TRect(x, lenY + 1, drawnRight, lenY + 1 + labelH));
        }
        prevX = std::move(s);
        tickPos += stepX * tickDistXax;
        tickVal += tickDistXax;
    }

    // A Y label stays clear of the caption and, by a blank, of the X labels.
    TRect captionBox;
    if (!Caption.empty()) {
        const int cw = c->TextWidth(Caption);
        captionBox = TRect(W / 2 - cw / 2, 1, W / 2 - cw / 2 + cw, 1 + labelH);
    }
    auto clearOfOthers = [&](const TRect& box) {
        if (box.Overlaps(captionBox)) return false;
        const TRect wide(box.Left - blank, box.Top, box.Right + blank, box.Bottom);
        return std::none_of(xBoxes.begin(), xBoxes.end(), [&](const TRect& x) { return wide.Overlaps(x); });
    };

    // A rotated title in `rows` columns from `column` starts below the caption where they would meet.
    auto titleTop = [&](int column, int rows) {
        return captionBox.Left < column + rows && column < captionBox.Right ? captionBox.Bottom : 0;
    };

    // Y labels, right-aligned at the left axis or left-aligned at the right axis, at every k-th tick
    // from zero: k the smallest that keeps each label clear of the next. A label that would meet the
    // others above is left out.
    auto yLabels = [&](double firstTick, double firstVal, double step, double dist, bool right, bool exponent) {
        struct Tick {
            int y;
            double val;
            long long index;   // from zero, in ticks
        };
        std::vector<Tick> ticks;
        double pos = lenY - (firstTick - firstVal) * step;
        double val = firstTick;
        const int digits = std::max(4, StepDecimals(dist));
        for (int n = 0; pos > 5 && n < kMaxTicks; ++n) {
            if (absF(val) < 0.1) val = Rounding(val, digits);
            const double q = std::round(val / dist);
            ticks.push_back({Pix(pos - 5), val, std::abs(q) < 9e18 ? static_cast<long long>(q) : n});
            pos -= step * dist;
            val += dist;
        }
        auto fits = [&](long long k) {
            int above = INT_MAX;   // top edge of the label before
            for (const Tick& t : ticks) {
                if (t.index % k != 0) continue;
                if (t.y + labelH > above) return false;
                above = t.y;
            }
            return true;
        };
        // k ticks of (labelH + 1) pixels or more always fit; fewer may.
        const double px = step * dist;
        const double most = px > 0 ? std::ceil((labelH + 1) / px) : 0;
        const long long kMax = most >= 1 && most < 1e18 ? static_cast<long long>(most) : 1LL << 62;
        long long k = std::clamp(static_cast<long long>(px > 0 ? labelH / px : 1), 1LL, kMax);
        while (k < kMax && !fits(k)) ++k;

        tp.NewSeries();
        String prev;
        int width = 0;
        for (const Tick& t : ticks) {
            if (t.index % k != 0) continue;
            String s = FvalToStr(t.val, dist, exponent);
            if (prev.empty() || s != prev) width = c->TextWidth(s);
            const int x = right ? lenX + 2 : leftXpos - width - 2;
            if (clearOfOthers(TRect(x, t.y, x + width, t.y + labelH))) tp.Label(x, t.y, s);
            prev = std::move(s);
        }
    };
    auto yGrid = [&](double firstTick, double firstVal, double step, double dist) {
        double y = lenY - (firstTick - firstVal) * step;
        tp.NewSeries();
        for (int n = 0; y > 0 && n < kMaxTicks; ++n) {
            tp.Line(leftXpos, Pix(y), lenX, Pix(y));
            y -= step * dist;
        }
    };

    c->Font->Color = axY0color;
    c->Pen->Color = axY0color;
    yLabels(firstY0tickPos, firstY0axVal, stepY0, tickDistY0ax, false, exponentY0_);

    if (showY1ax) {
        c->Font->Color = axY1color;
        c->Pen->Color = axY1color;
        yLabels(firstY1tickPos, firstY1axVal, stepY1, tickDistY1ax, true, exponentY1_);
        DrawRotatedTitle(axY1lab, textH - 3, lenX + widthY1 - textH + 1,
                         titleTop(lenX + widthY1 - textH + 1, textH - 3));
        if (tickTypeY1ax != ttNone) {
            c->Pen->Style = PenStyleOf(tickTypeY1ax);
            yGrid(firstY1tickPos, firstY1axVal, stepY1, tickDistY1ax);
        }
    }

    c->Font->Color = axY0color;
    DrawRotatedTitle(axY0lab, textH - 1, 3, titleTop(3, textH - 1));

    c->Font->Color = axXcolor;
    c->TextOut(W / 2 - c->TextWidth(axXlab) / 2, lenY + textH - 2, axXlab);

    if (tickTypeY0ax != ttNone) {
        c->Pen->Style = PenStyleOf(tickTypeY0ax);
        c->Pen->Color = axY0color;
        yGrid(firstY0tickPos, firstY0axVal, stepY0, tickDistY0ax);
    }
    if (tickTypeXax != ttNone) {
        c->Pen->Style = PenStyleOf(tickTypeXax);
        c->Pen->Color = axXcolor;
        double x = (firstXtickPos - firstXaxVal) * stepX + leftXpos;
        tp.NewSeries();
        for (int n = 0; x < lenX && n < kMaxTicks; ++n) {
            tp.Line(Pix(x), 1, Pix(x), lenY);
            x += stepX * tickDistXax;
        }
    }

    c->Pen->Style = psSolid;
    c->Font->Color = fontColor;
    c->TextOut(W / 2 - c->TextWidth(Caption) / 2, 1, Caption);
    c->Font->Style = c->Font->Style >> fsBold;

    if (selected) {
        c->Pen->Width = 7;
        c->Pen->Color = 0x008000;
        c->MoveTo(10, 10);
        c->LineTo(20, 40);
        c->LineTo(30, 10);
        c->Pen->Width = 1;
    }

    int noteY = lenY + 2 * textH;
    for (const NoteLine& line : noteLines_) {
        c->Font->Size = line.size;
        c->TextOut(5, noteY, line.text);
        noteY += textH;
    }
    c->Font->Size = fontSize;
}

// Each note fits the picture's width (from x = 5): as it is when it does, else in a font up to two
// points smaller, else broken at its blanks into lines of the graph's font, each line taking a
// text line from the plot.
void TPxgraph::LayOutNotes() {
    noteLines_.clear();
    TCanvas* c = Bmp->Canvas;
    const TFontStyles style = c->Font->Style;
    c->Font->Style = style >> fsBold;   // the notes' font
    const int room = Bmp->Width - 5;
    auto width = [c](const String& s, int size) {
        c->Font->Size = size;
        return c->TextWidth(s);
    };
    for (const String* note : {&Note0, &Note1, &Note2}) {
        if (note->empty()) continue;
        int size = fontSize;
        while (width(*note, size) > room && size > std::max(fontSize - 2, 7)) --size;
        if (width(*note, size) <= room) {
            noteLines_.push_back({*note, size});
            continue;
        }
        String line;
        std::size_t from = 0;
        while (from <= note->size()) {
            std::size_t end = note->find(' ', from);
            if (end == String::npos) end = note->size();
            const String word = note->substr(from, end - from);
            if (line.empty()) line = word;
            else if (width(line + " " + word, fontSize) <= room) line += " " + word;
            else {
                noteLines_.push_back({line, fontSize});
                line = word;
            }
            from = end + 1;
        }
        if (!line.empty()) noteLines_.push_back({line, fontSize});
    }
    c->Font->Size = fontSize;
    c->Font->Style = style;
}

void TPxgraph::DrawGraphs() {
    TCanvas* c = Bmp->Canvas;
    firstOut = firstXval;
    lastOut = lastXval;
    const double shY0 = std::trunc(lenY + firstY0axVal * stepY0);
    const double shX = std::trunc(firstXaxVal * stepX - leftXpos);
    const double shY1 = lenY + std::trunc(firstY1axVal * stepY1);
    shXpub = ClampToInt(shX);
    shY0pub = ClampToInt(shY0);

    // lastXval is an exclusive end: up to sizeX points can be drawn.
    if (!data || sizeX < 1 || lastXval > sizeX) {
        lastOut = std::max(sizeX, 0);
        Beep();
        return;
    }

    // Narrow the range to the points on the plot, keeping one point of margin at each side.
    while (firstOut < lastOut - 1 && data[firstOut] * stepX < shX + leftXpos) ++firstOut;
    if (firstOut > firstXval) --firstOut;
    // The point at lastOut is only probed; past the row the last point stands in for it.
    auto probeX = [&](int i) { return data[std::min(i, sizeX - 1)] * stepX; };
    while (lastOut > firstXval + 1 && probeX(lastOut) - shX > lenX + 1) --lastOut;
    if (lastOut < lastXval) ++lastOut;

    if (lastOut < 1) {
        lastOut = 1;
        return;
    }
    if (firstOut >= lastOut) {
        firstOut = lastOut - 1;
        c->TextOut(2, 2, "firstOut >= LastOut");
        return;
    }

    c->Brush->Style = bsClear;
    for (int g = 1; g <= numOfGraphs; ++g) {
        if (!graphAttr[g].show || graphAttr[g].grType != gtBackground) continue;
        DrawBackground(g, firstOut, lastOut, stepY1, shX, shY1);
        DrawAxisGridLabels(false);
    }

    for (int g = 1; g <= numOfGraphs; ++g) {
        if (!graphAttr[g].show) continue;
        const double stepY = graphAttr[g].useY1 ? stepY1 : stepY0;
        const double shY = graphAttr[g].useY1 ? shY1 : shY0;
        if (!noBigNegative) {
            Draw1graph(g, firstOut, lastOut, stepY, shX, shY);
            continue;
        }
        // Only the stretch between the missing-value sentinels of the row.
        const float* row = data + std::size_t(g) * std::size_t(sizeX);
        int f = 0, l = 0;
        for (int j = firstOut; j < lastOut; ++j) {
            if (row[j] < -1000000 && l == 0) f = j + 1;
            if (row[j] > -1000000) l = j;
        }
        Draw1graph(g, f, l, stepY, shX, shY);
    }

    if (bad) {
        const int W = Bmp->Width, H = Bmp->Height;
        c->Pen->Color = clBlack;
        c->Pen->Width = 5;
        c->MoveTo(10, 10);
        c->LineTo(W - 10, H - 10);
        c->MoveTo(10, H - 10);
        c->LineTo(W - 10, 10);
    }
    c->Pen->Color = clBlack;
    c->Pen->Width = 1;
}

namespace {

// Builds polylines in pixels and draws each unbroken run with one Polyline call. Positions far off
// the bitmap are clipped to the pixel limit; consecutive repeated pixels are dropped, and long runs
// of points in one pixel column are reduced to entry, extremes and exit, which cover the same pixels.
class PolyRun {
public:
    static constexpr size_t kPiece = 32;   // points per Polyline call
    explicit PolyRun(TCanvas* c) : c_(c) {}
    ~PolyRun() { Flush(); }
    void MoveTo(double x, double y) {
        Flush();
        down_ = true;
        lx_ = x;
        ly_ = y;
        if (InPixRange(x, y)) Add(x, y);
    }
    void LineTo(double x, double y) {
        if (!down_) {
            MoveTo(x, y);
            return;
        }
        if (InPixRange(lx_, ly_) && InPixRange(x, y)) {
            Add(x, y);
        } else {
            double x0 = lx_, y0 = ly_, x1 = x, y1 = y;
            if (ClipSegment(x0, y0, x1, y1)) {
                if (!InPixRange(lx_, ly_)) Flush();
                if (pts_.empty()) Add(x0, y0);
                Add(x1, y1);
            }
            if (!InPixRange(x, y)) Flush();
        }
        lx_ = x;
        ly_ = y;
    }
    void Break() {
        Flush();
        down_ = false;
    }
    void Flush() {
        if (pts_.size() >= 2) {
            CompressColumns();
            // Pieces of kPiece points sharing their end points: small boxes for the canvas to fill.
            const size_t n = pts_.size();
            for (size_t a = 0; a + 1 < n; a += kPiece - 1) c_->Polyline(pts_.data() + a, int(std::min(kPiece, n - a)));
        }
        pts_.clear();
    }

private:
    void Add(double x, double y) {
        const TPoint p(Pix(x), Pix(y));
        if (pts_.empty() || !(pts_.back() == p)) pts_.push_back(p);
    }
    void CompressColumns() {
        std::vector<TPoint> out;
        out.reserve(pts_.size());
        for (size_t i = 0; i < pts_.size();) {
            size_t j = i;
            while (j + 1 < pts_.size() && pts_[j + 1].x == pts_[i].x) ++j;
            if (j - i < 4) {
                out.insert(out.end(), pts_.begin() + std::ptrdiff_t(i), pts_.begin() + std::ptrdiff_t(j) + 1);
            } else {
                size_t lo = i, hi = i;
                for (size_t k = i; k <= j; ++k) {
                    if (pts_[k].y < pts_[lo].y) lo = k;
                    if (pts_[k].y > pts_[hi].y) hi = k;
                }
                for (size_t k : {i, std::min(lo, hi), std::max(lo, hi), j})
                    if (out.empty() || !(out.back() == pts_[k])) out.push_back(pts_[k]);
            }
            i = j + 1;
        }
        pts_.swap(out);
    }

    TCanvas* c_;
    std::vector<TPoint> pts_;
    double lx_ = 0, ly_ = 0;
    bool down_ = false;
};

}   // namespace

void TPxgraph::Draw1graph(int ind, int first, int last, double stepY, double shX, double shY) {
    TCanvas* c = Bmp->Canvas;
    const auto& A = graphAttr[ind];
    c->Pen->Color = A.color;
    c->Brush->Style = bsClear;
    c->Pen->Width = A.width;
    if (first < 0 || first >= lastXval || last > lastXval) return;
    const int sz = std::clamp(A.figSize / 2, -int(kLim), int(kLim));
    if (A.first > first) first = A.first;
    if (A.last != 0 && A.last < last) last = A.last;
    if (first >= last) return;

    const float* X = data;
    const float* V = data + std::size_t(ind) * std::size_t(sizeX);
    auto xd = [&](int i) { return X[i] * stepX - shX; };
    auto yd = [&](int i) { return shY - V[i] * stepY; };
    // Figures at the pixel of the previous one would draw the same pixels again.
    TPoint lastFig(INT_MIN, INT_MIN);
    auto figure = [&](double x, double y, bool circle) {
        const TPoint p(Pix(x), Pix(y));
        if (p == lastFig) return;
        lastFig = p;
        if (circle) {
            c->Ellipse(p.x - sz, p.y - sz, p.x + sz, p.y + sz);
            return;
        }
        c->MoveTo(p.x - sz, p.y - sz);
        c->LineTo(p.x + sz, p.y + sz);
        c->MoveTo(p.x + sz, p.y - sz);
        c->LineTo(p.x - sz, p.y + sz);
    };
    // Polyline through the points; a point at the exact position of the previous one is skipped
    // when skipRepeats, a non-finite point breaks the line.
    auto polyline = [&](bool skipRepeats) {
        PolyRun run(c);
        double px = -100, py = -100;
        for (int i = first; i < last; ++i) {
            const double x = xd(i), y = yd(i);
            if (!Finite(x, y)) {
                run.Break();
                continue;
            }
            if (skipRepeats && x == px && y == py) continue;
            run.LineTo(x, y);
            px = x;
            py = y;
        }
    };

    switch (A.grType) {
    case gtLine: polyline(true); break;
    case gtDot: {
        double px = -100, py = -100;
        for (int i = first; i < last; ++i) {
            const double x = xd(i), y = yd(i);
            if (!Finite(x, y) || (x == px && y == py)) continue;
            figure(x, y, true);
            px = x;
            py = y;
        }
        break;
    }
    case gtCross:
        for (int i = first; i < last; ++i)
            if (Finite(xd(i), yd(i))) figure(xd(i), yd(i), false);
        break;
    case gtLineDot: {
        // Segments between neighbours above the sentinel, each with a circle at its end; the pen is
        // the same for both, so every run is drawn as one line followed by its circles.
        std::vector<std::pair<double, double>> circles;
        PolyRun run(c);
        auto endRun = [&]() {
            run.Break();
            for (const auto& [x, y] : circles) figure(x, y, true);
            circles.clear();
        };
        bool open = false;
        for (int i = first + 1; i < last; ++i) {
            const double x0 = xd(i - 1), y0 = yd(i - 1), x = xd(i), y = yd(i);
            if (!(V[i - 1] > -1000000 && V[i] > -1000000) || !Finite(x0, y0) || !Finite(x, y)) {
                if (open) endRun();
                open = false;
                continue;
            }
            if (!open) run.MoveTo(x0, y0);
            open = true;
            run.LineTo(x, y);
            circles.emplace_back(x, y);
        }
        endRun();
        break;
    }
    case gtLineCross:
        polyline(false);
        for (int i = first; i < last; ++i)
            if (Finite(xd(i), yd(i))) figure(xd(i), yd(i), false);
        break;
    case gtBar:
        c->Brush->Color = A.color;
        c->Pen->Width = 1;
        c->Brush->Style = bsSolid;
        for (int i = first; i < last; ++i) {
            if (!(V[i] >= -100000)) continue;
            const double x = xd(i), y = yd(i);
            if (!Finite(x, y)) continue;
            c->Rectangle(Pix(x) - sz, Pix(y), Pix(x) + sz, Pix(shY));
        }
        break;
    case gtVarVal: {
        if (A.varValInd < 1 || A.varValInd > numOfGraphs) break;   // no such row
        const float* C = data + std::size_t(A.varValInd) * std::size_t(sizeX);
        for (int i = first; i < last; ++i) {
            const double x = xd(i), yc = std::trunc(shY - C[i] * stepY), d = std::trunc(V[i] * stepY);
            if (!Finite(x, yc) || !std::isfinite(d)) continue;
            const int xi = Pix(x), top = Pix(yc - d), bot = Pix(yc + d);
            c->MoveTo(xi - sz, top);
            c->LineTo(xi + sz, top);
            c->MoveTo(xi - sz, bot);
            c->LineTo(xi + sz, bot);
            c->MoveTo(xi, top);
            c->LineTo(xi, bot);
        }
        break;
    }
    case gtBackground: break;
    }
}

void TPxgraph::DrawBackground(int ind, int first, int last, double /*stepY*/, double shX, double /*shY*/) {
    TCanvas* c = Bmp->Canvas;
    if (first < 0 || first >= sizeX) return;
    last = std::min(last, sizeX);
    const float* X = data;
    const float* V = data + std::size_t(ind) * std::size_t(sizeX);
    int width = 1;
    const int lastI = std::min(last, sizeX - 1);   // the point at `last` may lie past the row
    if (lastI - first > 0) {
        const double w = (X[lastI] * stepX - X[first] * stepX) / (lastI - first);
        width = std::isfinite(w) ? std::clamp(Pix(w), 0, std::max(lenY, 0)) : 1;
    }
    c->Pen->Width = width + 1;
    double prev = -100;
    for (int i = first; i < last; ++i) {
        const double x = X[i] * stepX - shX;
        if (!std::isfinite(x) || x == prev) continue;
        if (V[i] != 1.0f) continue;
        c->Pen->Color = clWhite;
        prev = std::trunc(x);
        c->MoveTo(Pix(x), width);
        c->LineTo(Pix(x), lenY - width);
    }
}

// ---------------------------------------------------------------- mouse read-out

bool TPxgraph::GraphVals(int x, int y) {
    const int n = std::clamp(numOfGraphs, 0, 14);
    const double shX = std::trunc(firstXaxVal * stepX - leftXpos);
    for (int j = 0; j <= n; ++j) mouseVals[j] = 0;
    if (x <= leftXpos || x > lenX + leftXpos || !dataReady) return false;
    if (!data || sizeX < 1) return false;

    int i = std::max(firstOut, 0);
    const int end = std::min(lastOut, sizeX);
    for (; i < end; ++i) {
        if (data[i] * stepX - shX > x) {
            for (int j = 0; j <= n; ++j) mouseVals[j] = data[std::size_t(j) * std::size_t(sizeX) + std::size_t(i)];
            mouseXpos = i;
            break;
        }
    }

    mouseInd = 0;
    if (i >= sizeX) return true;
    for (int g = 1; g <= n; ++g) {
        if (!graphAttr[g].show) continue;
        int shY;
        float stY;
        if (graphAttr[g].useY1) {
            shY = ClampToInt(std::trunc(lenY + firstY1axVal * stepY1));
            stY = float(stepY1);
        } else {
            shY = ClampToInt(std::trunc(lenY + firstY0axVal * stepY0));
            stY = float(stepY0);
        }
        const float yv = float(shY) - data[std::size_t(g) * std::size_t(sizeX) + std::size_t(i)] * stY;
        if (float(y - 2) < yv && yv < float(y + 2)) {
            mouseInd = g;
            break;
        }
    }
    return true;
}
