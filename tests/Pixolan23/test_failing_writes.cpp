// Every writer of the image-analysis program against a disk that fills up: each file a writer opens
// takes N bytes and fails after them. The user sees the writer's own message, nothing reports success,
// and a writer that replaces its file keeps the earlier file of that name whole.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "Common.h"
#include "Graphics.h"
#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "TestDisk.h"
#include "area.h"
#include "detect.h"
#include "profile.h"
#include "tracking.h"
#include "spot.h"

using pxtest::Program;
using pxtest::TmpPath;
namespace fs = std::filesystem;

namespace {

enum class Earlier {
    Kept,         // written beside the target and renamed over it only when complete
    FramesKept,   // the import: the frames written before the failure replace the earlier file
};

// How a writer is started: queues the dialog answers it needs before writing (`path` for its save
// dialog), then `failure` (the expected message), then starts the writer.
using Start = std::function<void(TScriptedHost&, const std::string& path, const std::function<void()>& failure)>;

struct Writer {
    const char* name;
    const char* file;      // the name answered in the save dialog
    const char* written;   // the file the writer writes (the first one of a sequence)
    Start start;
    const char* message;   // its message after the failed write (part of the text)
    bool exceptionBox;     // the message comes as the standard exception box
    Earlier earlier;
};

class FailingWrites : public Program {
protected:
    void SetUp() override {
        Start();
        OpenNamed(pxtest::WriteRecord("fw_src.pxv", 10, 20, 15, 12));
        ASSERT_TRUE(MainForm->recordRead);
    }

    // Runs every writer with the disk full from the start and after 100 bytes.
    template <std::size_t N>
    void Check(const Writer (&writers)[N]) {
        const std::vector<std::uint8_t> old{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
        for (const Writer& w : writers) {
            for (const std::int64_t limit : {0, 100}) {
                SCOPED_TRACE(std::string(w.name) + ", failing after " + std::to_string(limit) + " bytes");
                const fs::path dir = TmpPath("fw_" + std::to_string(&w - writers) + "_" + std::to_string(limit));
                fs::remove_all(dir);
                fs::create_directories(dir);
                const std::string written = (dir / w.written).string();
                pxtest::WriteBytes(written, old);
                Host().Clear();
                {
                    px::test::FailWritesAfter full(limit);
                    w.start(Host(), (dir / w.file).string(), [&] {
                        if (w.exceptionBox) Host().ExpectException(w.message);
                        else Host().ExpectMessage(w.message);
                    });
                }
                EXPECT_EQ(Host().Pending(), 0u) << Host().PendingDescription();
                EXPECT_TRUE(Host().Notices().empty());   // no success text on the image either
                EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Message).size(), w.exceptionBox ? 0u : 1u);
                EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Exception).size(), w.exceptionBox ? 1u : 0u);
                if (w.earlier == Earlier::Kept) {
                    EXPECT_EQ(pxtest::ReadBytes(written), old);
                } else {
                    EXPECT_EQ(pxv::ReadRecordFile(written).status, pxv::Status::End);   // a whole record, maybe empty
                }
                std::size_t files = 0;   // no temporary file left behind, no further frame of a sequence
                for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
                EXPECT_EQ(files, 1u);
            }
        }
    }
};

// A menu command of the main window, answered by the save dialog first.
Start Menu(TMenuItem* TMainForm::*item) {
    return [item](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        host.ExpectSave(path);
        failure();
        ASSERT_TRUE(px::test::ClickMenu(MainForm->*item));
    };
}

// A menu command of the main window that asks for numbers before its save dialog.
Start MenuAfterInputs(TMenuItem* TMainForm::*item, std::vector<String> answers) {
    return [item, answers](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        for (const String& a : answers) host.ExpectInput(a);
        host.ExpectSave(path);
        failure();
        ASSERT_TRUE(px::test::ClickMenu(MainForm->*item));
    };
}

