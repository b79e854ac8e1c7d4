// The detection window's second pass ("Tracking"): the collection of pixels and their traces, the
// step tests, the spot finder, and the distributions with their fits, texts and graphs.
#include <algorithm>
#include <cmath>

#include "PxgraphClass.h"
#include "detect.h"
#include "main.h"
#include "reading/RecordLoad.h"
#include "sfda/SpotFinding.h"

namespace {

// A value truncated toward zero to d decimals, as text.
String Truncated(double v, int d) {
    // The scale is 10 for d == 1 and 100 for any other d, so the cut is toward zero: 3.789 with d
    // = 1 gives trunc(37.89) / 10 = 3.7, and −3.789 gives −3.7. Adding 0.0 turns the −0.0 that
    // trunc leaves for small negatives such as −0.04 into positive zero.
    const double scale = d == 1 ? 10.0 : 100.0;
    return FloatToStr(std::trunc(v * scale) / scale + 0.0);
}

// Tick distance of the X axis, and the top and tick distance of the left axis from the counts of
// bins 0 .. lastXval − 1.
void ScaleGraph(TPxgraph& g, const float* counts) {
    // The X ticks come from the axis range and 5. The left axis is rebuilt from the counts on
    // every call, so a graph's earlier Y settings do not carry over.
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    double top = 10;
    // The top starts at 10, so an empty or low histogram still gets a left axis of 12. The clamp
    // keeps the scan within 1000 bins, and a negative lastXval scans nothing.
    for (int k = 0; k < std::clamp(g.lastXval, 0, 1000); ++k) top = std::max(top, double(counts[k]));
    // The top gets one fifth of headroom: a largest count of 50 gives an axis end of 60.
    g.lastY0axVal = top + top / 5;
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal - g.firstY0axVal, 5);
}

}   // namespace

// The checks are read in a fixed order, so S-test wins over P-test and P-test over M-test. Drops
// is returned when none is checked.
pxsfda::Mode TDetectForm::ModeShown() const {
    using pxsfda::Mode;
    if (ShowStest->Checked) return Mode::Stest;
    if (ShowPtest->Checked) return Mode::Ptest;
    if (ShowMStest->Checked) return Mode::Mtest;
    return Mode::Drops;
}

