// Application object, screen, forms and timers. No toolkit header is included here.
//
// A program window derives from TForm:
//   class TMainForm : public TForm {
//   public:
//       explicit TMainForm(TComponent* Owner);
//       void FormPaint(TObject* Sender);
//   };
//   extern TMainForm* MainForm;
//   TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
//       Caption = "Pixolan"; OnPaint = Handler(this, &TMainForm::FormPaint); ...
//   }
// and the program's main() does
//   Application->Initialize(); Application->CreateForm(MainForm); ...; Application->Run();
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <memory>
#include <new>

class TMainMenu;
class TPopupMenu;
class TButton;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = TSet<TBorderIcon, biSystemMenu | biMinimize | biMaximize>;

// A top-level window. Its Canvas is a persistent 32-bit backing image of the client area: handlers may
// draw on it at any time, the window shows it, and it keeps its content when the window is resized.
// OnPaint runs when the window is shown or resized (exposes the program did not cause); repaint
// requests from program code show the backing image again: Invalidate at the next event loop turn, Repaint/Update/Refresh at once.
// Left/Top place the window's outer frame, title bar included (the window manager's frame, as in the
// original); Width/Height are the window without that frame (client area plus menu bar); ClientHeight
// includes bottom- or top-aligned controls such as a status bar, as in the original.
// One of a form's own scroll bars (`HorzScrollBar`, `VertScrollBar`). While the form's AutoScroll is
// set, Range is the far edge of its visible unaligned controls in scrolled-content coordinates (their
// Left/Top stay client coordinates, as in the original: scrolling moves them) and the bar shows when
// Range exceeds the client area. Position runs from 0 to Range minus the visible extent (the client
// size less the other bar when that one shows); a change from the user or from code moves the
// unaligned controls and repaints the form (OnPaint, deferred as after a resize), whose drawing code
// offsets its picture by the positions. The bars lie over the right and bottom edge of the client area.
class TControlScrollBar {
public:
    TControlScrollBar(TForm* form, bool vertical) : form_(form), vertical_(vertical) {}
    PX_PROPERTY(TControlScrollBar, int, Position)
    int Range() const;
    bool IsScrollBarVisible() const;

private:
    friend class TForm;
    friend struct px::test::Access;
    TForm* form_;
    bool vertical_;
    int pos_ = 0;
};

