#include "Printers.h"

#include "Dialogs.h"
#include "Graphics.h"

namespace {
constexpr int kShort = 1240, kLong = 1754;   // A4 at 150 dpi
}

struct TPrinter::Job {
    TPrintJob job;
};

TPrinter::TPrinter() : page_(std::make_unique<TBitmap>(kShort, kLong, pf32bit)) {}
TPrinter::~TPrinter() = default;

TPrinterOrientation TPrinter::GetOrientation() const { return orientation_; }
void TPrinter::SetOrientation(TPrinterOrientation o) {
    if (printing_) throw Exception("Printing in progress");
    orientation_ = o;
}
int TPrinter::GetPageWidth() const { return orientation_ == poPortrait ? kShort : kLong; }
int TPrinter::GetPageHeight() const { return orientation_ == poPortrait ? kLong : kShort; }

TCanvas* TPrinter::Canvas() const { return page_->Canvas; }

static void ClearPage(TBitmap& b) {
    b.Canvas->Brush->Color = clWhite;
    b.Canvas->Brush->Style = bsSolid;
    b.Canvas->FillRect(Rect(0, 0, b.GetWidth(), b.GetHeight()));
}

void TPrinter::BeginDoc() {
    if (printing_) throw Exception("Printing in progress");
    job_ = std::make_unique<Job>();
    job_->job.title = Title;
    job_->job.pageWidth = GetPageWidth();
    job_->job.pageHeight = GetPageHeight();
    page_->SetSize(GetPageWidth(), GetPageHeight());
    ClearPage(*page_);
    printing_ = true;
    aborted_ = false;
    pageNumber_ = 1;
}

void TPrinter::FinishPage() {
    auto copy = std::make_shared<TBitmap>();
    copy->Assign(page_.get());
    job_->job.pages.push_back(std::move(copy));
}

void TPrinter::NewPage() {
    if (!printing_) throw Exception("Printer is not currently printing");
    FinishPage();
    ClearPage(*page_);
    ++pageNumber_;
}

void TPrinter::EndDoc() {
    if (!printing_) throw Exception("Printer is not currently printing");
    FinishPage();
    printing_ = false;
    auto job = std::move(job_);
    DialogHost().Print(job->job);
}

void TPrinter::Abort() {
    job_.reset();
    printing_ = false;
    aborted_ = true;
}

void TPrinter::StretchBitmap(const TRect& dest, const TBitmap* bmp) {
    if (bmp && !bmp->Empty()) page_->Canvas->StretchDraw(dest, bmp);
}

TPrinter* Printer() {
    static TPrinter* p = new TPrinter;
    return p;
}
