// The printer: pages are drawn on a page-sized canvas and handed to the dialog host as images when
// the document ends. No toolkit header is included here.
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
    TProperty<TPrinter, int, &TPrinter::GetPageWidth, &TPrinter::SetIgnored> PageWidth{this};    // pixels
    TProperty<TPrinter, int, &TPrinter::GetPageHeight, &TPrinter::SetIgnored> PageHeight{this};  // pixels
    int PageNumber() const { return pageNumber_; }
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }
    static constexpr int DotsPerInch = 150;   // A4 page: 1240 x 1754 pixels in portrait

    TCanvas* Canvas() const;   // the current page
    void BeginDoc();
    void NewPage();
    void EndDoc();             // sends the pages to the dialog host (printer or PDF file)
    void Abort();
    // Copies a bitmap stretched onto the rectangle of the page.
    void StretchBitmap(const TRect& dest, const TBitmap* bmp);

private:
    void FinishPage();
    std::unique_ptr<TBitmap> page_;
    struct Job;
    std::unique_ptr<Job> job_;
    TPrinterOrientation orientation_ = poPortrait;
    int pageNumber_ = 0;
    bool printing_ = false, aborted_ = false;
};

TPrinter* Printer();
