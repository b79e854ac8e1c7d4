// The printer: pages are drawn on a page-sized canvas and handed to the dialog host as images when
// the document ends. A page is an A4 sheet at the resolution the print dialog chose, as a printer
// driver offers it: 4960 x 7016 pixels at 600 dpi (the resolution until a dialog chooses another).
// No toolkit header is included here.
#pragma once

#include "Classes.h"

#include <memory>

class TBitmap;
class TCanvas;

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    String Title;
    PX_PROPERTY(TPrinter, TPrinterOrientation, Orientation)
    int GetPageWidth() const;
    int GetPageHeight() const;
    void SetIgnored(int) {}
    TProperty<TPrinter, int, &TPrinter::GetPageWidth, &TPrinter::SetIgnored> PageWidth{this};     // pixels
    TProperty<TPrinter, int, &TPrinter::GetPageHeight, &TPrinter::SetIgnored> PageHeight{this};   // pixels
    int PageNumber() const { return pageNumber_; }
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }
    // Dots per inch of the pages. The print dialog sets the resolution of the printer chosen there,
    // within kMinResolution .. kMaxResolution (a page of 600 dpi takes 139 MB; finer ones would not fit).
    int Resolution() const { return dpi_; }
    void SetResolution(int dotsPerInch);
    static constexpr int kDefaultResolution = 600, kMinResolution = 72, kMaxResolution = 600;
    // A4 in pixels at a resolution: the width cut, the height rounded (595 x 842 at 72 dpi, 1240 x 1754
    // at 150, 2480 x 3508 at 300, 4960 x 7016 at 600).
    static int A4Width(int dotsPerInch) { return 2100 * dotsPerInch / 254; }
    static int A4Height(int dotsPerInch) { return (2970 * dotsPerInch + 127) / 254; }

    TCanvas* Canvas() const;   // the current page
    void BeginDoc();
    void NewPage();
    void EndDoc();   // sends the pages to the dialog host (printer or PDF file)
    void Abort();
    // Copies a bitmap stretched onto the rectangle of the page.
    void StretchBitmap(const TRect& dest, const TBitmap* bmp);

private:
    void FinishPage(bool another);
    std::unique_ptr<TBitmap> page_;   // the page being drawn (its pixels go to the job with it)
    struct Job;
    std::unique_ptr<Job> job_;
    TPrinterOrientation orientation_ = poPortrait;
    int dpi_ = kDefaultResolution;
    int pageNumber_ = 0;
    bool printing_ = false, aborted_ = false;
};

TPrinter* Printer();
