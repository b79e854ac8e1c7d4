// The "Save Record As" writers, "Fuse Records" and the sub-pixel shift of the main window. Each writer
// takes the frames through the pipeline as they are shown, changes the processed frame and a copy of
// its header with the functions of writing/, and writes through WriteFrame into a file that replaces
// the chosen one only once the whole record is written.
#include <algorithm>
#include <new>

#include "FileReplace.h"
#include "RecordRun.h"
#include "main.h"
#include "spot.h"
#include "writing/RecordWriting.h"

using pxwrite::Geometry;

namespace {

// One-line input showing `shown`; false when cancelled. Read as a decimal integer, 0 when it is none.
bool AskInt(const String& caption, const String& prompt, int shown, int& answer) {
    String text = IntToStr(shown);
    if (!InputQuery(caption, prompt, text)) return false;
    answer = StrToIntDef(Trim(text), 0);
    return true;
}

const char* const kBinTitle = "Save Record as PXV Data File (WITH BINNING)";

// Frames first .. end - 1 through the pipeline into greenOutBuf, each handed to `step` (which changes and
// writes it, or not); false at the first frame the pipeline refuses (it has said why) or step failing.
template <class Step>
bool EachFrame(TMainForm& m, int first, int end, Step step) {
    for (int f = first; f < end && f < m.maxFrNum; ++f) {
        m.frNum = f;
        if (!m.ReadFrame() || !step(f)) return false;
    }
    return true;
}

// The common pattern over the whole record: every frame changed in place by `change` (frame number) and
// written with its own header; the current frame is one past the last afterwards.
template <class Change>
void WriteChangedRecord(TMainForm& m, const char* title, Change change) {
    if (!m.fileLoaded || m.playing) return;
    px::FileReplacer out;
    if (!m.OpenRecordOutput(title, out)) return;
    WriterRun run(&m);
    const bool ok = EachFrame(m, 0, m.maxFrNum, [&](int f) {
        change(f);
        return m.PutFrame(m.prm[f], m.addPrm[f], out.File());
    });
    m.FinishRecordOutput(out, ok);
    m.frNum = m.maxFrNum;
}

}   // namespace

// ---- common pattern -------------------------------------------------------------------------------------

bool TMainForm::OpenRecordOutput(const String& title, px::FileReplacer& out) {
    SaveDlg->Title = title;
    if (!SaveDlg->Execute()) return false;
    if (out.Open(SaveDlg->FileName) != px::ReplaceStatus::Ok) {
        ShowMessage("File open ERROR");
        return false;
    }
    return true;
}

bool TMainForm::PutFrame(const PRM& wPrm, const ADD_PRM& wAddPrm, std::FILE* file) {
    if (WriteFrame(wPrm, wAddPrm, file)) return true;
    PassBox("File write ERROR");
    return false;
}

bool TMainForm::PutWholeFrame(const PRM& wPrm, const ADD_PRM& wAddPrm, std::FILE* file, int w, int h) {
    const int keepX = sizeX, keepY = sizeY;
    const bool keepRegion = dr_rect;
    sizeX = w;
    sizeY = h;
    dr_rect = false;
    const bool ok = WriteFrame(wPrm, wAddPrm, file);
    sizeX = keepX;
    sizeY = keepY;
    dr_rect = keepRegion;
    if (!ok) ShowMessage("File write ERROR");
    return ok;
}

bool TMainForm::FinishRecordOutput(px::FileReplacer& out, bool ok) {
    if (!ok) {
        out.Abort();
        return false;
    }
    if (out.Commit() != px::ReplaceStatus::Ok) {
        PassBox("File write ERROR");
        return false;
    }
    return true;
}

// ---- sums and medians -------------------------------------------------------------------------------------

