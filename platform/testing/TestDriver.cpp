/*
 * Acts as the user on forms, menus and controls by building Qt key, mouse, wheel and close events
 * and sending them synchronously to the form's focused widget, its client widget or its window.
 * Menu helpers find entries among the QActions of the form's menu bar rows and trigger or open
 * them, or read how the bar laid them out. WithQtDialogs swaps in the Qt dialog host and uses a
 * zero-interval timer to note and cancel each modal window it meets. Most readers call
 * ProcessMessages first, so posted rebuilds and layouts are applied before geometry, pixels or
 * texts are read.
 */
#include "TestDriver.h"

#include <algorithm>

#include "Graphics.h"
#include "Menus.h"
#include "QtGlue.h"
#include "QtWindows_p.h"
#include "StdCtrls.h"

#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace px::test {

// The host is handed to SetDialogHost, which takes ownership. The returned reference stays usable
// only while that host remains installed.
TScriptedHost& InstallScriptedHost(std::function<void(const String&)> onFailure) {
    auto h = std::make_unique<TScriptedHost>();
    h->OnFailure = std::move(onFailure);
    TScriptedHost& ref = *h;
    SetDialogHost(std::move(h));
    return ref;
}

TScriptedHost& Host() {
    // An installed scripted host is reused. Any other host is replaced by a new scripted one whose
    // failures go nowhere.
    if (auto* h = dynamic_cast<TScriptedHost*>(&DialogHost())) return *h;
    return InstallScriptedHost({});
}

void ProcessMessages() { Application->ProcessMessages(); }

void Post(std::function<void()> fn) {
    px::EnsureGuiApp();
    // The queued call runs fn on a later pass of the event loop, never inside Post, and SafeCall
    // wraps it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [fn = std::move(fn)] { SafeCall(nullptr, fn); }, Qt::QueuedConnection);
}

namespace {

// The focused control's widget gets keys when it has one; otherwise they go to the client widget.
QWidget* KeyTarget(TForm* form) {
    TWinControl* f = form->impl()->focused;
    if (f && f->Widget()) return f->Widget();
    return form->impl()->client;
}

Qt::KeyboardModifiers Mods(TShiftState s, bool keypad = false) {
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) m |= Qt::AltModifier;
    if (keypad) m |= Qt::KeypadModifier;
    return m;
}

Qt::MouseButton QtButton(TMouseButton b) {
    return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

void SendKey(TForm* form, WORD key, TShiftState shift, bool press, bool release) {
    bool keypad = false;
    char ch = 0;
    int qk = VKToQtKey(key, keypad, shift.Contains(ssShift), ch);
    // A key VKToQtKey cannot map falls back to its raw virtual-key code.
    if (qk == 0) qk = key;
    QString text;
    // Text is attached only without Ctrl and Alt, so Ctrl+C sends the key with no character.
    if (ch && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) text = QString(QChar(ch));
    QWidget* target = KeyTarget(form);
    if (press) {
        QKeyEvent ev(QEvent::KeyPress, qk, Mods(shift, keypad), text);
        QApplication::sendEvent(target, &ev);
    }
    if (release) {
        // The target is looked up again because the press handler may have moved the focus, and
        // the release must follow it.
        target = KeyTarget(form);
        QKeyEvent ev(QEvent::KeyRelease, qk, Mods(shift, keypad), text);
        QApplication::sendEvent(target, &ev);
    }
}

void SendMouse(TForm* form, QEvent::Type type, int x, int y, Qt::MouseButton b, Qt::MouseButtons held,
               TShiftState shift) {
    QWidget* w = form->impl()->client;
    QPointF local(x, y);
    // Coordinates are local to the client widget, and the global point is derived from them so
    // handlers reading either agree.
    QPointF global = w->mapToGlobal(local);
    QMouseEvent ev(type, local, global, b, held, Mods(shift));
    QApplication::sendEvent(w, &ev);
}

}   // namespace

