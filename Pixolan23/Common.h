// The import dialog: RAW files, RAW and BMP sequences become PXV records through the main window's
// frame writer; two BMP sequences are joined into one. The numbers live in reading/Import.h.
#pragma once

#include <cstdint>
#include <functional>

#include "Dialogs.h"
#include "FileReplace.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "reading/Import.h"
#include "reading/PxvFormat.h"

class TComForm : public TForm {
public:
    explicit TComForm(TComponent* Owner);

    PRM prm;          // header of every frame written; width and height from the dialog
    ADD_PRM addPrm;   // passed to the writer, never stored (addInfo stays 0)
    bool cancel = false;
    int timeInterval = 40;   // ms between frames
    int offset = 0;          // bytes skipped at the start of a single RAW file
    int header = 0;          // bytes skipped before every frame of a single RAW file

    TLabel *TypeLab, *PixLab, *MsLab, *NmLab, *ProgLab;
    TComboBox* TypeComBox;
    TEdit *WidthEdit, *HeightEdit, *TmIntEdit, *ScaleXEdit, *ScaleYEdit, *OffsetEdit, *HeaderEdit;
    TCheckBox *BytesChBox, *LEorderBox;
    TButton *GoBt, *CloseBt;
    TOpenDialog* OpenRawDlg;
    TOpenPictureDialog* OpenBmpDlg;
    TSavePictureDialog* SaveBmpDlg;

    void MakeVisual();
    void FromOneRAW();
    void FromRAWfiles();
    void FromBMPfiles();
    void FuseBMPfiles();
    bool Importing() const { return importing_; }

    void GoBtClick(TObject* Sender);
    void CloseBtClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyPress(TObject* Sender, char& Key);
    void TypeComBoxChange(TObject* Sender);
    void WidthEditExit(TObject* Sender);
    void HeightEditExit(TObject* Sender);
    void TmIntEditExit(TObject* Sender);
    void ScaleXEditExit(TObject* Sender);
    void ScaleYEditExit(TObject* Sender);
    void OffsetEditExit(TObject* Sender);
    void HeaderEditExit(TObject* Sender);

private:
    class Run;
    struct Output;
    TLabel* EditLabel(TEdit* edit, const char* text);
    void ShowStored(TEdit* edit, const String& text);   // the member's value, in black
    String StoredText(TEdit* edit) const;
    void CheckField(TEdit* edit, const char* refusal, const std::function<void()>& store);
    void ImportControls(bool visible);
    void ApplyModeToSizeFields();
    bool OpenOutput(Output& out);
    bool PutFrame(Output& out, int k);
    void FinishOutput(Output& out);
    void ShowProgress(int k);
    void PrepareRawHeader();
    bool importing_ = false;
};
extern TComForm* ComForm;
