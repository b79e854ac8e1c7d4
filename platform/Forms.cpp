/*
 * Runs top-level forms, the application object, the screen, and timers with their virtual test
 * clock on top of the toolkit. Each form owns a main window whose central client widget paints the
 * form's backing bitmap and passes mouse events to the form's Dispatch methods. A single
 * application-wide key filter passes each key first to menu shortcuts, then to the form's key
 * handlers, and only then to the widget. Handlers run through SafeCall, which hands exceptions to
 * Application->HandleException and drops events while any form is being destroyed. Application
 * keeps the list of live forms, which modal loops, Release and DestroyForms check before touching
 * a form. Timers use QTimer, or, under virtual time, fire in deadline order from AdvanceTime and
 * RunUntilTerminated on the clock GetTickCount reports.
 */
#include "Forms.h"

#include "Dialogs.h"
#include "Graphics.h"
#include "Menus.h"
#include "Placement.h"
#include "QtGlue.h"
#include "QtWindows_p.h"
#include "StdCtrls.h"
#include "TestHooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

// Both objects are created during static initialisation and never deleted.
TApplication* Application = new TApplication;   // lives as long as the process
TScreen* Screen = new TScreen;

namespace {
// A counter rather than a flag, so that form destructors which run inside other form destructors
// nest correctly.
int g_teardown = 0;   // > 0 while a form takes its parts down: events are dropped
}

void SafeCall(TObject* sender, const std::function<void()>& fn) {
    if (g_teardown > 0) return;
    px::ClearUpperVectorState();   // the toolkit's work before the handler may leave it in use
    try {
        fn();
    } catch (...) {
        // HandleException rethrows the current exception to sort it by type, so it must be called
        // only from inside a catch block.
        Application->HandleException(sender);
    }
}

// ---------------------------------------------------------------------------------------------
// Key codes

namespace px {

// Returns 0 for keys with no code, and Handle treats 0 as "no key-down". Shifted and unshifted
// forms of a punctuation key give the same numeric code; Key_Comma and Key_Less, for example, both
// give 188.
WORD QtKeyToVK(int key, Qt::KeyboardModifiers mods) {
    const bool keypad = mods & Qt::KeypadModifier;
    // Key_A to Key_Z are contiguous, so the offset gives the upper-case letter whatever Shift is
    // held; Key_C gives 'C'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return WORD('A' + (key - Qt::Key_A));
    // Digits keep their own code except on the keypad, where Key_3 becomes VK_NUMPAD0 + 3.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? WORD(VK_NUMPAD0 + (key - Qt::Key_0)) : WORD(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return WORD(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    // An asterisk typed outside the keypad has no code here, so it only produces a KeyPress.
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : WORD(0);
    case Qt::Key_Plus: return keypad ? VK_ADD : WORD(187);
    case Qt::Key_Equal: return 187;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : WORD(189);
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : WORD(190);
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : WORD(191);
    case Qt::Key_Question: return 191;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

// Works the other way for keys made up by code: it gives the toolkit key, sets keypad, and puts
// the typed character in ch, which is 0 when there is none. Shift affects only letters and two
// punctuation codes; for example, 'A' without Shift gives Key_A with ch 'a'.
int VKToQtKey(WORD vk, bool& keypad, bool shift, char& ch) {
    keypad = false;
    ch = 0;
    if (vk >= 'A' && vk <= 'Z') {
        ch = char(shift ? vk : vk - 'A' + 'a');
        return Qt::Key_A + (vk - 'A');
    }
    if (vk >= '0' && vk <= '9') {
        ch = char(vk);
        return Qt::Key_0 + (vk - '0');
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        keypad = true;
        ch = char('0' + (vk - VK_NUMPAD0));
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    }
    // This range covers the 24 keys F1 to F24, which type no character.
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_ESCAPE: ch = 27; return Qt::Key_Escape;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SPACE: ch = ' '; return Qt::Key_Space;
    case VK_RETURN: ch = 13; return Qt::Key_Return;
    case VK_BACK: ch = 8; return Qt::Key_Backspace;
    case VK_TAB: ch = 9; return Qt::Key_Tab;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_MULTIPLY:
        keypad = true;
        ch = '*';
        return Qt::Key_Asterisk;
    case VK_ADD:
        keypad = true;
        ch = '+';
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        keypad = true;
        ch = '-';
        return Qt::Key_Minus;
    case VK_DECIMAL:
        keypad = true;
        ch = '.';
        return Qt::Key_Period;
    case VK_DIVIDE:
        keypad = true;
        ch = '/';
        return Qt::Key_Slash;
    case 187: ch = shift ? '+' : '='; return shift ? Qt::Key_Plus : Qt::Key_Equal;
    case 189: ch = shift ? '_' : '-'; return shift ? Qt::Key_Underscore : Qt::Key_Minus;
    case 190: ch = '.'; return Qt::Key_Period;
    case 188: ch = ','; return Qt::Key_Comma;
    case 191: ch = '/'; return Qt::Key_Slash;
    case 186: ch = ';'; return Qt::Key_Semicolon;
    default: return 0;
    }
}

// Modifier keys give ssShift/ssCtrl/ssAlt, and mouse buttons that are held add
// ssLeft/ssRight/ssMiddle.
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s;
    if (mods & Qt::ShiftModifier) s << ssShift;
    if (mods & Qt::ControlModifier) s << ssCtrl;
    if (mods & Qt::AltModifier) s << ssAlt;
    if (buttons & Qt::LeftButton) s << ssLeft;
    if (buttons & Qt::RightButton) s << ssRight;
    if (buttons & Qt::MiddleButton) s << ssMiddle;
    return s;
}