// The pass does nothing when the tables are not ready, no file is loaded or playback is already
// running.
void TDetectForm::CollectClick(TObject* Sender) {
    if (!TablesReady() || !MainForm->fileLoaded || MainForm->playing) return;
    // The image read is the main window's current frame: of the tables' size only.
    if (MainForm->sizeX != sizeX || MainForm->sizeY != sizeY || Pixels() > std::size_t(kFramePixels)) return;
    // 2.
    collected_pix = collected_spots = 0;
    // The display goes back to drop mode on the pixel table. The spot toggle's caption and flag
    // are set to match, so that CalcDist at the end counts pixels.
    MainForm->CrossTimer->Enabled = false;
    ShowDrop->Checked = true;
    ShowTests->Caption = "Drops";
    obj = pix.get();
    SpotPix->Caption = "ShowSpots";
    show_spots = false;
    // The pass keeps the spot size it starts with; its pixels keep their ring inside the frame.
    trace_ = {span, areaSize, NoBackgrSubtr->Checked};
    // 3.
    collected_pix = pxsfda::CollectCandidates(MainForm->greenOutBuf.get(), sizeX, sizeY, dropThresh, dr_tm,
                                              trace_.span + 2, pix.get(), pxsfda::kMaxPixs);
    // Start is given the count that the candidate search has just returned. The collector
    // therefore follows the candidates picked on the frame shown when the pass begins.
    collector_.Start(pix.get(), collected_pix, sizeX, sizeY, trace_);
    // 4.
    Collect->Enabled = false;
    // The flag is set only for the playback below and cleared right after it.
    MainForm->intTracing = true;
    // numOFfr is later set by CollectPixs to the last frame index it handled. The tests and graphs
    // clamp it with maxFrNum.
    cur_rec = 0;
    numOFfr = 0;
    // 5.
    for (int i = 0; i < pxsfda::kMaxPixs; ++i) {
        pix[i].spot_num = -1;
        pix[i].good = true;
        pix[i].up = pix[i].down = 0;
    }
    for (int i = 0; i < pxsfda::kSpotsInit; ++i) spot[i].good = true;
    // 6. the frame loop: CollectPixs per frame
    if (MainForm->Play->Enabled) MainForm->PlayClick(Sender);
    MainForm->intTracing = false;
    if (!TablesReady()) {   // closed during the pass: the traces are gone
        collector_.Drop();
        return;
    }
    // Finish runs only after the frame loop, with the full frame count.
    collector_.Finish(pix.get(), collected_pix, maxFrNum);
    // 7. each test's message once per pass, counting the pixels it concerned
    {
        TMessagePass pass("pixels");
        for (int i = 0; i < collected_pix; ++i) {
            pass.Item(i);
            // Each pixel is given the S-test and then the P-test. Both read the drop table and the
            // frame count clamped to maxFrNum.
            Stest(&pix[i]);
            Ptest(&pix[i]);
        }
    }
    // 8.
    Screen->Cursor = crHourGlass;
    // Spots are found after the tests have marked the pixels. CalcDist comes next and counts
    // pixels here, because show_spots was cleared above.
    FindExtrem();
    SpotPix->Enabled = true;
    CalcDist(pix.get());
    // Stepping and the mode menu are enabled only after the first distributions exist.
    RefreshImage();
    PrevPix->Enabled = NextPix->Enabled = true;
    ShowTests->Enabled = true;
    Screen->Cursor = crDefault;
}

// This runs once per played frame. numOFfr becomes the last index seen, not a count: frames 0 to
// 99 leave 99.
void TDetectForm::CollectPixs() {
    const int f = MainForm->frNum;
    // Frames outside the recorded range, and frame indexes of 2010 or more, are skipped. So is any
    // frame whose size differs from the tables'.
    if (!TablesReady() || f < 0 || f > maxFrNum - 1 || f >= 2010) return;
    if (MainForm->sizeX != sizeX || MainForm->sizeY != sizeY) return;
    const float t = pxv::FrameTimeS(MainForm->prm[f]);
    // Each candidate's trace gets its value for frame f. The frame time is kept so that the graphs
    // and fits can use it as their X values.
    collector_.Frame(MainForm->greenOutBuf.get(), pix.get(), collected_pix, f, t, dr_tm, rs_tm);
    time[f] = t;
    numOFfr = f;
}

// WrongTiming always gets the S-test text, whichever test reports it. Any other note shows
// nothing.
void TDetectForm::Note(pxsfda::TestNote note, bool pTest) {
    using pxsfda::TestNote;
    if (note == TestNote::WrongTiming) PassBox("wrong timing in S-test");
    else if (note == TestNote::WrongSD) PassBox(pTest ? "Wrong SD in P-test" : "wrong SD in S-test");
}

// A missing pixel, trace or drop table means no test. The pixel's drop frame is read from the
// row-major drop table at y·sizeX + x.
void TDetectForm::Stest(PIX* p) {
    if (!p || !p->data || !dr_tm) return;
    const int dt = dr_tm[std::size_t(p->y) * sizeX + p->x];
    Note(pxsfda::Stest(*p, dt, std::min(numOFfr, maxFrNum), windLen), false);
}

// The P-test gets both the drop frame and the rise frame of the pixel from the same row-major
// index.
void TDetectForm::Ptest(PIX* p) {
    if (!p || !p->data || !dr_tm) return;
    const std::size_t i = std::size_t(p->y) * sizeX + p->x;
    Note(pxsfda::Ptest(*p, dr_tm[i], rs_tm[i], std::min(numOFfr, maxFrNum)), true);
}

