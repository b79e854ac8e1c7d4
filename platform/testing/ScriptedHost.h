// Dialog host for tests: answers every modal interaction from a queue of expected interactions, in
// order, records everything that was asked, never waits, and reports an unexpected dialog through
// OnFailure (the test main turns it into a test failure) instead of hanging.
//
//   auto& host = px::test::Host();            // installed by the test main before every test
//   host.ExpectOpen("/tmp/a.pxv").ExpectMessage("Can not open").ExpectConfirm(mrYes);
//   ...run program code...
//   EXPECT_EQ(host.Log()[0].title, "Open");   // the test main checks that no answer is left unused
#pragma once

#include "Dialogs.h"

#include <deque>
#include <functional>

class TScriptedHost : public TDialogHost {
public:
    enum class Kind { Open, Save, PrintDialog, Message, Exception, Input, Modal, Print, Url, Help };

    // One recorded interaction.
    struct Entry {
        explicit Entry(Kind k = Kind::Message) : kind(k) {}
        Kind kind;
        String title;              // dialog title / message caption / modal form caption / print job title
        String text;               // message text, input prompt, URL
        String filter;             // file dialogs
        String fileName;           // file dialogs: the name the dialog was opened with; then the answer
        int answer = 0;            // modal result given
        TMessageRequest message;   // for message boxes
    };

    // ---- expectations (answered in order) ----
    // File dialogs; several names answer a multi-selection.
    TScriptedHost& ExpectOpen(const String& fileName, int filterIndex = 0);
    TScriptedHost& ExpectOpenMany(const std::vector<String>& fileNames);
    TScriptedHost& ExpectOpenCancel();
    TScriptedHost& ExpectSave(const String& fileName, int filterIndex = 0);
    TScriptedHost& ExpectSaveCancel();
    // The print dialog; confirmed, it sets the printer's resolution (dpi) as a chosen printer does.
    TScriptedHost& ExpectPrintDialog(bool print = true, int dotsPerInch = 600);
    // A message box with the answer (mrOk for plain messages); `contains` (if not empty) must be part
    // of the text. ExpectMessage accepts ShowMessage, MessageDlg and Application->MessageBox.
    TScriptedHost& ExpectMessage(const String& contains = "");
    TScriptedHost& ExpectConfirm(int answer, const String& contains = "");
    // The standard exception box.
    TScriptedHost& ExpectException(const String& contains = "");
    TScriptedHost& ExpectInput(const String& answer);
    TScriptedHost& ExpectInputCancel();
    // A form shown modally: fn interacts with it (sets controls, clicks buttons, sets ModalResult);
    // a form whose ModalResult is still mrNone afterwards is closed as by its close button (mrCancel).
    TScriptedHost& ExpectModal(std::function<void(TForm&)> fn = {}, const String& captionContains = "");

    // Answer message boxes without expectations (OK, or the first button offered); still recorded.
    bool AutoAnswerMessages = false;
    // Plays a program run without a display: ScreenSeen() answers false.
    bool ScreenUnseen = false;
    // What OpenURL answers: true as when the desktop has a program for the address.
    bool UrlOpens = true;

    // ---- what happened ----
    const std::vector<Entry>& Log() const { return log_; }
    std::vector<Entry> LogOf(Kind kind) const;
    int Beeps() const { return beeps_; }
    unsigned SleptMs() const { return sleptMs_; }                     // total of Sleep() calls
    const std::vector<String>& Notices() const { return notices_; }   // on-image notices, in order
    const std::vector<TPrintJob>& PrintJobs() const { return jobs_; }
    size_t Pending() const { return queue_.size(); }   // expectations not used yet
    String PendingDescription() const;
    void Clear();   // forgets expectations and records

    // Called with a description on every unexpected or mismatching interaction.
    std::function<void(const String&)> OnFailure;

    // ---- TDialogHost ----
    bool FileDialog(TOpenDialog& dlg) override;
    bool ScreenSeen() const override { return !ScreenUnseen; }
    bool PrintDialog(TPrintDialog& dlg) override;
    int Message(const TMessageRequest& req) override;
    bool Input(const String& caption, const String& prompt, String& value) override;
    void RunModal(TForm& form) override;
    void Beep() override { ++beeps_; }
    void Sleep(unsigned ms) override { sleptMs_ += ms; }
    bool OpenURL(const String& address) override;   // recorded; answers UrlOpens
    void Print(const TPrintJob& job) override;
    void Help(const String& helpFile, int context) override;
    void Notice(const String& text) override { notices_.push_back(text); }

private:
    struct Expectation {
        explicit Expectation(Kind k = Kind::Message) : kind(k) {}
        Kind kind;
        bool ok = true;   // answer with success (false: cancel)
        std::vector<String> files;
        int filterIndex = 0;
        int answer = 0;
        int dotsPerInch = 0;
        String contains;
        String input;
        std::function<void(TForm&)> modal;
    };
    bool Take(Kind kind, const String& what, Expectation& out);
    void Fail(const String& msg);
    std::deque<Expectation> queue_;
    std::vector<Entry> log_;
    std::vector<TPrintJob> jobs_;
    std::vector<String> notices_;
    int beeps_ = 0;
    unsigned sleptMs_ = 0;
};
