/*
 * Links each control object to its toolkit widget: the widget carries a property pointing back to
 * its control, and a shared event filter re-applies the control's Font at paint time when a key
 * built from the font has changed. TControl keeps its own bounds, visibility, enabled state, hint
 * and cursor, and pushes them to the widget only while the guard's QPointer shows the widget still
 * exists. TWinControl keeps the list of its child controls, detaches them when it is destroyed,
 * and lays out its aligned children in Realign.
 */
#include "Controls.h"

#include "Dialogs.h"
#include "ComCtrls.h"

#include "Forms.h"
#include "Graphics.h"
#include "QtGlue.h"
#include "QtWindows_p.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QVariant>

#include <algorithm>

namespace px {

// Stores the control as a void* property so ControlOf can recover it from any widget; passing null
// unlinks it, as the destructor does just before deleting the widget.
void SetControlOf(QWidget* w, TControl* c) {
    if (w) w->setProperty("pxControl", QVariant::fromValue(static_cast<void*>(c)));
}

TControl* ControlOf(const QWidget* w) {
    if (!w) return nullptr;
    QVariant v = w->property("pxControl");
    return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

// Walks from the widget up through its parents; a form window or client widget answers with its
// form before the pxControl property is checked, so the innermost enclosing container wins.
TWinControl* WinControlAt(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* f = dynamic_cast<const FormWindow*>(w)) return f->form;
        if (auto* c = dynamic_cast<const ClientWidget*>(w)) return c->form;
        if (auto* wc = dynamic_cast<TWinControl*>(ControlOf(w))) return wc;
    }
    return nullptr;
}

// Cursors without a case here, such as crArrow, crDrag or crSizeNESW, fall back to the arrow.
Qt::CursorShape CursorShapeOf(TCursor c) {
    switch (c) {
    case crCross: return Qt::CrossCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crNone: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
    }
}

QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
QString QStr(const String& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
String Str(const QString& s) { return s.toUtf8().toStdString(); }

namespace {
// Two fonts with the same colour, height, style bits and name give the same key and count as
// unchanged.
QString FontKey(const TFont& f) {
    return QString("%1|%2|%3|%4").arg(f.Color).arg(f.GetHeight()).arg(f.Style.bits).arg(QStr(f.Name));
}

// Applies a control's Font when it changed since the last paint (the font has no change event).
class FontSync : public QObject {
public:
    // Returning false lets the paint event reach the widget, so it draws with the font just
    // applied.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(o);
            if (TControl* c = ControlOf(w)) {
                QString key = FontKey(*c->Font);
                if (w->property("pxFontKey").toString() != key) ApplyFont(w, *c->Font);
            }
        }
        return false;
    }
};
// One filter serves every widget; it is created at first use and never deleted.
FontSync* fontSync() {
    static FontSync* s = new FontSync;
    return s;
}
}   // namespace

// The key is stored first so FontSync does not apply the same font again on the next paint.
void ApplyFont(QWidget* w, const TFont& f) {
    w->setProperty("pxFontKey", FontKey(f));
    QPalette pal = w->palette();
    QColor c = ToQColor(f.Color);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
    QFont qf = w->font();
    // A negative height is taken by its size, so -12 and 12 both give 12 pixels; 0 keeps the
    // widget's own size.
    int px = f.GetHeight() < 0 ? -f.GetHeight() : f.GetHeight();
    if (px > 0) qf.setPixelSize(px);
    qf.setBold(f.Style.Contains(fsBold));
    qf.setItalic(f.Style.Contains(fsItalic));
    qf.setUnderline(f.Style.Contains(fsUnderline));
    qf.setStrikeOut(f.Style.Contains(fsStrikeOut));
    w->setFont(qf);
}

}   // namespace px

struct TControl::WidgetGuard {
    QPointer<QWidget> w;
};

// An owner that is a TWinControl also becomes the parent and lists this control among its
// children.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner), Font(new TFont) {
    guard_ = new WidgetGuard;
    if (auto* p = dynamic_cast<TWinControl*>(AOwner)) {
        parent_ = p;
        p->controls_.push_back(this);
    }
}

