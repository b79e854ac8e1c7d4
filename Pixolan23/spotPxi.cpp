// The tracking window's PXI track file: the writers (green or red intensity, 2022 or 2016 records,
// selected tracks only, the MSD-dT table beside it) and the reader that refills the track table.
// The file format is Pxi/PxiFile.h; the table limits, messages and captions are this window's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "FileReplace.h"
#include "OpenFile.h"
#include "PxgraphClass.h"
#include "PxiFile.h"
#include "SysUtils.h"
#include "main.h"
#include "spot.h"

namespace {

void Toggle(TMenuItem* item) { item->Checked = !item->Checked; }

// Name of the MSD-dT table beside a PXI file: the extension of the file name (after the last '/')
// replaced by ".csv", or ".csv" appended when it has none.
std::string MsdTableName(const std::string& pxiPath) {
    const std::size_t slash = pxiPath.rfind('/');
    const std::size_t dot = pxiPath.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return pxiPath.substr(0, dot) + ".csv";
    return pxiPath + ".csv";
}

// The "dT,MSD" table: lag time (s) and averaged MSD (µm²) for lags 1 .. lags-1.
std::string MsdTableText(const float* avMSD, int lags, double dTime) {
    std::string t = "dT,MSD\n";
    for (int i = 1; i < std::min(lags, 5000); ++i)
        t += FloatToStr(TPxgraph::Rounding(dTime * i, 3)) + "," + FloatToStr(TPxgraph::Rounding(avMSD[i], 4)) + "\n";
    return t;
}

}   // namespace

// ---- writing ----

