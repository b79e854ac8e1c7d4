#include "Dialogs.h"
#include "Printers.h"

#include "Forms.h"
#include "Graphics.h"
#include "QtGlue.h"
#include "QtWindows_p.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <QUrl>

#include <cstdio>
#include <utility>

namespace {
std::unique_ptr<TDialogHost>& HostSlot() {
    static std::unique_ptr<TDialogHost> h;
    return h;
}

String DlgCaption(TMsgDlgType t) {
    switch (t) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return Application->Title;
    }
}
}   // namespace

TDialogHost& DialogHost() {
    auto& h = HostSlot();
    if (!h) h = MakeQtDialogHost();
    return *h;
}

std::unique_ptr<TDialogHost> SetDialogHost(std::unique_ptr<TDialogHost> host) {
    auto old = std::move(HostSlot());
    HostSlot() = std::move(host);
    return old;
}

// ---- file dialogs ----

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner), Files(new TStrings) {}
TOpenDialog::~TOpenDialog() { delete Files; }

String TOpenDialog::WithDefaultExt(const String& name) const {
    if (DefaultExt.empty() || name.empty()) return name;
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.find_last_of('.');
    if (dot != String::npos && (slash == String::npos || dot > slash)) return name;
    const String suffix = DefaultSuffix();
    return suffix.empty() ? name : name + "." + suffix;
}

String TOpenDialog::DefaultSuffix() const {
    String s = DefaultExt;
    if (s.rfind("*", 0) == 0) s.erase(0, 1);
    if (s.rfind(".", 0) == 0) s.erase(0, 1);
    return s;
}

bool TOpenDialog::Execute() {
    Files->Clear();
    return DialogHost().FileDialog(*this);
}

bool TSaveDialog::Execute() {
    Files->Clear();
    return DialogHost().FileDialog(*this);
}

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) { Filter = "Bitmaps (*.bmp)|*.bmp"; }

TSavePictureDialog::TSavePictureDialog(TComponent* AOwner) : TSaveDialog(AOwner) { Filter = "Bitmaps (*.bmp)|*.bmp"; }

bool TPrintDialog::Execute() { return DialogHost().PrintDialog(*this); }

// ---- messages ----

void ShowMessage(const String& text) {
    TMessageRequest req;
    req.kind = TMessageKind::Message;
    req.caption = Application->Title;
    req.text = text;
    req.type = mtCustom;
    req.buttons = mbOK;
    DialogHost().Message(req);
}

int MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    TMessageRequest req;
    req.kind = TMessageKind::MessageDlg;
    req.caption = DlgCaption(type);
    req.text = text;
    req.type = type;
    req.buttons = buttons.bits ? buttons : TMsgDlgButtons(mbOK);
    req.helpContext = helpContext;
    return DialogHost().Message(req);
}

bool InputQuery(const String& caption, const String& prompt, String& value) {
    return DialogHost().Input(caption, prompt, value);
}

String InputBox(const String& caption, const String& prompt, const String& defaultValue) {
    String v = defaultValue;
    return InputQuery(caption, prompt, v) ? v : defaultValue;
}

void Beep() { DialogHost().Beep(); }
void Notice(const String& text) { DialogHost().Notice(text); }
bool ScreenSeen() { return DialogHost().ScreenSeen(); }

bool UseConsoleHostWhenOffscreen() {
    if (HostSlot() || !RunsOffscreen()) return false;
    HostSlot() = MakeConsoleDialogHost();
    return true;
}
void Sleep(unsigned ms) { DialogHost().Sleep(ms); }
bool OpenURL(const String& address) { return DialogHost().OpenURL(address); }

// ---------------------------------------------------------------------------------------------
// The Qt host: real dialogs.

namespace {

// "desc|*.a;*.b|desc2|*.c" -> {"desc (*.a *.b)", "desc2 (*.c)"}
QStringList QtFilters(const String& filter) {
    QStringList parts = px::QStr(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pats = parts[i + 1];
        pats.replace(';', ' ');
        const QString tail = "(" + pats + ")";
        // a description that already ends with its patterns is shown as it is
        out << (parts[i].trimmed().endsWith(tail) ? parts[i] : parts[i] + " " + tail);
    }
    return out;
}

QWidget* ActiveWindowWidget() {
    for (TForm* f : Application->Forms())
        if (f->Active()) return f->Widget();
    return nullptr;
}

// Takes a closed dialog off the screen and lets the windows under it repaint before the program goes
// on: a long task right after the dialog would otherwise leave the dialog's image on them.
void RemoveFromScreen(QDialog& d) {
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)   // e.g. the file name completion
        QApplication::activePopupWidget()->close();
    d.hide();
    QGuiApplication::sync();
}

// Runs a dialog of the host modally: above every window of the program, the stay-on-top tool windows
// too (the dialogs it opens itself are its transients and come above it), centred over the active
// window and kept on its screen (QDialog's placing); off the screen again when the call returns.
int ExecOnTop(QDialog& d) {
    d.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int result = d.exec();
    RemoveFromScreen(d);
    return result;
}

