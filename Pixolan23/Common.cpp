/*
 * Runs the import dialog. Its edits hold the frame size, the frame interval, the scales and the
 * RAW offsets; each value is checked on exit against the pximport refusal rules and stored in prm
 * or in an int member. GO picks one of four imports by the mode list's index. Modes 0 to 2 open a
 * replacement output through OpenOutput, hold a Run while frames are read into the main window's
 * greenOutBuf and written by PutFrame, and end with FinishOutput; mode 3 writes joined bitmaps
 * instead. Esc sets cancel through the form's key preview, and the flag is read after each frame
 * once ProcessMessages has let the key arrive.
 */
#include "Common.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <memory>

#include "Graphics.h"
#include "OpenFile.h"
#include "SysUtils.h"
#include "main.h"

TComForm* ComForm = nullptr;

namespace {

// The order is the ItemIndex order GoBtClick dispatches on: 0 FromOneRAW, 1 FromRAWfiles, 2
// FromBMPfiles, 3 FuseBMPfiles. Index 2 also disables the size fields.
constexpr const char* kModes[] = {"One RAW data file", "Sequence of RAW files", "Sequence of BMP files",
                                  "Fuze BMP files"};

// A scale as decimal text: the shortest text of the stored 32-bit value (0.1, not 0.100000001490116).
String ScaleText(float v) {
    char buf[32];
    // to_chars gives the shortest text that reads back to the same float. Parsing that text as a
    // double lets FloatToStr print 0.1 rather than the float's full double expansion; if the parse
    // fails, v itself is formatted.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return FloatToStr(StrToFloatDef(std::string(buf, r.ptr), v));
}

}   // namespace

// An import in progress: GO, Close, the mode list and the value controls are locked meanwhile, so a
// second import cannot start inside the first nor the dialog close under it.
class TComForm::Run {
public:
    // Setting importing_ blocks GoBtClick, CloseBtClick and FormCloseQuery. Clearing cancel keeps
    // an Esc pressed before this import from stopping it.
    explicit Run(TComForm& f) : f_(f) {
        f_.importing_ = true;
        f_.cancel = false;
        Lock(false);
    }
    ~Run() {
        f_.importing_ = false;
        Lock(true);
        // Lock(true) enables Width and Height in every mode, so the BMP-sequence rule that
        // disables them has to be applied again.
        f_.ApplyModeToSizeFields();
    }
    // A copy would unlock the dialog when it is destroyed while the original import still runs.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    void Lock(bool enabled) {
        for (TControl* c : std::initializer_list<TControl*>{f_.GoBt, f_.CloseBt, f_.TypeComBox, f_.WidthEdit,
                                                            f_.HeightEdit, f_.TmIntEdit, f_.ScaleXEdit, f_.ScaleYEdit,
                                                            f_.OffsetEdit, f_.HeaderEdit, f_.BytesChBox, f_.LEorderBox})
            c->Enabled = enabled;
    }
    TComForm& f_;
};

// The output record of modes 0 to 2: written beside the target and put in place when the import ends.
struct TComForm::Output {
    // Opened by OpenOutput and put in place by FinishOutput through Commit, or through CommitFirst
    // after a failed write.
    px::FileReplacer file;
    // Set from ftello after each successful fflush in PutFrame, so it counts only the frames
    // before any failed write.
    std::int64_t flushedBytes = 0;   // bytes of the frames known to be on disk
    bool writeFailed = false;
};