void PressKey(TForm* form, WORD key, TShiftState shift) { SendKey(form, key, shift, true, true); }
void KeyDown(TForm* form, WORD key, TShiftState shift) { SendKey(form, key, shift, true, false); }

void TypeChar(TForm* form, char ch) {
    QWidget* target = KeyTarget(form);
    // Letters of both cases map to Qt::Key_A onward: 'c' gives Key_A + 2, which is Key_C. Other
    // characters use their own code as the key. Only a press is sent, with no release.
    int qk = (ch >= 'a' && ch <= 'z') ? Qt::Key_A + (ch - 'a') : (ch >= 'A' && ch <= 'Z') ? Qt::Key_A + (ch - 'A') : ch;
    QKeyEvent ev(QEvent::KeyPress, qk, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(target, &ev);
}

void MouseDown(TForm* form, int x, int y, TMouseButton b, TShiftState shift) {
    SendMouse(form, QEvent::MouseButtonPress, x, y, QtButton(b), QtButton(b), shift);
}

void MouseUp(TForm* form, int x, int y, TMouseButton b, TShiftState shift) {
    // The release reports no buttons still held.
    SendMouse(form, QEvent::MouseButtonRelease, x, y, QtButton(b), Qt::NoButton, shift);
}

void MouseMove(TForm* form, int x, int y, TShiftState shift) {
    Qt::MouseButtons held;
    if (shift.Contains(ssLeft)) held |= Qt::LeftButton;
    if (shift.Contains(ssRight)) held |= Qt::RightButton;
    if (shift.Contains(ssMiddle)) held |= Qt::MiddleButton;
    TShiftState keys = shift;
    // The button flags are removed so that only Shift, Ctrl and Alt reach Mods; the buttons travel
    // in held instead.
    keys >> ssLeft >> ssRight >> ssMiddle;
    SendMouse(form, QEvent::MouseMove, x, y, Qt::NoButton, held, keys);
}

void Click(TForm* form, int x, int y, TMouseButton b) {
    MouseDown(form, x, y, b);
    MouseUp(form, x, y, b);
}

void DoubleClick(TForm* form, int x, int y) {
    MouseDown(form, x, y);
    MouseUp(form, x, y);
    // A double click follows Qt's real order: press, release, double-click event, release.
    SendMouse(form, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::LeftButton, {});
    MouseUp(form, x, y);
}

void Wheel(TForm* form, int delta, int x, int y, TShiftState shift) {
    QWidget* w = form->impl()->client;
    QPointF local(x, y);
    // The wheel turn goes in the vertical angle delta, with no pixel delta, no buttons and no
    // scroll phase.
    QWheelEvent ev(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Mods(shift),
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &ev);
}

bool ClickMenu(TMenuItem* item) {
    if (!item || !item->EffectivelyEnabled()) return false;
    // Opening the parent menus runs their OnClick, as in the menu.
    std::vector<TMenuItem*> chain;
    // The loop stops below the root item, whose parent is null, so the root is left out. Inserting
    // at the front puts the outermost menu first.
    for (TMenuItem* p = item->GetParent(); p && p->GetParent(); p = p->GetParent()) chain.insert(chain.begin(), p);
    for (TMenuItem* p : chain)
        if (p->OnClick) p->Click();
    item->SyncAction();
    // A leaf with a QAction is triggered through Qt, so the action's own path runs. Items with
    // subitems, or without an action, are clicked directly.
    if (QAction* a = px::ActionOf(item); a && item->GetCount() == 0) a->trigger();
    else item->Click();
    return true;
}

std::vector<String> MenuBarTexts(TForm* form) {
    // Pending messages are processed first, so menu rebuilds that are due show up in the texts.
    ProcessMessages();
    std::vector<String> texts;
    for (QAction* a : px::MenuBarEntries(form)) texts.push_back(a->text().toStdString());
    return texts;
}

namespace {
// Shows the form and lays its menu bar out at the window's width, as the window does.
void LayOutMenuBar(TForm* form) {
    form->Show();
    ProcessMessages();
    const std::vector<QMenuBar*> rows = px::MenuBarRowsOf(form);
    if (rows.empty()) return;
    // Only the first row is sized to the form's width.
    rows[0]->resize(form->Width, rows[0]->height());
    ProcessMessages();
}
}   // namespace

std::vector<std::vector<String>> MenuBarRowTexts(TForm* form) {
    std::vector<std::vector<String>> rows;
    if (!form || !form->impl()->window) return rows;
    LayOutMenuBar(form);
    for (QMenuBar* bar : px::MenuBarRowsOf(form)) {
        rows.emplace_back();
        for (QAction* a : bar->actions()) rows.back().push_back(a->text().toStdString());
    }
    return rows;
}

std::vector<String> MenuBarHiddenTexts(TForm* form) {
    std::vector<String> hidden;
    if (!form || !form->impl()->window) return hidden;
    LayOutMenuBar(form);
    for (QMenuBar* bar : px::MenuBarRowsOf(form)) {
        // The bar's posted events are flushed first, so its action geometry reflects the latest
        // layout.
        QApplication::sendPostedEvents(bar);
        int limit = bar->width();
        if (const auto* ext = bar->findChild<QWidget*>("qt_menubar_ext_button"); ext && ext->isVisibleTo(bar))
            limit = std::min(limit, ext->x());
        for (QAction* a : bar->actions()) {
            if (!a->isVisible()) continue;
            const QRect r = bar->actionGeometry(a);
            // An invalid rectangle means the entry got no place in the layout, so it is reported
            // as hidden too.
            if (!r.isValid() || r.right() >= limit) hidden.push_back(a->text().toStdString());
        }
    }
    return hidden;
}

bool ClickMenuBar(TForm* form, const String& text) {
    ProcessMessages();
    if (!form || !form->impl()->window) return false;
    for (QAction* a : px::MenuBarEntries(form)) {
        if (a->text().toStdString() != text) continue;
        if (!a->isEnabled() || !a->isVisible()) return false;
        // For an entry with a submenu, emitting aboutToShow runs what opening the menu runs,
        // without showing the popup. A plain entry is triggered instead.
        if (QMenu* m = a->menu()) emit m->aboutToShow();
        else a->trigger();
        ProcessMessages();
        return true;
    }
    return false;
}

bool OpenMenuBarMenu(TForm* form, const String& text) {
    ProcessMessages();
    if (!form || !form->impl()->window) return false;
    QMenuBar* bar = form->impl()->window->menuBar();
    for (QAction* a : bar->actions()) {
        if (a->text().toStdString() != text || !a->menu()) continue;
        if (!a->isEnabled() || !a->isVisible()) return false;
        // Making the entry active opens its popup. Success is judged by whether the menu is
        // visible after the events are processed.
        bar->setActiveAction(a);
        ProcessMessages();
        return a->menu()->isVisible();
    }
    return false;
}

String OpenMenuBarText(TForm* form) {
    if (!form || !form->impl()->window) return "";
    const QAction* a = form->impl()->window->menuBar()->activeAction();
    return a && a->menu() && a->menu()->isVisible() ? a->text().toStdString() : String();
}

void PressKeyInMenu(WORD key) {
    QWidget* menu = QApplication::activePopupWidget();
    if (!menu) return;
    bool keypad = false;
    char ch = 0;
    const int qk = VKToQtKey(key, keypad, false, ch);
    const QString text = ch ? QString(QChar(ch)) : QString();
    QKeyEvent down(QEvent::KeyPress, qk, Mods({}, keypad), text);
    QApplication::sendEvent(menu, &down);
    // The popup is looked up again because the key may have closed the menu or opened another one.
    if ((menu = QApplication::activePopupWidget())) {   // the menu the key left open, if any
        QKeyEvent up(QEvent::KeyRelease, qk, Mods({}, keypad), text);
        QApplication::sendEvent(menu, &up);
    }
    ProcessMessages();
}

void CloseMenus() {
    // At most 8 popups are closed, so the loop ends even if closing one leaves it the active
    // popup.
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
    ProcessMessages();
}

std::vector<ShownDialog> WithQtDialogs(const std::function<void()>& action) {
    px::EnsureGuiApp();
    std::vector<ShownDialog> seen;
    QPointer<QWidget> last;
    // Because last is a QPointer, it becomes null if the dialog is destroyed. A widget is noted
    // once while it stays up; last is reset when no visible modal widget is found, so a reopened
    // window is noted again.
    QTimer watch;   // runs in the dialog's own event loop as soon as it shows
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            last = nullptr;
            return;
        }
        if (w == last) return;
        last = w;
        // A desktop's window system has a shown box lay itself out again (a layout request): noted after.
        QEvent relayout(QEvent::LayoutRequest);
        // The layout request is sent before the geometry is read, so the recorded place is after
        // the relayout.
        QCoreApplication::sendEvent(w, &relayout);
        ShownDialog d;
        d.title = px::Str(w->windowTitle());
        d.staysOnTop = w->windowHandle() && (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        if (QWidget* p = w->parentWidget())
            if (auto* fw = dynamic_cast<px::FormWindow*>(p->window())) d.over = fw->form;
        const QRect g = w->geometry();
        // Right and bottom edges are built from the position plus the size. A box at (10, 20) of
        // size 300 × 200 gives (10, 20, 310, 220).
        d.place = TRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
        if (const QScreen* s = w->screen()) {
            const QRect a = s->availableGeometry();
            d.screen = TRect(a.x(), a.y(), a.x() + a.width(), a.y() + a.height());
        }
        seen.push_back(d);
        // A QDialog is rejected, so its exec returns a rejection; any other modal widget is
        // closed.
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
        else w->close();
    });
    // SetDialogHost returns the previous host. It is put back both after a normal return and
    // before the exception is rethrown.
    auto scripted = SetDialogHost(MakeQtDialogHost());
    watch.start();
    try {
        action();
    } catch (...) {
        SetDialogHost(std::move(scripted));
        throw;
    }
    SetDialogHost(std::move(scripted));
    return seen;
}