namespace px {
struct FormBacking {
    FormBacking();
    ~FormBacking();
    std::unique_ptr<TBitmap> backing_;
};
}   // namespace px
class TForm : private px::FormBacking, public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    PX_PROPERTY(TForm, String, Caption)
    PX_PROPERTY(TForm, TModalResult, ModalResult)
    PX_PROPERTY(TForm, TFormStyle, FormStyle)
    PX_PROPERTY(TForm, TFormBorderStyle, BorderStyle)
    PX_PROPERTY(TForm, TBorderIcons, BorderIcons)
    PX_PROPERTY(TForm, TMainMenu*, Menu)
    PX_PROPERTY(TForm, TColor, Color)
    PX_PROPERTY(TForm, TWindowState, WindowState)

    // poDefaultPosOnly (tool windows): placed when first shown (Placement.h), so that it covers no
    // title or menu bar of a shown window, keeps on the screen and goes along its right and bottom
    // edges; shown again, it is placed anew when its place and another shown window's title or menu
    // bar now overlap. Where the user moved it, it stays. Every window shown at a place the program
    // chose gets its title bar within the screen's work area.
    TPosition Position = poDesigned;
    bool KeyPreview = false;
    bool Scaled = true;
    PX_PROPERTY(TForm, bool, AutoScroll)
    TCanvas* const Canvas;   // drawing surface of the client area (backing image)
    TControlScrollBar* const HorzScrollBar;
    TControlScrollBar* const VertScrollBar;
    TBitmap* BackingBitmap() const { return backing_.get(); }

    void Show();
    void Hide();
    // Shows the form modally through the dialog host; returns the ModalResult that closed it.
    TModalResult ShowModal();
    // Runs OnCloseQuery, then OnClose(caHide); closing the main form ends the application.
    void Close();
    bool CloseQuery();
    void BringToFront();
    void Release();   // deletes the form once the current event has been handled
    // Runs OnDestroy once; Release and DestroyForms call it before deleting (a program that deletes a
    // form itself calls it first if it needs OnDestroy).
    void BeforeDestruction();
    bool Active() const;
    bool Modal() const { return modal_; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnResize;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TMouseWheelEvent OnMouseWheel;

    // ---- for the platform layer ----
    QWidget* ClientWidget() const override;
    TRect AlignArea() const override;
    TPoint ClientSize() const override;
    // On the screen: the window with the window manager's frame, from Left/Top (before the window was
    // first framed, with the last frame seen around a window), and its head, the title and menu bars:
    // the outer rectangle down to the bottom of the menu bar. Screen pixels, right and bottom exclusive.
    TRect OuterRect() const;
    TRect HeadRect() const;
    // Screen position of the client area's top-left corner (below the menu bar).
    TPoint ClientOrigin() const;
    void SetClientSize(int w, int h) override;
    void SchedulePaint();   // OnPaint once pending events are handled (if visible)
    void DoCreate();        // runs OnCreate once (CreateForm calls it after the constructor)
    // Key input as the window receives it; true when the key was consumed (the widget must not see it).
    bool DispatchKeyDown(WORD& key, TShiftState shift, TWinControl* focused);
    bool DispatchKeyUp(WORD& key, TShiftState shift, TWinControl* focused);
    bool DispatchKeyPress(char& key, TWinControl* focused);
    void DispatchMouseDown(TMouseButton b, TShiftState s, int x, int y, bool dbl);
    void DispatchMouseUp(TMouseButton b, TShiftState s, int x, int y);
    void DispatchMouseMove(TShiftState s, int x, int y);
    void DispatchWheel(TShiftState s, int delta, TPoint screenPos);
    void ProgramPaint();   // runs OnPaint and shows the backing image
    void UserClose();      // the window's close button
    void WindowResized(int w, int h);
    void WindowMoved(int x, int y);   // the window without its frame is now at (x, y)
    void ActivationChanged(bool active);
    // The menu bar's height at the window's width (or at `width`): one row, or as many as its entries
    // take at that width.
    int MenuBarHeight(int width = -1) const;
    void ClientAreaChanged();   // client size changed: resize backing, realign, OnResize, repaint
    void UpdateScrollBars();    // AutoScroll ranges after a change of the controls or the client size
    void ScrollTo(bool vertical, int position);
    struct Impl;
    Impl* impl() const { return impl_.get(); }

protected:
    void BoundsChanged() override;
    void VisibleChanged() override;

private:
    std::unique_ptr<Impl> impl_;
    String caption_;
    TModalResult modalResult_ = mrNone;
    TFormStyle formStyle_ = fsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_;
    TMainMenu* menu_ = nullptr;
    TColor color_ = clBtnFace;
    TWindowState windowState_ = wsNormal;
    bool autoScroll_ = false;
    bool scrolling_ = false;   // the form moves its own controls
    bool created_ = false;
    bool destroyNotified_ = false;
    bool modal_ = false;
    bool placed_ = false;   // poDefaultPosOnly: placed at its first showing
    TPoint chosen_;         // the place the program (or the placement) last gave it; else the user moved it
    int notifiedW_ = -1, notifiedH_ = -1;
    void PlaceOnShow();
    void PlaceAmongOthers(bool placedBefore);
    void PlaceNative();
};

