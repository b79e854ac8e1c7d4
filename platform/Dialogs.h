// Common dialogs, message boxes, input queries and the dialog host through which every modal
// interaction goes. No toolkit header is included here.
//
// The host is replaceable: programs use the Qt host (real dialogs, installed on first use); tests
// install a TScriptedHost (ScriptedHost.h) that answers from a queue of expected interactions.
#pragma once

#include "Classes.h"

#include <memory>

class TForm;
class TBitmap;

// ---- dialog options ----
enum TOpenOption : unsigned {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofEnableSizing = 1u << 14
};
using TOpenOptions = TSet<TOpenOption, ofHideReadOnly | ofEnableSizing>;
constexpr TOpenOptions operator|(TOpenOption a, TOpenOption b) {
    TOpenOptions s = TOpenOptions::None();
    s << a << b;
    return s;
}

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
    mbAll = 128,
    mbNoToAll = 256,
    mbYesToAll = 512,
    mbHelp = 1024
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b) {
    TMsgDlgButtons s(a);
    s << b;
    return s;
}
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// ---- file dialogs ----
// Filter: "Data files (*.pxv)|*.pxv;*.pxG|All files|*.*"; FilterIndex counts from 1.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);
    String Title;
    String Filter;
    int FilterIndex = 1;
    String FileName;   // the chosen file (the first of a multi-selection)
    String InitialDir;
    String DefaultExt;   // without or with a leading dot or "*." ("raw", ".raw", "*.raw")
    TOpenOptions Options;
    TStrings* const Files;   // every chosen file, in selection order, after Execute
    virtual bool Execute();
    virtual bool IsSaveDialog() const { return false; }
    ~TOpenDialog() override;
    // Adds DefaultExt to a name that has no extension.
    String WithDefaultExt(const String& name) const;
    // DefaultExt without its leading "*." or ".".
    String DefaultSuffix() const;
};
class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    bool Execute() override;
    bool IsSaveDialog() const override { return true; }
};
class TOpenPictureDialog : public TOpenDialog {
public:
    explicit TOpenPictureDialog(TComponent* AOwner);
};
class TSavePictureDialog : public TSaveDialog {
public:
    explicit TSavePictureDialog(TComponent* AOwner);
};

class TPrintDialog : public TComponent {
public:
    explicit TPrintDialog(TComponent* AOwner) : TComponent(AOwner) {}
    int Copies = 1;
    bool Execute();   // true when the user chose to print
};

// ---- message boxes and input ----
void ShowMessage(const String& text);
// Returns mrYes, mrNo, mrOk, mrCancel, ...
int MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
bool InputQuery(const String& caption, const String& prompt, String& value);
String InputBox(const String& caption, const String& prompt, const String& defaultValue);
void Beep();
void Sleep(unsigned ms);
// Milliseconds since the program started (wraps after 49 days); while virtual time is on (tests) the
// virtual clock, which stands still unless the test advances it.
DWORD GetTickCount();
// Opens a web address (or a file:// document) in the desktop's program for it; false when no
// program took it (no launcher on the desktop, no display).
bool OpenURL(const String& address);

// ---- the host ----
enum class TMessageKind { Message, MessageDlg, MessageBox, Exception };
struct TMessageRequest {
    TMessageKind kind = TMessageKind::Message;
    String caption;   // window title (MessageBox caption, application title, ...)
    String text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = mbOK;   // the buttons offered (MessageBox flags are translated)
    unsigned flags = 0;              // MB_* flags of MessageBox
    int helpContext = 0;
};
// A print job: its pages as page images (pageWidth x pageHeight pixels at dotsPerInch).
struct TPrintJob {
    String title;
    int pageWidth = 0, pageHeight = 0;
    int dotsPerInch = 0;
    std::vector<std::shared_ptr<TBitmap>> pages;
};

class TDialogHost {
public:
    virtual ~TDialogHost() = default;
    // File dialogs: on success fill dlg.FileName, dlg.Files and dlg.FilterIndex and return true.
    virtual bool FileDialog(TOpenDialog& dlg) = 0;
    // The print dialog; when the user confirms, the host sets Printer()'s resolution to the chosen
    // printer's and returns true.
    virtual bool PrintDialog(TPrintDialog& dlg) = 0;
    // Message boxes: returns the modal result of the button pressed (mrOk, mrYes, ...; IDYES == mrYes).
    virtual int Message(const TMessageRequest& req) = 0;
    virtual bool Input(const String& caption, const String& prompt, String& value) = 0;
    // Waits until the form's ModalResult is set (or the user closes it: then mrCancel is set).
    virtual void RunModal(TForm& form) = 0;
    virtual void Beep() = 0;
    virtual void Sleep(unsigned ms) = 0;
    virtual bool OpenURL(const String& address) = 0;   // true when a program took the address
    virtual void Print(const TPrintJob& job) = 0;
    virtual void Help(const String& helpFile, int context) = 0;
    // A short notice the program paints over its window (it beeps and waits itself); hosts without a
    // display print it.
    virtual void Notice(const String&) {}
    // False when nobody sees the windows (a program run without a display): the layer then skips
    // showing them, and programs may skip drawing that only a screen would show.
    virtual bool ScreenSeen() const { return true; }
};

// The current host (the Qt host unless one was installed).
TDialogHost& DialogHost();
// Installs a host; returns the previous one (nullptr: back to the Qt host).
std::unique_ptr<TDialogHost> SetDialogHost(std::unique_ptr<TDialogHost> host);
std::unique_ptr<TDialogHost> MakeQtDialogHost();

// ---- without a display ----
// Passes an on-image notice to the host (nothing for the Qt and scripted hosts).
void Notice(const String& text);
// True when the program runs on the offscreen platform, i.e. without a display.
bool RunsOffscreen();
// Whether anybody sees the windows: the host's ScreenSeen (false for the console host; the Qt host
// and the scripted host say true unless a test sets TScriptedHost::ScreenUnseen).
bool ScreenSeen();
// Console host: message boxes and the exception box print "caption: text" on standard error and
// return their default button at once; notices print; Sleep returns at once; file, print and input
// dialogs and modal forms answer cancel; print jobs and help requests are noted on standard error.
std::unique_ptr<TDialogHost> MakeConsoleDialogHost();
// Installs the console host when the program runs offscreen and no host has been installed yet
// (tests install theirs first). True when it did.
bool UseConsoleHostWhenOffscreen();