TComForm::TComForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan";
    HelpContext = 10025;
    BorderStyle = bsDialog;
    BorderIcons = TBorderIcons(biSystemMenu);
    FormStyle = fsStayOnTop;
    Position = poScreenCenter;
    ClientWidth = 430;
    ClientHeight = 250;
    KeyPreview = true;   // Esc anywhere in the dialog stops a running import

    // These defaults must be set before the edits are made, because the edits take their first
    // text from them.
    prm.width = 768;
    prm.height = 576;
    prm.exposureMs = 40;
    prm.X_nm_pix = 100.0f;
    prm.Y_nm_pix = 100.0f;
    prm.gain = 1;
    prm.reserve = 1;
    prm.bitsPix = 8;
    prm.bin = 1;

    TypeLab = new TLabel(this);
    TypeLab->Caption = "Import data from";
    TypeLab->SetBounds(8, 8, 200, 16);
    TypeComBox = new TComboBox(this);
    TypeComBox->SetBounds(8, 24, 200, 21);
    TypeComBox->Text = kModes[0];   // shown before the items exist, so no item is selected
    for (const char* m : kModes) TypeComBox->Items->Add(m);
    TypeComBox->OnChange = Handler(this, &TComForm::TypeComBoxChange);

    // Any typing turns the edit's text red, marking it as not yet stored; CheckField and
    // ShowStored turn it black again.
    auto makeEdit = [this](int left, int top, const char* label, const String& text) {
        auto* e = new TEdit(this);
        e->SetBounds(left, top, 64, 21);
        e->Text = text;
        EditLabel(e, label);
        e->OnChange = [e](TObject*) { e->Font->Color = TColor(255); };
        return e;
    };
    WidthEdit = makeEdit(8, 72, "Width", IntToStr(prm.width));
    HeightEdit = makeEdit(80, 72, "Height", IntToStr(prm.height));
    PixLab = new TLabel(this);
    PixLab->Caption = "(in pixels)";
    PixLab->SetBounds(150, 75, 70, 16);
    // timeInterval starts at 40 from its member initializer.
    TmIntEdit = makeEdit(8, 116, "Time Interval between frames", IntToStr(timeInterval));
    MsLab = new TLabel(this);
    MsLab->Caption = "(milliseconds)";
    MsLab->SetBounds(80, 119, 90, 16);
    ScaleXEdit = makeEdit(8, 160, "X scale", ScaleText(prm.X_nm_pix));
    ScaleYEdit = makeEdit(80, 160, "Y scale", ScaleText(prm.Y_nm_pix));
    NmLab = new TLabel(this);
    NmLab->Caption = "(nm/pixel)";
    NmLab->SetBounds(150, 163, 70, 16);
    BytesChBox = new TCheckBox(this);
    BytesChBox->Caption = "2 bytes per pixel";
    BytesChBox->SetBounds(8, 192, 150, 17);
    OffsetEdit = makeEdit(240, 72, "Offset ", "0");
    HeaderEdit = makeEdit(240, 116, "Frame Header ", "0");
    LEorderBox = new TCheckBox(this);
    LEorderBox->Caption = "Little-Endian byte order";
    LEorderBox->SetBounds(240, 192, 180, 17);
    GoBt = new TButton(this);
    GoBt->Caption = "GO";
    GoBt->SetBounds(340, 22, 75, 25);
    GoBt->OnClick = Handler(this, &TComForm::GoBtClick);
    CloseBt = new TButton(this);
    CloseBt->Caption = "Close";
    CloseBt->SetBounds(340, 218, 75, 25);
    CloseBt->OnClick = Handler(this, &TComForm::CloseBtClick);
    ProgLab = new TLabel(this);
    ProgLab->SetBounds(8, 224, 200, 16);

    // Leaving a field, Enter, and Esc (after the stored value is put back) validate; Offset and Frame
    // Header keep their text on Esc.
    struct Field {
        TEdit* edit;
        void (TComForm::*exit)(TObject*);
        bool escRestores;
    };
    const Field fields[] = {
        {WidthEdit, &TComForm::WidthEditExit, true},   {HeightEdit, &TComForm::HeightEditExit, true},
        {TmIntEdit, &TComForm::TmIntEditExit, true},   {ScaleXEdit, &TComForm::ScaleXEditExit, true},
        {ScaleYEdit, &TComForm::ScaleYEditExit, true}, {OffsetEdit, &TComForm::OffsetEditExit, false},
        {HeaderEdit, &TComForm::HeaderEditExit, false}};
    // Each field validates on leaving and on Enter; Esc validates only for fields that restore
    // their stored text first.
    for (const Field& fd : fields) {
        fd.edit->OnExit = Handler(this, fd.exit);
        // fd is captured by value because the fields array is destroyed when the constructor
        // returns.
        fd.edit->OnKeyDown = [this, fd](TObject* s, WORD& key, TShiftState) {
            if (key == VK_RETURN) {
                (this->*fd.exit)(s);
            } else if (key == VK_ESCAPE && fd.escRestores) {
                // The stored value is put back before the exit handler runs, so the handler
                // re-reads it rather than the typed text.
                fd.edit->Text = StoredText(fd.edit);
                (this->*fd.exit)(s);
            }
        };
    }

    OpenRawDlg = new TOpenDialog(this);
    OpenRawDlg->Filter = "RAW data file|*.*";
    OpenRawDlg->DefaultExt = "*.*";
    OpenBmpDlg = new TOpenPictureDialog(this);
    OpenBmpDlg->Filter = "Bitmaps (*.bmp)|*.bmp";
    OpenBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg = new TSavePictureDialog(this);
    SaveBmpDlg->Filter = "Windows Bitmap (*.bmp) (24 bit/pix)|*.bmp";
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Options << ofOverwritePrompt;

    OnClose = Handler(this, &TComForm::FormClose);
    OnCloseQuery = Handler(this, &TComForm::FormCloseQuery);
    OnKeyPress = Handler(this, &TComForm::FormKeyPress);
    // The list hides only some controls; the Offset and Frame Header edits, the byte-order box and
    // the progress label keep their visibility until MakeVisual or FormClose changes the others.
    ImportControls(false);
}

