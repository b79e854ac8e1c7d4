/*
 * Implements a test dialog host that answers modal interactions from a first-in, first-out queue
 * of scripted expectations. Each Expect builder appends one Expectation and returns the host, so
 * calls can be chained. Each answering callback builds an Entry, takes the front expectation
 * through Take, applies it to the dialog, form or value, and appends the Entry to the log. A wrong
 * kind or text goes to Fail, which does not stop execution, and the callback then gives a
 * cancel-style answer. URL, print and help calls are only recorded and consume no expectation.
 */
#include "ScriptedHost.h"

#include "Printers.h"

#include "Forms.h"
#include "Graphics.h"

#include <cstdio>

namespace {
// Gives the names used in failure messages and PendingDescription; "?" is returned only for a
// value outside the enumerators.
const char* KindName(TScriptedHost::Kind k) {
    switch (k) {
    case TScriptedHost::Kind::Open: return "open dialog";
    case TScriptedHost::Kind::Save: return "save dialog";
    case TScriptedHost::Kind::PrintDialog: return "print dialog";
    case TScriptedHost::Kind::Message: return "message box";
    case TScriptedHost::Kind::Exception: return "exception box";
    case TScriptedHost::Kind::Input: return "input query";
    case TScriptedHost::Kind::Modal: return "modal form";
    case TScriptedHost::Kind::Print: return "print job";
    case TScriptedHost::Kind::Url: return "URL";
    case TScriptedHost::Kind::Help: return "help";
    }
    return "?";
}
}   // namespace

// A filterIndex of 0 leaves the dialog's FilterIndex unchanged, because FileDialog applies only
// positive values.
TScriptedHost& TScriptedHost::ExpectOpen(const String& fileName, int filterIndex) {
    Expectation e{Kind::Open};
    e.files = {fileName};
    e.filterIndex = filterIndex;
    queue_.push_back(std::move(e));
    return *this;
}
TScriptedHost& TScriptedHost::ExpectOpenMany(const std::vector<String>& fileNames) {
    Expectation e{Kind::Open};
    e.files = fileNames;
    queue_.push_back(std::move(e));
    return *this;
}
// ok is false and there are no files; FileDialog treats either condition as a cancel.
TScriptedHost& TScriptedHost::ExpectOpenCancel() {
    Expectation e{Kind::Open};
    e.ok = false;
    queue_.push_back(std::move(e));
    return *this;
}
TScriptedHost& TScriptedHost::ExpectSave(const String& fileName, int filterIndex) {
    Expectation e{Kind::Save};
    e.files = {fileName};
    e.filterIndex = filterIndex;
    queue_.push_back(std::move(e));
    return *this;
}
TScriptedHost& TScriptedHost::ExpectSaveCancel() {
    Expectation e{Kind::Save};
    e.ok = false;
    queue_.push_back(std::move(e));
    return *this;
}
// With print false the dialog is cancelled; dotsPerInch is applied only when it is confirmed.
TScriptedHost& TScriptedHost::ExpectPrintDialog(bool print, int dotsPerInch) {
    Expectation e{Kind::PrintDialog};
    e.ok = print;
    e.dotsPerInch = dotsPerInch;
    queue_.push_back(std::move(e));
    return *this;
}
// An answer of 0 tells Message to keep its default, so the box gets OK or its first offered
// button.
TScriptedHost& TScriptedHost::ExpectMessage(const String& contains) {
    Expectation e{Kind::Message};
    e.answer = 0;   // OK, or the first button offered
    e.contains = contains;
    queue_.push_back(std::move(e));
    return *this;
}
// A nonzero answer replaces the default; passing 0 behaves like ExpectMessage.
TScriptedHost& TScriptedHost::ExpectConfirm(int answer, const String& contains) {
    Expectation e{Kind::Message};
    e.answer = answer;
    e.contains = contains;
    queue_.push_back(std::move(e));
    return *this;
}
TScriptedHost& TScriptedHost::ExpectException(const String& contains) {
    Expectation e{Kind::Exception};
    e.contains = contains;
    queue_.push_back(std::move(e));
    return *this;
}
TScriptedHost& TScriptedHost::ExpectInput(const String& answer) {
    Expectation e{Kind::Input};
    e.input = answer;
    queue_.push_back(std::move(e));
    return *this;
}
TScriptedHost& TScriptedHost::ExpectInputCancel() {
    Expectation e{Kind::Input};
    e.ok = false;
    queue_.push_back(std::move(e));
    return *this;
}
TScriptedHost& TScriptedHost::ExpectModal(std::function<void(TForm&)> fn, const String& captionContains) {
    Expectation e{Kind::Modal};
    e.modal = std::move(fn);
    e.contains = captionContains;
    queue_.push_back(std::move(e));
    return *this;
}