// Twenty closed tracks over the record's frames in the spot window, and spots of the current frame.
void FillTracks() {
    TSpotForm& s = *SpotForm;
    s.AllocBuf();
    ASSERT_TRUE(s.FrameArraysHeld());
    ASSERT_GE(s.mSpot.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        SPOT& t = s.mSpot[k];
        t.closed = t.good = true;
        t.first = 0;
        t.len = MainForm->maxFrNum;
        for (int i = 0; i < t.len; ++i) {
            t.spInt[i] = 100.0f + float(i);
            t.redInt[i] = 50.0f + float(i);
            t.cX[i] = 1.0f + 0.25f * float(i);
            t.cY[i] = 2.0f - 0.5f * float(i) + float(k);
        }
        t.Dlat = 0.125f * float(k + 1);
        t.averVel = 0.5f * float(k + 1);
        t.distToEdge = 1.5f + float(k);
    }
    s.mSpotNum = 20;
    ASSERT_GE(s.spot.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        s.spot[k].greenInt = 1234.5f + float(k);
        s.spot[k].x = 3 + k % 10;
        s.spot[k].y = 4 + k / 10;
    }
    s.numOFspots = 20;
}

// A writer of the spot window, on closed tracks over the record's frames.
Start SpotTracks(void (TSpotForm::*writer)(TObject*)) {
    return [writer](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        FillTracks();
        TSpotForm& s = *SpotForm;
        host.ExpectSave(path);
        failure();
        (s.*writer)(nullptr);
        EXPECT_FALSE(s.lastPxiWriteOk);
    };
}

// A menu command of the spot window on its tracks and graphs (the graph under the mouse is the right one).
Start SpotMenu(TMenuItem* TSpotForm::*item) {
    return [item](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        FillTracks();
        TSpotForm& s = *SpotForm;
        s.PxgraphLeft->lastXval = s.PxgraphRight->lastXval = 40;
        for (int i = 0; i < 40; ++i) s.leftData[0][i] = s.leftData[1][i] = s.rightData[0][i] = s.rightData[1][i] = i;
        s.Xpos = s.ClientWidth - 5;
        host.ExpectSave(path);
        failure();
        ASSERT_TRUE(px::test::ClickMenu(s.*item));
    };
}

// A table of the region window, on the intensity curves of the record's frames (rise and drop found).
Start AreaTable(void (TAreaForm::*writer)(TObject*)) {
    return [writer](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        TMainForm& m = *MainForm;
        for (int i = 0; i < m.maxFrNum; ++i) {
            m.Carea[0][i] = 0.1f * float(i);
            m.Carea[1][i] = 1.23456f;
            m.Carea[2][i] = i >= 3 && i < 7 ? 500.0f : 100.0f;
            m.Carea[3][i] = 7;
        }
        m.ShowArea();
        TAreaForm& a = *AreaForm;
        if (!a.RiseDrop->Checked) a.RiseDropClick(nullptr);
        host.ExpectSave(path);
        failure();
        (a.*writer)(nullptr);
    };
}

// The record fused with itself: the group of records, then the record to write.
void FuseRecords(TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
    const String src = TmpPath("fw_src.pxv");
    MainForm->AddBlankFrame->Checked = true;
    host.ExpectOpenMany({src, src}).ExpectSave(path);
    failure();
    ASSERT_TRUE(px::test::ClickMenu(MainForm->FuseRecords));
    MainForm->AddBlankFrame->Checked = false;
}

// The import's one-RAW-file mode: the source file, then the record to write.
void ImportRaw(TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
    const std::string src = TmpPath("fw_import_src.raw");
    pxtest::WriteBytes(src, std::vector<std::uint8_t>(8 * 10 * 10, 77));
    TComForm* c = ComForm;
    c->MakeVisual();
    px::test::TypeText(c->WidthEdit, "10", true);
    px::test::TypeText(c->HeightEdit, "10", true);
    c->TypeComBox->ItemIndex = 0;
    c->TypeComBox->OnChange(c->TypeComBox);
    host.ExpectOpen(src).ExpectSave(path);
    failure();
    c->GoBtClick(c->GoBt);
}