// The screen: size of the primary screen and the application-wide cursor. WorkArea is the part of
// the screen windows may cover (without panels of the desktop).
class TScreen {
public:
    int GetWidth() const;
    int GetHeight() const;
    TRect WorkArea() const;
    void SetIgnored(int) {}
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor c);
    TProperty<TScreen, int, &TScreen::GetWidth, &TScreen::SetIgnored> Width{this};
    TProperty<TScreen, int, &TScreen::GetHeight, &TScreen::SetIgnored> Height{this};
    TProperty<TScreen, TCursor, &TScreen::GetCursor, &TScreen::SetCursor> Cursor{this};
    int FormCount() const;
    TForm* Forms(int i) const;
    TForm* ActiveForm() const;

private:
    TCursor cursor_ = crDefault;
};
extern TScreen* Screen;

// MessageBox flags and answers (the Windows values).
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                   MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
                   MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
                   MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
                   MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    String Title;
    String HelpFile;
    bool MainFormOnTaskBar = false;
    bool ShowMainForm = true;
    String ExeName() const;

    void Initialize();
    // Creates a form of type T owned by the application and stores it in `ref` BEFORE the constructor
    // body runs (the constructor may use the global pointer). The first form created is the main form.
    // OnCreate runs after the constructor.
    template <class T>
    void CreateForm(T*& ref) {
        void* mem = ::operator new(sizeof(T));
        ref = static_cast<T*>(mem);
        T* form = nullptr;
        try {
            form = ::new (mem) T(this);
        } catch (...) {
            ref = nullptr;
            ::operator delete(mem);
            throw;
        }
        FormCreated(form);
    }
    // Shows the main form and handles events until the main form closes or Terminate() is called.
    void Run();
    void ProcessMessages();
    void Terminate();
    bool GetTerminated() const { return terminated_; }
    TForm* GetMainForm() const { return mainForm_; }
    void SetIgnoredBool(bool) {}
    void SetIgnoredForm(TForm*) {}
    TProperty<TApplication, bool, &TApplication::GetTerminated, &TApplication::SetIgnoredBool> Terminated{this};
    TProperty<TApplication, TForm*, &TApplication::GetMainForm, &TApplication::SetIgnoredForm> MainForm{this};
    // Deletes every form (last created first) and resets the application to its state before the
    // first CreateForm: for tests that start and stop a whole program in one process.
    void DestroyForms();

    // Shows the standard exception box for the exception being handled (call inside a catch block).
    void HandleException(TObject* Sender);
    void ShowException(const Exception& e);
    // Message box through the dialog host; flags MB_*; returns IDOK, IDYES, ...
    int MessageBox(const String& text, const String& caption, unsigned flags = MB_OK);
    // Help request for a help context of HelpFile (recorded by the dialog host).
    bool HelpContext(int context);

    // ---- for the platform layer ----
    void FormCreated(TForm* form);      // by CreateForm: main form, OnCreate
    void FormRegistered(TForm* form);   // by the TForm constructor
    void FormDestroyed(TForm* form);
    const std::vector<TForm*>& Forms() const { return forms_; }
    bool IsLiveForm(const TForm* f) const;
    void ModalStarted(int delta) { modalDepth_ += delta; }
    bool ModalActive() const { return modalDepth_ > 0; }

private:
    int modalDepth_ = 0;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    std::vector<TForm*> forms_;   // every live form, in creation order
};
extern TApplication* Application;

// Runs fn and shows an escaping exception in the standard exception box (every event dispatch of the
// layer goes through this).
void SafeCall(TObject* sender, const std::function<void()>& fn);

// A timer; one-shot behaviour is the program's business (it sets Enabled = false in OnTimer).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    PX_PROPERTY(TTimer, bool, Enabled)
    PX_PROPERTY(TTimer, int, Interval)   // ms
    TNotifyEvent OnTimer;

    void Fire();   // runs OnTimer as the timer does (exceptions go to the exception box)
    struct Impl;
    void Restart();   // starts the interval anew

private:
    friend struct TimerAccess;
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
    int interval_ = 1000;
};
