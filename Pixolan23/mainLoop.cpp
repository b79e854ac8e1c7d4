// The frame loop that drives every per-frame analysis pass, single frame steps, the track bar and
// scroll bars, the part of the record that is played, the key handler, the on-image message and the
// save captions.
#include <algorithm>

#include "area.h"
#include "detect.h"
#include "main.h"
#include "spot.h"

namespace {

// Frames [first, end) that a pass plays: the whole record, or the selected part of it.
struct FrameRange {
    int first, end;
};

FrameRange PlayedFrames(int frames, bool usePart, int fromFrame, int toFrame) {
    if (!usePart) return {0, frames};
    return {std::max(fromFrame, 0), std::min(toFrame, frames)};
}

// One arrow key on one axis of the region [lo, hi) (image pixels): back (dir < 0) while lo > 0, or
// forward while there is room on the screen; resizing moves hi only and keeps at least one pixel.
void StepRegionAxis(int& lo, int& hi, int dir, bool resize, bool roomAhead) {
    if (dir < 0) {
        if (resize) {
            if (hi > lo + 1) --hi;
        } else if (lo > 0) {
            --lo;
            --hi;
        }
    } else if (roomAhead) {
        if (!resize) ++lo;
        ++hi;
    }
}

// One-line frame dialog showing `current`; false when cancelled. The answer is read as a decimal
// integer, 0 when it is none.
bool AskFrame(const String& caption, int current, int& answer) {
    String text = IntToStr(current);
    if (!InputQuery(caption, "N=", text)) return false;
    answer = StrToIntDef(Trim(text), 0);
    return true;
}

// The processed frame on the screen. Without a display nobody sees it: of painting only what it
// leaves in the frame for the steps after it (the summary spot) is done.
void ShowFrame(TMainForm& m, TObject* Sender) {
    if (ScreenSeen()) {
        m.FormPaint(Sender);
        return;
    }
    if (m.spotOpen && SpotForm->tracksReady && m.SummurySpot->Checked && m.fileLoaded && m.frNum >= 0 &&
        m.frNum < m.maxFrNum && m.sizeX > 0 && m.sizeY > 0)
        m.BuildAveragedSpot();
}

}   // namespace

void TMainForm::WireFrameLoop() {
    // KeyPreview hands the track bar's keys to the form first; giving the bar the same handler as well
    // would run every key twice (T or S would toggle back, arrows move the region by two).
    OnKeyDown = Handler(this, &TMainForm::FormKeyDown);
}

void TMainForm::PlayClick(TObject* Sender) {
    if (!fileLoaded) return;
    bool* const flags[4] = {&detecting, &spoting, &trackSpots, &intTracing};
    if (playing) {
        // A second loop inside the running one would move frNum under it: the new pass is not started,
        // and the flag its window raised for it is taken back.
        for (int i = 0; i < 4; ++i)
            if (!passFlagsAtStart[i]) *flags[i] = false;
        return;
    }
    for (int i = 0; i < 4; ++i) passFlagsAtStart[i] = *flags[i];
    TMessagePass messages("frames", true);   // each message of the passes once, when the loop ends
    Cursor = crHourGlass;
    Play->Enabled = false;
    SpotForm->spotsInMap = 0;
    cancel = false;

    const FrameRange range = PlayedFrames(maxFrNum, UsePartOfRecord->Checked, playFromFrame, playToFrame);
    int last = -1;   // last frame processed
    {
        // Also when a step throws: the loop ends on the last frame it processed, Play enabled again.
        struct LoopEnd {
            TMainForm* m;
            int before;
            const int& last;
            ~LoopEnd() {
                m->frNum = last >= 0 ? last : before;
                m->Cursor = crDefault;
                m->Play->Enabled = true;
                m->playing = false;
            }
        } loopEnd{this, frNum, last};
        playing = true;
        for (int f = range.first; f < range.end && f < maxFrNum; ++f) {   // a record opened meanwhile may be shorter
            frNum = f;
            ReadFrame();
            if (RedFrameFollows()) ReadREDframe();
            if (dr_rect) Area();
            if (frNum < 9999) {
                Carea[0][frNum] = static_cast<float>(time[frNum]);
                Ftime = Carea[0][frNum];
            }
            if (frNum == 0) Ftime = 0.001;
            StBar->Update();
            if (detecting) DetectForm->DetectPixs();
            if (spotOpen && SpotForm->SpotMap->Checked) SpotForm->RefreshClick(Sender);
            if (spoting) {
                if (SpotForm->maxRad > 6) SpotForm->Spotter();
                else SpotForm->SpotterFox();
            }
            if (trackSpots) SpotForm->TrackDetectedSpots();
            ShowFrame(*this, Sender);
            if (intTracing) DetectForm->CollectPixs();
            last = f;
            if (cancel) break;
        }
    }
    const bool reachedLastFrame = last >= 0 && last == maxFrNum - 1;

    if (dr_rect) {
        if (AreaForm->Show1ver2->Checked || AreaForm->MSDver_dT->Checked) AreaForm->ShowXYClick(nullptr);
        ShowArea();
    }
    if (detecting) {
        detecting = false;
        DetectForm->ShowRes();
    }
    if (spoting) {
        spoting = false;
        SpotForm->ShowRes();
    }
    if (trackSpots && reachedLastFrame) SpotForm->diffCompleted = true;
}