// The import's BMP-sequence mode: the first picture of a numbered sequence of two, then the record.
void ImportBmps(TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
    for (int k : {1, 2}) {
        const px::test::FailWritesAfter unlimited(-1);   // the pictures themselves are written whole
        TBitmap picture;
        picture.SetPixelFormat(pf24bit);
        picture.SetSize(12, 10);
        picture.SaveToFile(TmpPath("fw_pic" + std::to_string(k) + ".bmp"));
    }
    TComForm* c = ComForm;
    c->MakeVisual();
    c->TypeComBox->ItemIndex = 2;
    c->TypeComBox->OnChange(c->TypeComBox);
    host.ExpectOpen(TmpPath("fw_pic1.bmp")).ExpectSave(path);
    failure();
    c->GoBtClick(c->GoBt);
}

TEST_F(FailingWrites, EveryWriterSaysSoAndKeepsTheEarlierFile) {
    using M = TMainForm;
    const Writer writers[] = {
        {"frame as PXV", "frame.pxv", "frame.pxv", Menu(&M::SaveAs), "Can not write data file", false, Earlier::Kept},
        {"picture as BMP", "picture.bmp", "picture.bmp", Menu(&M::SaveIm), "Cannot write file", true, Earlier::Kept},
        {"record as RAW", "record.raw", "record.raw", Menu(&M::SaveAsRAW), "File write ERROR", false, Earlier::Kept},
        {"RAW sequence", "seq.raw", "seq0.raw", Menu(&M::SaveAsRAWseq), "File write ERROR", false, Earlier::Kept},
        {"BMP sequence", "seq.bmp", "seq0.bmp", Menu(&M::SaveAsBMPSeq), "Cannot write file", false, Earlier::Kept},
        {"sum of 2 frames", "sum2.pxv", "sum2.pxv", Menu(&M::N2fr), "File write ERROR", false, Earlier::Kept},
        {"2x2 binned record", "bin2.pxv", "bin2.pxv", Menu(&M::AverBin2x2), "File write ERROR", false, Earlier::Kept},
        {"inverse record", "inverse.pxv", "inverse.pxv", Menu(&M::RecInverseIntens), "File write ERROR", false,
         Earlier::Kept},
        {"median of 5", "median5.pxv", "median5.pxv", Menu(&M::SaveSeqMed5), "File write ERROR", false, Earlier::Kept},
        {"2x2 bin", "bin2x2.pxv", "bin2x2.pxv", Menu(&M::bin2X2), "File write ERROR", false, Earlier::Kept},
        {"3x3 expansion", "exp3.pxv", "exp3.pxv", Menu(&M::Rev3x3bin), "File write ERROR", false, Earlier::Kept},
        {"threshold subtracted", "thresh.pxv", "thresh.pxv", Menu(&M::SaveSeqThresh), "File write ERROR", false,
         Earlier::Kept},
        {"part of the record", "part.pxv", "part.pxv", MenuAfterInputs(&M::SavePartOfSeq, {"0", "2"}),
         "File write ERROR", false, Earlier::Kept},
        {"shifted and scaled record", "shifted.pxv", "shifted.pxv", Menu(&M::SaveShiftSrinkRec), "File write ERROR",
         false, Earlier::Kept},
        {"drift corrected record", "drift.pxv", "drift.pxv", Menu(&M::DriftCorrectedRec), "File write ERROR", false,
         Earlier::Kept},
        {"page of frames", "page.bmp", "page.bmp", Menu(&M::SeqOnPage), "Cannot write file", true, Earlier::Kept},
        {"fused records", "fused.pxv", "fused.pxv", FuseRecords, "File write ERROR", false, Earlier::Kept},
        {"thinned out record", "thin.pxv", "thin.pxv", MenuAfterInputs(&M::ThinOutRec, {"0", "1"}), "File write ERROR",
         false, Earlier::Kept},
        {"tracks as PXI", "tracks.pxi", "tracks.pxi", SpotTracks(&TSpotForm::SavePXIfileClick), "File Writing Error",
         false, Earlier::Kept},
        {"red intensities as PXI", "red.pxi", "red.pxi", SpotTracks(&TSpotForm::SaveRedIntClick), "File Writing Error",
         false, Earlier::Kept},
        {"settings", "settings.ini", "settings.ini", Menu(&M::SaveSettings), "Can not write the settings file", false,
         Earlier::Kept},
        {"region curves", "curves.txt", "curves.txt", AreaTable(&TAreaForm::SaveTXTClick), "File Writing Error", false,
         Earlier::Kept},
        {"region events", "events.txt", "events.txt", AreaTable(&TAreaForm::SaveEventTXTClick), "File Writing Error",
         false, Earlier::Kept},
        {"intensity, X and Y as text", "ixy.txt", "ixy.txt", SpotMenu(&TSpotForm::SaveIntXYasTXT), "File Writing Error",
         false, Earlier::Kept},
        {"X and Y as text", "xy.txt", "xy.txt", SpotMenu(&TSpotForm::SaveXYasTXT), "File Writing Error", false,
         Earlier::Kept},
        {"intensities as text", "int.txt", "int.txt", SpotMenu(&TSpotForm::SaveIntAsTXT), "File Writing Error", false,
         Earlier::Kept},
        {"spots of the frame", "spots.txt", "spots.txt", SpotMenu(&TSpotForm::SaveCurSpots), "File Writing Error",
         false, Earlier::Kept},
        {"velocities", "vel.txt", "vel.txt", SpotMenu(&TSpotForm::SaveVelocityTXT), "File Writing Error", false,
         Earlier::Kept},
        {"Dlat and edge distances", "edge.txt", "edge.txt", SpotMenu(&TSpotForm::SaveDlatOutlineDistTXT),
         "File Writing Error", false, Earlier::Kept},
        {"distributions", "dist.txt", "dist.txt", SpotMenu(&TSpotForm::SaveDistribTXT), "File Writing Error", false,
         Earlier::Kept},
        {"graph as BMP", "graph.bmp", "graph.bmp", SpotMenu(&TSpotForm::SaveGraphAsBMP), "Cannot write file", true,
         Earlier::Kept},
        {"import of RAW frames", "import.pxv", "import.pxv", ImportRaw, "File write ERROR", false, Earlier::FramesKept},
        {"import of BMP pictures", "pictures.pxv", "pictures.pxv", ImportBmps, "File write ERROR", false,
         Earlier::FramesKept},
    };
    Check(writers);
}