namespace {

// Every button other than right and middle counts as left, including the no-button case of a move.
TMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// Routes key events of every widget on a form through the form: menu shortcuts first, then the key
// handlers, then the widget.
class KeyFilter : public QObject {
public:
    // The filter is installed on the application, so it sees every event of every object before
    // the object itself.
    bool eventFilter(QObject* o, QEvent* e) override {
        // Every mouse press comes here before the key test, so a click anywhere ends the bar's key
        // mode.
        if (e->type() == QEvent::MouseButtonPress) ForgetMenuKeys(o);
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        // Without this pass-through, the filter would catch its own re-sent event again and
        // recurse.
        if (e == delivering_) return false;   // our own delivery to the widget (and its parents)
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        // The menu bar's keys (those an open menu passes on to it, to move along the bar) are the menu's.
        if (qobject_cast<QMenuBar*>(w)) return false;
        // Left and Right inside an open menu note the bar's window, so KeysOfTheBar can take over
        // if the bar lands on a command entry; any other key clears it.
        if (auto* m = qobject_cast<QMenu*>(w)) {   // an open menu's keys; Left and Right may leave it
            if (e->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(e)->key();
                keysWindow_ = key == Qt::Key_Left || key == Qt::Key_Right ? WindowOfBarMenu(m) : nullptr;
            }
            return false;
        }
        // Only widgets inside a form's window are rerouted; every other window gets its keys
        // unchanged.
        auto* fw = dynamic_cast<FormWindow*>(w->window());
        if (!fw) return false;
        if (KeysOfTheBar(fw, e)) return true;
        // The event is re-sent to the widget with delivering_ set, so this filter lets it through.
        // The outer value is restored because delivery can nest.
        if (!Handle(fw->form, w, static_cast<QKeyEvent*>(e))) {
            // Not consumed: the widget (and its parents) handle the key as usual.
            const QEvent* outer = delivering_;
            delivering_ = e;
            QCoreApplication::sendEvent(w, e);
            delivering_ = outer;
        }
        // Returning true after the delivery keeps the toolkit from delivering the same event a
        // second time.
        e->accept();   // ends the toolkit's propagation to the parents
        return true;
    }

private:
    // The window whose menu bar has m as one of its top-level menus.
    static QWidget* WindowOfBarMenu(QMenu* m) {
        // The menu's action is also held by the bar that shows it, so the bar shows up among its
        // associated objects.
        for (QObject* o : m->menuAction()->associatedObjects())
            if (auto* bar = qobject_cast<QMenuBar*>(o); bar && dynamic_cast<FormWindow*>(bar->window()))
                return bar->window();
        return nullptr;
    }
    // The row of the form's bar that highlights an entry, if any.
    static QMenuBar* HighlightingBar(FormWindow* fw) {
        for (QMenuBar* bar : px::MenuBarRowsOf(fw->form))
            if (bar->activeAction()) return bar;
        return nullptr;
    }
    // A menu's keys that moved the bar onto a command of its own (an entry with no menu to open)
    // leave the bar highlighting it while the keyboard focus is still on the form: the keys that
    // follow are the bar's, as they are while its menus are open, until Enter, Space or Esc ends
    // the menus (or a click elsewhere does). The form sees none of them.
    bool KeysOfTheBar(FormWindow* fw, QEvent* e) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // The release of Enter/Space/Esc is swallowed so the form never sees a KeyUp with no
        // KeyDown.
        if (e->type() == QEvent::KeyRelease && key == endingKey_) {   // the release of the key that ended them
            endingKey_ = 0;
            return true;
        }
        if (!keysWindow_) return false;
        // While that form's popup is open, the form's own widgets get none of the keys.
        if (keysWindow_ == fw && QApplication::activePopupWidget()) return true;   // the open menu's
        // A key in another window, or a bar that no longer highlights anything, ends the mode and
        // lets the key through as usual.
        QMenuBar* bar = keysWindow_ == fw ? HighlightingBar(fw) : nullptr;
        if (!bar) {
            keysWindow_ = nullptr;
            return false;
        }
        const QEvent* outer = delivering_;
        delivering_ = e;
        QCoreApplication::sendEvent(bar, e);
        delivering_ = outer;
        if (e->type() == QEvent::KeyPress &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape)) {
            // The bar's highlight is cleared only if the key did not open a menu.
            if (!QApplication::activePopupWidget()) bar->setActiveAction(nullptr);
            keysWindow_ = nullptr;
            endingKey_ = key;
        }
        e->accept();
        return true;
    }
    // A click ends the bar's keys, and its highlight where the click is not on the bar or a menu.
    void ForgetMenuKeys(QObject* o) {
        if (!keysWindow_) return;
        auto* fw = dynamic_cast<FormWindow*>(keysWindow_.data());
        keysWindow_ = nullptr;
        // A click on a bar or a menu ends only the key mode; the bar handles the click and its
        // highlight itself.
        for (auto* w = qobject_cast<QWidget*>(o); w; w = w->parentWidget())
            if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w)) return;
        if (QMenuBar* bar = fw && !QApplication::activePopupWidget() ? HighlightingBar(fw) : nullptr)
            bar->setActiveAction(nullptr);
    }
    // True when the form's handlers consumed the key.
    static bool Handle(TForm* form, QWidget* w, QKeyEvent* ke) {
        // The key goes to the control that owns the widget, or to the form itself. Handlers may
        // zero the key, which counts as consumed. For example, Shift+a gives KeyDown with 'A' and
        // ssShift, and then, if KeyDown did not consume it, KeyPress with 'A'.
        TWinControl* focused = WinControlAt(w);
        if (!focused) focused = form;
        WORD key = QtKeyToVK(ke->key(), ke->modifiers());
        TShiftState shift = ShiftOf(ke->modifiers());
        if (ke->type() == QEvent::KeyRelease) {
            // Keys with no code and auto-repeat releases never reach OnKeyUp, while auto-repeat
            // presses do reach OnKeyDown.
            if (key == 0 || ke->isAutoRepeat()) return false;
            return form->DispatchKeyUp(key, shift, focused);
        }
        bool eat = false;
        if (key != 0) {
            if (form->DispatchKeyDown(key, shift, focused)) return true;
        }
        QByteArray text = ke->text().toLatin1();
        // Only a single 7-bit character typed without Ctrl reaches KeyPress, so Ctrl combinations
        // and non-ASCII text do not.
        if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 128 && !(ke->modifiers() & Qt::ControlModifier)) {
            char ch = text[0];
            if (form->DispatchKeyPress(ch, focused)) eat = true;
        }
        return eat;
    }
    // The event this filter is re-sending right now, which it must let pass.
    const QEvent* delivering_ = nullptr;
    QPointer<QWidget> keysWindow_;   // the form whose bar's open menu last had a key
    int endingKey_ = 0;              // the key that ended the bar's keys, until its release
};

// Each form constructor calls this, but the filter and the focus hook are installed only once per
// process.
void InstallKeyFilter() {
    static bool done = false;
    if (done) return;
    done = true;
    qApp->installEventFilter(new KeyFilter);
    QApplication::setQuitOnLastWindowClosed(false);   // the main form's closing ends the loop
    // Tracks focus into the form's focused control, which runs OnExit/OnEnter; focus on the client
    // widget itself counts as none.
    QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
        if (!now) return;
        auto* fw = dynamic_cast<FormWindow*>(now->window());
        if (!fw) return;
        TWinControl* c = WinControlAt(now);
        fw->form->impl()->SetFocused(fw->form, c == fw->form ? nullptr : c);
    });
}

}   // namespace

// ---- window and client widget ----

void FormWindow::closeEvent(QCloseEvent* e) {
    // The window is never closed by the toolkit: Close decides, through OnCloseQuery and OnClose,
    // whether to hide, minimise, free or terminate.
    e->ignore();
    form->UserClose();
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // The main window's size includes the menu bar; ClientSize takes the bar off.
    form->WindowResized(width(), height());
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    // geometry() leaves out the frame, and WindowMoved adds it back to get the frame's corner.
    form->WindowMoved(geometry().x(), geometry().y());
}

void FormWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) form->ActivationChanged(isActiveWindow());
}

ClientWidget::ClientWidget(TForm* f) : form(f) {
    // Mouse tracking passes moves with no button held to OnMouseMove, and strong focus lets the
    // form take keys; the widget is opaque because paintEvent covers every pixel.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Draws the backing bitmap at the top-left and fills the rest with the form colour. For a 300x200
// backing in a 320x240 widget, a 20-pixel strip on the right runs the full height and a 300x40
// strip goes below.
void ClientWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TBitmap* b = form->BackingBitmap();
    QImage img = b ? WrapBitmap(*b) : QImage();
    if (!img.isNull()) p.drawImage(0, 0, img);
    QColor bg = ToQColor(form->Color);
    if (img.width() < width()) p.fillRect(img.width(), 0, width() - img.width(), height(), bg);
    if (img.height() < height())
        p.fillRect(0, img.height(), std::min(width(), img.width()), height() - img.height(), bg);
}

void ClientWidget::mousePressEvent(QMouseEvent* e) {
    // clicked_ pairs a left press with its release, so OnClick needs both inside this widget.
    if (e->button() == Qt::LeftButton) clicked_ = true;
    QPoint p = e->position().toPoint();
    form->DispatchMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y(), false);
}

