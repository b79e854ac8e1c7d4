#include "Graph.h"

TGraphForm* GraphForm = nullptr;

TGraphForm::TGraphForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Glidex - Graph";
    StBar = new TStatusBar(this);
    StBar->Panels->Add()->Width = 50;

    PopupMenu = new TPopupMenu(this);
    TMenuItem* pop = PopupMenu->Items;
    GraphSettings = pop->AddItem("Graph Settings", {}, TextToShortCut("Ctrl+Q"));
    SaveDataAsTXT = pop->AddItem("Save Data as TXT");
    RemoveEndsM = pop->AddItem("Remove Ends");
    RemoveFirstVal = pop->AddItem("RemoveFirstVal", {}, TextToShortCut("Ctrl+F"));
    RemoveEndVal = pop->AddItem("RemoveEndVal", {}, TextToShortCut("Ctrl+E"));

    MainMenu = new TMainMenu(this);
    FileMenu = MainMenu->Items->AddItem("File");
    SaveAsTXT = FileMenu->AddItem("Save Data as TXT");
    RemoveEnds = FileMenu->AddItem("Remove Unselected Ends");
    RemoveEnds->Enabled = false;
    PrintGraph = FileMenu->AddItem("Print Graph", {}, TextToShortCut("Ctrl+P"));
    SettingsMenu = MainMenu->Items->AddItem("Settings");
    SetGraph = SettingsMenu->AddItem("Graph Settings");
    AutoYscale = SettingsMenu->AddItem("Autoscale  Y axis");
    AutoYscale->Checked = true;
    UseRelativeXY = SettingsMenu->AddItem("Use Relative XY coor.");
    UseRelativeXY->Checked = true;
    DynamicXY = SettingsMenu->AddItem("DynamicXY");
    Correct9percent = SettingsMenu->AddItem("Correct 9% crosstalk");
    ShowMenu = MainMenu->Items->AddItem("Show");
    TMenuItem** views[] = {&IntensityXY, &Show_MSD_dT, &ShowDistAutoCorr, &ShowXverYgraph, &ShowYverIntens, &ShowDrift};
    const char* viewCaptions[] = {"Intensity+XY", "MSD-dT", "DistAutoCorr", "Show X ver Y", "Show Int ver Y", "Show Drift"};
    for (int i = 0; i < 6; ++i) {
        *views[i] = ShowMenu->AddItem(viewCaptions[i]);
        (*views[i])->RadioItem = true;
    }
    IntensityXY->Checked = true;
    ShowVelocity = ShowMenu->AddItem("ShowVelocity");
    Menu = MainMenu;

    GraphTimer = new TTimer(this);
    GraphTimer->Interval = 50;
    GraphTimer->Enabled = false;

    Pxgraph = new TPxgraph;
    struct Curve {
        bool show, useY1;
        TColor color;
        TGraphType type;
        int figSize;   // 0: the graph's default
    };
    const Curve curves[] = {
        {true, false, 0x0000FF, gtLineDot, 6}, {true, false, 0xFF0000, gtLineDot, 4},
        {true, true, 0x008000, gtLineDot, 6},  {true, false, 0x000000, gtLine, 4},
        {true, false, 0xFFFFFF, gtBackground, 0}, {false, false, 0x808080, gtLineDot, 6},
        {false, false, 0xFF00FF, gtLineDot, 6},
    };
    for (int k = 1; k <= 7; ++k) {
        auto& a = Pxgraph->graphAttr[k];
        const Curve& c = curves[k - 1];
        a.show = c.show;
        a.useY1 = c.useY1;
        a.color = c.color;
        a.grType = c.type;
        a.width = 2;
        if (c.figSize) a.figSize = c.figSize;
    }
    Pxgraph->graphAttr[2].varValInd = 1;
    Pxgraph->OutputCanvas = Canvas;
    Pxgraph->data = &data[0][0];
    Pxgraph->axXlab = "Time (s)";
    Pxgraph->axY0lab = "Intesity (counts/pix)";
    Pxgraph->Note1 = Pxgraph->Note2 = "";
    Pxgraph->selected = false;
    Pxgraph->sizeX = kRowLen;
    Pxgraph->firstXval = 0;
    Pxgraph->panelColor = 0x00FFFF;
}

TGraphForm::~TGraphForm() { delete Pxgraph; }