// A menu command of one window, answered by the save dialog first.
template <class Form>
Start WindowMenu(Form* form, TMenuItem* Form::*item) {
    return [form, item](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        host.ExpectSave(path);
        failure();
        ASSERT_TRUE(px::test::ClickMenu(form->*item));
    };
}

// A command of the detection window on 40 collected pixels, each above threshold, over 60 frames.
Start Detect(const std::function<void(TDetectForm&)>& command) {
    return [command](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        TDetectForm& d = *DetectForm;
        d.collected_pix = 40;
        for (int k = 0; k < d.collected_pix; ++k) {
            PIX& p = d.pix[k];
            p.x = 3 + k % 10;
            p.y = 5 + k / 10;
            p.aboveThr = p.good = true;
            p.dr_tm = 1.5f + float(k);
            for (int f = 0; f < d.maxFrNum; ++f) p.data[f] = float(10 * k + f);
        }
        for (int f = 0; f < d.maxFrNum; ++f) d.time[f] = 0.04f * float(f);
        d.numOFfr = d.maxFrNum - 1;
        d.PxgraphTm->lastXval = d.PxgraphInt->lastXval = 40;
        d.Xpos = d.ClientWidth - 5;
        host.ExpectSave(path);
        failure();
        command(d);
    };
}

// The step tables of a batch multi-step test: no dialog, the first step file fails and ends the run.
void DetectSteps(TScriptedHost&, const std::string& path, const std::function<void()>& failure) {
    TDetectForm& d = *DetectForm;
    d.collected_spots = 30;
    d.show_spots = true;
    d.obj = d.spot.get();
    for (int k = 0; k < d.collected_spots; ++k) {
        PIX& s = d.spot[k];
        s.good = s.aboveThr = true;
        s.drNum = 3;
        s.drTm[0] = 10;
        s.drTm[1] = 20;
        s.drTm[2] = 30;
        s.x = k;
    }
    d.ShowMStest->Checked = true;
    d.SaveStepsSeparately->Checked = true;
    d.numOfSteps = 3;
    const std::string base = path.substr(0, path.size() - 4);
    d.SaveDlg->FileName = base + ".txt";
    MainForm->doManyFiles = true;
    failure();
    d.SaveTXTClick(nullptr);
    MainForm->doManyFiles = false;
    d.ShowMStest->Checked = d.SaveStepsSeparately->Checked = false;
    EXPECT_TRUE(d.exportFailed);
}

