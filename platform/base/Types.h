// Basic value types shared by every part of the platform layer and the programs.
// No toolkit header may be included here.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

using String = std::string;   // UTF-8 text
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;

// Canvas colour: 0x00BBGGRR (red in the low byte).
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clBtnFace = 0xF0F0F0;    // fixed stand-in for the system colour
constexpr TColor clGrayText = 0x808080;   // fixed stand-in for the system colour of dimmed text
constexpr TColor clWindow = 0xFFFFFF;
constexpr TColor clWindowText = 0x000000;
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
// Canvas colour (0x00BBGGRR) to a scan-line word (0x00RRGGBB) and back.
constexpr std::uint32_t ColorToRGBWord(TColor c) {
    return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | std::uint32_t(GetBValue(c));
}
constexpr TColor RGBWordToColor(std::uint32_t w) { return RGB((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF); }

// Truncates toward zero into [lo, hi]; NaN gives 0. The one conversion of computed doubles (positions
// from files, fits, scales) to pixel integers, so no out-of-range conversion is ever undefined.
inline int SaturatingTrunc(double v, int lo = INT_MIN, int hi = INT_MAX) {
    if (std::isnan(v)) return 0;
    if (v <= double(lo)) return lo;
    if (v >= double(hi)) return hi;
    return int(v);
}

struct TPoint {
    int x = 0, y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int X, int Y) : x(X), y(Y) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};
inline constexpr TPoint Point(int x, int y) { return TPoint(x, y); }

// Right and bottom are exclusive, as in the original drawing model.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // Whether the two share a pixel (right and bottom edges exclusive).
    constexpr bool Overlaps(const TRect& o) const {
        return Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
    }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
inline constexpr TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }

// Shift state: a small bit set.
enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
struct TShiftState {
    unsigned bits = 0;
    constexpr TShiftState() = default;
    constexpr TShiftState(TShiftFlag f) : bits(f) {}
    constexpr bool Contains(TShiftFlag f) const { return (bits & f) != 0; }
    constexpr TShiftState& operator<<(TShiftFlag f) {
        bits |= f;
        return *this;
    }
    constexpr TShiftState& operator>>(TShiftFlag f) {
        bits &= ~unsigned(f);
        return *this;
    }
    friend constexpr bool operator==(const TShiftState&, const TShiftState&) = default;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Modal results.
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                       mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// Virtual-key codes (letters and digits are their upper-case ASCII codes).
constexpr WORD VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27,
               VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38,
               VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_NUMPAD0 = 96, VK_MULTIPLY = 106,
               VK_ADD = 107, VK_SEPARATOR = 108, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112,
               VK_F2 = 113, VK_F3 = 114, VK_F4 = 115, VK_F5 = 116, VK_F6 = 117, VK_F7 = 118, VK_F8 = 119, VK_F9 = 120,
               VK_F10 = 121, VK_F11 = 122, VK_F12 = 123;

// Menu shortcut: key code in the low word plus modifier bits, as ShortCut() builds it.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
constexpr TShortCut ShortCut(WORD key, TShiftState s) {
    return TShortCut(key | (s.Contains(ssShift) ? scShift : 0) | (s.Contains(ssCtrl) ? scCtrl : 0) |
                     (s.Contains(ssAlt) ? scAlt : 0));
}

class TObject {
public:
    virtual ~TObject() = default;
};

// A property: reads and writes go through the owner's getter and setter, so `Item->Checked = true`
// and `if (Item->Checked)` read like field access while the owner reacts to the change.
template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(T)>
class TProperty {
public:
    explicit TProperty(Owner* o) : owner_(o) {}
    TProperty(const TProperty&) = delete;
    TProperty& operator=(const TProperty& other) {
        (owner_->*Set)(T(other));
        return *this;
    }
    TProperty& operator=(T v) {
        (owner_->*Set)(std::move(v));
        return *this;
    }
    operator T() const { return (owner_->*Get)(); }
    T operator()() const { return (owner_->*Get)(); }
    // Arithmetic and text helpers so properties mix with plain values.
    template <class U>
    TProperty& operator+=(const U& v) {
        (owner_->*Set)(T((owner_->*Get)() + v));
        return *this;
    }
    template <class U>
    TProperty& operator-=(const U& v) {
        (owner_->*Set)(T((owner_->*Get)() - v));
        return *this;
    }
    friend String operator+(const TProperty& p, const String& s) requires std::is_same_v<T, String> { return p() + s; }
    friend String operator+(const String& s, const TProperty& p) requires std::is_same_v<T, String> { return s + p(); }
    friend String operator+(const TProperty& p, const char* s) requires std::is_same_v<T, String> { return p() + s; }
    friend String operator+(const char* s, const TProperty& p) requires std::is_same_v<T, String> { return s + p(); }
    friend bool operator==(const TProperty& p, const char* s) requires std::is_same_v<T, String> { return p() == s; }

private:
    Owner* owner_;
};