void TMainForm::NextFrClick(TObject* Sender) {
    if (!fileLoaded || playing || maxFrNum < 1) return;
    ++frNum;
    if (frNum >= maxFrNum || frNum < 0) frNum = 0;
    ReadFrame();
    if (RedFrameFollows()) ReadREDframe();
    FormPaint(Sender);
    if (dr_rect) Area();
}

void TMainForm::PrevFrClick(TObject* Sender) {
    if (!fileLoaded || playing || frNum < 1) return;
    frNum -= 2;
    NextFrClick(Sender);
    if (RedFrameFollows()) ReadREDframe();
}

void TMainForm::FirstFrameClick(TObject* Sender) {
    if (!fileLoaded || playing) return;
    frNum = -1;
    NextFrClick(Sender);
    if (UnloadRed->Enabled) ReadREDframe();
}

// A red record is loaded and its frames follow the green ones (not only its first frame shown).
bool TMainForm::RedFrameFollows() const { return UnloadRed->Enabled && !FirstRedFrameOnly->Checked; }

// Every frame between the current one and the bar's position goes through the pipeline in turn, so
// the temporal filters see an unbroken sequence. A position the user sets while the walk runs (its
// frame reads let messages run) becomes the walk's new end; the frames the reader shows on the bar
// on the way are no requests.
void TMainForm::FrameTrackBarChange(TObject* Sender) {
    if (readerMovesBar) return;
    if (!fileLoaded) {
        ShowMessage("Data File is not loaded");
        return;
    }
    if (playing) return;
    barTarget = FrameTrackBar->Position;
    if (barWalking) return;
    barWalking = true;
    struct WalkEnd {
        bool& walking;
        ~WalkEnd() { walking = false; }
    } walkEnd{barWalking};
    for (;;) {
        const int p = std::clamp(barTarget, 0, std::max(maxFrNum - 1, 0));
        const int was = frNum;
        if (frNum < p) {
            NextFrClick(Sender);
            if (frNum <= was) return;   // a pass started meanwhile moved the frame
        } else if (frNum > p) {
            PrevFrClick(Sender);
            if (frNum >= was) return;
        } else {
            return;
        }
    }
}

void TMainForm::HscrBarChange(TObject* Sender) {
    shX = HscrBar->Position;
    FormPaint(Sender);
}

void TMainForm::VscrBarChange(TObject* Sender) {
    shY = VscrBar->Position;
    FormPaint(Sender);
}

void TMainForm::FormResize(TObject* Sender) {
    Canvas->Brush->Color = clBtnFace;
    Canvas->Brush->Style = bsSolid;
    Canvas->FillRect(ClientRect());
    Canvas->Brush->Style = bsClear;
    VscrBarChange(Sender);
    HscrBarChange(Sender);
    FormPaint(Sender);
}

void TMainForm::UsePartOfRecordClick(TObject*) {
    UsePartOfRecord->Checked = !UsePartOfRecord->Checked;
    SelectPartOfRec->Enabled = UsePartOfRecord->Checked;
}

void TMainForm::SelectFirstFrameClick(TObject*) {
    int n = 0;
    if (!AskFrame("Select First Frame for Play/Analysis", playFromFrame, n)) return;
    if (n < 0 || n > playToFrame - 2) ShowMessage("First Selected Frame is out of range (0-Last Selected Frame");
    else playFromFrame = n;
}

void TMainForm::SelectLastFrameClick(TObject*) {
    int n = 0;
    if (!AskFrame("Select Last Frame for Play/Analysis", playToFrame, n)) return;
    if (n < playFromFrame + 2) ShowMessage("Last Selected Frame is out of range (> First Selected Frame");
    else playToFrame = n;
}