void Activate(TForm* form) {
    QWidget* w = form->impl()->window;
    w->activateWindow();
    ProcessMessages();
}

void ClickControl(TControl* control) {
    if (!control->GetEnabled() || !control->GetVisible()) return;
    if (auto* b = qobject_cast<QAbstractButton*>(control->Widget())) b->click();
    else control->Click();
}

void Focus(TWinControl* control) {
    TForm* f = control->ParentForm();
    if (!f) return;
    if (control->Widget()) control->Widget()->setFocus();
    // When the control is the form itself, the focused control is cleared instead of being set to
    // the form.
    f->impl()->SetFocused(f, control == f ? nullptr : control);
}

void TypeText(TEdit* edit, const String& text, bool leave) {
    Focus(edit);
    if (auto* le = qobject_cast<QLineEdit*>(edit->Widget())) {
        le->selectAll();
        // Selecting all and inserting replaces the text through the line edit's own editing path.
        // Edits without a QLineEdit get Text assigned instead.
        le->insert(px::QStr(text));
    } else {
        edit->Text = text;
    }
    if (leave) {
        TForm* f = edit->ParentForm();
        if (f) f->impl()->SetFocused(f, nullptr);
    }
}

void ResizeClient(TForm* form, int clientWidth, int clientHeight) {
    // The window height adds the menu bar's height at that width, so the client area ends up with
    // the requested size. WindowResized is called only after the resize events are processed.
    int h = clientHeight + form->MenuBarHeight(clientWidth);
    form->impl()->window->resize(clientWidth, h);
    ProcessMessages();
    form->WindowResized(clientWidth, h);
}

