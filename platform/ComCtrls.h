// Status bar, track bar and page control. No toolkit header is included here.
#pragma once

#include "Controls.h"

#include <memory>

class TStatusBar;

class TStatusPanel {
public:
    TStatusPanel(TStatusBar* bar) : bar_(bar) {}
    PX_PROPERTY(TStatusPanel, String, Text)
    PX_PROPERTY(TStatusPanel, int, Width)
private:
    TStatusBar* bar_;
    String text_;
    int width_ = 50;
};

class TStatusPanels {
public:
    explicit TStatusPanels(TStatusBar* bar) : bar_(bar) {}
    TStatusPanel* Add();
    void Clear();
    int GetCount() const { return int(panels_.size()); }
    void SetCountIgnored(int) {}
    TProperty<TStatusPanels, int, &TStatusPanels::GetCount, &TStatusPanels::SetCountIgnored> Count{this};
    class Indexer {
    public:
        explicit Indexer(const TStatusPanels* o) : o_(o) {}
        TStatusPanel* operator[](int i) const { return o_->panels_.at(size_t(i)).get(); }

    private:
        const TStatusPanels* o_;
    };
    Indexer Items{this};
    TStatusPanel* operator[](int i) const { return panels_.at(size_t(i)).get(); }

private:
    TStatusBar* bar_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// Bottom-aligned by default (19 pixels high). With SimplePanel or no panels it shows SimpleText.
// Text changes are shown at once (the bar repaints immediately, also inside long loops).
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;
    TStatusPanels* const Panels;
    PX_PROPERTY(TStatusBar, String, SimpleText)
    PX_PROPERTY(TStatusBar, bool, SimplePanel)
    bool SizeGrip = true;
    void PanelsChanged();   // repaints now
private:
    friend struct px::test::Access;
    int repaints_ = 0;   // text changes painted at once so far
    String simpleText_;
    bool simplePanel_ = false;
};

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickStyle { tsNone, tsAuto, tsManual };

// OnChange runs whenever Position changes, from the user or from code.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);
    PX_PROPERTY(TTrackBar, int, Min)
    PX_PROPERTY(TTrackBar, int, Max)
    PX_PROPERTY(TTrackBar, int, Position)
    PX_PROPERTY(TTrackBar, int, Frequency)
    PX_PROPERTY(TTrackBar, int, PageSize)
    PX_PROPERTY(TTrackBar, TTrackBarOrientation, Orientation)
    int LineSize = 1;
    TTickStyle TickStyle = tsAuto;
    TNotifyEvent OnChange;
    // Positions between two drawn ticks: Frequency, or the smallest multiple of it that keeps the
    // ticks of Min..Max at least 5 pixels apart on a slider lengthPx long.
    static int TickInterval(int min, int max, int frequency, int lengthPx);

private:
    friend struct px::test::Access;
    void Sync();
    void ChangePosition(int p);
    int min_ = 0, max_ = 10, pos_ = 0, freq_ = 1, page_ = 2;
    TTrackBarOrientation orientation_ = trHorizontal;
    bool syncing_ = false;
};

class TPageControl;

class TTabSheet : public TWinControl {
public:
    // The owner is usually the form; set PageControl to place the sheet in a page control.
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    PX_PROPERTY(TTabSheet, String, Caption)
    PX_PROPERTY(TTabSheet, TPageControl*, PageControl)
    PX_PROPERTY(TTabSheet, bool, TabVisible)
    int PageIndex() const;

private:
    String caption_;
    TPageControl* pc_ = nullptr;
    bool tabVisible_ = true;
};

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    PX_PROPERTY(TPageControl, TTabSheet*, ActivePage)
    PX_PROPERTY(TPageControl, int, ActivePageIndex)
    int GetPageCount() const { return int(pages_.size()); }
    void SetPageCountIgnored(int) {}
    TProperty<TPageControl, int, &TPageControl::GetPageCount, &TPageControl::SetPageCountIgnored> PageCount{this};
    TTabSheet* Pages(int i) const { return pages_.at(size_t(i)); }
    TNotifyEvent OnChange;   // the user chose another tab
    // ---- for the platform layer ----
    void AddPage(TTabSheet* s);
    void RemovePage(TTabSheet* s);
    void CaptionChanged(TTabSheet* s);

private:
    std::vector<TTabSheet*> pages_;
    bool syncing_ = false;
};