void TMainForm::N2frClick(TObject*) { SaveSeq(2); }
void TMainForm::N5frClick(TObject*) { SaveSeq(5); }
void TMainForm::N10frClick(TObject*) { SaveSeq(10); }
void TMainForm::N20frClick(TObject*) { SaveSeq(20); }
void TMainForm::N50framesClick(TObject*) { SaveSeq(50); }
void TMainForm::N100framesClick(TObject*) { SaveSeq(100); }
void TMainForm::N150framesClick(TObject*) { SaveSeq(150); }
void TMainForm::N200framesClick(TObject*) { SaveSeq(200); }

// The sums are kept in seqSum, not in greenSum: the running average and the non-linear accumulator of
// the pipeline work on greenSum in the same ReadFrame calls.
void TMainForm::SaveSeq(int aver_num) {
    if (!fileLoaded || playing || aver_num < 1) return;
    px::FileReplacer out;
    if (!OpenRecordOutput("Save Record as PXV Data File (AVERAGING)", out)) return;
    WriterRun run(this);
    ClearAccumClick(nullptr);
    try {
        seqSum.assign(static_cast<std::size_t>(pxwrite::LargestFramePixels(prm, maxFrNum)), 0);
    } catch (const std::bad_alloc&) {
        ShowMessage("Can not allocate temp array");
        out.Abort();
        return;
    }
    const int t0 = prm[0].frTimeMs;
    const bool ok = EachFrame(*this, 0, maxFrNum, [&](int f) {
        if (static_cast<std::size_t>(sizeXY) > seqSum.size()) seqSum.resize(static_cast<std::size_t>(sizeXY), 0);
        pxwrite::AddToSum(seqSum.data(), greenOutBuf.get(), sizeXY);
        if ((f + 1) % aver_num != 0) return true;
        pxwrite::SumToFrame(seqSum.data(), greenOutBuf.get(), sizeXY);
        std::fill(seqSum.begin(), seqSum.end(), 0);
        return PutFrame(pxwrite::SumHeader(prm[f], aver_num, t0), addPrm[f], out.File());
    });
    FinishRecordOutput(out, ok);
}

// The five frames are kept in a ring of the writer's own; the pipeline's temporal median is off meanwhile.
void TMainForm::SaveSeqMed5Click(TObject*) {
    if (!fileLoaded || playing) return;
    px::FileReplacer out;
    if (!OpenRecordOutput("Save Record as PXV Data File (1 of 5 frames (MEDIAN FILTER))", out)) return;
    const std::size_t slot = static_cast<std::size_t>(pxwrite::LargestFramePixels(prm, maxFrNum));
    pxfilt::FrameBuffer<WORD> ring;
    try {
        ring.resize(5 * slot);
    } catch (const std::bad_alloc&) {
        ShowMessage("Can not allocate temp array");
        out.Abort();
        return;
    }
    WriterRun run(this);
    struct Restore {
        int& size;
        int kept;
        ~Restore() { size = kept; }
    } restore{tempFilterSize, tempFilterSize};
    tempFilterSize = 0;
    const bool ok = EachFrame(*this, 0, maxFrNum, [&](int f) {
        const int k = f % 5;
        const std::size_t n = std::min(static_cast<std::size_t>(sizeXY), slot);
        std::copy_n(greenOutBuf.get(), n, ring.data() + k * slot);
        if (k != 4) return true;
        pxwrite::MedianOfFive(ring.data(), static_cast<int>(slot), static_cast<int>(n), greenOutBuf.get());
        return PutFrame(prm[f], addPrm[f], out.File());
    });
    FinishRecordOutput(out, ok);
    frNum = maxFrNum;
}

// ---- part and thin-out ------------------------------------------------------------------------------------

