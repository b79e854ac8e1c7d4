// The 3-D relief window: the current processed frame (or the drawn region) as a tilted relief or as
// blocks, optionally on a sketched glass slide with a TIR beam, with a 3-D scale bar and the frame time.
#pragma once

#include <memory>

#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

class TBitmap;

class TDDDform : public TForm {
public:
    explicit TDDDform(TComponent* Owner);
    ~TDDDform() override;

    TPopupMenu* PopupMenu1;
    TMainMenu* MainMenu1;
    TMenuItem *Save, *Print, *BlackBkgr, *WhiteBkgr, *ShowBlocks, *Grid, *ShowSpot, *ShowGlass, *Zscale, *VertShift,
        *ImageTilt, *SaveAsBmpSeq;
    TMenuItem *FileM, *SettingsM, *ShowM, *SaveImageAsBMP, *PrintImage, *BlackBackground, *WhiteBackground,
        *ShowAsBlocks, *ShowGrid, *ShowTIRFM, *ShowGlassM, *ZscaleM, *VerticalOffset, *ImageTiltM, *SaveSeq3D, *Update;
    TSavePictureDialog* SaveBmpDlg;
    TLabel* Label1;

    std::unique_ptr<TBitmap> BmpOwned;
    TBitmap* Bmp;                     // the rendered picture
    bool painted = false;             // Bmp holds the current picture
    int quadsDrawn = 0;               // quadrilaterals of the surfaces in the last picture that reach into it
    float ang = 0.5f;                 // tilt: vertical scale of the projection
    float zScale = 0.5f;              // height per LUT step
    int scBarX = 200, scBarY = 200;   // back corner of the scale bar, picture pixels
    int vShift = 50;                  // empty band above the relief, picture pixels

    // Renders the picture into Bmp; false (message shown, previous picture kept) when it would be
    // empty or too large.
    bool PolygonPaint();
    void FormPaint(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

    void SaveClick(TObject* Sender);
    void PrintClick(TObject* Sender);
    void BlackBkgrClick(TObject* Sender);
    void WhiteBkgrClick(TObject* Sender);
    void ShowBlocksClick(TObject* Sender);
    void GridClick(TObject* Sender);
    void ShowSpotClick(TObject* Sender);
    void ShowGlassClick(TObject* Sender);
    void ZscaleClick(TObject* Sender);
    void VertShiftClick(TObject* Sender);
    void ImageTiltClick(TObject* Sender);
    void SaveAsBmpSeqClick(TObject* Sender);
    void UpdateClick(TObject* Sender);

private:
    void BuildMenus();
    void Rerender();   // painted = false, then the repaint step
    void Toggle(TMenuItem* item, TMenuItem* twin);
    // The one-line box: the whole number typed (`fallback` for other text); false when cancelled.
    bool AskInt(const String& prompt, const String& label, int shown, int fallback, int& value);
};
extern TDDDform* DDDform;