TLabel* TComForm::EditLabel(TEdit* edit, const char* text) {
    auto* l = new TLabel(this);
    l->Caption = text;
    // The label sits 16 px above its edit and is 8 px per character plus 8 wide; "Width" gives 48
    // px.
    l->SetBounds(edit->Left, edit->Top - 16, 8 * int(std::strlen(text)) + 8, 16);
    return l;
}

void TComForm::ShowStored(TEdit* edit, const String& text) {
    edit->Text = text;
    edit->Font->Color = clBlack;
}

void TComForm::ImportControls(bool visible) {
    for (TControl* c :
         std::initializer_list<TControl*>{WidthEdit, HeightEdit, ScaleXEdit, ScaleYEdit, TmIntEdit, TypeLab, MsLab,
                                          NmLab, PixLab, BytesChBox, TypeComBox, GoBt, CloseBt})
        c->Visible = visible;
}

void TComForm::MakeVisual() {
    ImportControls(true);
    Caption = "Pixolan - Import Data";
    ProgLab->Caption = "";
    ProgLab->Top = 224;
    // The value edits start black, as no text is pending yet.
    for (TEdit* e : {WidthEdit, HeightEdit, TmIntEdit, ScaleXEdit, ScaleYEdit}) e->Font->Color = clBlack;
    MainForm->SaveDlg->Title = "Save as PXV Data File";
}

void TComForm::FormClose(TObject*, TCloseAction&) {
    ImportControls(false);
    Caption = "Pixolan";
}

void TComForm::FormCloseQuery(TObject*, bool& CanClose) {
    // A close request during an import is refused, so the Output and the Run are never destroyed
    // under a running loop.
    if (importing_) CanClose = false;
}

void TComForm::CloseBtClick(TObject*) {
    if (!importing_) Close();
}

void TComForm::FormKeyPress(TObject*, char& Key) {
    // Outside an import the flag stays set harmlessly, because the next Run clears it.
    if (Key == char(VK_ESCAPE)) cancel = true;
}