// Owned components go first, while this control still exists; the widget is unlinked before it is
// deleted, so ControlOf on it returns null from then on.
TControl::~TControl() {
    DestroyComponents();
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    if (guard_->w) {
        px::SetControlOf(guard_->w, nullptr);
        delete guard_->w.data();
    }
    delete guard_;
    delete Font;
}

// A widget gets its visibility only when the control has a parent, since a parentless widget would
// show as a window of its own; an aligned control asks its parent to place it at once.
void TControl::AttachWidget(QWidget* w) {
    px::EnsureGuiApp();
    widget_ = w;
    guard_->w = w;
    px::SetControlOf(w, this);
    px::ApplyFont(w, *Font);
    w->installEventFilter(px::fontSync());
    if (parent_ && parent_->ClientWidget()) w->setParent(parent_->ClientWidget());
    w->setGeometry(left_, top_, std::max(0, width_), std::max(0, height_));
    w->setEnabled(enabled_);
    if (!hint_.empty() && showHint_) w->setToolTip(px::QStr(hint_));
    if (parent_) w->setVisible(visible_);
    if (align_ != alNone) RequestParentRealign();
}

// A container also realigns its own children to the new size, and an AutoScroll form parent
// updates its scroll bars.
void TControl::BoundsChanged() {
    if (widget_ && guard_->w) widget_->setGeometry(left_, top_, std::max(0, width_), std::max(0, height_));
    if (auto* wc = dynamic_cast<TWinControl*>(this)) wc->Realign();
    if (auto* f = dynamic_cast<TForm*>(parent_); f && f->AutoScroll) f->UpdateScrollBars();
}

void TControl::VisibleChanged() {
    if (widget_ && guard_->w) widget_->setVisible(visible_);
    RequestParentRealign();
    if (auto* f = dynamic_cast<TForm*>(parent_); f && f->AutoScroll) f->UpdateScrollBars();
}

void TControl::EnabledChanged() {
    if (widget_ && guard_->w) widget_->setEnabled(enabled_);
}

void TControl::RequestParentRealign() {
    if (parent_ && align_ != alNone) parent_->Realign();
}

int TControl::GetLeft() const { return left_; }
int TControl::GetTop() const { return top_; }
int TControl::GetWidth() const { return width_; }
int TControl::GetHeight() const { return height_; }
void TControl::SetLeft(int v) { SetBounds(v, top_, width_, height_); }
void TControl::SetTop(int v) { SetBounds(left_, v, width_, height_); }
void TControl::SetWidth(int v) { SetBounds(left_, top_, v, height_); }
void TControl::SetHeight(int v) { SetBounds(left_, top_, width_, v); }

// Unchanged bounds return early and negative sizes are stored as 0. Only a change of size asks the
// parent to realign; a move alone does not, since an aligned control's place comes from the parent
// anyway.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    BoundsChanged();
    if (resized) RequestParentRealign();
}

int TControl::GetClientWidth() const { return ClientSize().x; }
int TControl::GetClientHeight() const { return ClientSize().y; }
void TControl::SetClientWidth(int v) { SetClientSize(v, ClientSize().y); }
void TControl::SetClientHeight(int v) { SetClientSize(ClientSize().x, v); }

bool TControl::GetVisible() const { return visible_; }
void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    VisibleChanged();
}
bool TControl::GetEnabled() const { return enabled_; }
void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    EnabledChanged();
}
String TControl::GetHint() const { return hint_; }
void TControl::SetHint(String v) {
    hint_ = std::move(v);
    ApplyToolTip();
}
bool TControl::GetShowHint() const { return showHint_; }
void TControl::SetShowHint(bool v) {
    showHint_ = v;
    ApplyToolTip();
}
// The widget that carries the tool-tip: a control's own while it lives, a form's window.
QWidget* TControl::HintWidget() const {
    if (!widget_) return nullptr;
    if (guard_->w || ParentForm() == this) return widget_;
    return nullptr;
}
void TControl::ApplyToolTip() {
    if (QWidget* w = HintWidget()) w->setToolTip(showHint_ ? px::QStr(hint_) : QString());
}
TAlign TControl::GetAlign() const { return align_; }
void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    if (parent_) parent_->Realign();
}
TWinControl* TControl::GetParent() const { return parent_; }
// The old parent is realigned when this control was aligned, so the space it took is given back to
// the remaining children.
void TControl::SetParent(TWinControl* p) {
    if (p == parent_) return;
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (align_ != alNone) parent_->Realign();
    }
    parent_ = p;
    if (p) p->controls_.push_back(this);
    if (widget_ && guard_->w) {
        widget_->setParent(p ? p->ClientWidget() : nullptr);
        widget_->setGeometry(left_, top_, width_, height_);
        if (p) widget_->setVisible(visible_);
    }
    RequestParentRealign();
}
TCursor TControl::GetCursor() const { return cursor_; }
void TControl::SetCursor(TCursor c) {
    cursor_ = c;
    if (!widget_ || !guard_->w) return;
    if (c == crDefault) widget_->unsetCursor();
    else widget_->setCursor(px::CursorShapeOf(c));
}

