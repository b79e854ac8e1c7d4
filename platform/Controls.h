// Base classes of everything shown in a window: TControl (a positioned rectangle with events) and
// TWinControl (a control that holds other controls). No toolkit header is included here.
#pragma once

#include "Classes.h"
#include "Graphics.h"

class QWidget;
class TPopupMenu;
class TWinControl;
class TForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Mouse cursors (the original's numbering).
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeAll = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                  crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crHandPoint = -21;

// Controls sit at absolute client coordinates of their parent (Left/Top), as in form designs.
// Aligned controls (Align != alNone) are laid out by the parent whenever it or they change size.
class TControl : public TComponent {
public:
    // The owner also becomes the parent when it is a TWinControl (a form, panel, group box, tab sheet).
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    PX_PROPERTY(TControl, int, Left)
    PX_PROPERTY(TControl, int, Top)
    PX_PROPERTY(TControl, int, Width)
    PX_PROPERTY(TControl, int, Height)
    PX_PROPERTY(TControl, bool, Visible)
    PX_PROPERTY(TControl, bool, Enabled)
    PX_PROPERTY(TControl, String, Hint)
    PX_PROPERTY(TControl, TAlign, Align)
    PX_PROPERTY(TControl, TWinControl*, Parent)
    PX_PROPERTY(TControl, int, ClientWidth)
    PX_PROPERTY(TControl, int, ClientHeight)
    PX_PROPERTY(TControl, TCursor, Cursor)

    // The hint shows as the control's tool-tip while ShowHint is set (switching it off hides it).
    PX_PROPERTY(TControl, bool, ShowHint)
    int HelpContext = 0;
    bool TabStop = true;
    int TabOrder = 0;
    TPopupMenu* PopupMenu = nullptr;

    // Font of the control's text (Font->Color is used for red-while-edited fields); read when the
    // control is painted.
    TFont* const Font;
    TColor Color = clBtnFace;

    void SetBounds(int left, int top, int width, int height);
    void Show() { Visible = true; }
    void Hide() { Visible = false; }
    void BringToFront();
    void Invalidate();
    void Repaint();   // paints now, without waiting for the event loop
    void Refresh() { Repaint(); }
    void Update() { Repaint(); }
    TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
    TRect ClientRect() const { return Rect(0, 0, GetClientWidth(), GetClientHeight()); }
    TForm* ParentForm() const;   // the form the control is on (itself for a form)

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Toolkit side (for the platform layer only).
    QWidget* Widget() const { return widget_; }
    virtual TPoint ClientSize() const { return TPoint(width_, height_); }
    virtual void SetClientSize(int w, int h) { SetBounds(left_, top_, w, h); }
    // Performs a click as the user does (runs OnClick and the control's own effect).
    virtual void Click();

protected:
    // Derived constructors create their widget and hand it over; it is parented to the parent's
    // client area and placed at the current bounds.
    void AttachWidget(QWidget* w);
    virtual void BoundsChanged();   // applies left_/top_/width_/height_ to the widget
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    void RequestParentRealign();
    void ApplyToolTip();
    QWidget* HintWidget() const;

    QWidget* widget_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    String hint_;
    bool showHint_ = true;
    TAlign align_ = alNone;
    TWinControl* parent_ = nullptr;
    TCursor cursor_ = crDefault;

private:
    friend class TWinControl;
    friend struct px::test::Access;
    struct WidgetGuard;
    WidgetGuard* guard_ = nullptr;   // tracks whether the widget still exists
};

// A control that holds other controls.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int i) const { return controls_.at(size_t(i)); }
    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The widget that receives child controls (the client area).
    virtual QWidget* ClientWidget() const { return widget_; }
    // The area left for aligned children, in client coordinates.
    virtual TRect AlignArea() const;
    void Realign();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    bool realigning_ = false;
};
