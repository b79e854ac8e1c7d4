// The dialog host of a program run without a display: nobody can answer a box, so every interaction
// is answered at once with its default and reported on standard error.
#include "Dialogs.h"

#include "Forms.h"
#include "QtGlue.h"

#include <QGuiApplication>

#include <cstdio>
#include <vector>

namespace {

void PrintLine(const String& caption, const String& text) {
    if (caption.empty()) std::fprintf(stderr, "%s\n", text.c_str());
    else std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

int ResultOf(TMsgDlgBtn b) {
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    default: return mrOk;
    }
}

// The button a box takes when Enter is pressed: for MessageBox the one its MB_DEFBUTTON flag names
// in the order of its button set, for the other boxes OK, else Yes, else Retry, else the first.
int DefaultResult(const TMessageRequest& req) {
    if (req.kind == TMessageKind::MessageBox) {
        std::vector<TMsgDlgBtn> order;
        switch (req.flags & 0xF) {
        case MB_OKCANCEL: order = {mbOK, mbCancel}; break;
        case MB_ABORTRETRYIGNORE: order = {mbAbort, mbRetry, mbIgnore}; break;
        case MB_YESNOCANCEL: order = {mbYes, mbNo, mbCancel}; break;
        case MB_YESNO: order = {mbYes, mbNo}; break;
        case MB_RETRYCANCEL: order = {mbRetry, mbCancel}; break;
        default: order = {mbOK}; break;
        }
        std::size_t k = 0;
        if ((req.flags & 0xF00) == MB_DEFBUTTON2) k = 1;
        if ((req.flags & 0xF00) == MB_DEFBUTTON3) k = 2;
        return ResultOf(order[k < order.size() ? k : 0]);
    }
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (req.buttons.Contains(b)) return ResultOf(b);
    for (unsigned bit = 1; bit <= mbHelp; bit <<= 1)
        if (req.buttons.Contains(static_cast<TMsgDlgBtn>(bit))) return ResultOf(static_cast<TMsgDlgBtn>(bit));
    return mrOk;
}

class ConsoleHost : public TDialogHost {
public:
    bool FileDialog(TOpenDialog&) override { return false; }
    bool PrintDialog(TPrintDialog&) override { return false; }
    int Message(const TMessageRequest& req) override {
        PrintLine(req.caption, req.text);
        return DefaultResult(req);
    }
    bool Input(const String&, const String&, String&) override { return false; }
    void RunModal(TForm& form) override {
        if (form.ModalResult == mrNone) form.ModalResult = mrCancel;
    }
    void Beep() override {}
    void Sleep(unsigned) override {}
    bool OpenURL(const String& address) override {
        PrintLine(Application->Title, "not opened without a display: " + address);
        return false;
    }
    void Print(const TPrintJob& job) override {
        PrintLine(Application->Title, "print job \"" + job.title + "\" dropped: no display");
    }
    void Help(const String& helpFile, int context) override {
        PrintLine(Application->Title, "help " + helpFile + " #" + std::to_string(context) + " not shown: no display");
    }
    void Notice(const String& text) override { PrintLine(Application->Title, text); }
    bool ScreenSeen() const override { return false; }
};

}   // namespace

std::unique_ptr<TDialogHost> MakeConsoleDialogHost() { return std::make_unique<ConsoleHost>(); }

bool RunsOffscreen() {
    px::EnsureGuiApp();
    return QGuiApplication::platformName() == "offscreen";
}