// The width at which the window manager shows a dialog's whole title: the title in the bold window
// font beside the title bar's icon and three buttons and the label's padding (together about 115
// pixels on a common desktop theme, which cuts a title short well before the label is full); at most
// the screen's width with the frame (the one of the window it shows over, when its own is not known yet).
int TitleFitWidth(const QWidget& d) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    const int room = 4 * (fm.height() + 10) + 32;
    const int need = fm.horizontalAdvance(d.windowTitle()) + room;
    const QScreen* screen = d.screen() ? d.screen() : QGuiApplication::primaryScreen();
    if (!screen) return need;
    const QWidget* framed = d.parentWidget() ? d.parentWidget()->window() : &d;
    const int frame =
        std::max(d.frameGeometry().width() - d.width(), framed->frameGeometry().width() - framed->width());
    return std::min(need, screen->availableGeometry().width() - frame);
}

// A message or input box no narrower than its title needs: when it first shows, before the window
// manager sees it, its layout gets a strut of that width, so every later layout of the box (a message
// box fixes its size to its layout whenever it lays itself out) keeps the width.
template <class Box>
class TitledBox : public Box {
public:
    using Box::Box;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Show && !strut_)
            if (QLayout* l = this->layout()) {
                const QMargins m = l->contentsMargins();
                strut_ = new QSpacerItem(TitleFitWidth(*this) - m.left() - m.right(), 0, QSizePolicy::Fixed);
                if (auto* grid = qobject_cast<QGridLayout*>(l)) grid->addItem(strut_, grid->rowCount(), 0, 1, -1);
                else l->addItem(strut_);
                l->activate();   // the box takes the width now
            }
        return Box::event(e);
    }

private:
    QSpacerItem* strut_ = nullptr;   // owned by the layout
};