namespace {

// What a writer of the window stores: green (spInt) or red (redInt) intensities, and the layout.
struct PxiWrite {
    bool red = false;
    bool old2016 = false;
};

enum class WriteOutcome { Written, Cancelled, Failed, NoTracks };

// Whether the writer stores track t: closed and good (and selected when only those are stored), with
// its frames within the record and its columns held.
bool Stored(const TSpotForm& s, const SPOT& t, const PxiWrite& how, int frames) {
    if (!t.closed || !t.good || (s.SelectedOnly->Checked && !t.selected)) return false;
    const float* intens = how.red ? t.redInt : t.spInt;
    return t.first >= 0 && t.len >= 0 && t.first <= frames - t.len && intens && t.cX && t.cY;
}

WriteOutcome WritePxi(TSpotForm& s, const PxiWrite& how, std::string* pathOut) {
    TMainForm& M = *MainForm;
    if (!M.doManyFiles && !s.SaveDataDlg->Execute()) return WriteOutcome::Cancelled;
    const std::string path = s.SaveDataDlg->FileName;
    *pathOut = path;
    const int count = std::clamp(s.mSpotNum, 0, int(s.mSpot.size()));
    const int frames = std::min(s.maxFrNum, kMaxTimes);
    // A batch run that found no track writes no file: an earlier result of the same name stays.
    if (M.doManyFiles && std::none_of(s.mSpot.begin(), s.mSpot.begin() + count,
                                      [&](const SPOT& t) { return Stored(s, t, how, frames); }))
        return WriteOutcome::NoTracks;
    pxi::FileWriter w;
    if (w.Open(path) != pxi::Status::Ok) {
        PassNotice("Can not Open File for Writing", 2);
        return WriteOutcome::Failed;
    }
    pxi::Status st = pxi::Status::Ok;
    for (int k = 0; k < count && st == pxi::Status::Ok; ++k) {
        const SPOT& t = s.mSpot[std::size_t(k)];
        // A track's frames lie within the record; anything else is no track of this record.
        if (!Stored(s, t, how, frames)) continue;
        const float* intens = how.red ? t.redInt : t.spInt;
        const std::size_t n = std::size_t(t.len);
        pxi::TrackView v;
        v.layout = how.old2016 ? pxi::Layout::L2016 : pxi::Layout::L2022;
        v.first = t.first;
        v.addInfo = 0;
        v.tagCopy = pxi::kTagCopyTracking;
        v.frameInterval = float(M.dT);
        v.startX = float(t.x);
        v.startY = float(t.y);
        v.time = std::span<const float>(s.time + t.first, n);
        v.intensity = std::span<const float>(intens + t.first, n);
        v.x = std::span<const float>(t.cX + t.first, n);
        v.y = std::span<const float>(t.cY + t.first, n);
        st = w.Append(v);
    }
    if (st == pxi::Status::Ok) st = w.Commit();
    if (st != pxi::Status::Ok) {
        w.Abort();
        PassBox("File Writing Error");
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

}   // namespace

void TSpotForm::SavePXIfileClick(TObject*) {
    std::string path;
    const WriteOutcome o = WritePxi(*this, {false, OldPXIformat->Checked}, &path);
    lastPxiWriteOk = o != WriteOutcome::Failed;
    lastPxiNoTracks = o == WriteOutcome::NoTracks;
    if (o != WriteOutcome::Written || !SaveMSDdTasCSV->Checked) return;
    if (px::ReplaceFileContents(MsdTableName(path), MsdTableText(avMSD, MSDlen, dTime)) != px::ReplaceStatus::Ok) {
        PassBox("File Writing Error");
        lastPxiWriteOk = false;
    }
}

void TSpotForm::SaveRedIntClick(TObject*) {
    std::string path;
    const WriteOutcome o = WritePxi(*this, {true, true}, &path);
    lastPxiWriteOk = o != WriteOutcome::Failed;
    lastPxiNoTracks = o == WriteOutcome::NoTracks;
}

void TSpotForm::SelectedOnlyClick(TObject*) { Toggle(SelectedOnly); }
void TSpotForm::OldPXIformatClick(TObject*) { Toggle(OldPXIformat); }
void TSpotForm::SaveMSDdTasCSVClick(TObject*) { Toggle(SaveMSDdTasCSV); }

// ---- reading ----

namespace {

// len and first of the record that stopped the reader (a negative or unreadable head), for the caption.
void HeadOfStoppedRecord(std::FILE* f, const pxi::ReadReport& rep, long long* first, long long* len) {
    *first = *len = 0;
    std::uint8_t h[pxi::kHead2016Bytes] = {};
    if (rep.stopOffset < 0 || std::fseek(f, long(rep.stopOffset), SEEK_SET) != 0) return;
    const std::size_t got = std::fread(h, 1, sizeof h, f);
    auto word = [&](int k) {
        std::uint32_t w = 0;
        for (int b = 3; b >= 0; --b) w = (w << 8) | h[4 * k + b];
        return w;
    };
    auto whole = [](std::uint32_t bits) -> long long {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return std::isfinite(v) ? static_cast<long long>(std::max(std::min(double(v) + 0.001, 9e18), -9e18)) : 0;
    };
    if (rep.layout == pxi::Layout::L2022 && got >= pxi::kHead2022Bytes) {
        *len = std::int32_t(word(1));
        *first = std::int32_t(word(2));
    } else if (rep.layout == pxi::Layout::L2016 && got >= pxi::kHead2016Bytes) {
        *len = whole(word(5));
        *first = whole(word(6));
    }
}

}   // namespace

void TSpotForm::ReadPXIfileClick(TObject*) {
    TMainForm& M = *MainForm;
    if (PassRunning() || !OpenDlg->Execute()) return;
    px::UniqueFile f = px::OpenFile(OpenDlg->FileName, "rb");
    if (!f || !FrameArraysHeld()) return;
    const int slots = TrackSlots();
    const int frames = std::min(maxFrNum, kMaxTimes);

    // The whole file is read and checked before the table changes.
    pxi::ReadOptions opt;
    opt.maxPoints = std::size_t(std::max(frames, 0));   // a longer record is refused below
    opt.maxRecords = std::size_t(slots);
    pxi::Reader reader(f.get(), opt);
    std::vector<pxi::Track> tracks;
    for (pxi::Track t; reader.Next(t);) tracks.push_back(std::move(t));
    const pxi::ReadReport rep = reader.Report();

    auto refuseTiming = [&](std::size_t n, long long first, long long len) {
        Caption = IntToStr(int(n)) + "  first=" + IntToStr(first) + " len=" + IntToStr(len);
        ShowMessage("ERROR track timing is outside record length - ABORT");
    };
    switch (rep.status) {
    case pxi::Status::Empty:
    case pxi::Status::UnknownLayout: ShowMessage("OLD format => use older Pixolan to read. Aborting"); return;
    case pxi::Status::BadLen:
    case pxi::Status::BadFirst: {
        long long first = 0, len = 0;
        HeadOfStoppedRecord(f.get(), rep, &first, &len);
        // An earlier record outside the record is reported first.
        for (std::size_t n = 0; n < tracks.size(); ++n)
            if (tracks[n].first > frames - tracks[n].len) return refuseTiming(n, tracks[n].first, tracks[n].len);
        return refuseTiming(tracks.size(), first, len);
    }
    case pxi::Status::ReadError:
    case pxi::Status::OutOfMemory:
    case pxi::Status::OpenFailed: ShowMessage("File Reading Error"); return;
    default: break;
    }
    f.reset();
    if (!tracks.empty() && tracks.back().cut) tracks.pop_back();   // cut short by the end of the file
    for (std::size_t n = 0; n < tracks.size(); ++n)
        if (tracks[n].first < 0 || tracks[n].len < 0 || tracks[n].first > frames - tracks[n].len)
            return refuseTiming(n, tracks[n].first, tracks[n].len);
    if (rep.status == pxi::Status::RecordLimit) ShowMessage("Too many tracks. Data truncated");

    const std::size_t perSlot = std::size_t(std::max(frames, 0));
    for (int i = 0; i < slots; ++i) {
        SPOT& e = mSpot[std::size_t(i)];
        e.x = e.y = e.len = 0;
        e.greenInt = 0;
        e.closed = e.good = false;
        e.tagSpNum = -1;
        e.dist = 1000;
        for (float* a : {e.spInt, e.cX, e.cY, e.redInt})
            if (a) std::fill_n(a, perSlot, 0.0f);
    }
    passState.written.Reset(slots, frames, true);
    for (std::size_t n = 0; n < tracks.size(); ++n) {
        const pxi::Track& t = tracks[n];
        SPOT& e = mSpot[n];
        if (t.layout == pxi::Layout::L2016) {
            e.x = pxi::WholeFromHeadFloat(t.startX).value_or(0);
            e.y = pxi::WholeFromHeadFloat(t.startY).value_or(0);
        }
        e.len = t.len;
        e.first = t.first;
        std::copy(t.intensity.begin(), t.intensity.end(), e.spInt + t.first);
        std::copy(t.x.begin(), t.x.end(), e.cX + t.first);
        std::copy(t.y.begin(), t.y.end(), e.cY + t.first);
        e.good = e.closed = true;
        if (t.len > 0) passState.written.Mark(pxlink::WrittenFrames::Main, int(n), t.first, t.first + t.len - 1);
    }
    numOfClosed = mSpotNum = numOFspots = int(tracks.size());
    tracksReady = true;
    lagTimesMeasured = false;
    if (M.maxFrNum > 0) M.Ftime = time[std::min(M.maxFrNum, kMaxTimes) - 1];
    M.lastValInd = M.maxFrNum - 1;
    showDlat = true;
    // The positions read are µm: a tracking pass must not take them for pixels.
    Tracking->Enabled = false;
    CalcDlatMSD();
    CalcDist(spot.data());
    SavePXIfile->Enabled = true;
    SaveXYInt->Enabled = true;
    LinkTracks->Enabled = true;
    LinkTracksL->Enabled = true;
}