// The toolkit sends the second press of a double click as this event, so DispatchMouseDown runs
// again with the double flag.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    form->DispatchMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y(), true);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    TShiftState s = ShiftOf(e->modifiers(), e->buttons());
    // OnClick runs before OnMouseUp, and only when the release is still inside the widget.
    if (e->button() == Qt::LeftButton && clicked_) {
        clicked_ = false;
        if (rect().contains(p))
            SafeCall(form, [&] {
                if (form->OnClick) form->OnClick(form);
            });
    }
    form->DispatchMouseUp(ButtonOf(e->button()), s, p.x(), p.y());
    // The popup menu opens after OnMouseUp, at the release point in screen coordinates, with the
    // form as its PopupComponent.
    if (e->button() == Qt::RightButton && form->PopupMenu && form->PopupMenu->AutoPopup) {
        QPoint g = mapToGlobal(p);
        form->PopupMenu->PopupComponent = form;
        form->PopupMenu->Popup(g.x(), g.y());
    }
}

void ClientWidget::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    form->DispatchMouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void ClientWidget::wheelEvent(QWheelEvent* e) {
    QPoint g = e->globalPosition().toPoint();
    int delta = e->angleDelta().y();
    // Purely horizontal wheel turns are dropped; the delta is the toolkit's vertical angle and the
    // position is in screen coordinates.
    if (delta == 0) return;
    form->DispatchWheel(ShiftOf(e->modifiers(), e->buttons()), delta, TPoint(g.x(), g.y()));
}

// The 32-bit format lets ClientAreaChanged fill the backing rows as DWORD values.
FormBacking::FormBacking() : backing_(std::make_unique<TBitmap>()) { backing_->SetPixelFormat(pf32bit); }
FormBacking::~FormBacking() = default;

}   // namespace px

// OnExit of the old control runs before OnEnter of the new one. If OnExit moved the focus again,
// focused no longer equals c and OnEnter is skipped. Nothing runs while the form is dying.
void TForm::Impl::SetFocused(TForm* form, TWinControl* c) {
    if (c == focused || dying) return;
    TWinControl* old = focused;
    focused = c;
    if (old)
        SafeCall(old, [&] {
            if (old->OnExit) old->OnExit(old);
        });
    if (c && focused == c)
        SafeCall(c, [&] {
            if (c->OnEnter) c->OnEnter(c);
        });
    (void)form;
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner),
      Canvas(backing_->Canvas),
      HorzScrollBar(new TControlScrollBar(this, false)),
      VertScrollBar(new TControlScrollBar(this, true)),
      impl_(std::make_unique<Impl>()) {
    // Forms are never children: an owner that is a control does not become the form's parent.
    if (TWinControl* p = GetParent()) {   // forms are top-level windows whatever their owner
        (void)p;
        parent_ = nullptr;
    }
    px::EnsureGuiApp();
    px::InstallKeyFilter();
    impl_->window = new px::FormWindow(this);
    impl_->client = new px::ClientWidget(this);
    impl_->window->setCentralWidget(impl_->client);
    // widget_ is the outer window, so control geometry applies to it; child controls go into the
    // client widget that ClientWidget returns.
    widget_ = impl_->window;
    left_ = 0;
    top_ = 0;
    width_ = 320;
    height_ = 240;
    // A new form stays hidden until Visible, Show or ShowModal shows it.
    visible_ = false;
    PlaceNative();
    // The backing starts at the full window height; ClientAreaChanged shrinks it once a menu takes
    // room.
    backing_->SetSize(width_, height_);
    Canvas->Brush->Color = color_;
    Canvas->FillRect(Rect(0, 0, width_, height_));
    // Any drawing on the canvas asks the client to repaint. The impl_ check covers changes made
    // while the form is being built or taken down.
    Canvas->OnChange = [this] {
        if (impl_ && impl_->client) impl_->client->update();
    };
    // Registration puts the form in the live list; the main form is chosen only in FormCreated.
    Application->FormRegistered(this);
}

// OnDestroy runs at most once, whichever of DestroyForms, Release or the program's own delete
// comes first.
void TForm::BeforeDestruction() {
    if (destroyNotified_) return;
    destroyNotified_ = true;
    SafeCall(this, [&] {
        if (OnDestroy) OnDestroy(this);
    });
}

TForm::~TForm() {
    // The derived window is gone: no handler may run while its parts are taken down.
    impl_->dying = true;
    impl_->focused = nullptr;
    // While the counter is raised, SafeCall drops every handler, including OnExit calls from focus
    // moving away from dying children.
    ++g_teardown;
    DestroyComponents();
    // The form leaves the live list before its window goes, so queued Release calls and modal
    // loops find it gone.
    Application->FormDestroyed(this);
    // Deleting a form during its own ShowModal ends that loop; ShowModal then sees the form is not
    // live and returns without touching it.
    if (impl_->modalLoop) impl_->modalLoop->quit();
    // The canvas callback captures this, so it is removed before the form is gone.
    Canvas->OnChange = nullptr;
    QWidget* w = impl_->window;
    // The pointers are cleared before the delete, so events raised while the window is destroyed
    // find no window or client.
    impl_->window = nullptr;
    impl_->client = nullptr;
    widget_ = nullptr;
    delete w;
    delete HorzScrollBar;
    delete VertScrollBar;
    --g_teardown;
}

QWidget* TForm::ClientWidget() const { return impl_ ? impl_->client : nullptr; }

// The bar's height is measured for the given width (the current one when negative), since it can
// differ between widths.
int TForm::MenuBarHeight(int width) const {
    if (!menu_ || !impl_->window) return 0;
    return px::MenuBarHeightFor(menu_, width < 0 ? width_ : width);
}

// The client height is the window height minus the menu bar, and never goes below 0.
TPoint TForm::ClientSize() const { return TPoint(width_, std::max(0, height_ - MenuBarHeight())); }

namespace {
TRect frameForTests;   // a stand-in window manager's frame, when not all 0
// The margins last measured on any window, used as an estimate for forms the window manager has
// not framed yet.
TRect lastFrame;       // the last frame seen around a window

// Set through SetFrameMargins; all zeros means the measured frames are used.
bool FrameForTests() { return frameForTests != TRect(); }

// Notes the frame the window manager drew around the form's window, once it shows one.
void NoteFrame(TForm* f) {
    QWidget* w = f->impl() ? f->impl()->window : nullptr;
    if (FrameForTests() || !w || !w->isVisible()) return;
    const QRect fg = w->frameGeometry(), g = w->geometry();
    if (fg == g) return;   // not framed yet (or the toolkit lost it for a moment after a new showing)
    const TRect m(g.x() - fg.x(), g.y() - fg.y(), fg.right() - g.right(), fg.bottom() - g.bottom());
    f->impl()->frame = m;
    f->impl()->framed = true;
    lastFrame = m;
}
}   // namespace

void px::test::SetFrameMargins(int left, int top, int right, int bottom) {
    frameForTests = TRect(left, top, right, bottom);
}

// Borderless forms have no frame. Without a measurement of its own, a form gets the last frame
// seen when estimate is true, and zero margins otherwise.
TRect px::FrameOf(const TForm* f, bool estimate) {
    if (f->BorderStyle == bsNone) return TRect();
    if (FrameForTests()) return frameForTests;
    NoteFrame(const_cast<TForm*>(f));
    if (f->impl()->framed) return f->impl()->frame;
    return estimate ? lastFrame : TRect();
}

// Left/Top is the frame's corner and Width/Height the unframed window. Left 10, top 20, 300x200
// with margins 4,30,4,4 gives (10,20,318,254).
TRect TForm::OuterRect() const {
    const TRect m = px::FrameOf(this, true);
    return TRect(left_, top_, left_ + width_ + m.Left + m.Right, top_ + height_ + m.Top + m.Bottom);
}

// The strip from the top of the frame to the bottom of the menu bar, across the whole outer width.
TRect TForm::HeadRect() const {
    const TRect o = OuterRect();
    return TRect(o.Left, o.Top, o.Right, top_ + px::FrameOf(this, true).Top + MenuBarHeight());
}