class QtHost : public TDialogHost {
public:
    bool FileDialog(TOpenDialog& dlg) override {
        const px::VectorStateGuard clean;
        px::EnsureGuiApp();
        QFileDialog d(ActiveWindowWidget(), px::QStr(dlg.Title));
        d.setOption(QFileDialog::DontUseNativeDialog);   // a desktop's own dialog would not stay on top
        QStringList filters = QtFilters(dlg.Filter);
        if (!filters.isEmpty()) {
            d.setNameFilters(filters);
            int fi = dlg.FilterIndex;
            if (fi >= 1 && fi <= filters.size()) d.selectNameFilter(filters[fi - 1]);
        }
        if (!dlg.InitialDir.empty()) d.setDirectory(px::QStr(dlg.InitialDir));
        if (!dlg.DefaultSuffix().empty()) d.setDefaultSuffix(px::QStr(dlg.DefaultSuffix()));
        if (!dlg.FileName.empty()) d.selectFile(px::QStr(dlg.FileName));
        if (dlg.IsSaveDialog()) {
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setFileMode(QFileDialog::AnyFile);
            if (!dlg.Options.Contains(ofOverwritePrompt)) d.setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            d.setAcceptMode(QFileDialog::AcceptOpen);
            // a name that does not exist may be typed unless the file must exist
            d.setFileMode(dlg.Options.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                          : dlg.Options.Contains(ofFileMustExist)  ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
        }
        if (ExecOnTop(d) != QDialog::Accepted) return false;
        QStringList files = d.selectedFiles();
        if (files.isEmpty()) return false;
        for (const QString& f : files) dlg.Files->Add(px::Str(f));
        dlg.FileName = px::Str(files.first());
        int idx = filters.indexOf(d.selectedNameFilter());
        if (idx >= 0) dlg.FilterIndex = idx + 1;
        return true;
    }

    bool PrintDialog(TPrintDialog&) override {
        const px::VectorStateGuard clean;
        px::EnsureGuiApp();
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog d(&printer, ActiveWindowWidget());
        if (ExecOnTop(d) != QDialog::Accepted) return false;
        // The next job goes where the user chose: a printer, or a PDF file ("Print to File"), with
        // pages at that printer's resolution (within the printer object's limits).
        chosenPrinter_ = printer.printerName();
        chosenFile_ = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
        if (!Printer()->Printing()) Printer()->SetResolution(printer.resolution());
        return true;
    }

    int Message(const TMessageRequest& req) override {
        const px::VectorStateGuard clean;
        px::EnsureGuiApp();
        TitledBox<QMessageBox> box(ActiveWindowWidget());
        box.setWindowTitle(px::QStr(req.caption));
        box.setText(px::QStr(req.text));
        switch (req.type) {
        case mtWarning: box.setIcon(QMessageBox::Warning); break;
        case mtError: box.setIcon(QMessageBox::Critical); break;
        case mtInformation: box.setIcon(QMessageBox::Information); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct B {
            TMsgDlgBtn b;
            QMessageBox::StandardButton q;
            int mr;
        };
        const B map[] = {{mbYes, QMessageBox::Yes, mrYes},
                         {mbNo, QMessageBox::No, mrNo},
                         {mbOK, QMessageBox::Ok, mrOk},
                         {mbCancel, QMessageBox::Cancel, mrCancel},
                         {mbAbort, QMessageBox::Abort, mrAbort},
                         {mbRetry, QMessageBox::Retry, mrRetry},
                         {mbIgnore, QMessageBox::Ignore, mrIgnore},
                         {mbAll, QMessageBox::YesAll, mrAll},
                         {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
                         {mbYesToAll, QMessageBox::YesToAll, mrYesToAll}};
        QMessageBox::StandardButtons buttons;
        for (const B& b : map)
            if (req.buttons.Contains(b.b)) buttons |= b.q;
        if (!buttons) buttons = QMessageBox::Ok;
        box.setStandardButtons(buttons);
        int defIndex = (req.flags & MB_DEFBUTTON3) ? 2 : (req.flags & MB_DEFBUTTON2) ? 1 : 0;
        int n = 0;
        for (const B& b : map)
            if (buttons & b.q) {
                if (n++ == defIndex) box.setDefaultButton(b.q);
            }
        const auto r = static_cast<QMessageBox::StandardButton>(ExecOnTop(box));
        for (const B& b : map)
            if (b.q == r) return b.mr;
        return req.buttons.Contains(mbCancel) ? mrCancel : req.buttons.Contains(mbNo) ? mrNo : mrOk;
    }

    bool Input(const String& caption, const String& prompt, String& value) override {
        const px::VectorStateGuard clean;
        px::EnsureGuiApp();
        TitledBox<QInputDialog> d(ActiveWindowWidget());
        d.setInputMode(QInputDialog::TextInput);
        d.setWindowTitle(px::QStr(caption));
        d.setLabelText(px::QStr(prompt));
        d.setTextValue(px::QStr(value));
        if (ExecOnTop(d) != QDialog::Accepted) return false;
        value = px::Str(d.textValue());
        return true;
    }

    void RunModal(TForm& form) override {
        const px::VectorStateGuard clean;
        QEventLoop loop;
        auto* impl = form.impl();
        QEventLoop* outer = impl->modalLoop;
        impl->modalLoop = &loop;
        // Above the stay-on-top tool windows while it is modal, as the host's dialogs: the window
        // manager is told on the shown window (no new mapping), and its own style comes back after.
        QWindow* shown = impl->window ? impl->window->windowHandle() : nullptr;
        const Qt::WindowFlags own = shown ? shown->flags() : Qt::WindowFlags();
        if (shown) shown->setFlags(own | Qt::WindowStaysOnTopHint);
        if (form.ModalResult() == mrNone) loop.exec();
        if (Application->IsLiveForm(&form)) {
            impl->modalLoop = outer;
            if (shown && impl->window && impl->window->windowHandle() == shown) shown->setFlags(own);
        }
    }

    void Beep() override {
        px::EnsureGuiApp();
        QApplication::beep();
    }
    void Sleep(unsigned ms) override { QThread::msleep(ms); }
    bool OpenURL(const String& address) override {
        px::EnsureGuiApp();
        return QDesktopServices::openUrl(QUrl::fromUserInput(px::QStr(address)));
    }

    // Prints the page images; without a printer the pages go to "<title>.pdf" in the working folder.
    void Print(const TPrintJob& job) override {
        const px::VectorStateGuard clean;
        px::EnsureGuiApp();
        QPrinter printer(QPrinter::HighResolution);
        const QString chosenPrinter = std::exchange(chosenPrinter_, QString());
        const QString chosenFile = std::exchange(chosenFile_, QString());
        if (!chosenFile.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(chosenFile);
        } else if (!chosenPrinter.isEmpty() && !QPrinterInfo::printerInfo(chosenPrinter).isNull()) {
            printer.setPrinterName(chosenPrinter);
        } else if (QPrinterInfo::availablePrinters().isEmpty()) {
            QString name = px::QStr(job.title.empty() ? String("print") : job.title);
            name.replace(QRegularExpression("[^A-Za-z0-9_.-]"), "_");
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QDir::current().filePath(name + ".pdf"));
        }
        printer.setDocName(px::QStr(job.title));
        if (job.dotsPerInch > 0) printer.setResolution(job.dotsPerInch);
        QPainter p;
        if (!p.begin(&printer)) return;
        bool first = true;
        for (const auto& page : job.pages) {
            if (!first) printer.newPage();
            first = false;
            QImage img = px::BitmapToImage(*page);
            QRect r = p.viewport();
            QSize s = img.size().scaled(r.size(), Qt::KeepAspectRatio);
            p.setViewport(r.x(), r.y(), s.width(), s.height());
            p.setWindow(img.rect());
            p.drawImage(0, 0, img);
            p.setViewport(r);
        }
        p.end();
    }

    void Help(const String& helpFile, int context) override {
        std::fprintf(stderr, "help requested: %s, context %d\n", helpFile.c_str(), context);
    }

private:
    QString chosenPrinter_, chosenFile_;   // of the last confirmed print dialog, for the next job
};

}   // namespace

std::unique_ptr<TDialogHost> MakeQtDialogHost() { return std::make_unique<QtHost>(); }
