/*
 * Status bar, track bar and page control built on Qt widgets: a custom-painted widget for the
 * status panels, a QSlider and a QTabWidget. Each control keeps its own state (panel texts, min_,
 * max_, pos_, its list of pages) and pushes it into its widget. syncing_ is set around those
 * pushes, so the Qt signal handlers, which run OnChange through SafeCall, react only to changes
 * made by the user. Panels and sheets call back into their bar or page control when their text,
 * width or caption changes.
 */
#include "ComCtrls.h"

#include "Forms.h"
#include "QtGlue.h"
#include "QtWindows_p.h"

#include <QPainter>
#include <QSlider>
#include <QStyleOption>
#include <QTabWidget>

#include <algorithm>

#include "Dialogs.h"

namespace {
// A track bar's slider: its ticks follow its length (see TTrackBar::TickInterval).
class TrackSlider : public QSlider {
public:
    explicit TrackSlider(TTrackBar* b) : QSlider(Qt::Horizontal), bar(b) {}
    TTrackBar* bar;
    void ShowTicks() {
        const int length = orientation() == Qt::Horizontal ? width() : height();
        // The tick interval is worked out again from the slider's current length in pixels, so a
        // resize changes how many ticks are drawn.
        const int interval = TTrackBar::TickInterval(minimum(), maximum(), bar->Frequency, length);
        if (tickInterval() != interval) setTickInterval(interval);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QSlider::resizeEvent(e);
        ShowTicks();
    }
};

// Draws the panels of a status bar.
class StatusWidget : public QWidget {
public:
    explicit StatusWidget(TStatusBar* b) : bar(b) {}
    TStatusBar* bar;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().color(QPalette::WindowText));
        int n = bar->Panels->Count;
        // With no panels, or with SimplePanel set, the whole bar shows the simple text.
        if (n == 0 || bar->SimplePanel) {
            p.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, px::QStr(bar->SimpleText()));
            return;
        }
        int x = 0;
        for (int i = 0; i < n; ++i) {
            TStatusPanel* panel = bar->Panels->Items[i];
            // The last panel takes whatever width is left, never less than 0; the others use their
            // own width.
            int w = i == n - 1 ? std::max(0, width() - x) : panel->GetWidth();
            QRect r(x, 1, w - 2, height() - 2);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, px::QStr(panel->GetText()));
            x += w;
        }
    }
};
}   // namespace

// ---- status bar ----

String TStatusPanel::GetText() const { return text_; }
void TStatusPanel::SetText(String v) {
    // An unchanged text does not trigger a repaint.
    if (v == text_) return;
    text_ = std::move(v);
    bar_->PanelsChanged();
}
int TStatusPanel::GetWidth() const { return width_; }
void TStatusPanel::SetWidth(int v) {
    width_ = v;
    bar_->PanelsChanged();
}

TStatusPanel* TStatusPanels::Add() {
    panels_.push_back(std::make_unique<TStatusPanel>(bar_));
    bar_->PanelsChanged();
    return panels_.back().get();
}
void TStatusPanels::Clear() {
    panels_.clear();
    bar_->PanelsChanged();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner), Panels(new TStatusPanels(this)) {
    px::EnsureGuiApp();
    height_ = 19;
    // The bar starts as wide as its parent's client area if it already has a parent, or 100 pixels
    // otherwise.
    width_ = parent_ ? parent_->ClientWidth : 100;
    TabStop = false;
    AttachWidget(new StatusWidget(this));
    Align = alBottom;
}

TStatusBar::~TStatusBar() { delete Panels; }

void TStatusBar::PanelsChanged() {
    // Shown at once: long loops read the bar between frames without handling events. Nobody reads
    // it without a display: the texts are only kept.
    if (!ScreenSeen()) return;
    const px::VectorStateGuard clean;
    if (widget_ && widget_->isVisible()) {
        // A visible bar repaints at once and the count goes up; a hidden one only schedules an
        // update.
        widget_->repaint();
        ++repaints_;
    } else if (widget_) {
        widget_->update();
    }
}