void TMainForm::SavePartOfSeqClick(TObject*) {
    if (!fileLoaded || playing) return;
    int first = 0, last = 0;
    if (!AskInt("Save Part of Record", "Save From Frame N=", 0, first)) return;
    if (!AskInt("Save Part of Record", "Save To Frame N=", maxFrNum, last)) return;
    if (first < 0 || first >= maxFrNum) {
        ShowMessage("First Frame Out of Range");
        return;
    }
    if (last <= first || last > maxFrNum) {
        ShowMessage("Last Frame Out of Range");
        return;
    }
    px::FileReplacer out;
    if (!OpenRecordOutput("Save Part of Record as PXV Data File", out)) return;
    WriterRun run(this);
    const int t0 = prm[first].frTimeMs;
    const bool ok = EachFrame(*this, first, last + 1, [&](int f) {
        PRM h = prm[f];
        h.frTimeMs -= t0;
        return PutFrame(h, addPrm[f], out.File());
    });
    FinishRecordOutput(out, ok);
    frNum = 0;
}

void TMainForm::ThinOutRecClick(TObject*) {
    if (!fileLoaded || playing) return;
    int first = 0, step = 0;
    if (!AskInt("Save Thin Out Record", "Save From Frame N=", fromFrame, first)) return;
    fromFrame = first;
    if (first < 0 || first >= maxFrNum - 1) {
        ShowMessage("First Frame is Out of Range");
        return;
    }
    if (!AskInt("Save Thin Out Record", "Save One Frame Of N frames=", oneFrameOf, step)) return;
    if (step < 1 || step >= maxFrNum - first) {
        ShowMessage("One Frame Of N value is Out of Range");
        return;
    }
    oneFrameOf = step;
    px::FileReplacer out;
    if (!OpenRecordOutput("Save Thin Out Record as PXV Data File", out)) return;
    WriterRun run(this);
    const int t0 = prm[first].frTimeMs;
    // Every frame passes the pipeline, so its temporal filters see the whole sequence.
    const bool ok = EachFrame(*this, first, maxFrNum, [&](int f) {
        if ((f - first) % step != 0) return true;
        PRM h = prm[f];
        h.frTimeMs -= t0;
        return PutFrame(h, addPrm[f], out.File());
    });
    FinishRecordOutput(out, ok);
}

// ---- binning, expansion and the 2 x 2 mean ---------------------------------------------------------------

void TMainForm::bin2X2Click(TObject*) { SaveWithBin(2); }
void TMainForm::bin3X3Click(TObject*) { SaveWithBin(3); }
void TMainForm::bin5X5Click(TObject*) { SaveWithBin(5); }
void TMainForm::Rev3x3binClick(TObject*) { SaveWithBin(-3); }

// Frames are written whole (the region is given up) in their new geometry, built in zBuf; frames of
// the record may differ in size.
void TMainForm::SaveWithBin(int bin) {
    if (!fileLoaded || playing || bin == 0) return;
    if (bin < 0 && pxwrite::LargestFramePixels(prm, maxFrNum) * bin * bin > kFramePixels) {
        ShowMessage("Too big frame for 3X3 expansion");
        return;
    }
    px::FileReplacer out;
    if (!OpenRecordOutput(kBinTitle, out)) return;
    WriterRun run(this);
    dr_rect = false;
    const bool ok = EachFrame(*this, 0, maxFrNum, [&](int f) {
        const Geometry g{sizeX, sizeY};
        const Geometry o = pxwrite::BinnedGeometry(g, bin);
        PRM h;
        if (bin > 0) {
            pxwrite::BinSum(greenOutBuf.get(), g, bin, zBuf.get());
            h = pxwrite::BinnedHeader(prm[f], bin, o);
        } else {
            pxwrite::Expand(greenOutBuf.get(), g, -bin, zBuf.get());
            h = pxwrite::ExpandedHeader(prm[f], -bin, o);
        }
        std::copy_n(zBuf.get(), o.Pixels(), greenOutBuf.get());
        const bool written = PutWholeFrame(h, addPrm[f], out.File(), o.sizeX, o.sizeY);
        if (bin < 0) {
            // The window keeps the expanded geometry until the next frame is read.
            sizeX = o.sizeX;
            sizeY = o.sizeY;
            sizeXY = static_cast<int>(o.Pixels());
        }
        return written;
    });
    FinishRecordOutput(out, ok);
    frNum = maxFrNum;
}

