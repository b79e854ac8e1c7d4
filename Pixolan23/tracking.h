// The manual-tracking window: objects followed by hand through the frames.
#pragma once

#include <vector>

#include "Forms.h"

// One manually tracked object.
struct OBJ {
    float* x = nullptr;   // per-frame positions, nm, indexed by frame number; -1: no point
    float* y = nullptr;
    bool active = false;  // drawn with a double-width pen
    TColor color = clWhite;
};

class TTrackForm : public TForm {
public:
    explicit TTrackForm(TComponent* Owner);

    TTimer* Timer;          // blinks the current object
    std::vector<OBJ> obj;
    int numOfObjects = 0;
    int curObj = -1;        // -1: none
    int lastFrame = 0;      // highest frame that holds a point
    bool newData = false;   // unsaved changes

    void AllocData();
    void CalcVelAndDraw();
    void TimerTimer(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
extern TTrackForm* TrackForm;