// The screen position of the client area's top-left corner, below the frame and the menu bar.
TPoint TForm::ClientOrigin() const {
    const TRect m = px::FrameOf(this, true);
    return TPoint(left_ + m.Left, top_ + m.Top + MenuBarHeight());
}

// Places the window on the screen: its frame's top-left corner at Left/Top.
void TForm::PlaceNative() {
    QWidget* w = impl_->window;
    if (!w) return;
    // Before the native window exists, a top-level move() places the frame's corner; afterwards
    // setGeometry places the unframed window, so the margins are added.
    if (!FrameForTests() && !w->testAttribute(Qt::WA_WState_Created)) {
        // Not yet on the screen: the toolkit asks the window manager to put the frame there.
        w->move(left_, top_);
        w->resize(width_, height_);
        return;
    }
    const TRect m = px::FrameOf(this, true);
    w->setGeometry(left_ + m.Left, top_ + m.Top, width_, height_);
}

// Before a showing: a tool window is placed (at its first showing, or anew when its place and another
// window's bars now overlap); a window at a place the program chose gets its title bar on the screen.
void TForm::PlaceOnShow() {
    // chosen_ follows only the program's SetBounds, while WindowMoved changes left_/top_ alone; a
    // difference means the user moved the window, and it stays put.
    if (TPoint(left_, top_) != chosen_) return;   // where the user put it
    if (Position == poDefaultPosOnly) {
        PlaceAmongOthers(placed_);
        placed_ = true;
        return;
    }
    // The whole outer width must fit, but vertically only the title bar (at least 1 pixel) must.
    // With a work area of 1920x1040, an outer width of 400 and left_ 1800, the left becomes 1520.
    // The max calls keep each upper bound at or above the lower one, as std::clamp requires.
    const TRect work = Screen->WorkArea(), o = OuterRect();
    const int title = std::max(1, px::FrameOf(this, true).Top);
    SetBounds(std::clamp(left_, work.Left, std::max(work.Left, work.Right - o.Width())),
              std::clamp(top_, work.Top, std::max(work.Top, work.Bottom - title)), width_, height_);
}

// Gathers every other visible form's title strip, head and outer rectangle. The main form is kept
// out of avoid and windows; only its visible bottom-aligned controls, in screen coordinates, are
// avoided.
void TForm::PlaceAmongOthers(bool placedBefore) {
    px::PlacementAreas areas;
    areas.work = Screen->WorkArea();
    TForm* const mf = Application->MainForm();
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* f = Screen->Forms(i);
        if (!f || f == this || !f->Visible) continue;
        const TRect o = f->OuterRect();
        areas.titles.push_back(TRect(o.Left, o.Top, o.Right, o.Top + px::FrameOf(f, true).Top));
        areas.keepClear.push_back(f->HeadRect());
        if (f != mf) {
            areas.avoid.push_back(o);
            areas.windows.push_back(o);
            continue;
        }
        // The main window's bars along its bottom (status bars, the frame slider) stay in sight.
        const TPoint client = f->ClientOrigin();
        for (int k = 0; k < f->ControlCount(); ++k) {
            TControl* c = f->Controls(k);
            if (c && c->Visible && c->Align == alBottom)
                areas.avoid.push_back(TRect(client.x + c->Left, client.y + c->Top, client.x + c->Left + c->Width,
                                            client.y + c->Top + c->Height));
        }
    }
    // A form placed before keeps its place unless its outer rectangle overlaps another form's head
    // or its head overlaps another non-main window.
    if (placedBefore) {   // its place stays while its bars and the others' stay clear of each other
        const TRect mine = OuterRect(), head = HeadRect();
        bool clear = true;
        for (const TRect& r : areas.keepClear) clear = clear && !mine.Overlaps(r);
        for (const TRect& r : areas.windows) clear = clear && !head.Overlaps(r);
        if (clear) return;
    }
    const TRect o = OuterRect(), head = HeadRect();
    // PlaceWindow gets the outer size and the head height and gives the outer top-left, which is
    // exactly what Left/Top mean.
    const TPoint at = px::PlaceWindow(o.Right - o.Left, o.Bottom - o.Top, areas, head.Bottom - head.Top);
    SetBounds(at.x, at.y, width_, height_);
}

// The menu height for the new width is added, because the bar's height can change with the width.
void TForm::SetClientSize(int w, int h) { SetBounds(left_, top_, w, h + MenuBarHeight(w)); }
TRect TForm::AlignArea() const {
    TPoint s = ClientSize();
    return Rect(0, 0, s.x, s.y);
}

void TForm::BoundsChanged() {
    // Bounds set by the program become chosen_, which PlaceOnShow and WindowMoved compare against.
    chosen_ = TPoint(left_, top_);
    PlaceNative();
    ClientAreaChanged();
}

void TForm::WindowResized(int w, int h) {
    // The frame is measured on each resize, because the window manager adds it only after the
    // window first shows.
    NoteFrame(this);
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    ClientAreaChanged();
}

void TForm::WindowMoved(int x, int y) {
    const TRect m = px::FrameOf(this, false);
    // The window without its frame reported at the frame's place: the position from before the window
    // manager framed it, which the toolkit may report again afterwards; the window is not there.
    if ((m.Left || m.Top) && TPoint(x, y) == chosen_ && TPoint(left_, top_) == chosen_) return;
    // Subtracting the measured margins gives the frame's corner, which is what Left/Top mean.
    left_ = x - m.Left;
    top_ = y - m.Top;
}

// Only new pixels take the form colour. Growing from 300x200 to 320x240 fills x 300..319 on rows
// 0..199 and whole rows 200..239. OnResize runs only after creation, and only when the client size
// differs from the size last reported.
void TForm::ClientAreaChanged() {
    TPoint cs = ClientSize();
    int ow = backing_->GetWidth(), oh = backing_->GetHeight();
    if (cs.x != ow || cs.y != oh) {
        backing_->SetSize(cs.x, cs.y);
        // New parts of the backing image take the form's colour.
        DWORD bg = ColorToRGBWord(color_);
        for (int y = 0; y < cs.y; ++y) {
            auto* row = static_cast<DWORD*>(backing_->ScanLine(y));
            for (int x = (y < oh ? ow : 0); x < cs.x; ++x) row[x] = bg;
        }
    }
    Realign();
    UpdateScrollBars();
    if (created_ && (cs.x != notifiedW_ || cs.y != notifiedH_)) {
        notifiedW_ = cs.x;
        notifiedH_ = cs.y;
        SafeCall(this, [&] {
            if (OnResize) OnResize(this);
        });
        // A visible form gets a queued OnPaint after OnResize, so it can redraw at the new size.
        if (visible_) SchedulePaint();
    }
    if (impl_->client) impl_->client->update();
}

// ---- AutoScroll ----

bool TForm::GetAutoScroll() const { return autoScroll_; }
void TForm::SetAutoScroll(bool v) {
    autoScroll_ = v;
    UpdateScrollBars();
}

int TControlScrollBar::GetPosition() const { return pos_; }
// Setting the position goes through ScrollTo, which clamps it and moves the controls.
void TControlScrollBar::SetPosition(int v) { form_->ScrollTo(vertical_, v); }
bool TControlScrollBar::IsScrollBarVisible() const {
    const QScrollBar* b = form_->impl()->bar[vertical_];
    return b && b->isVisibleTo(b->parentWidget());
}
// The furthest right or bottom edge of visible, unaligned controls in unscrolled coordinates,
// since adding pos_ undoes the scroll. A control at Top 300, Height 100 with pos_ 200 gives 600.
int TControlScrollBar::Range() const {
    if (!form_->GetAutoScroll()) return 0;
    int r = 0;
    for (int i = 0; i < form_->ControlCount(); ++i) {
        const TControl* c = form_->Controls(i);
        if (c->Align() != alNone || !c->Visible()) continue;
        r = std::max(r, vertical_ ? c->Top() + c->Height() + pos_ : c->Left() + c->Width() + pos_);
    }
    return r;
}