void TMainForm::AverBin2x2Click(TObject*) {
    if (!fileLoaded || playing) return;
    px::FileReplacer out;
    if (!OpenRecordOutput(kBinTitle, out)) return;
    WriterRun run(this);
    dr_rect = false;
    const bool ok = EachFrame(*this, 0, maxFrNum, [&](int f) {
        const Geometry o = pxwrite::BinnedGeometry({sizeX, sizeY}, 2);
        pxwrite::MeanNonZero2x2(greenOutBuf.get(), {sizeX, sizeY}, zBuf.get());
        std::copy_n(zBuf.get(), o.Pixels(), greenOutBuf.get());
        return PutWholeFrame(pxwrite::BinnedHeader(prm[f], 2, o), addPrm[f], out.File(), o.sizeX, o.sizeY);
    });
    FinishRecordOutput(out, ok);
    frNum = maxFrNum;
}

// ---- threshold, inverse, drift -------------------------------------------------------------------------

void TMainForm::SaveSeqThreshClick(TObject*) {
    WriteChangedRecord(*this, "Save Record as PXV Data File (THRESHOLD)",
                       [this](int) { pxwrite::SubtractThreshold(greenOutBuf.get(), sizeXY, thresh); });
}

void TMainForm::RecInverseIntensClick(TObject*) {
    WriteChangedRecord(*this, "Save Record as PXV Data File (Inverse Intensity)",
                       [this](int) { pxwrite::InvertIntensity(greenOutBuf.get(), sizeXY, palSize); });
}

// Each frame moved by the tracking window's drift of that frame; the shift set before is kept.
void TMainForm::DriftCorrectedRecClick(TObject*) {
    struct Restore {
        double &x, &y;
        double keptX, keptY;
        ~Restore() {
            x = keptX;
            y = keptY;
        }
    } restore{shiftX, shiftY, shiftX, shiftY};
    WriteChangedRecord(*this, "Save Record as PXV Data File (Stage Drift Corrected)", [this](int f) {
        const bool tabled = f < kMaxTimes;
        shiftX = pxwrite::DriftShiftPx(tabled ? SpotForm->corrX[f] : 0.0f, prm[f].X_nm_pix);
        shiftY = pxwrite::DriftShiftPx(tabled ? SpotForm->corrY[f] : 0.0f, prm[f].Y_nm_pix);
        ShiftImage();
    });
}

void TMainForm::ShiftImage() {
    const Geometry g{sizeX, sizeY};
    const std::int64_t n = g.Pixels();
    if (n <= 0 || n > kFramePixels) return;
    std::copy_n(greenOutBuf.get(), n, greenAver.get());
    if (IsBuildL()) pxwrite::ShiftFine(greenAver.get(), g, shiftX, shiftY, greenOutBuf.get());
    else pxwrite::ShiftBilinear(greenAver.get(), g, shiftX, shiftY, greenOutBuf.get());
}

// ---- profile writers --------------------------------------------------------------------------------------

// The strip that the profile computation leaves in pBuf while saveKymograph is set, one frame each.
// The kymograph stack takes the strips only of the frames that fit into it.
void TMainForm::SaveProfileFileClick(TObject*) {
    if (playing) return;
    if (IsBuildL() && profLen < 5) {
        ShowMessage("Draw Profile first");
        return;
    }
    if (profWidth < 3) {
        ShowMessage("Profile is too narrow (1 pixel) for saving as PXV");
        return;
    }
    // Without a profile the frames would have no pixels.
    if (profLen < 3) {
        ShowMessage("Draw Profile first");
        return;
    }
    const Geometry o{profLen, profWidth};
    if (o.Pixels() > kFramePixels) {
        ShowMessage("Profile is too long for saving as PXV");
        return;
    }
    px::FileReplacer out;
    if (!OpenRecordOutput("Save Profile as PXV Data File", out)) return;
    WriterRun run(this);
    kymoLength = pxwrite::KymographFramesThatFit(profLen, profWidth, maxFrNum);
    const bool ok = EachFrame(*this, 0, maxFrNum, [&](int f) {
        saveKymograph = true;
        FormPaint(this);
        saveKymograph = false;
        std::copy_n(pBuf.get(), o.Pixels(), greenOutBuf.get());
        PRM h = prm[f];
        h.params |= prmPixelCounts;
        h.width = o.sizeX;
        h.height = o.sizeY;
        h.frSize = static_cast<std::int32_t>(o.Pixels());
        h.X_nm_pix = h.Y_nm_pix = static_cast<float>(profScaleUmPix * 1000.0);
        h.left = line.Left;
        h.top = line.Top;
        return PutWholeFrame(h, addPrm[f], out.File(), o.sizeX, o.sizeY);
    });
    FinishRecordOutput(out, ok);
    frNum = maxFrNum;
}