// Copies the matching entries in log order; the result is empty when the kind never occurred.
std::vector<TScriptedHost::Entry> TScriptedHost::LogOf(Kind kind) const {
    std::vector<Entry> out;
    for (const Entry& e : log_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Lists the remaining expectations in queue order, e.g. an open of "a.pxv" followed by a message
// containing "x" gives: open dialog "a.pxv", message box containing "x".
String TScriptedHost::PendingDescription() const {
    String s;
    for (const Expectation& e : queue_) {
        if (!s.empty()) s += ", ";
        s += KindName(e.kind);
        if (!e.files.empty()) s += " \"" + e.files[0] + "\"";
        if (!e.contains.empty()) s += " containing \"" + e.contains + "\"";
        if (e.kind == Kind::Input && e.ok) s += " answering \"" + e.input + "\"";
    }
    return s;
}

// Leaves OnFailure, AutoAnswerMessages, ScreenUnseen and UrlOpens as they were set.
void TScriptedHost::Clear() {
    queue_.clear();
    log_.clear();
    jobs_.clear();
    notices_.clear();
    beeps_ = 0;
    sleptMs_ = 0;
}

// Returns normally, so each caller goes on and logs a cancel-style answer.
void TScriptedHost::Fail(const String& msg) {
    if (OnFailure) OnFailure(msg);
    else std::fprintf(stderr, "scripted dialog host: %s\n", msg.c_str());
}

// Only the front expectation can be used, so interactions must come in the scripted order. On a
// mismatch the expectation stays queued, e.g. a save dialog while an open is next reports
// "unexpected save dialog … (expected open dialog)".
bool TScriptedHost::Take(Kind kind, const String& what, Expectation& out) {
    if (queue_.empty() || queue_.front().kind != kind) {
        String next = queue_.empty() ? String("nothing") : String(KindName(queue_.front().kind));
        Fail(String("unexpected ") + KindName(kind) + " " + what + " (expected " + next + ")");
        return false;
    }
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool TScriptedHost::FileDialog(TOpenDialog& dlg) {
    // The dialog itself decides between save and open, so an ExpectOpen never answers a save
    // dialog.
    Kind kind = dlg.IsSaveDialog() ? Kind::Save : Kind::Open;
    Entry entry{kind};
    entry.title = dlg.Title;
    entry.filter = dlg.Filter;
    entry.fileName = dlg.FileName;
    Expectation e;
    // A failed Take, a scripted cancel or an empty file list all end as mrCancel.
    bool ok = Take(kind, "\"" + dlg.Title + "\" (" + dlg.Filter + ")", e) && e.ok && !e.files.empty();
    if (ok) {
        // The mismatch is reported, but every name is still added.
        if (e.files.size() > 1 && !dlg.Options.Contains(ofAllowMultiSelect))
            Fail("several files answered to a dialog without multi-selection: \"" + dlg.Title + "\"");
        // Each name passes through WithDefaultExt; FileName becomes the first resulting entry in
        // Files.
        for (const String& f : e.files) dlg.Files->Add(dlg.WithDefaultExt(f));
        dlg.FileName = dlg.Files->Get(0);
        if (e.filterIndex > 0) dlg.FilterIndex = e.filterIndex;
        entry.fileName = dlg.FileName;
        entry.answer = mrOk;
    } else {
        entry.answer = mrCancel;
    }
    log_.push_back(entry);
    return ok;
}

bool TScriptedHost::PrintDialog(TPrintDialog&) {
    Entry entry{Kind::PrintDialog};
    Expectation e;
    bool ok = Take(Kind::PrintDialog, "", e) && e.ok;
    // The resolution is not changed while the printer reports Printing().
    if (ok && !Printer()->Printing()) Printer()->SetResolution(e.dotsPerInch);
    entry.answer = ok ? mrOk : mrCancel;
    log_.push_back(entry);
    return ok;
}

int TScriptedHost::Message(const TMessageRequest& req) {
    Kind kind = req.kind == TMessageKind::Exception ? Kind::Exception : Kind::Message;
    Entry entry{kind};
    entry.title = req.caption;
    entry.text = req.text;
    entry.message = req;
    // The default answer: OK, else the first button offered.
    int def = mrOk;
    // Worked example: buttons {mbNo, mbCancel} give mrNo, because order checks Yes, then No, then
    // Cancel.
    if (!req.buttons.Contains(mbOK)) {
        const std::pair<TMsgDlgBtn, int> order[] = {{mbYes, mrYes},     {mbNo, mrNo},       {mbCancel, mrCancel},
                                                    {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}};
        for (auto [b, mr] : order)
            if (req.buttons.Contains(b)) {
                def = mr;
                break;
            }
    }
    int answer = def;
    // Auto-answering covers plain messages only, never exception boxes. It applies only when the
    // front expectation is not a message, so a scripted message is still consumed.
    if (kind == Kind::Message && AutoAnswerMessages && (queue_.empty() || queue_.front().kind != Kind::Message)) {
        entry.answer = answer;
        log_.push_back(entry);
        return answer;
    }
    Expectation e;
    if (Take(kind, "\"" + req.text + "\"", e)) {
        // On a text mismatch the failure is reported, but the expectation is still consumed and
        // its answer is used.
        if (!e.contains.empty() && req.text.find(e.contains) == String::npos)
            Fail(String(KindName(kind)) + " \"" + req.text + "\" does not contain \"" + e.contains + "\"");
        if (e.answer != 0) answer = e.answer;
    } else {
        // Unexpected: cancel where possible so the program goes its safe way.
        answer = req.buttons.Contains(mbCancel) ? mrCancel : req.buttons.Contains(mbNo) ? mrNo : def;
    }
    entry.answer = answer;
    log_.push_back(entry);
    return answer;
}

bool TScriptedHost::Input(const String& caption, const String& prompt, String& value) {
    Entry entry{Kind::Input};
    entry.title = caption;
    entry.text = prompt;
    entry.fileName = value;   // the value shown
    Expectation e;
    bool ok = Take(Kind::Input, "\"" + caption + "\" / \"" + prompt + "\"", e) && e.ok;
    if (ok) value = e.input;
    entry.answer = ok ? mrOk : mrCancel;
    log_.push_back(entry);
    return ok;
}

// The modal callback runs only when the front expectation is a modal one.
void TScriptedHost::RunModal(TForm& form) {
    Entry entry{Kind::Modal};
    entry.title = form.Caption;
    Expectation e;
    if (Take(Kind::Modal, "\"" + entry.title + "\"", e)) {
        if (!e.contains.empty() && entry.title.find(e.contains) == String::npos)
            Fail("modal form \"" + entry.title + "\" does not contain \"" + e.contains + "\"");
        if (e.modal) e.modal(form);
    }
    // The form may no longer be live after the callback, so this is checked before ModalResult is
    // read or set. A form left at mrNone counts as closed by its close button.
    if (Application->IsLiveForm(&form) && form.ModalResult == mrNone) form.ModalResult = mrCancel;
    entry.answer = Application->IsLiveForm(&form) ? form.ModalResult() : mrCancel;
    log_.push_back(entry);
}

bool TScriptedHost::OpenURL(const String& address) {
    Entry entry{Kind::Url};
    entry.text = address;
    log_.push_back(entry);
    return UrlOpens;
}

// The answer field holds the page count, and the job is appended to jobs_ for PrintJobs().
void TScriptedHost::Print(const TPrintJob& job) {
    Entry entry{Kind::Print};
    entry.title = job.title;
    entry.answer = int(job.pages.size());
    log_.push_back(entry);
    jobs_.push_back(job);
}

// The help file is stored in title and the context in answer.
void TScriptedHost::Help(const String& helpFile, int context) {
    Entry entry{Kind::Help};
    entry.title = helpFile;
    entry.answer = context;
    log_.push_back(entry);
}