String TStatusBar::GetSimpleText() const { return simpleText_; }
void TStatusBar::SetSimpleText(String v) {
    simpleText_ = std::move(v);
    PanelsChanged();
}
bool TStatusBar::GetSimplePanel() const { return simplePanel_; }
void TStatusBar::SetSimplePanel(bool v) {
    simplePanel_ = v;
    PanelsChanged();
}

// ---- track bar ----

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 150;
    height_ = 45;
    auto* s = new TrackSlider(this);
    AttachWidget(s);
    QObject::connect(s, &QSlider::valueChanged, [this](int v) {
        // Only values the user sets reach ChangePosition; values set from Sync or ChangePosition
        // arrive while syncing_ is on and are dropped here.
        if (!syncing_) ChangePosition(v);
    });
    Sync();
}

void TTrackBar::Sync() {
    auto* s = static_cast<QSlider*>(widget_);
    // setRange can move the value and emit valueChanged, so the flag must be on before the range
    // changes, not just around setValue.
    syncing_ = true;
    s->setOrientation(orientation_ == trHorizontal ? Qt::Horizontal : Qt::Vertical);
    s->setRange(min_, max_);
    s->setPageStep(page_);
    static_cast<TrackSlider*>(s)->ShowTicks();
    s->setTickPosition(TickStyle == tsNone ? QSlider::NoTicks : QSlider::TicksBelow);
    s->setValue(pos_);
    syncing_ = false;
}

// Example: min 0, max 1000, frequency 10, length 150 px gives every = 10, range = 1000, room = 150
// / 5 = 30 and steps = (100 + 29) / 30 = 4, so a tick every 40 values, which is 25 ticks in 150
// px. A range of 0 gives steps 1 and an interval of min(every, 1) = 1.
int TTrackBar::TickInterval(int min, int max, int frequency, int lengthPx) {
    constexpr int kMinSpacingPx = 5;
    const int every = std::max(frequency, 1);
    const long long range = std::max(static_cast<long long>(max) - min, 0LL);
    const long long room = std::max(lengthPx, kMinSpacingPx) / kMinSpacingPx;   // ticks that fit apart
    long long steps = (range / every + room - 1) / room;   // multiples of `every` between two ticks
    steps = std::max(steps, 1LL);
    return static_cast<int>(std::min<long long>(steps * every, std::max(range, 1LL)));
}

void TTrackBar::ChangePosition(int p) {
    // The upper bound is at least min_, which keeps std::clamp's precondition even if max_ were
    // below min_.
    p = std::clamp(p, min_, std::max(min_, max_));
    // No change of value means no OnChange.
    if (p == pos_) return;
    pos_ = p;
    // Only the value changes: the slider repaints its handle, range and ticks stay. Without a display
    // the slider takes the position at its next full update.
    if (ScreenSeen()) {
        auto* s = static_cast<QSlider*>(widget_);
        syncing_ = true;
        s->setValue(pos_);
        syncing_ = false;
    }
    SafeCall(this, [this] {
        if (OnChange) OnChange(this);
    });
}

int TTrackBar::GetMin() const { return min_; }
void TTrackBar::SetMin(int v) {
    min_ = v;
    // max_ never falls below min_: raising the minimum past the maximum raises both.
    if (max_ < min_) max_ = min_;
    Sync();
    // The position follows through ChangePosition, so OnChange runs for the move.
    if (pos_ < min_) ChangePosition(min_);
}
int TTrackBar::GetMax() const { return max_; }
void TTrackBar::SetMax(int v) {
    max_ = std::max(v, min_);
    Sync();
    if (pos_ > max_) ChangePosition(max_);
}
int TTrackBar::GetPosition() const { return pos_; }
void TTrackBar::SetPosition(int v) { ChangePosition(v); }
int TTrackBar::GetFrequency() const { return freq_; }
void TTrackBar::SetFrequency(int v) {
    freq_ = v;
    Sync();
}
int TTrackBar::GetPageSize() const { return page_; }
void TTrackBar::SetPageSize(int v) {
    page_ = v;
    Sync();
}
TTrackBarOrientation TTrackBar::GetOrientation() const { return orientation_; }
void TTrackBar::SetOrientation(TTrackBarOrientation o) {
    orientation_ = o;
    Sync();
}