TEST_F(FailingWrites, DetectionWindowFiles) {
    pxtest::SetCurrentFrame(16, 16, 0, 60);
    ASSERT_EQ(DetectForm->AllocBuf(), TDetectForm::Sizing::Sized);
    MainForm->detectOpen = true;
    MainForm->Ftime = 0.04 * 59;   // s
    auto menu = [](TMenuItem* TDetectForm::*item) {
        return Detect([item](TDetectForm& d) {
            ASSERT_TRUE(px::test::ClickMenu(d.*item));
            EXPECT_TRUE(d.exportFailed);
        });
    };
    const Writer writers[] = {
        {"statistics table", "stats.txt", "stats.txt", menu(&TDetectForm::SaveTXT), "File Writing Error", false,
         Earlier::Kept},
        {"step files", "steps.txt", "steps-Dr1.txt", DetectSteps, "File Writing Error", false, Earlier::Kept},
        {"distributions", "dist.txt", "dist.txt", menu(&TDetectForm::SaveTmDistAsTXT), "File Writing Error", false,
         Earlier::Kept},
        {"traces", "traces.txt", "traces.txt", menu(&TDetectForm::SaveXYIntData), "File Writing Error", false,
         Earlier::Kept},
        {"graph as BMP", "graph.bmp", "graph.bmp", menu(&TDetectForm::SaveAsBMP), "Cannot write file", true,
         Earlier::Kept},
    };
    Check(writers);
}