void TForm::UpdateScrollBars() {
    // ScrollTo moves controls through SetBounds, which can call back here; scrolling_ stops that
    // loop.
    if (!impl_ || !impl_->client || scrolling_) return;
    if (!autoScroll_ && !impl_->bar[0] && !impl_->bar[1]) return;   // never scrolled
    const TPoint cs = ClientSize();
    const int range[2] = {HorzScrollBar->Range(), VertScrollBar->Range()};
    const int thick = impl_->client->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A bar that shows takes room from the other direction.
    bool show[2] = {range[0] > cs.x, range[1] > cs.y};
    int extent[2] = {cs.x - (show[1] ? thick : 0), cs.y - (show[0] ? thick : 0)};
    show[0] = range[0] > extent[0];
    show[1] = range[1] > extent[1];
    extent[0] = cs.x - (show[1] ? thick : 0);
    extent[1] = cs.y - (show[0] ? thick : 0);
    for (int k = 0; k < 2; ++k) {
        QScrollBar*& b = impl_->bar[k];
        // Bars are created only when first needed and never deleted; later they are only hidden.
        if (!b && show[k]) {
            b = new QScrollBar(k ? Qt::Vertical : Qt::Horizontal, impl_->client);
            b->setFocusPolicy(Qt::NoFocus);
            // syncingBars drops the valueChanged signals raised by setRange and setValue here, so
            // only user drags scroll the form.
            QObject::connect(b, &QScrollBar::valueChanged, b, [this, k](int v) {
                if (!impl_->syncingBars) ScrollTo(k == 1, v);
            });
        }
        // The furthest scroll position is the content range minus the visible extent, or 0 when
        // the bar is hidden.
        impl_->maxPos[k] = show[k] ? std::max(0, range[k] - extent[k]) : 0;
        if (!b) continue;
        impl_->syncingBars = true;
        b->setRange(0, impl_->maxPos[k]);
        b->setPageStep(std::max(1, extent[k]));
        b->setSingleStep(8);
        // The bars run along the bottom and right edges of the client, and each stops short of the
        // other.
        if (k == 0) b->setGeometry(0, cs.y - thick, std::max(0, extent[0]), thick);
        else b->setGeometry(cs.x - thick, 0, thick, std::max(0, extent[1]));
        b->setVisible(show[k]);
        impl_->syncingBars = false;
    }
    // A shrunken range pulls the positions back.
    ScrollTo(false, HorzScrollBar->pos_);
    ScrollTo(true, VertScrollBar->pos_);
}

// Clamps the position to 0..maxPos and moves every unaligned control the opposite way. Scrolling
// down from 0 to 40 lowers each control's Top by 40.
void TForm::ScrollTo(bool vertical, int position) {
    if (!impl_ || !impl_->client) return;
    TControlScrollBar* sb = vertical ? VertScrollBar : HorzScrollBar;
    const int p = std::clamp(position, 0, impl_->maxPos[vertical]);
    const int delta = p - sb->pos_;
    if (delta != 0) {
        sb->pos_ = p;
        scrolling_ = true;
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (c->Align() != alNone) continue;
            if (vertical) c->SetBounds(c->Left(), c->Top() - delta, c->Width(), c->Height());
            else c->SetBounds(c->Left() - delta, c->Top(), c->Width(), c->Height());
        }
        scrolling_ = false;
        if (visible_) SchedulePaint();
    }
    // Keeps the bar's thumb in step when scrolling comes from the program or from clamping.
    if (QScrollBar* b = impl_->bar[vertical]; b && b->value() != p) {
        impl_->syncingBars = true;
        b->setValue(p);
        impl_->syncingBars = false;
    }
}

// Merges repeated requests into one queued OnPaint. The call is tied to the client widget, so it
// is dropped if the client is destroyed first.
void TForm::SchedulePaint() {
    if (impl_->paintPending || !impl_->client) return;
    impl_->paintPending = true;
    QMetaObject::invokeMethod(
        impl_->client,
        [this] {
            if (!impl_->paintPending) return;
            impl_->paintPending = false;
            if (visible_) ProgramPaint();
        },
        Qt::QueuedConnection);
}

// OnPaint draws into the backing canvas; the update then shows the result.
void TForm::ProgramPaint() {
    SafeCall(this, [&] {
        if (OnPaint) OnPaint(this);
    });
    if (impl_->client) impl_->client->update();
}

// Runs once. The size at creation is recorded as already reported, so the first showing does not
// raise OnResize for the size the form started with.
void TForm::DoCreate() {
    if (created_) return;
    created_ = true;
    TPoint cs = ClientSize();
    notifiedW_ = cs.x;
    notifiedH_ = cs.y;
    SafeCall(this, [&] {
        if (OnCreate) OnCreate(this);
    });
}

String TForm::GetCaption() const { return caption_; }
void TForm::SetCaption(String v) {
    caption_ = std::move(v);
    if (impl_->window) impl_->window->setWindowTitle(px::QStr(caption_));
}

TModalResult TForm::GetModalResult() const { return modalResult_; }
void TForm::SetModalResult(TModalResult v) {
    modalResult_ = v;
    // A result ends the running modal loop, and ShowModal then runs the close checks; outside
    // ShowModal it is only stored.
    if (modal_ && v != mrNone && impl_->modalLoop) impl_->modalLoop->quit();
}

// With CustomizeWindowHint, only the buttons listed here appear: minimise is kept from dialogs and
// tool windows, and maximise needs bsSizeable. Changing the flags hides a visible window, so it is
// shown again.
static void ApplyWindowFlags(TForm* f, QWidget* w, TFormStyle style, TFormBorderStyle border, TBorderIcons icons) {
    Qt::WindowFlags fl = Qt::Window;
    switch (border) {
    case bsToolWindow:
    case bsSizeToolWin: fl = Qt::Tool; break;
    case bsDialog: fl = Qt::Dialog; break;
    case bsNone: fl = Qt::Window | Qt::FramelessWindowHint; break;
    default: break;
    }
    fl |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.Contains(biSystemMenu)) fl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.Contains(biMinimize) && border != bsDialog && border != bsToolWindow && border != bsSizeToolWin)
        fl |= Qt::WindowMinimizeButtonHint;
    if (icons.Contains(biMaximize) && (border == bsSizeable)) fl |= Qt::WindowMaximizeButtonHint;
    if (style == fsStayOnTop) fl |= Qt::WindowStaysOnTopHint;
    bool vis = w->isVisible();
    w->setWindowFlags(fl);
    if (vis) w->show();
    (void)f;
}

TFormStyle TForm::GetFormStyle() const { return formStyle_; }
void TForm::SetFormStyle(TFormStyle v) {
    formStyle_ = v;
    ApplyWindowFlags(this, impl_->window, formStyle_, borderStyle_, borderIcons_);
}
TFormBorderStyle TForm::GetBorderStyle() const { return borderStyle_; }
void TForm::SetBorderStyle(TFormBorderStyle v) {
    borderStyle_ = v;
    ApplyWindowFlags(this, impl_->window, formStyle_, borderStyle_, borderIcons_);
}
TBorderIcons TForm::GetBorderIcons() const { return borderIcons_; }
void TForm::SetBorderIcons(TBorderIcons v) {
    borderIcons_ = v;
    ApplyWindowFlags(this, impl_->window, formStyle_, borderStyle_, borderIcons_);
}