// The shown frame read as a kymograph (one row per time point) along a one-pixel line on a row.
void TMainForm::SaveProfilefromKymo1Click(TObject*) {
    if (playing) return;
    if (profLen < 5) {
        ShowMessage("Draw Profile first");
        return;
    }
    if (profWidth > 1) {
        ShowMessage("Profile is too Thick");
        return;
    }
    const Geometry o = pxwrite::KymoProfileGeometry(profLen);
    if (o.Pixels() > kFramePixels) {
        ShowMessage("Profile is too long for saving as PXV");
        return;
    }
    px::FileReplacer out;
    if (!OpenRecordOutput("Save Profile along Kymograph", out)) return;
    WriterRun run(this);
    const Geometry g{sizeX, sizeY};
    std::copy_n(greenOutBuf.get(), std::clamp<std::int64_t>(g.Pixels(), 0, kFramePixels), rBuf.get());
    const int x0 = line.Left, y0 = line.Top;
    const int cur = std::clamp(frNum, 0, std::max(maxFrNum - 1, 0));
    bool ok = true;
    for (int i = 0; i < sizeY - y0 - 2 && ok; ++i) {
        pxwrite::KymoProfileFrame(rBuf.get(), g, x0, y0 + i, profLen, greenOutBuf.get());
        PRM h = prm[cur];
        h.params |= prmPixelCounts;
        h.width = o.sizeX;
        h.height = o.sizeY;
        h.frSize = static_cast<std::int32_t>(o.Pixels());
        h.left = x0;
        h.top = y0;
        h.frTimeMs = 100 * i;
        ok = PutWholeFrame(h, addPrm[cur], out.File(), o.sizeX, o.sizeY);
    }
    FinishRecordOutput(out, ok);
}

// ---- green-red composites ------------------------------------------------------------------------------

namespace {

struct CompositeKind {
    const char* title;
    const char* refusal;
    bool (*fits)(Geometry, Geometry);
    void (*build)(const WORD*, Geometry, const WORD*, Geometry, WORD*);
    bool sideBySide;
};

const CompositeKind kSideBySide{"Save Record as Green-Red PXV Data File (Side by Side)",
                                "No Red Data or Y sizes do not match, Abort", pxwrite::SideBySideFits,
                                pxwrite::SideBySide, true};
const CompositeKind kTopDown{"Save Record as Green-Red PXV Data File (Top-Down)",
                             "No Red Data or X sizes do not match, Abort", pxwrite::TopDownFits, pxwrite::TopDown,
                             false};

// Every frame with its red partner is tested before it is written: a record may mix frame sizes.
void WriteComposite(TMainForm& m, const CompositeKind& kind) {
    if (!m.fileLoaded || m.playing) return;
    if (!m.UnloadRed->Enabled || !kind.fits({m.sizeX, m.sizeY}, {m.redXsz, m.redYsz})) {
        ShowMessage(kind.refusal);
        return;
    }
    px::FileReplacer out;
    if (!m.OpenRecordOutput(kind.title, out)) return;
    WriterRun run(&m);
    const bool ok = EachFrame(m, 0, m.maxFrNum, [&](int f) {
        const Geometry g{m.sizeX, m.sizeY};
        if (!m.ReadREDframe() || !kind.fits(g, {m.redXsz, m.redYsz})) {
            ShowMessage(kind.refusal);
            return false;
        }
        const Geometry r{m.redXsz, m.redYsz};
        const Geometry o =
            kind.sideBySide ? Geometry{g.sizeX + r.sizeX, g.sizeY} : Geometry{g.sizeX, g.sizeY + r.sizeY};
        kind.build(m.greenOutBuf.get(), g, m.redOutBuf.get(), r, m.zBuf.get());
        std::copy_n(m.zBuf.get(), o.Pixels(), m.greenOutBuf.get());
        PRM h = m.prm[f];
        h.width = o.sizeX;
        h.height = o.sizeY;
        h.frSize = static_cast<std::int32_t>(o.Pixels());
        return m.PutWholeFrame(h, m.addPrm[f], out.File(), o.sizeX, o.sizeY);
    });
    m.FinishRecordOutput(out, ok);
    m.frNum = m.maxFrNum;
}

}   // namespace

