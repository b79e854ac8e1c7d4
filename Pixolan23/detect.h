// The single-fluorophore detection window: detected pixels and spots, their crosses, and the window
// length that the settings file sets.
#pragma once

#include "ComCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "detection/ImageHelpers.h"


// One detected pixel or spot.
struct PIX {
    int x = 0, y = 0;      // pixels
    float dr_tm = 0;       // time of the intensity drop, s
    float rs_tm = 0;       // time of the rise, s
    bool good = false;
    bool aboveThr = false;
};

class TDetectForm : public TForm {
public:
    explicit TDetectForm(TComponent* Owner);

    TMainMenu* MainMenu;
    TStatusBar* StBar;
    TMenuItem *ShowPtest, *ShowCrosses, *WindLen;
    PIX* obj = nullptr;
    int collected_spots = 0;
    bool show_spots = false;
    int windLen = 10;   // frames before a step

    void AllocBuf();
    void DetectPixs();
    void CollectPixs();
    void ShowRes();
    void StartTrClick(TObject* Sender);
    void CollectClick(TObject* Sender);
    void GraphOut();
    void EnlargeROI(ROI roi, WORD* out);
    void CentreRound(ROI roi, WORD* out);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
extern TDetectForm* DetectForm;