void TControl::BringToFront() {
    if (widget_ && guard_->w) widget_->raise();
}

void TControl::Invalidate() {
    if (widget_ && guard_->w) widget_->update();
}

// Returns without painting when no screen is seen.
void TControl::Repaint() {
    if (!ScreenSeen()) return;   // nobody would see it
    const px::VectorStateGuard clean;
    if (widget_ && guard_->w) widget_->repaint();
}

// A tab sheet without a parent is followed to its page control, so controls on a sheet still find
// their form.
TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c) {
        if (auto* f = dynamic_cast<TForm*>(const_cast<TControl*>(c))) return f;
        // a tab sheet sits in its page control's tabs, not in a parent's children
        auto* sheet = dynamic_cast<const TTabSheet*>(c);
        c = sheet && !c->parent_ ? static_cast<const TControl*>(sheet->PageControl()) : c->parent_;
    }
    return nullptr;
}

void TControl::Click() {
    SafeCall(this, [&] {
        if (OnClick) OnClick(this);
    });
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    DestroyComponents();
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
}

// The form records this control as focused; Focused compares with that record rather than asking
// the widget.
void TWinControl::SetFocus() {
    if (QWidget* w = widget_) w->setFocus();
    if (TForm* f = ParentForm(); f && f != this) f->impl()->SetFocused(f, this);
}

bool TWinControl::Focused() const {
    TForm* f = ParentForm();
    return f && f->impl()->focused == this;
}

// Every control from this one up to the top must be visible and enabled.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->GetParent())
        if (!c->GetVisible() || !c->GetEnabled()) return false;
    return true;
}

TRect TWinControl::AlignArea() const { return ClientRect(); }

// The flag stops a nested call on this same control while it lays out its children.
void TWinControl::Realign() {
    if (realigning_) return;
    realigning_ = true;
    TRect a = AlignArea();
    // Fields are set directly instead of through SetBounds, so placing a child never asks this
    // parent to realign again; BoundsChanged still updates the widget and the child's own
    // children.
    auto place = [](TControl* c, int l, int t, int w, int h) {
        c->left_ = l;
        c->top_ = t;
        c->width_ = std::max(0, w);
        c->height_ = std::max(0, h);
        c->BoundsChanged();
    };
    // Example: an area of 200x100 with a top child 20 high and a bottom child 10 high gives top at
    // 0,0,200,20 and bottom at 0,90,200,10, and a client child then fills 0,20,200,70. Within a
    // pass the children take their turn in list order, and hidden ones take no space.
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : controls_) {
            if (c->align_ != pass || !c->visible_) continue;
            switch (pass) {
            case alTop:
                place(c, a.Left, a.Top, a.Width(), c->height_);
                a.Top += c->height_;
                break;
            case alBottom:
                place(c, a.Left, a.Bottom - c->height_, a.Width(), c->height_);
                a.Bottom -= c->height_;
                break;
            case alLeft:
                place(c, a.Left, a.Top, c->width_, a.Height());
                a.Left += c->width_;
                break;
            case alRight:
                place(c, a.Right - c->width_, a.Top, c->width_, a.Height());
                a.Right -= c->width_;
                break;
            case alClient: place(c, a.Left, a.Top, a.Width(), a.Height()); break;
            default: break;
            }
        }
    }
    realigning_ = false;
}
