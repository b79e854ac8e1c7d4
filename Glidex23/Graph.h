// Track window: one track of the main window's table at a time, in one graph.
#pragma once

#include "ComCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "PxgraphClass.h"

class TGraphForm : public TForm {
public:
    explicit TGraphForm(TComponent* Owner);
    ~TGraphForm() override;

    TStatusBar* StBar;   // one panel: the mouse read-out
    // PopupMenu: the control's popup-menu member, set to the window's popup menu.
    TMenuItem *GraphSettings, *SaveDataAsTXT, *RemoveEndsM, *RemoveFirstVal, *RemoveEndVal;
    TMainMenu* MainMenu;
    TMenuItem *FileMenu, *SaveAsTXT, *RemoveEnds, *PrintGraph;
    TMenuItem *SettingsMenu, *SetGraph, *AutoYscale, *UseRelativeXY, *DynamicXY, *Correct9percent;
    TMenuItem *ShowMenu, *IntensityXY, *Show_MSD_dT, *ShowDistAutoCorr, *ShowXverYgraph, *ShowYverIntens, *ShowDrift,
        *ShowVelocity;
    TTimer* GraphTimer;  // 50 ms: the dynamic X-Y display

    static constexpr int kRows = 10;
    static constexpr int kRowLen = 100000;
    TPxgraph* Pxgraph = nullptr;   // kept for the life of the window
    bool dataReady = false;        // a view has been built
    int firstSelected = 0, lastSelected = 0;   // point indices of the selection's ends
    int anchorX = 0, anchorY = 0;  // last mouse position used for panning, client pixels
    int increase = 0;              // points shown by the dynamic X-Y display
    float data[kRows][kRowLen] = {};   // the graph's matrix: row 0 X, rows 1 .. 9 curves
    double maxY0 = 0, maxY1 = 0, minY0 = 0, minY1 = 0;
};
extern TGraphForm* GraphForm;