void TComForm::ApplyModeToSizeFields() {
    // Index 2, the BMP sequence, takes its size from each picture, so the size fields are
    // disabled; index 3 leaves them enabled.
    const bool bmp = TypeComBox->ItemIndex == 2;
    WidthEdit->Enabled = !bmp;
    HeightEdit->Enabled = !bmp;
}

void TComForm::TypeComBoxChange(TObject*) { ApplyModeToSizeFields(); }

void TComForm::GoBtClick(TObject*) {
    // GO is already disabled by Run; this also covers a click handled during ProcessMessages.
    if (importing_) return;
    MainForm->dr_rect = false;
    // The mode box shows text before any item is selected, so ItemIndex can be -1; GO then does
    // nothing.
    switch (TypeComBox->ItemIndex) {
    case 0: FromOneRAW(); break;
    case 1: FromRAWfiles(); break;
    case 2: FromBMPfiles(); break;
    case 3: FuseBMPfiles(); break;
    default: break;
    }
}

// ---- field validation ----

// The member a field stands for, as the field shows it.
String TComForm::StoredText(TEdit* e) const {
    // OffsetEdit and the last line cover the two integer RAW fields; any other edit gets header's
    // text.
    if (e == WidthEdit) return IntToStr(prm.width);
    if (e == HeightEdit) return IntToStr(prm.height);
    if (e == TmIntEdit) return IntToStr(timeInterval);
    if (e == ScaleXEdit) return ScaleText(prm.X_nm_pix);
    if (e == ScaleYEdit) return ScaleText(prm.Y_nm_pix);
    if (e == OffsetEdit) return IntToStr(offset);
    return IntToStr(header);
}

// A refused value: its message and the member's value shown again; else stored. The text turns black.
void TComForm::CheckField(TEdit* e, const char* refusal, const std::function<void()>& store) {
    // A null refusal means the value passed and is stored.
    if (refusal) {
        ShowMessage(refusal);
        e->Text = StoredText(e);
    } else {
        store();
    }
    e->Font->Color = clBlack;
}

void TComForm::WidthEditExit(TObject*) {
    const int v = pximport::FieldInt(WidthEdit->Text, 100);
    // The width's refusal also receives the current height, so the check can depend on both. The
    // lambda captures v by reference and runs inside CheckField, while v still exists.
    CheckField(WidthEdit, pximport::WidthRefusal(v, prm.height), [&] { prm.width = v; });
}

void TComForm::HeightEditExit(TObject*) {
    const int v = pximport::FieldInt(HeightEdit->Text, 100);
    CheckField(HeightEdit, pximport::HeightRefusal(prm.width, v), [&] { prm.height = v; });
}

void TComForm::TmIntEditExit(TObject*) {
    const int v = pximport::FieldInt(TmIntEdit->Text, 100);
    CheckField(TmIntEdit, pximport::IntervalRefusal(v), [&] { timeInterval = v; });
}

void TComForm::ScaleXEditExit(TObject*) {
    const double v = pximport::FieldDecimal(ScaleXEdit->Text, 0.0);
    // The scale is narrowed to float on storing, so StoredText later shows the float's shortest
    // text.
    CheckField(ScaleXEdit, pximport::ScaleXRefusal(v), [&] { prm.X_nm_pix = static_cast<float>(v); });
}

void TComForm::ScaleYEditExit(TObject*) {
    const double v = pximport::FieldDecimal(ScaleYEdit->Text, 0.0);
    CheckField(ScaleYEdit, pximport::ScaleYRefusal(v), [&] { prm.Y_nm_pix = static_cast<float>(v); });
}

void TComForm::OffsetEditExit(TObject*) {
    const int v = pximport::FieldInt(OffsetEdit->Text, 0);
    CheckField(OffsetEdit, pximport::OffsetRefusal(v), [&] { offset = v; });
}

void TComForm::HeaderEditExit(TObject*) {
    const int v = pximport::FieldInt(HeaderEdit->Text, 0);
    CheckField(HeaderEdit, pximport::HeaderRefusal(v), [&] { header = v; });
}