// Unlike the other two tests, this one reads no drop table. It works on the shared time, der and
// stepFunc arrays.
void TDetectForm::MStest(PIX* p) {
    if (!p || !p->data) return;
    pxsfda::MStest(*p, std::min(numOFfr, maxFrNum), windLen, numOfSteps, time, der, stepFunc);
}

void TDetectForm::FindExtrem() {
    const int frames = std::min(numOFfr, maxFrNum);
    // The flag passed is true when AddMaxRise is disabled.
    const int found = pxsfda::FindSpots(pix.get(), collected_pix, sizeX, sizeY, trace_.areaSize, !AddMaxRise->Enabled,
                                        frames, spot.get());
    // A negative count means that the spot finder could not get memory. collected_spots then keeps
    // its earlier value.
    if (found < 0) {
        PassBox("Can not allocate memory for Extr. Calc");
        return;
    }
    collected_spots = found;
}

void TDetectForm::CalcDist(PIX* table) {
    if (!table) return;
    // 1.
    CheckPixNum();
    // 2.-9.
    pxsfda::DistResult r;
    // The object count follows the table being shown: spots or pixels.
    const int n = show_spots ? collected_spots : collected_pix;
    const pxsfda::DistEnd end = pxsfda::Histograms(table, n, ModeShown(), intBin, timeBin, time, intDist, tmDist, r);
    // Too few objects ends the call before the graphs are detached, so the earlier graphs stay on
    // screen.
    if (end == pxsfda::DistEnd::TooFew) {
        PassNotice("No objects above thresold", 1);
        return;
    }
    // 3. detached until the texts are written
    PxgraphInt->OutputCanvas = PxgraphTm->OutputCanvas = nullptr;
    // The averages are stored before the error checks, so a failing end still updates them. The
    // graphs then stay detached until a later ShowDist attaches them again.
    numOFgood = r.numOFgood;
    aver_int = r.aver_int;
    aver_tm = r.aver_tm;
    averSN = r.averSN;
    switch (end) {
    case pxsfda::DistEnd::IntNegative: PassBox("Intensity < 0"); return;
    case pxsfda::DistEnd::IntTooLarge: PassBox("Too small intensity bin, resize"); return;
    case pxsfda::DistEnd::TimeNegative: PassBox("Time < 0"); return;
    case pxsfda::DistEnd::TimeTooLarge: PassBox("Too small time bin, resize"); return;
    case pxsfda::DistEnd::NoGood: PassBox("NO GOOD OBJECTS"); return;
    default: break;
    }
    // The bin and axis ends change only after all the checks have passed.
    PxgraphInt->lastXval = r.intLast;
    PxgraphInt->lastXaxVal = r.intAxEnd;
    PxgraphTm->lastXval = r.tmLast;
    PxgraphTm->lastXaxVal = r.tmAxEnd;
    // 10.-11.
    Screen->Cursor = crHourGlass;
    // The fits must come before ShowDist, whose texts print tau, R2 and gaussMax.
    TauCalc();
    GaussFit();
    Screen->Cursor = crDefault;
    ShowDist();
}

void TDetectForm::TauCalc() {
    // L is the last time bin in use. The fit covers the bins up to it.
    const int L = PxgraphTm->lastXval;
    const pxsfda::TauFit fit = pxsfda::TauCalc(tmDist, L);
    firstCol = fit.firstCol;
    if (!fit.fitted) {
        // With no fit, tau is set to 0, while tauScale and R2 keep their earlier values. firstCol
        // is updated either way.
        tau = 0;
        return;
    }
    tau = fit.tau;
    tauScale = fit.tauScale;
    // R2 is measured from the fit's first column up to the last bin.
    R2 = R2calc(firstCol, L);
}

// The fit covers the intensity bins up to the last one shown and sets gaussMax.
void TDetectForm::GaussFit() { pxsfda::GaussFit(intDist, PxgraphInt->lastXval, intBin, gaussMax); }