TMainMenu* TForm::GetMenu() const { return menu_; }
void TForm::SetMenu(TMainMenu* m) {
    if (m == menu_) return;
    TPoint client = ClientSize();   // the client area keeps its size; the window grows or shrinks
    if (menu_) menu_->AttachTo(nullptr);
    menu_ = m;
    if (m) m->AttachTo(this);
    SetClientSize(client.x, client.y);
}

TColor TForm::GetColor() const { return color_; }
void TForm::SetColor(TColor c) {
    color_ = c;
    Canvas->Brush->Color = c;   // the form's canvas brush follows its colour
    if (impl_->client) impl_->client->update();
}

TWindowState TForm::GetWindowState() const { return windowState_; }
void TForm::SetWindowState(TWindowState s) {
    windowState_ = s;
    if (!impl_->window) return;
    impl_->window->setWindowState(s == wsMinimized   ? Qt::WindowMinimized
                                  : s == wsMaximized ? Qt::WindowMaximized
                                                     : Qt::WindowNoState);
}

// Setting Visible leads to VisibleChanged, which does the actual showing.
void TForm::Show() {
    Visible = true;
    BringToFront();
}

void TForm::Hide() { Visible = false; }

// Showing runs in this order: OnCreate, centring, PlaceOnShow, OnShow, the native show, client
// focus when no control has it, OnResize if the size changed, then a queued paint.
void TForm::VisibleChanged() {
    if (visible_) {
        DoCreate();
        if (Position == poScreenCenter || Position == poDesktopCenter || Position == poMainFormCenter ||
            Position == poOwnerFormCenter) {
            // For example, a 400x300 form on a 1920x1080 screen is placed at (760,390).
            int l = (Screen->Width - width_) / 2, t = (Screen->Height - height_) / 2;
            TForm* mf = Application->MainForm();
            // Owner-centred forms are also centred on the main form.
            if ((Position == poMainFormCenter || Position == poOwnerFormCenter) && mf && mf != this) {
                l = mf->left_ + (mf->width_ - width_) / 2;
                t = mf->top_ + (mf->height_ - height_) / 2;
            }
            // A form larger than the screen is pinned to the top-left rather than given negative
            // coordinates.
            SetBounds(std::max(0, l), std::max(0, t), width_, height_);
        }
        PlaceOnShow();
        SafeCall(this, [&] {
            if (OnShow) OnShow(this);
        });
        if (!visible_) return;   // OnShow may hide the form again
        impl_->window->show();
        if (!impl_->focused) impl_->client->setFocus();
        TPoint cs = ClientSize();
        if (cs.x != notifiedW_ || cs.y != notifiedH_) {
            notifiedW_ = cs.x;
            notifiedH_ = cs.y;
            SafeCall(this, [&] {
                if (OnResize) OnResize(this);
            });
        }
        SchedulePaint();
    } else {
        SafeCall(this, [&] {
            if (OnHide) OnHide(this);
        });
        impl_->window->hide();
    }
}

// RunModal returns when ModalResult is set or the window is closed. If no result was set, the
// result becomes mrCancel. OnCloseQuery or OnClose can refuse, and then the loop waits again.
// Handler exceptions are shown and keep the form open.
TModalResult TForm::ShowModal() {
    DoCreate();
    modalResult_ = mrNone;
    modal_ = true;
    Application->ModalStarted(+1);
    impl_->window->setWindowModality(Qt::ApplicationModal);
    Show();
    for (;;) {
        DialogHost().RunModal(*this);
        if (!Application->IsLiveForm(this)) {
            Application->ModalStarted(-1);
            // The form was deleted while it was modal, so only the application's count is touched
            // before returning.
            return mrCancel;
        }
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        // Closing the modal form: OnCloseQuery, then OnClose; caNone keeps it open.
        try {
            TCloseAction action = caNone;
            if (CloseQuery()) {
                action = caHide;
                if (OnClose) OnClose(this, action);
            }
            if (action == caNone) modalResult_ = mrNone;
        } catch (...) {
            modalResult_ = mrNone;
            Application->HandleException(this);
        }
        if (modalResult_ != mrNone) break;
    }
    modal_ = false;
    Application->ModalStarted(-1);
    Hide();
    impl_->window->setWindowModality(Qt::NonModal);
    return modalResult_;
}

// Closing is allowed unless OnCloseQuery sets can to false.
bool TForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void TForm::Close() {
    // A modal form only sets its result here; ShowModal runs OnCloseQuery and OnClose itself.
    if (modal_) {
        ModalResult = mrCancel;
        return;
    }
    // One close at a time: a request that comes while OnCloseQuery or OnClose runs (their questions
    // let events run) is part of that close.
    if (impl_->closing) return;
    TCloseAction action = caHide;
    {
        impl_->closing = true;
        // The guard clears closing on every way out, including a refusal and an exception, unless
        // the handlers deleted the form.
        struct Done {
            TForm* f;
            ~Done() {
                if (Application->IsLiveForm(f)) f->impl_->closing = false;
            }
        } done{this};
        if (!CloseQuery()) return;
        if (OnClose) OnClose(this, action);
    }
    if (action == caNone) return;
    // Closing the main form ends the program, whatever action OnClose chose other than caNone.
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        WindowState = wsMinimized;
    } else {
        // The remaining action frees the form later, through Release.
        Release();
    }
}

void TForm::UserClose() {
    // The close button goes through SafeCall, so an exception from the handlers shows the
    // exception box.
    SafeCall(this, [&] { Close(); });
}

void TForm::BringToFront() {
    // On the offscreen platform there is no window manager to raise or activate the window.
    if (impl_->window && visible_ && QGuiApplication::platformName() != "offscreen") {
        impl_->window->raise();
        impl_->window->activateWindow();
    }
}

// Deletion waits until control returns to the event loop, so the handler that called Release can
// finish first. The live check skips forms already deleted, and OnDestroy runs before the delete.
void TForm::Release() {
    QMetaObject::invokeMethod(
        qApp,
        [this] {
            if (!Application->IsLiveForm(this)) return;
            BeforeDestruction();
            delete this;
        },
        Qt::QueuedConnection);
}

bool TForm::Active() const { return impl_->window && impl_->window->isActiveWindow(); }

void TForm::ActivationChanged(bool active) {
    SafeCall(this, [&] {
        if (active && OnActivate) OnActivate(this);
        if (!active && OnDeactivate) OnDeactivate(this);
    });
}

// ---- input ----

namespace {
// Finds the default (Enter) or cancel (Esc) button of a form.
TButton* FindDialogButton(TWinControl* c, bool isDefault) {
    // Searches depth first in control order and returns the first match. Hidden or disabled
    // containers are skipped along with everything inside them.
    for (int i = 0; i < c->ControlCount(); ++i) {
        TControl* ch = c->Controls(i);
        if (!ch->GetVisible() || !ch->GetEnabled()) continue;
        if (auto* b = dynamic_cast<TButton*>(ch); b && (isDefault ? b->Default : b->Cancel)) return b;
        if (auto* wc = dynamic_cast<TWinControl*>(ch))
            if (TButton* b = FindDialogButton(wc, isDefault)) return b;
    }
    return nullptr;
}
}   // namespace

