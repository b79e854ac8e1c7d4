/*
 * Builds a print job page by page. BeginDoc fixes the page size from orientation and resolution
 * and opens a 32-bit page. Drawing goes to Canvas(). NewPage moves the current page into the job
 * and opens a blank one, and EndDoc moves the last page in and passes the job to
 * DialogHost().Print. Orientation and resolution cannot change while printing.
 */
#include "Printers.h"

#include "Dialogs.h"
#include "Graphics.h"

#include <algorithm>

struct TPrinter::Job {
    TPrintJob job;
};

TPrinter::TPrinter() : page_(std::make_unique<TBitmap>()) {}
TPrinter::~TPrinter() = default;

TPrinterOrientation TPrinter::GetOrientation() const { return orientation_; }
void TPrinter::SetOrientation(TPrinterOrientation o) {
    if (printing_) throw Exception("Printing in progress");
    orientation_ = o;
}
void TPrinter::SetResolution(int dotsPerInch) {
    if (printing_) throw Exception("Printing in progress");
    // Out-of-range requests are clamped, so 1200 becomes 600 and 50 becomes 72.
    dpi_ = std::clamp(dotsPerInch, kMinResolution, kMaxResolution);
}
// Landscape swaps the A4 sides; at 600 dpi that gives 7016 x 4960.
int TPrinter::GetPageWidth() const { return orientation_ == poPortrait ? A4Width(dpi_) : A4Height(dpi_); }
int TPrinter::GetPageHeight() const { return orientation_ == poPortrait ? A4Height(dpi_) : A4Width(dpi_); }

TCanvas* TPrinter::Canvas() const { return page_->Canvas; }

void TPrinter::BeginDoc() {
    if (printing_) throw Exception("Printing in progress");
    job_ = std::make_unique<Job>();
    job_->job.title = Title;
    // The size is fixed at BeginDoc; later pages copy it from the job, not from the current
    // settings.
    job_->job.pageWidth = GetPageWidth();
    job_->job.pageHeight = GetPageHeight();
    job_->job.dotsPerInch = dpi_;
    // A new page is white; its pixels are filled when it is first drawn.
    page_ = std::make_unique<TBitmap>(GetPageWidth(), GetPageHeight(), pf32bit);
    printing_ = true;
    aborted_ = false;
    pageNumber_ = 1;
}

// The page goes to the job as it is (no copy); another blank one follows when asked for.
void TPrinter::FinishPage(bool another) {
    // The job takes ownership of the page, which leaves page_ empty until the next line refills
    // it.
    job_->job.pages.push_back(std::shared_ptr<TBitmap>(std::move(page_)));
    // After the last page an empty bitmap stays, so Canvas() still has a page to return.
    page_ = another ? std::make_unique<TBitmap>(job_->job.pageWidth, job_->job.pageHeight, pf32bit)
                    : std::make_unique<TBitmap>();
}

void TPrinter::NewPage() {
    if (!printing_) throw Exception("Printer is not currently printing");
    FinishPage(true);
    ++pageNumber_;
}

void TPrinter::EndDoc() {
    if (!printing_) throw Exception("Printer is not currently printing");
    FinishPage(false);
    printing_ = false;
    // The job leaves the printer before Print runs, so the printer is already idle and job-free
    // during it.
    auto job = std::move(job_);
    DialogHost().Print(job->job);
}

// Throws nothing and works whether or not a document is open.
void TPrinter::Abort() {
    job_.reset();
    page_ = std::make_unique<TBitmap>();
    printing_ = false;
    aborted_ = true;
}

void TPrinter::StretchBitmap(const TRect& dest, const TBitmap* bmp) {
    // A null or empty bitmap draws nothing.
    if (bmp && !bmp->Empty()) page_->Canvas->StretchDraw(dest, bmp);
}

TPrinter* Printer() {
    // Created on first call and never deleted.
    static TPrinter* p = new TPrinter;
    return p;
}