// ---- page control ----

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    Parent = nullptr;   // placed by its page control, not by its owner
    AttachWidget(new QWidget);
    // A sheet whose owner is a page control joins it at once; any other owner leaves it without a
    // parent or page control.
    if (auto* pc = dynamic_cast<TPageControl*>(AOwner)) PageControl = pc;
}

TTabSheet::~TTabSheet() {
    // Owned components go first; then the tab is removed, and RemovePage finds it by the sheet's
    // widget.
    DestroyComponents();
    if (pc_) pc_->RemovePage(this);
}

String TTabSheet::GetCaption() const { return caption_; }
void TTabSheet::SetCaption(String v) {
    caption_ = std::move(v);
    if (pc_) pc_->CaptionChanged(this);
}
TPageControl* TTabSheet::GetPageControl() const { return pc_; }
void TTabSheet::SetPageControl(TPageControl* pc) {
    // Moving a sheet takes it out of its old page control before adding it to the new one.
    if (pc == pc_) return;
    if (pc_) pc_->RemovePage(this);
    pc_ = pc;
    if (pc_) pc_->AddPage(this);
}
bool TTabSheet::GetTabVisible() const { return tabVisible_; }
void TTabSheet::SetTabVisible(bool v) {
    tabVisible_ = v;
    if (pc_) pc_->CaptionChanged(this);
}
int TTabSheet::PageIndex() const {
    if (!pc_) return -1;
    for (int i = 0; i < pc_->PageCount; ++i)
        if (pc_->Pages(i) == this) return i;
    return -1;
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 289;
    height_ = 193;
    auto* t = new QTabWidget;
    AttachWidget(t);
    QObject::connect(t, &QTabWidget::currentChanged, [this](int) {
        if (!syncing_)
            SafeCall(this, [this] {
                if (OnChange) OnChange(this);
            });
    });
}

TPageControl::~TPageControl() {
    for (TTabSheet* s : pages_) s->PageControl = nullptr;
}

void TPageControl::AddPage(TTabSheet* s) {
    pages_.push_back(s);
    auto* t = static_cast<QTabWidget*>(widget_);
    syncing_ = true;
    // A sheet parented to another control is detached from it before its widget becomes a tab.
    if (s->GetParent() && s->GetParent() != this) s->Parent = nullptr;
    t->addTab(s->Widget(), px::QStr(s->Caption()));
    syncing_ = false;
}

void TPageControl::RemovePage(TTabSheet* s) {
    auto it = std::find(pages_.begin(), pages_.end(), s);
    // A sheet that is not in this page control is ignored.
    if (it == pages_.end()) return;
    pages_.erase(it);
    auto* t = static_cast<QTabWidget*>(widget_);
    syncing_ = true;
    int i = t->indexOf(s->Widget());
    if (i >= 0) t->removeTab(i);
    syncing_ = false;
}

void TPageControl::CaptionChanged(TTabSheet* s) {
    auto* t = static_cast<QTabWidget*>(widget_);
    int i = t->indexOf(s->Widget());
    if (i < 0) return;
    t->setTabText(i, px::QStr(s->Caption()));
    t->setTabVisible(i, s->TabVisible());
}

// Returns nullptr when no tab is current or when the current widget belongs to none of the listed
// sheets.
TTabSheet* TPageControl::GetActivePage() const {
    auto* t = static_cast<QTabWidget*>(widget_);
    for (TTabSheet* s : pages_)
        if (s->Widget() == t->currentWidget()) return s;
    return nullptr;
}
void TPageControl::SetActivePage(TTabSheet* s) {
    if (!s) return;
    auto* t = static_cast<QTabWidget*>(widget_);
    syncing_ = true;
    t->setCurrentWidget(s->Widget());
    syncing_ = false;
}
int TPageControl::GetActivePageIndex() const {
    TTabSheet* s = GetActivePage();
    return s ? s->PageIndex() : -1;
}
void TPageControl::SetActivePageIndex(int i) {
    // Indices outside the pages are ignored.
    if (i >= 0 && i < int(pages_.size())) SetActivePage(pages_[size_t(i)]);
}
