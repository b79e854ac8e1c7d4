// The manual-tracking window: objects followed by hand through the frames, their buttons, the
// velocity-over-time and velocity-distribution graphs, and the window's files. The numbers are in
// measures/ManualTracks.h.
#pragma once

#include <memory>
#include <vector>

#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "ComCtrls.h"
#include "StdCtrls.h"
#include "PxgraphClass.h"
#include "measures/ManualTracks.h"

class TTrackForm : public TForm {
public:
    explicit TTrackForm(TComponent* Owner);
    ~TTrackForm() override;

    TStatusBar* StBar;
    TScrollBar* ScrBar;
    TMainMenu* MainMenu1;
    TMenuItem *NewObject, *DeleteObj, *Save, *SavePXIfile, *SaveVel, *SaveObj, *SaveDist, *SaveXYpoints, *ReadPXIfile1;
    TPopupMenu* PopupMenu1;
    TMenuItem *SetGraphs, *PrintGraph;
    TTimer* Timer;   // 200 ms: blinks the current object
    TSaveDialog *SaveDlg, *SaveDataDlg;
    TOpenDialog* OpenDlg;

    std::vector<OBJ> obj;   // kManualEntries entries while open, empty while closed
    int numOfObjects = 0;
    int curObj = -1;                 // -1: none
    int lastFrame = 0;               // last frame holding a point; never lowered by erasing
    bool newData = false;            // unsaved changes
    int frNumLim = 0;                // length of every per-frame table: frames of the record, at most 2000
    float* velocity = nullptr;       // kManualVelRows rows of frNumLim: step velocities, µm/s, -1 = none
    float velData[11][10000] = {};   // row 0 frame times (s), rows 1..10 velocity curves
    float distData[5][10000] = {};   // bin centres, objects, measurements
    double averVel = 0, averSD = 0;
    int measurements = 0, activeObjects = 0;
    int firstToGraph = 0, lastToGraph = -1;
    std::unique_ptr<TPxgraph> PxgraphVel, PxgraphDist;
    int btXsz = 80, btYsz = 25, btInRow = 1, numOfRows = 0;
    int panelWidth = 0, panelHeight = 0, shY = 0;
    int mouseX = 0, mouseY = 0;

    // Tests: makes the next AllocData fail at the object table (1) or at a per-frame table (2).
    int failNextAlloc = 0;

    bool AllocData();   // false when a table could not be had: the window is closed again
    void CalcVelAndDraw();
    void SetVelGraph();
    void CalcDist();
    void SelectGraphs();
    void DrawButtons();
    void DrawBt(TCanvas* c, int x, int y, OBJ o, bool selected);

    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormPaint(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ScrBarChange(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void NewObjectClick(TObject* Sender);
    void DeleteObjClick(TObject* Sender);
    void SaveVelClick(TObject* Sender);
    void SaveObjClick(TObject* Sender);
    void SaveDistClick(TObject* Sender);
    void SaveXYpointsClick(TObject* Sender);
    void SavePXIfileClick(TObject* Sender);
    void ReadPXIfileClick(TObject* Sender);
    void SetGraphsClick(TObject* Sender);
    void PrintGraphClick(TObject* Sender);

    bool lastSaveOk = true;   // the last SavePXIfileClick wrote its file (or was cancelled: false)

private:
    void BuildMenus();
    void ReleaseData();
    bool GraphsDrawable() const { return velocity && numOfObjects != 0; }
    void DrawGraphs();
    bool ButtonVisible(int y) const;
    std::span<OBJ> InUse() { return {obj.data(), static_cast<std::size_t>(std::min<int>(numOfObjects, obj.size()))}; }
    void SaveText(int gate, const std::string& text, bool clearsNewData);
    std::vector<std::unique_ptr<float[]>> tables_;   // per-frame tables of the entries, 4 per entry
    std::unique_ptr<float[]> velocityTable_;
    ManualTotals totals_;
    ManualDistribution dist_;
};
extern TTrackForm* TrackForm;
