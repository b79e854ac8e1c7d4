// Maps of the tracking window written into the main window's current frame, the overlay options the
// main window's painting reads, and the spot-map and intensity-histogram text exports. The work is in
// measures/TrackMaps.
#include <cmath>

#include "FileReplace.h"
#include "main.h"
#include "measures/TrackMaps.h"
#include "spot.h"

namespace {

// The frame the maps are made for; false when no work buffer can hold it.
bool MapFrameNow(TSpotForm& s, pxmeas::MapFrame& f) {
    TMainForm& M = *MainForm;
    if (!s.MapsReady()) return false;
    f.sizeX = M.sizeX;
    f.sizeY = M.sizeY;
    // The product is taken in long long so a large width times height cannot overflow before it is
    // compared with both limits.
    const long long n = (long long)f.sizeX * f.sizeY;
    if (f.sizeX <= 0 || f.sizeY <= 0 || n > kMapPixels || n > kFramePixels || !M.greenOutBuf || !M.floatBuf)
        return false;
    const double nm = M.prm[0].X_nm_pix;
    // For example, 160 nm/pixel gives 6.25 pixels per µm.
    f.pxPerUm = nm > 1 ? 1000 / nm : 1;
    f.time_s = s.time;
    f.frames = std::min(s.maxFrNum, kMaxTimes);
    return true;
}

std::vector<pxmeas::MapTrack> MapTracks(const TSpotForm& s) {
    const int count = std::clamp(s.mSpotNum, 0, int(s.mSpot.size()));
    return pxmeas::ContributingTracks(s.mSpot.data(), count, std::min(s.maxFrNum, kMaxTimes));
}

// The footprint is half the main window's profWidth with its printZoom; the density map uses only
// R.
pxmeas::MapFootprint Footprint() { return {MainForm->profWidth / 2, MainForm->printZoom}; }

// Writes a text through a replacement of the file; false when any write, the flush or the close failed.
bool WriteText(const std::string& path, const std::string& text, bool& opened) {
    px::FileReplacer r;
    // The open result is reported on its own so a caller can tell a failed open from a later
    // failure. The && chain calls Commit only after a successful write.
    opened = r.Open(path) == px::ReplaceStatus::Ok;
    return opened && r.Write(text.data(), text.size()) && r.Commit() == px::ReplaceStatus::Ok;
}

}   // namespace

void TSpotForm::ShowDiffMapClick(TObject* Sender) {
    pxmeas::MapFrame f;
    if (!MapFrameNow(*this, f)) return;
    // MobilityMap fills diffBuf and returns the tracks' area. Each diffBuf value is then turned
    // into a word of the green buffer before painting, and diffMapReady is set only after that.
    areaSize = pxmeas::MobilityMap(MapTracks(*this), f, Footprint(), diffBuf.get(), spMap.get());
    WORD* out = MainForm->greenOutBuf.get();
    for (std::size_t i = 0, n = std::size_t(f.sizeX) * f.sizeY; i < n; ++i) out[i] = pxmeas::MapWord(diffBuf[i]);
    MainForm->FormPaint(Sender);
    diffMapReady = true;
    // Truncates to one decimal: 12.37 shows as 12.3.
    StatBar->Panels->Items[0]->Text = "TracksArea=" + FloatToStr(std::trunc(areaSize * 10) / 10) + "µm2";
}

void TSpotForm::VelocityMapClick(TObject* Sender) {
    pxmeas::MapFrame f;
    if (!MapFrameNow(*this, f)) return;
    pxmeas::VelocityMap(MapTracks(*this), f, Footprint(), MainForm->velStep, MainForm->floatBuf.get(), spMap.get(),
                        MainForm->greenOutBuf.get());
    MainForm->FormPaint(Sender);
}

void TSpotForm::ShowDensityMapClick(TObject* Sender) {
    pxmeas::MapFrame f;
    if (!MapFrameNow(*this, f)) return;
    pxmeas::DensityMap(MapTracks(*this), f, Footprint().R, MainForm->floatBuf.get(), spMap.get(),
                       MainForm->greenOutBuf.get());
    MainForm->FormPaint(Sender);
}

void TSpotForm::ShowSpotPositionsClick(TObject* Sender) {
    pxmeas::MapFrame f;
    if (!MapFrameNow(*this, f)) return;
    // For example, a FWHM of 250 nm at 100 nm/pixel gives 250/240, about 1.04 pixels.
    const double sigma = MainForm->curFWHMnm / (double(MainForm->prm[0].X_nm_pix) * 2.4);   // pixels
    pxmeas::SpotMapImage(MapTracks(*this), f, sigma, MainForm->floatBuf.get(), spMap.get(),
                         MainForm->greenOutBuf.get());
    MainForm->FormPaint(Sender);
}

void TSpotForm::TrackMapClick(TObject* Sender) {
    pxmeas::MapFrame f;
    if (!MapFrameNow(*this, f)) return;
    pxmeas::TrackMapImage(spMap.get(), f.sizeX * f.sizeY, MainForm->greenOutBuf.get());
    MainForm->FormPaint(Sender);
}

// ---- overlay options ----

void TSpotForm::ShowTracksClick(TObject* Sender) {
    // ShowTracks and TracksInTime exclude each other: clicking either one clears the other,
    // whatever state it ends in.
    ShowTracks->Checked = !ShowTracks->Checked;
    TracksInTime->Checked = false;
    MainForm->FormPaint(Sender);
}

void TSpotForm::TracksInTimeClick(TObject* Sender) {
    TracksInTime->Checked = !TracksInTime->Checked;
    ShowTracks->Checked = false;
    MainForm->FormPaint(Sender);
}

void TSpotForm::TrackNumbersClick(TObject* Sender) {
    TrackNumbers->Checked = !TrackNumbers->Checked;
    MainForm->FormPaint(Sender);
}

// These only flip the mark, with no repaint; the new state is read the next time it is used.
void TSpotForm::SpotMapClick(TObject*) { SpotMap->Checked = !SpotMap->Checked; }
void TSpotForm::TwoColorTracksClick(TObject*) { TwoColorTracks->Checked = !TwoColorTracks->Checked; }
void TSpotForm::IntensDistrClick(TObject*) { IntensDistr->Checked = !IntensDistr->Checked; }

// ---- exports ----

void TSpotForm::SaveSpotsInMapClick(TObject*) {
    if (!SaveDlg->Execute()) return;
    // spotsInMap is capped by kMapSpots where RefreshClick fills dot, and here by dot's size as
    // well.
    const int count = std::clamp(spotsInMap, 0, int(dot.size()));
    std::vector<pxmeas::SpotMapEntry> e(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        e[std::size_t(i)] = {dot[std::size_t(i)].frNum, dot[std::size_t(i)].intens, dot[std::size_t(i)].absX,
                             dot[std::size_t(i)].absY};
    bool opened = false;
    // A failed open and a failed write get the same message here, unlike the histogram export
    // below.
    if (!WriteText(String(SaveDlg->FileName), pxmeas::SpotMapText(e.data(), count), opened))
        ShowMessage("File Writing Error");
}

void TSpotForm::SaveIntensityDistributionInRecordClick(TObject*) {
    if (!SaveDlg->Execute()) return;
    // With no histogram table the text is built for zero frames.
    const int frames = intensDistr ? std::clamp(maxFrNum, 0, kMaxTimes) : 0;
    bool opened = false;
    if (!WriteText(String(SaveDlg->FileName), pxmeas::IntensityHistogramText(intensDistr, frames), opened))
        ShowMessage(opened ? "File Writing Error" : "Can not open file for writing");
}