// ---- common steps of the record-making modes ----

bool TComForm::OpenOutput(Output& out) {
    TSaveDialog* dlg = MainForm->SaveDlg;
    dlg->Title = "Save as PXV Data File";
    // A cancelled save dialog leaves nothing opened and the import does not start.
    if (!dlg->Execute()) return false;
    if (out.file.Open(dlg->FileName) != px::ReplaceStatus::Ok) {
        ShowMessage("PXV File Open Error!");
        return false;
    }
    return true;
}

// k frames written; 0 empties the label.
void TComForm::ShowProgress(int k) {
    ProgLab->Caption = k > 0 ? IntToStr(k) + " frames written" : String();
    ProgLab->Repaint();
}

// Writes the frame in greenOutBuf as import frame k (from 1); false when the import is to end: a time
// stamp that does not fit, a failed write (both with a message) or a stop request.
bool TComForm::PutFrame(Output& out, int k) {
    // FrameTimeMs returns no value when frame k's time does not fit. The message computes
    // timeInterval · k in long long: at 100 ms, frame 5 reports 500 ms and says 4 frames were
    // kept.
    const auto t = pximport::FrameTimeMs(timeInterval, k);
    if (!t) {
        ShowMessage("Frame times from " + IntToStr(static_cast<long long>(timeInterval) * k) +
                    " ms do not fit the record: the import ends after " + IntToStr(k - 1) + " frames");
        return false;
    }
    // Each frame's header gets its own time just before it is written.
    prm.frTimeMs = *t;
    std::FILE* f = out.file.File();
    // Flushing after every frame makes flushedBytes a count of bytes known to be on disk.
    // writeFailed makes FinishOutput keep only those bytes.
    if (!MainForm->WriteFrame(prm, addPrm, f) || std::fflush(f) != 0) {
        out.writeFailed = true;
        ShowMessage("File write ERROR");
        return false;
    }
    out.flushedBytes = ::ftello(f);
    ShowProgress(k);
    // Lets the Esc key press reach FormKeyPress. A stop request ends the loop after this frame,
    // which is kept.
    Application->ProcessMessages();
    return !cancel;
}

// Puts the record in place: on a failed write with the frames written before it.
void TComForm::FinishOutput(Output& out) {
    // After a failed write only the first flushedBytes bytes go in place; otherwise the whole file
    // does.
    const px::ReplaceStatus s = out.writeFailed ? out.file.CommitFirst(out.flushedBytes) : out.file.Commit();
    if (s != px::ReplaceStatus::Ok) ShowMessage("File write ERROR");
}

namespace {

// The frame geometry of the imported frames on the main window (its writer mirrors with it).
void SetMainFrameSize(int w, int h) {
    MainForm->sizeX = w;
    MainForm->sizeY = h;
    // sizeXY is the pixel count of one frame.
    MainForm->sizeXY = w * h;
}

}   // namespace

// The header of frames of the dialog's size.
void TComForm::PrepareRawHeader() {
    // frSize is the pixel count each read fills in greenOutBuf.
    prm.frSize = prm.width * prm.height;
    prm.params = 0;
    prm.addInfo = 0;
    SetMainFrameSize(prm.width, prm.height);
}

// ---- mode 0: one RAW file ----