// Key handler of the main window; the other windows pass on the keys they do not use.
void TMainForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    const WORD key = Key;
    const int z = zoom;
    auto screenX = [&](int c) { return c * z - shX; };
    auto screenY = [&](int r) { return r * z - shY; };

    if (key == VK_ESCAPE) cancel = true;
    if (spotOpen) {
        if (key == 'T' || key == VK_F5) SpotForm->TracksInTimeClick(Sender);
        if (key == 'S' || key == VK_F4) SpotForm->ShowTracksClick(Sender);
        if (key == VK_F7) SpotForm->RefreshClick(Sender);
        if (key == VK_F8) SpotForm->CurrentSpotsClick(Sender);
    }
    // The profile line moves by one image pixel while both its ends stay on the image.
    if (key == VK_LEFT && line.Left > 0 && line.Right > 0) {
        --line.Left;
        --line.Right;
        FormPaint(Sender);
    }
    if (key == VK_RIGHT && screenX(line.Left) < windX - z && screenX(line.Right) < windX - z) {
        ++line.Left;
        ++line.Right;
        FormPaint(Sender);
    }
    if (key == VK_UP && line.Top > 0 && line.Bottom > 0) {
        --line.Top;
        --line.Bottom;
        FormPaint(Sender);
    }
    if (key == VK_DOWN && screenY(line.Top) < windY - z && screenY(line.Bottom) < windY - z) {
        ++line.Top;
        ++line.Bottom;
        FormPaint(Sender);
    }
    if (!dr_rect) return;

    // The region: Ctrl resizes at the right or bottom edge, otherwise it moves; + grows it up and left,
    // - shrinks it from there (at least 2 pixels stay).
    const bool ctrl = Shift.Contains(ssCtrl);
    bool regionKey = true;
    switch (key) {
    case VK_LEFT: StepRegionAxis(area.Left, area.Right, -1, ctrl, false); break;
    case VK_RIGHT: StepRegionAxis(area.Left, area.Right, +1, ctrl, screenX(area.Right) < windX - z); break;
    case VK_UP: StepRegionAxis(area.Top, area.Bottom, -1, ctrl, false); break;
    case VK_DOWN: StepRegionAxis(area.Top, area.Bottom, +1, ctrl, screenY(area.Bottom) < windY - z); break;
    case VK_ADD:
        if (area.Left > 0) --area.Left;
        if (area.Top > 0) --area.Top;
        break;
    case VK_SUBTRACT:
        if (area.Left < area.Right - 2) ++area.Left;
        if (area.Top < area.Bottom - 2) ++area.Top;
        break;
    default: regionKey = false;
    }
    if (regionKey) Area();
    FormPaint(Sender);
    StBarRefresh();
    if (area_open && AreaForm->ShowIntens->Checked) {
        IntensityOverTime();
        ShowArea();
    }
}

void TMainForm::Captions() {
    if (dr_rect) {
        SaveFrame->Caption = "Save Cur.Frame (ROI)";
        SaveREC->Caption = "Save Rec. (ROI) as";
    } else {
        SaveREC->Caption = "Save Record As";
        SaveFrame->Caption = "Save Cur.Frame";
    }
}

// The warning on the image: shown at once, the beep, a wait of timeS seconds in which nothing else
// runs, then the frame again without it.
void TMainForm::DisplayMessage(const String& text, int timeS) {
    TCanvas* c = MessageBmp->Canvas;
    MessageBmp->Width = static_cast<int>(c->TextWidth(text) * 1.5);
    c->FillRect(TRect(0, 0, MessageBmp->Width, MessageBmp->Height));   // no rest of an earlier message
    c->TextOut(10, 10, text);
    Canvas->Draw(0, 0, MessageBmp.get());
    Application->ProcessMessages();
    Notice(text);
    Beep();
    Sleep(static_cast<unsigned>(std::max(timeS, 0)) * 1000u);
    // The box goes again also where the picture does not cover it (a small frame, no record).
    const TBrushStyle style = Canvas->Brush->Style;
    const TColor colour = Canvas->Brush->Color;
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = Color;
    Canvas->FillRect(TRect(0, 0, MessageBmp->Width, MessageBmp->Height));
    Canvas->Brush->Style = style;
    Canvas->Brush->Color = colour;
    FormPaint(this);
}