void CloseByUser(TForm* form) {
    QCloseEvent ev;
    QApplication::sendEvent(form->impl()->window, &ev);
}

void MoveByUser(TForm* form, int x, int y) {
    QWidget* w = form->impl()->window;
    const TRect m = px::FrameOf(form, true);
    // The window's geometry is offset by the Left and Top of FrameOf. For x = 100 and m.Left = 4,
    // the widget is placed at 104.
    w->setGeometry(x + m.Left, y + m.Top, w->width(), w->height());
    ProcessMessages();
}

TPoint ShownClientOrigin(TForm* form) {
    const QPoint p = form->impl()->client->mapToGlobal(QPoint(0, 0));
    return TPoint(p.x(), p.y());
}

bool RunEventLoop(std::function<void()> first) {
    px::EnsureGuiApp();
    const bool virtualTime = VirtualTime();
    // Virtual time is switched off for the real loop and restored after Run returns, whatever it
    // was before.
    UseVirtualTime(false);
    auto running = std::make_shared<bool>(true), ended = std::make_shared<bool>(false);
    Post(std::move(first));
    // Queued after first, this runs once first and the events posted by then are handled. ended
    // records whether the program had already terminated. running keeps the call from doing
    // anything if Run has returned before it gets its turn.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [running, ended] {
            if (!*running) return;
            *ended = Application->Terminated;
            if (!*ended) Application->Terminate();
            // exit(0) also ends a loop that Terminate alone did not stop.
            QCoreApplication::exit(0);   // also a loop that the program asked to end in vain
        },
        Qt::QueuedConnection);
    Application->Run();
    *running = false;
    UseVirtualTime(virtualTime);
    return *ended;
}