TEST_F(FailingWrites, ManualTrackingProfileAndRegionWindows) {
    // Six objects clicked on every frame of the record.
    MainForm->TrackingClick(nullptr);
    ASSERT_TRUE(MainForm->tracking);
    TTrackForm& t = *TrackForm;
    for (int obj = 0; obj < 6; ++obj) t.NewObjectClick(nullptr);
    auto click = [](int x, int y) {
        MainForm->zoom = 1;
        MainForm->shX = MainForm->shY = 0;
        px::test::MouseDown(MainForm, x, y);
        px::test::MouseUp(MainForm, x, y);
    };
    for (int obj = 0; obj < 6; ++obj) {
        t.curObj = obj;
        MainForm->FirstFrameClick(nullptr);
        for (int f = 0; f < MainForm->maxFrNum; ++f) click(2 + f, 2 + 2 * obj);
    }
    ASSERT_GE(t.measurements, 10);

    // A profile of 40 points.
    TMainForm& m = *MainForm;
    m.profLen = 40;
    m.profWidth = 3;
    m.profScaleUmPix = 0.1;
    for (int i = 0; i < m.profLen; ++i) m.prof[1][i] = 100.5f + float(i);
    for (int i = 0; i < 3; ++i) ProfForm->left[i] = ProfForm->right[i] = 1.25f + float(i);
    ProfForm->SetData();
    // At the last frame, edges of every frame before it: one line each, well over 100 bytes in all.
    auto edges = [&m](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        m.FirstFrameClick(nullptr);
        for (int step = 0; step < m.maxFrNum && m.frNum < m.maxFrNum - 1; ++step) m.NextFrClick(nullptr);
        ASSERT_EQ(m.frNum, m.maxFrNum - 1);
        for (int i = 0; i < m.frNum; ++i) {
            ProfForm->left[i] = 10.125f + float(i);
            ProfForm->right[i] = -20.375f - float(i);
        }
        WindowMenu(ProfForm, &TProfForm::SaveEdgesAsTXT)(host, path, failure);
    };

    const Writer writers[] = {
        {"manual velocities", "vel.txt", "vel.txt", WindowMenu(&t, &TTrackForm::SaveVel), "File Writing Error", false,
         Earlier::Kept},
        {"manual objects", "obj.txt", "obj.txt", WindowMenu(&t, &TTrackForm::SaveObj), "File Writing Error", false,
         Earlier::Kept},
        {"manual distribution", "dist.txt", "dist.txt", WindowMenu(&t, &TTrackForm::SaveDist), "File Writing Error",
         false, Earlier::Kept},
        {"manual positions", "xy.txt", "xy.txt", WindowMenu(&t, &TTrackForm::SaveXYpoints), "File Writing Error", false,
         Earlier::Kept},
        {"manual tracks as PXI", "manual.pxi", "manual.pxi", WindowMenu(&t, &TTrackForm::SavePXIfile),
         "File Writing Error", false, Earlier::Kept},
        {"profile as text", "prof.txt", "prof.txt", WindowMenu(ProfForm, &TProfForm::SaveTxt), "Can not write the file",
         false, Earlier::Kept},
        {"profile graph as BMP", "prof.bmp", "prof.bmp", WindowMenu(ProfForm, &TProfForm::SaveBmp), "Cannot write file",
         true, Earlier::Kept},
        {"profile edges as text", "edges.txt", "edges.txt", edges, "Can not write the file", false, Earlier::Kept},
        {"profile as record", "prof.pxv", "prof.pxv",
         [&m](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
             m.profLen = 40;   // the run recomputes the profile of every frame
             m.profWidth = 3;
             WindowMenu(&m, &TMainForm::SaveProfileFile)(host, path, failure);
         },
         "File write ERROR", false, Earlier::Kept},
        {"region graph as BMP", "region.bmp", "region.bmp", WindowMenu(AreaForm, &TAreaForm::SaveBmp),
         "Cannot write file", true, Earlier::Kept},
    };
    Check(writers);
}

// The record itself loaded as the red channel through its menu.
void LoadRedRecord(TScriptedHost& host) {
    host.ExpectOpen(TmpPath("fw_src.pxv"));
    ASSERT_TRUE(px::test::ClickMenu(MainForm->LoadNewRed));
    ASSERT_TRUE(MainForm->UnloadRed->Enabled);
}

TEST_F(FailingWrites, GreenRedCompositesAndKymographProfile) {
    LoadRedRecord(Host());
    // A one-pixel profile line along row 3: one frame of 27 x 15 pixels for each of rows 3 .. 12.
    auto kymo = [](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
        MainForm->profLen = 5;
        MainForm->profWidth = 1;
        MainForm->line = TRect(2, 3, 6, 3);
        Menu (&TMainForm::SaveProfilefromKymo1)(host, path, failure);
    };
    using M = TMainForm;
    const Writer writers[] = {
        {"green-red side by side", "sbs.pxv", "sbs.pxv", Menu(&M::SideBySideGreenRed), "File write ERROR", false,
         Earlier::Kept},
        {"green-red top-down", "td.pxv", "td.pxv", Menu(&M::TopDownGreenRed), "File write ERROR", false, Earlier::Kept},
        {"profile along the kymograph", "kymo.pxv", "kymo.pxv", kymo, "File write ERROR", false, Earlier::Kept},
    };
    Check(writers);
}

