// TCanvas: drawing into a TBitmap.
#include "Graphics.h"

void SetFixedFontMetrics(int, int) {}
void ResetFontMetrics() {}
int TFont::GetSize() const { return 0; }
void TFont::SetSize(int) {}
void TFont::Assign(const TFont*) {}
TCanvas::TCanvas(TBitmap* target) : Pen(&pen_), Brush(&brush_), Font(&font_), target_(target) {}
TCanvas::~TCanvas() = default;
void TCanvas::Changed() { if (OnChange) OnChange(); }
TRect TCanvas::GetClipRect() const { return clip_; }
void TCanvas::SetClipRect(TRect r) { clip_ = r; }
TCanvas::TPixelRef::operator TColor() const { return -1; }
TCanvas::TPixelRef& TCanvas::TPixelRef::operator=(TColor) { return *this; }
void TCanvas::MoveTo(int, int) {}
void TCanvas::LineTo(int, int) {}
void TCanvas::Polyline(const TPoint*, int) {}
void TCanvas::Polygon(const TPoint*, int) {}
void TCanvas::Rectangle(int, int, int, int) {}
void TCanvas::FillRect(const TRect&) {}
void TCanvas::FrameRect(const TRect&) {}
void TCanvas::Ellipse(int, int, int, int) {}
void TCanvas::RoundRect(int, int, int, int, int, int) {}
void TCanvas::Arc(int, int, int, int, int, int, int, int) {}
void TCanvas::Pie(int, int, int, int, int, int, int, int) {}
void TCanvas::Chord(int, int, int, int, int, int, int, int) {}
void TCanvas::TextOut(int, int, const String&) {}
void TCanvas::TextRect(const TRect&, int, int, const String&) {}
int TCanvas::TextWidth(const String&) { return 0; }
int TCanvas::TextHeight(const String&) { return 0; }
TPoint TCanvas::TextExtent(const String&) { return {}; }
void TCanvas::Draw(int, int, const TBitmap*) {}
void TCanvas::StretchDraw(const TRect&, const TBitmap*) {}
void TCanvas::CopyRect(const TRect&, TCanvas*, const TRect&) {}
void TCanvas::SetRecorder(std::vector<String>*, bool) {}
void TBitmap::SaveToFile(const String&) const {}
void TBitmap::LoadFromFile(const String&) {}
std::vector<BYTE> TBitmap::SaveToBytes() const { return {}; }
void TBitmap::LoadFromBytes(const std::vector<BYTE>&, const String&) {}