double TDetectForm::LeastSq(int first, int end) {
    // Both ends are clamped into the table: (−3, 1200) becomes (0, 1000).
    return pxsfda::LeastSq(tmDist, std::max(first, 0), std::min(end, 1000));
}

// Only the end is clamped, to 1000. first is passed unchanged.
double TDetectForm::R2calc(int first, int end) { return pxsfda::R2calc(tmDist, first, std::min(end, 1000)); }

void TDetectForm::ShowDist() {
    using pxsfda::Mode;
    const Mode mode = ModeShown();
    TPxgraph& gi = *PxgraphInt;
    TPxgraph& gt = *PxgraphTm;
    // 1.-3.
    ScaleGraph(gi, intDist[1]);
    // Row 1 of each distribution holds the counts. For example, aver_int 12.37, gaussMax 11.95 and
    // 40 good pixels give "Aver drop=12.37"-style text cut to one decimal: "Aver drop=12.3
    // (GaussMax=11.9) counts (40 pixels)".
    gi.Note0 = String(mode == Mode::Ptest ? "Aver rise=" : "Aver drop=") + Truncated(aver_int, 1) +
               " (GaussMax=" + Truncated(gaussMax, 1) + ")" + " counts (" + IntToStr(numOFgood) +
               (show_spots ? " spots)" : " pixels)");
    gi.axY0lab = gt.axY0lab = show_spots ? "Num of spots" : "Num of pixs";
    gi.Caption = MainForm->filename;
    // 4.
    String thr;
    switch (mode) {
    // The S and P thresholds are kept in tenths: a stepThresh of 25 is shown as 2.5. The M and
    // drop thresholds are shown as they are.
    case Mode::Stest: thr = "S-test Thr=" + FloatToStr(stepThresh / 10.0); break;
    case Mode::Ptest: thr = "P-test Thr=" + FloatToStr(pedThresh / 10.0); break;
    case Mode::Mtest: thr = "M-test Thr=" + IntToStr(twoSthresh); break;
    default: thr = "Drop Thr=" + IntToStr(dropThresh); break;
    }
    // A span of 0 or less is labelled 1X1, a span of 1 is labelled 3X3 and any larger span is
    // labelled 5X5.
    const char* size = span <= 0 ? ", 1X1, " : span == 1 ? ", 3X3, " : ", 5X5, ";
    gi.Note1 = gt.Note1 = "  " + thr + size + "Wind=" + IntToStr(windLen);
    // 5.-7.
    gt.Note2 = String(23, ' ') + "aver.S/N=" + Truncated(averSN, 1);
    gt.axXlab = "Time (s)";
    ScaleGraph(gt, tmDist[1]);
    gt.Note0 = "aver. tm=" + Truncated(aver_tm, 1) + "sec, tau=" + Truncated(tau, 1) + " R2=" + Truncated(R2, 2);
    gt.Caption = MainForm->filename;
    // 8.
    data_ready = true;
    gi.dataReady = gt.dataReady = true;
    gi.OutputCanvas = gt.OutputCanvas = Canvas;
    FormPaint(this);
}

void TDetectForm::FormResize(TObject* Sender) {
    // The time graph is kept on the right half as the window resizes.
    PxgraphTm->bmpLeft = ClientWidth / 2;
    FormPaint(Sender);
}

void TDetectForm::FormPaint(TObject*) {
    if (!data_ready) return;
    // Each graph gets half the client width and the height above the status bar, never less than 1
    // pixel. The left graph is put back at x = 0 on every paint.
    const int w = std::max(ClientWidth / 2, 1), h = std::max(ClientHeight - StBar->Height, 1);
    PxgraphInt->Bmp->SetSize(w, h);
    PxgraphTm->Bmp->SetSize(w, h);
    PxgraphInt->bmpLeft = 0;
    PxgraphInt->DrawBmp();
    PxgraphTm->DrawBmp();
}