// Three straight 11-point tracks in each of the first three quadrats (2 µm at 0.1 µm per pixel) of a
// 64 x 64 frame: three table lines after the header.
void QuadratTracks() {
    pxtest::SetCurrentFrame(64, 64, 5, 40);
    TSpotForm& s = *SpotForm;
    s.AllocBuf();
    ASSERT_TRUE(s.FrameArraysHeld());
    s.scaleUm = 0.1;
    s.quadratSizeUm = 2;
    s.minTrackLen = 3;
    for (int i = 0; i < 40; ++i) s.time[i] = 0.01f * float(i);   // s
    for (int k = 0; k < 9; ++k) {
        SPOT& t = s.mSpot[std::size_t(k)];
        t.closed = t.good = true;
        t.first = 0;
        t.len = 11;
        for (int i = 0; i < 11; ++i) {
            t.cX[i] = 0.5f + 2.1f * float(k / 3) + 0.01f * float(i);   // µm
            t.cY[i] = 1.0f;
        }
    }
    s.mSpotNum = 9;
    s.tracksReady = true;
    MainForm->scaleBarSize = 5;
}

TEST_F(FailingWrites, QuadratTable) {
    const Writer writers[] = {
        {"quadrat mobility", "quadrats.txt", "quadrats.txt",
         [](TScriptedHost& host, const std::string& path, const std::function<void()>& failure) {
             QuadratTracks();
             host.ExpectSave(path);
             failure();
             ASSERT_TRUE(px::test::ClickMenu(SpotForm->CalcGridMobility));
         },
         "File Writing Error", false, Earlier::Kept},
    };
    Check(writers);
    // Written whole, the table is longer than the 100 bytes the disk took above.
    const std::string path = TmpPath("fw_quadrats_whole.txt");
    Host().ExpectSave(path);
    ASSERT_TRUE(px::test::ClickMenu(SpotForm->CalcGridMobility));
    EXPECT_EQ(Host().Pending(), 0u);
    const auto whole = pxtest::ReadBytes(path);
    EXPECT_GT(whole.size(), 100u);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 4);
}

// The MSD-dT table beside a PXI file: only the table's disk fills up. The PXI file is written whole,
// the table's failure is told, nothing says the save went well, and the earlier table stays.
TEST_F(FailingWrites, MsdTableBesideThePxi) {
    FillTracks();
    TSpotForm& s = *SpotForm;
    ASSERT_TRUE(px::test::ClickMenu(s.SaveMSDdTasCSV));
    ASSERT_TRUE(s.SaveMSDdTasCSV->Checked);
    s.MSDlen = 20;
    s.dTime = 0.04;                                                       // s per lag
    for (int i = 1; i < s.MSDlen; ++i) s.avMSD[i] = 0.0123f * float(i);   // µm²

    const fs::path ref = TmpPath("fw_msd_ref");
    fs::remove_all(ref);
    fs::create_directories(ref);
    Host().ExpectSave((ref / "tracks.pxi").string());
    s.SavePXIfileClick(nullptr);
    ASSERT_TRUE(s.lastPxiWriteOk);
    const auto pxi = pxtest::ReadBytes((ref / "tracks.pxi").string());
    ASSERT_FALSE(pxi.empty());
    ASSERT_GT(fs::file_size(ref / "tracks.csv"), 100u);

    const std::vector<std::uint8_t> old{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    for (const std::int64_t limit : {0, 100}) {
        SCOPED_TRACE("the table failing after " + std::to_string(limit) + " bytes");
        const fs::path dir = TmpPath("fw_msd_" + std::to_string(limit));
        fs::remove_all(dir);
        fs::create_directories(dir);
        pxtest::WriteBytes((dir / "tracks.csv").string(), old);
        Host().Clear();
        {
            px::test::FailWritesAfter full(limit, ".csv");
            Host().ExpectSave((dir / "tracks.pxi").string()).ExpectMessage("File Writing Error");
            s.SavePXIfileClick(nullptr);
        }
        EXPECT_EQ(Host().Pending(), 0u) << Host().PendingDescription();
        EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Message).size(), 1u);
        EXPECT_TRUE(Host().Notices().empty());
        EXPECT_FALSE(s.lastPxiWriteOk);   // a batch run learns of it too
        EXPECT_EQ(pxtest::ReadBytes((dir / "tracks.pxi").string()), pxi);
        EXPECT_EQ(pxtest::ReadBytes((dir / "tracks.csv").string()), old);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
        EXPECT_EQ(files, 2u);
    }
}

}   // namespace