// key is passed by reference and handlers may change it. The result is true when a shortcut
// matched, a handler zeroed the key, or a dialog button was pressed.
bool TForm::DispatchKeyDown(WORD& key, TShiftState shift, TWinControl* focused) {
    bool consumed = false;
    SafeCall(this, [&] {
        // 1. Menu shortcuts: popup menus of the focused control and its parents, the form's main menu,
        //    then the main form's menu (disabled while a modal form is up).
        TShortCut sc = ShortCut(key, shift);
        for (TControl* c = focused ? static_cast<TControl*>(focused) : this; c; c = c->GetParent())
            if (c->PopupMenu && c->PopupMenu->IsShortCut(sc)) {
                consumed = true;
                return;
            }
        if (menu_ && menu_->IsShortCut(sc)) {
            consumed = true;
            return;
        }
        TForm* mainForm = Application->MainForm();
        if (mainForm && mainForm != this && !Application->ModalActive() && mainForm->menu_ &&
            mainForm->menu_->IsShortCut(sc)) {
            consumed = true;
            return;
        }
        // 2. The form first when it previews keys, then the focused control.
        if (focused && focused != this) {
            // With KeyPreview, the form's OnKeyDown runs first, and zeroing the key keeps it from
            // the focused control.
            if (KeyPreview && OnKeyDown) OnKeyDown(this, key, shift);
            if (key != 0 && focused->OnKeyDown) focused->OnKeyDown(focused, key, shift);
        } else if (OnKeyDown) {
            OnKeyDown(this, key, shift);
        }
        // A zeroed key counts as consumed, so the widget never sees it.
        if (key == 0) {
            consumed = true;
            return;
        }
        // 3. Dialog keys: Enter presses the default button, Esc the cancel button.
        if (key == VK_RETURN || key == VK_ESCAPE) {
            if (TButton* b = FindDialogButton(this, key == VK_RETURN)) {
                b->Click();
                consumed = true;
            }
        }
    });
    return consumed;
}

// Follows the same order as key-down; the result is true only when a handler zeroed the key.
bool TForm::DispatchKeyUp(WORD& key, TShiftState shift, TWinControl* focused) {
    SafeCall(this, [&] {
        if (focused && focused != this) {
            if (KeyPreview && OnKeyUp) OnKeyUp(this, key, shift);
            if (key != 0 && focused->OnKeyUp) focused->OnKeyUp(focused, key, shift);
        } else if (OnKeyUp) {
            OnKeyUp(this, key, shift);
        }
    });
    return key == 0;
}

// Same for typed characters: setting key to 0 keeps the character from the widget.
bool TForm::DispatchKeyPress(char& key, TWinControl* focused) {
    SafeCall(this, [&] {
        if (focused && focused != this) {
            if (KeyPreview && OnKeyPress) OnKeyPress(this, key);
            if (key != 0 && focused->OnKeyPress) focused->OnKeyPress(focused, key);
        } else if (OnKeyPress) {
            OnKeyPress(this, key);
        }
    });
    return key == 0;
}

void TForm::DispatchMouseDown(TMouseButton b, TShiftState s, int x, int y, bool dbl) {
    SafeCall(this, [&] {
        // On a double click, OnDblClick runs first and OnMouseDown then gets ssDouble in its shift
        // state.
        if (dbl) {
            s << ssDouble;
            if (OnDblClick) OnDblClick(this);
        }
        if (OnMouseDown) OnMouseDown(this, b, s, x, y);
    });
}

void TForm::DispatchMouseUp(TMouseButton b, TShiftState s, int x, int y) {
    SafeCall(this, [&] {
        if (OnMouseUp) OnMouseUp(this, b, s, x, y);
    });
}

void TForm::DispatchMouseMove(TShiftState s, int x, int y) {
    SafeCall(this, [&] {
        if (OnMouseMove) OnMouseMove(this, s, x, y);
    });
}

void TForm::DispatchWheel(TShiftState s, int delta, TPoint screenPos) {
    SafeCall(this, [&] {
        bool handled = false;
        if (OnMouseWheel) OnMouseWheel(this, s, delta, screenPos, handled);
    });
}

// ---------------------------------------------------------------------------------------------
// TScreen

namespace {
TPoint screenForTests;   // a screen of this size in place of the real one, when not 0 x 0
}   // namespace

// Negative sizes become 0, which switches the fixed size off.
void px::test::SetScreenSize(int w, int h) { screenForTests = TPoint(std::max(w, 0), std::max(h, 0)); }

int TScreen::GetWidth() const {
    if (screenForTests.x > 0) return screenForTests.x;
    px::EnsureGuiApp();
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024x768 screen is assumed.
    return s ? s->geometry().width() : 1024;
}