void TComForm::FromOneRAW() {
    // Clears the count left from an earlier import.
    ShowProgress(0);
    if (!OpenRawDlg->Execute()) return;
    // The source is opened before the output dialog, so a RAW file that cannot be opened never
    // asks for a target.
    const px::UniqueFile src = px::OpenFile(OpenRawDlg->FileName, "rb");
    if (!src) {
        ShowMessage("RAW File Open Error!");
        return;
    }
    Output out;
    if (!OpenOutput(out)) return;
    // Run starts only after both files are open, so an early return leaves the dialog unlocked.
    Run run(*this);
    PrepareRawHeader();
    // Unchecked "2 bytes" means one byte per pixel; checked, the Little-Endian box chooses the
    // byte order.
    const pximport::RawPixels layout = !BytesChBox->Checked  ? pximport::RawPixels::OneByte
                                       : LEorderBox->Checked ? pximport::RawPixels::TwoBytesLittleEndian
                                                             : pximport::RawPixels::TwoBytesBigEndian;
    std::vector<std::uint8_t> scratch;
    const auto pixels = static_cast<std::size_t>(prm.frSize);
    // Frames are numbered from 1 because PutFrame derives each frame's time from k.
    for (int j = 1; j <= pximport::kMaxImportFrames; ++j) {
        // offset is skipped once before frame 1, header before every frame. With offset 512 and
        // header 32, frame 1 skips 544 bytes and each later frame 32.
        const std::int64_t skip = (j == 1 ? std::int64_t(offset) : 0) + header;
        // A frame that cannot be read ends the loop; the frames already written are still
        // committed.
        if (!pximport::ReadRawFrame(src.get(), skip, layout, pixels, MainForm->greenOutBuf.get(), scratch)) break;
        if (!PutFrame(out, j)) break;
    }
    FinishOutput(out);
}

// ---- mode 1: a sequence of RAW files ----

void TComForm::FromRAWfiles() {
    ShowProgress(0);
    if (!OpenRawDlg->Execute()) return;
    Output out;
    if (!OpenOutput(out)) return;
    const pximport::NumberedName name = pximport::SplitNumberedName(OpenRawDlg->FileName);
    ShowMessage(name.ext);
    Run run(*this);
    PrepareRawHeader();
    // In this mode the exposure is set to the interval, and the frame origin is set to 0, 0.
    prm.exposureMs = timeInterval;
    prm.left = 0;
    prm.top = 0;
    // Two-byte pixels are always read little-endian here; the byte-order box is not consulted.
    const pximport::RawPixels layout =
        BytesChBox->Checked ? pximport::RawPixels::TwoBytesLittleEndian : pximport::RawPixels::OneByte;
    std::vector<std::uint8_t> scratch;
    const auto pixels = static_cast<std::size_t>(prm.frSize);
    for (int k = 1; k <= pximport::kMaxImportFrames; ++k) {
        // NumberedFileName(name, k - 1) names the k-th file of the sequence. An empty name or a
        // file that cannot be opened ends the sequence normally.
        const std::string file = pximport::NumberedFileName(name, k - 1);
        if (file.empty()) break;
        const px::UniqueFile src = px::OpenFile(file, "rb");
        if (!src) break;
        if (!pximport::ReadRawFrame(src.get(), 0, layout, pixels, MainForm->greenOutBuf.get(), scratch)) break;
        if (!PutFrame(out, k)) break;
    }
    FinishOutput(out);
    MainForm->FormPaint(nullptr);
}

// ---- mode 2: a sequence of BMP files ----

void TComForm::FromBMPfiles() {
    ShowProgress(0);
    if (!OpenBmpDlg->Execute()) return;
    Output out;
    if (!OpenOutput(out)) return;
    const pximport::NumberedName name = pximport::SplitNumberedName(OpenBmpDlg->FileName);
    Run run(*this);
    prm.exposureMs = timeInterval;
    prm.params = 0;
    prm.addInfo = 0;
    // One bitmap object is reused for every file.
    TBitmap picture;
    for (int k = 1; k <= pximport::kMaxImportFrames; ++k) {
        const std::string file = pximport::NumberedFileName(name, k - 1);
        if (file.empty() || !FileExists(file)) break;
        try {
            picture.LoadFromFile(file);
        } catch (const Exception& e) {
            ShowMessage(e.Message);
            break;
        }
        const int w = picture.Width, h = picture.Height;
        // The product is computed in 64 bits so large sides cannot overflow int before the
        // comparison.
        if (static_cast<std::int64_t>(w) * h > pximport::kMaxImportPixels) {
            ShowMessage("Picture \"" + file + "\" is too large: " + IntToStr(w) + " x " + IntToStr(h) +
                        " pixels (at most 5000000)");
            break;
        }
        // Size and header follow each picture, so the pictures of one sequence may differ in size.
        prm.width = w;
        prm.height = h;
        prm.frSize = w * h;
        SetMainFrameSize(w, h);
        pximport::PictureCounts(picture.Rows(), MainForm->greenOutBuf.get());
        if (!PutFrame(out, k)) break;
    }
    FinishOutput(out);
    // The size fields show the last picture's size, which prm keeps after the import.
    ShowStored(WidthEdit, IntToStr(prm.width));
    ShowStored(HeightEdit, IntToStr(prm.height));
    MainForm->FormPaint(nullptr);
}

