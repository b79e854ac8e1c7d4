// The test driver's reach into the controls: the user's moves on scroll bars, track bars and colour
// boxes, and what controls show. Programs never link this.
#include "TestDriver.h"

#include <algorithm>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "QtWindows_p.h"
#include "StdCtrls.h"

#include <QScrollBar>
#include <QSlider>

namespace px::test {

// Every read or write of a control's own underscore members goes through this one struct. The free
// functions below only forward to it.
struct Access {
    static void UserScroll(TScrollBar* bar, int position) {
        // The position is held to the user range before ChangePosition sees it. With min_ 0 and
        // MaxUserPosition() 90, a request of 120 becomes 90 and one of -5 becomes 0.
        bar->ChangePosition(std::clamp(position, bar->min_, bar->MaxUserPosition()));
    }
    static void UserScroll(TControlScrollBar* bar, int position) {
        // The form keeps one Qt scroll bar per direction, picked by vertical_. A missing bar, or
        // one hidden inside its parent, leaves the call without effect. Otherwise setValue moves
        // the widget itself, so the form reacts through the widget's own signals.
        if (QScrollBar* b = bar->form_->impl()->bar[bar->vertical_]; b && b->isVisibleTo(b->parentWidget()))
            b->setValue(position);
    }
    static void UserMove(TTrackBar* bar, int position) { bar->ChangePosition(position); }
    // Activated gets the index as given, with no range check here.
    static void UserSelect(TColorBox* box, int index) { box->Activated(index); }
    static String ShownHint(const TControl* control) {
        QWidget* w = control->HintWidget();
        // A control without a hint widget shows no tool-tip, so the result is an empty String.
        return w ? w->toolTip().toStdString() : String();
    }
    static int RepaintCount(const TStatusBar* bar) { return bar->repaints_; }
    // The widget is cast straight to QSlider, and the interval read is what the slider paints, not
    // what the track bar holds.
    static int ShownTickInterval(const TTrackBar* bar) { return static_cast<QSlider*>(bar->widget_)->tickInterval(); }
    static int PopupCount(const TPopupMenu* menu) { return menu->popupCount_; }
    static TPoint LastPopupPos(const TPopupMenu* menu) { return menu->lastPos_; }
};

void UserScroll(TScrollBar* bar, int position) { Access::UserScroll(bar, position); }
void UserScroll(TControlScrollBar* bar, int position) { Access::UserScroll(bar, position); }
void UserMove(TTrackBar* bar, int position) { Access::UserMove(bar, position); }
void UserSelect(TColorBox* box, int index) { Access::UserSelect(box, index); }
String ShownHint(const TControl* control) { return Access::ShownHint(control); }

String PanelText(const TStatusBar* bar, int i) {
    // The simple text wins when there are no panels or SimplePanel is set, so i is read only when
    // panels are shown.
    if (bar->Panels->Count == 0 || bar->GetSimplePanel()) return bar->GetSimpleText();
    return bar->Panels->Items[i]->GetText();
}

int RepaintCount(const TStatusBar* bar) { return Access::RepaintCount(bar); }
int ShownTickInterval(const TTrackBar* bar) { return Access::ShownTickInterval(bar); }
int PopupCount(const TPopupMenu* menu) { return Access::PopupCount(menu); }
TPoint LastPopupPos(const TPopupMenu* menu) { return Access::LastPopupPos(menu); }

}   // namespace px::test