TColor BackingPixel(TForm* form, int x, int y) {
    TBitmap* b = form->BackingBitmap();
    // Coordinates outside the bitmap give -1. Inside it, the pixel is read as one DWORD per column
    // of the scan line.
    if (x < 0 || y < 0 || x >= b->GetWidth() || y >= b->GetHeight()) return -1;
    return RGBWordToColor(static_cast<const DWORD*>(b->ScanLine(y))[x]);
}

TColor ShownPixel(TForm* form, int x, int y) {
    ProcessMessages();
    // The client widget is rendered into an image, so the pixel is what the window would show
    // after the pending messages ran.
    QImage img = form->impl()->client->grab().toImage();
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return -1;
    QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

TRect ShownClientArea(TForm* form) {
    ProcessMessages();
    // The layout is activated so the client geometry is current before it is read.
    if (QLayout* l = form->impl()->window->layout()) l->activate();
    const QRect r = form->impl()->client->geometry();
    return TRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

namespace {
// The application's style, noting every menu item it is asked to draw.
class MenuItemRecorder : public QProxyStyle {
public:
    std::vector<DrawnMenuItem> items;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem)
            if (const auto* m = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                DrawnMenuItem d;
                d.text = px::Str(m->text);
                d.separator = m->menuItemType == QStyleOptionMenuItem::Separator;
                d.mark = m->checkType == QStyleOptionMenuItem::Exclusive      ? DrawnMenuItem::RadioMark
                         : m->checkType == QStyleOptionMenuItem::NonExclusive ? DrawnMenuItem::CheckBox
                                                                              : DrawnMenuItem::NoMark;
                d.checked = m->checked;
                // drawControl is const, so the cast is needed to record items. They are appended
                // in the order the style draws them.
                const_cast<MenuItemRecorder*>(this)->items.push_back(d);
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};
}   // namespace

std::vector<DrawnMenuItem> DrawnMenu(TMenuItem* parent) {
    Application->ProcessMessages();   // menu rebuilds that are due
    QMenu* menu = px::SubMenuOf(parent);
    MenuItemRecorder style;
    // The recorder is installed only for one off-screen grab, which makes the menu paint every
    // item. The style is reset before the stack-held recorder goes out of scope.
    menu->setStyle(&style);
    menu->adjustSize();
    menu->grab();
    menu->setStyle(nullptr);
    return style.items;
}

}   // namespace px::test