void TMainForm::SideBySideGreenRedClick(TObject*) { WriteComposite(*this, kSideBySide); }
void TMainForm::TopDownGreenRedClick(TObject*) { WriteComposite(*this, kTopDown); }

// ---- fuse -----------------------------------------------------------------------------------------------

// The chosen records one after another, frame times running on. A record that cannot be opened is left
// out (the open shows why). Two blank frames go between records written while "Add 2 Blank Frames" is
// checked. Esc ends it between records; what was written is kept.
void TMainForm::FuseRecordsClick(TObject*) {
    if (playing) return;
    OpenDialog->Title = "Select group of ''PXV'' files to save as one PXV file";
    const TOpenOptions keptOptions = OpenDialog->Options;
    OpenDialog->Options << ofAllowMultiSelect << ofFileMustExist;
    const bool chosen = OpenDialog->Execute();
    OpenDialog->Options = keptOptions;
    if (!chosen) return;
    const std::vector<String> names = OpenDialog->Files->Lines();
    cancel = false;
    SaveDlg->Title = "Save selected files as one PXV Data File";
    if (!SaveDlg->Execute()) return;
    px::FileReplacer out;
    if (out.Open(SaveDlg->FileName) != px::ReplaceStatus::Ok) {
        ShowMessage("Can not open Output file");
        return;
    }
    WriterRun run(this);
    std::int64_t T = 0;   // ms
    bool ok = true, any = false;
    PRM lastH;
    ADD_PRM lastA;
    Geometry lastG;
    for (const String& name : names) {
        filename = name;
        doManyFiles = true;
        playing = false;
        OpenClick(this);
        playing = true;
        doManyFiles = false;
        if (!recordRead) continue;
        if (any && AddBlankFrame->Checked) {
            std::fill_n(greenOutBuf.get(), lastG.Pixels(), WORD{0});
            for (int b = 0; b < 2 && ok; ++b) {
                T += lastH.exposureMs;
                PRM h = lastH;
                h.frTimeMs = static_cast<std::int32_t>(T);
                ok = PutWholeFrame(h, lastA, out.File(), lastG.sizeX, lastG.sizeY);
            }
        }
        ok = ok && EachFrame(*this, 0, maxFrNum, [&](int f) {
                 PRM h = prm[f];
                 h.frTimeMs = static_cast<std::int32_t>(h.frTimeMs + T);
                 return PutFrame(h, addPrm[f], out.File());
             });
        if (!ok) break;
        any = true;
        lastH = prm[maxFrNum - 1];
        lastA = addPrm[maxFrNum - 1];
        lastG = {sizeX, sizeY};
        T += static_cast<std::int64_t>(lastH.frTimeMs) + 1;
        frNum = maxFrNum;
        if (cancel) break;
    }
    // Nothing opened: an existing file of that name is not replaced by an empty one.
    if (FinishRecordOutput(out, ok && any)) DisplayMessage("Done", 1);
}