// ---- mode 3: two BMP sequences joined ----

void TComForm::FuseBMPfiles() {
    ShowProgress(0);
    OpenBmpDlg->Title = "Choose first BMP from the first sequence";
    if (!OpenBmpDlg->Execute()) return;
    const pximport::NumberedName first = pximport::SplitNumberedName(OpenBmpDlg->FileName);
    OpenBmpDlg->Title = "Choose first BMP from the second sequence";
    if (!OpenBmpDlg->Execute()) return;
    const pximport::NumberedName second = pximport::SplitNumberedName(OpenBmpDlg->FileName);
    SaveBmpDlg->Title = "Save Record as Image Sequence of '*.bmp' files";
    if (!SaveBmpDlg->Execute()) return;
    String base = SaveBmpDlg->FileName;
    const std::size_t slash = base.rfind('/'), dot = base.rfind('.');
    // Only a dot after the last '/' starts an extension. "out/seq.bmp" gives "out/seq" and then
    // files "out/seq1.bmp", "out/seq2.bmp"; "out/a.b/seq" is kept whole.
    if (dot != String::npos && (slash == String::npos || dot > slash)) base.resize(dot);

    Run run(*this);
    Cursor = crHourGlass;
    prm.exposureMs = timeInterval;
    prm.params = 0;
    prm.addInfo = 0;
    TBitmap a, b, joined;
    for (int k = 1; k <= pximport::kMaxImportFrames; ++k) {
        const std::string nameA = pximport::NumberedFileName(first, k - 1);
        const std::string nameB = pximport::NumberedFileName(second, k - 1);
        // Both sequences need their k-th file; the shorter sequence ends the join.
        if (nameA.empty() || nameB.empty() || !FileExists(nameA) || !FileExists(nameB)) break;
        try {
            a.LoadFromFile(nameA);
            b.LoadFromFile(nameB);
            // The joined size is checked before the joined picture is sized.
            if (pximport::JoinedPixels(a.Rows(), b.Rows()) > pximport::kMaxJoinedPixels) {
                ShowMessage("Pictures \"" + nameA + "\" and \"" + nameB + "\" are too large to be joined");
                break;
            }
            const pximport::PictureSize size = pximport::JoinedSize(a.Rows(), b.Rows());
            joined.SetSize(0, 0);
            joined.SetPixelFormat(pf24bit);
            joined.SetSize(size.width, size.height);
            pximport::JoinAboveBelow(a.Rows(), b.Rows(), joined.Rows());
            joined.Canvas->Changed();
            // Output files are numbered from k, so the first is base1.bmp.
            joined.SaveToFile(base + IntToStr(k) + ".bmp");
        } catch (const Exception& e) {
            ShowMessage(e.Message);
            break;
        }
        // No PutFrame runs here, so progress, message handling and the stop request are done in
        // this loop.
        ShowProgress(k);
        Application->ProcessMessages();
        if (cancel) break;
    }
    Cursor = crDefault;
    MainForm->FormPaint(nullptr);
}