int TScreen::GetHeight() const {
    if (screenForTests.y > 0) return screenForTests.y;
    px::EnsureGuiApp();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

TRect TScreen::WorkArea() const {
    // A screen size set by a test has a work area equal to the whole screen.
    if (screenForTests.x > 0) return TRect(0, 0, screenForTests.x, screenForTests.y);
    px::EnsureGuiApp();
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return TRect(0, 0, GetWidth(), GetHeight());
    const QRect r = s->availableGeometry();
    return TRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

// Every override cursor on the toolkit's stack is removed before one is pushed, so at most one is
// active; crDefault leaves none.
void TScreen::SetCursor(TCursor c) {
    px::EnsureGuiApp();
    cursor_ = c;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (c != crDefault) QApplication::setOverrideCursor(px::CursorShapeOf(c));
}

int TScreen::FormCount() const { return int(Application->Forms().size()); }
// at() throws std::out_of_range for an index outside 0..FormCount-1.
TForm* TScreen::Forms(int i) const { return Application->Forms().at(size_t(i)); }
// The first registered form whose window is active, or nullptr.
TForm* TScreen::ActiveForm() const {
    for (TForm* f : Application->Forms())
        if (f->Active()) return f;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

String TApplication::ExeName() const { return ParamStr(0); }

void TApplication::Initialize() { px::EnsureGuiApp(); }

// Called from every form constructor; FormCreated, called separately, makes the first form it sees
// the main form and runs OnCreate.
void TApplication::FormRegistered(TForm* form) { forms_.push_back(form); }

void TApplication::FormCreated(TForm* form) {
    if (!mainForm_) mainForm_ = form;
    form->DoCreate();
}

void TApplication::FormDestroyed(TForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (mainForm_ == form) mainForm_ = nullptr;
}

bool TApplication::IsLiveForm(const TForm* f) const {
    return std::find(forms_.begin(), forms_.end(), f) != forms_.end();
}

// Run does not nest. Without virtual time or a main form it returns at once, and the event loop
// starts again if it ends while Terminate has not been called.
void TApplication::Run() {
    px::EnsureGuiApp();
    if (running_) return;
    running_ = true;
    if (mainForm_ && ShowMainForm && !terminated_) mainForm_->Show();
    if (px::test::VirtualTime()) {
        px::test::RunUntilTerminated();
    } else if (mainForm_) {
        while (!terminated_) QApplication::exec();
    }
    running_ = false;
}

void TApplication::ProcessMessages() {
    const px::VectorStateGuard clean;
    px::EnsureGuiApp();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate() {
    terminated_ = true;
    // Ends the event loop without the toolkit's quit, which would close every window first (their
    // OnCloseQuery and OnClose again); the forms stay until the program deletes them. Only a running
    // loop is told: outside one the toolkit would keep the exit and end the next dialog at once.
    if (running_ && QCoreApplication::instance()) QCoreApplication::exit(0);
}

// Deletes forms last-registered first. OnDestroy may already delete the form, hence the live
// check; each destructor takes its form off the list, so the loop ends. The state is reset so a
// later Run starts fresh.
void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        TForm* f = forms_.back();
        f->BeforeDestruction();
        if (Application->IsLiveForm(f)) delete f;
    }
    mainForm_ = nullptr;
    modalDepth_ = 0;
    terminated_ = false;
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents();
        Screen->Cursor = crDefault;
    }
}

void TApplication::HandleException(TObject*) {
    try {
        // Rethrows the exception being handled to sort it by type; an unknown type is shown with
        // an empty message.
        throw;
    } catch (const Exception& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        ShowException(Exception(e.what()));
    } catch (...) {
        ShowException(Exception(""));
    }
}

void TApplication::ShowException(const Exception& e) {
    String msg = e.Message;
    // A final period is added unless the last character sorts at or below '.': "Disk full" becomes
    // "Disk full.", while "Stop!" is left as it is.
    if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
    TMessageRequest req;
    req.kind = TMessageKind::Exception;
    req.caption = Title;
    req.text = msg;
    req.type = mtError;
    req.buttons = mbOK;
    req.flags = MB_OK | MB_ICONSTOP;
    DialogHost().Message(req);
}

int TApplication::MessageBox(const String& text, const String& caption, unsigned flags) {
    TMessageRequest req;
    req.kind = TMessageKind::MessageBox;
    req.caption = caption;
    req.text = text;
    req.flags = flags;
    // The low four bits choose the buttons and the next four the icon; for example, MB_YESNO |
    // MB_ICONQUESTION gives mbYesNo with mtConfirmation. Unknown values fall back to an OK button
    // and mtCustom.
    switch (flags & 0xF) {
    case MB_OKCANCEL: req.buttons = mbOKCancel; break;
    case MB_ABORTRETRYIGNORE: req.buttons = mbAbortRetryIgnore; break;
    case MB_YESNOCANCEL: req.buttons = mbYesNoCancel; break;
    case MB_YESNO: req.buttons = mbYesNo; break;
    // There is no ready-made Retry/Cancel set, so one is built from a one-button set.
    case MB_RETRYCANCEL: req.buttons = TMsgDlgButtons(mbRetry) | mbCancel; break;
    default: req.buttons = mbOK; break;
    }
    switch (flags & 0xF0) {
    case MB_ICONSTOP: req.type = mtError; break;
    case MB_ICONQUESTION: req.type = mtConfirmation; break;
    case MB_ICONWARNING: req.type = mtWarning; break;
    case MB_ICONINFORMATION: req.type = mtInformation; break;
    default: req.type = mtCustom; break;
    }
    return DialogHost().Message(req);
}

// Hands the request to the host and reports success every time.
bool TApplication::HelpContext(int context) {
    DialogHost().Help(HelpFile, context);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Timers and virtual time

namespace {
// Every live timer, in creation order. A function-local static, so it exists before any timer
// constructor uses it.
std::vector<TTimer*>& AllTimers() {
    static std::vector<TTimer*> v;
    return v;
}
bool g_virtualTime = false;
// Virtual milliseconds; the clock moves only in AdvanceTime and RunUntilTerminated.
long long g_now = 0;
}   // namespace

// due is a virtual deadline; seq breaks ties between timers due at the same moment.
struct TTimer::Impl {
    QTimer* qt = nullptr;
    long long due = 0;
    long long seq = 0;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>()) {
    static long long seq = 0;
    impl_->seq = seq++;
    AllTimers().push_back(this);
    // The constructor starts the schedule with the default Enabled and Interval.
    Restart();
}

TTimer::~TTimer() {
    auto& v = AllTimers();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    delete impl_->qt;
}

bool TTimer::GetEnabled() const { return enabled_; }
void TTimer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Restart();
}
int TTimer::GetInterval() const { return interval_; }
void TTimer::SetInterval(int v) {
    if (v == interval_) return;
    interval_ = v;
    Restart();
}

void TTimer::Restart() {
    // The deadline always counts from the current virtual time, so any change of Enabled or
    // Interval restarts the countdown. Under virtual time the QTimer is stopped, and only the
    // virtual clock fires the timer.
    impl_->due = g_now + interval_;
    if (g_virtualTime) {
        if (impl_->qt) impl_->qt->stop();
        return;
    }
    if (!enabled_ || interval_ <= 0) {
        if (impl_->qt) impl_->qt->stop();
        return;
    }
    px::EnsureGuiApp();
    if (!impl_->qt) {
        impl_->qt = new QTimer;
        // The QTimer is made on first use and deleted in the destructor.
        QObject::connect(impl_->qt, &QTimer::timeout, [this] { Fire(); });
    }
    impl_->qt->start(interval_);
}

void TTimer::Fire() {
    SafeCall(this, [&] {
        if (OnTimer) OnTimer(this);
    });
}

DWORD GetTickCount() {
    // The virtual clock is cut to a DWORD the same way the real count is.
    if (g_virtualTime) return DWORD(g_now);
    static const auto start = std::chrono::steady_clock::now();
    return DWORD(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

namespace px::test {

void UseVirtualTime(bool on) {
    g_virtualTime = on;
    // Every timer restarts when the mode changes, so exactly one of the two mechanisms drives it.
    for (TTimer* t : AllTimers()) t->Restart();
}
bool VirtualTime() { return g_virtualTime; }
long long Now() { return g_now; }

// The enabled timer due next (earliest deadline, then creation order), or nullptr.
static TTimer* NextTimer(long long limit, TTimer::Impl** implOut);

}   // namespace px::test

// Access to TTimer internals for the virtual clock.
struct TimerAccess {
    static TTimer::Impl* impl(TTimer* t) { return t->impl_.get(); }
    // A timer without OnTimer is never picked by the virtual clock, and neither is one with a zero
    // interval, which would otherwise fire forever.
    static bool active(TTimer* t) { return t->enabled_ && t->interval_ > 0 && t->OnTimer; }
    static int interval(TTimer* t) { return t->interval_; }
};

namespace px::test {

// Picks the active timer with the earliest deadline no later than limit, taking the one created
// first on a tie.
static TTimer* NextTimer(long long limit, TTimer::Impl** implOut) {
    TTimer* best = nullptr;
    TTimer::Impl* bi = nullptr;
    for (TTimer* t : AllTimers()) {
        if (!TimerAccess::active(t)) continue;
        TTimer::Impl* i = TimerAccess::impl(t);
        if (i->due > limit) continue;
        if (!best || i->due < bi->due || (i->due == bi->due && i->seq < bi->seq)) {
            best = t;
            bi = i;
        }
    }
    *implOut = bi;
    return best;
}

// Fires each timer due up to the target, in deadline order, then leaves the clock at the target.
// Starting at 0 with a 100 ms timer, AdvanceTime(250) fires at 100 and at 200 and leaves it due at
// 300.
void AdvanceTime(int ms) {
    long long target = g_now + std::max(0, ms);
    Application->ProcessMessages();
    for (;;) {
        TTimer::Impl* i = nullptr;
        TTimer* t = NextTimer(target, &i);
        if (!t) break;
        // An overdue timer fires at the current time, so the clock never runs backwards.
        g_now = std::max(g_now, i->due);
        // The next deadline is set before the handler runs, so a handler that calls Restart
        // replaces it.
        i->due = g_now + TimerAccess::interval(t);
        t->Fire();
        Application->ProcessMessages();
    }
    g_now = target;
}

// True once the program terminates, at once if it already has. False when no timer is due within
// maxMs; the clock then stays at the last firing, not at the limit.
bool RunUntilTerminated(int maxMs) {
    long long end = g_now + maxMs;
    Application->ProcessMessages();
    while (!Application->Terminated) {
        TTimer::Impl* i = nullptr;
        TTimer* t = NextTimer(end, &i);
        if (!t) return false;
        g_now = std::max(g_now, i->due);
        i->due = g_now + TimerAccess::interval(t);
        t->Fire();
        Application->ProcessMessages();
    }
    return true;
}

}   // namespace px::test
