// Pictures made from the tracking window's tracks: the local mobility (Dlat), velocity, point density
// and Gaussian spot maps, the track (coverage) map, and the two text tables of the spot map and of the
// per-frame intensity histograms. Positions of tracks are µm; maps are pixels of the frame, index
// x + y * sizeX; `pxPerUm` converts a position to pixels. Map values fit a 16-bit frame (0 .. 65535).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pxmeas {

// One contributing (closed and good) track: frames first .. first+len-1 of its per-frame arrays.
struct MapTrack {
    int first = 0, len = 0;
    const float* cX = nullptr;      // µm, indexed by frame
    const float* cY = nullptr;      // µm
    const float* spInt = nullptr;   // counts per pixel
};

// The frame the maps are made for and the record's frame times.
struct MapFrame {
    int sizeX = 0, sizeY = 0;   // pixels
    double pxPerUm = 1;         // s: 1000 / X_nm_pix when X_nm_pix > 1, else 1
    const float* time_s = nullptr;
    int frames = 0;   // entries of time_s; a track must lie within them
};

// Disc and square footprints: R = radius in pixels, N = contributions a pixel needs.
struct MapFootprint {
    int R = 0;
    int N = 3;
};

// The contributing tracks of a track table (Track has the SPOT fields closed, good, first, len, cX, cY,
// spInt); tracks reaching outside frames 0 .. frames-1 or without arrays are left out.
template <class Track>
std::vector<MapTrack> ContributingTracks(const Track* table, int count, int frames) {
    std::vector<MapTrack> out;
    for (int i = 0; i < count; ++i) {
        const Track& t = table[i];
        if (!t.closed || !t.good || !t.cX || !t.cY || t.len <= 0 || t.first < 0 || t.first > frames - t.len) continue;
        out.push_back({t.first, t.len, t.cX, t.cY, t.spInt});
    }
    return out;
}

// A map value written into the 16-bit frame: truncated, at most 65535, 0 below 0 or when not finite.
std::uint16_t MapWord(double v);

// Mobility map: diffBuf = mean local Dlat x 1000 (µm²/s x 1000) of the pixels with at least N
// contributions, else 0; spMap = contributions per pixel. Returns the area covered, µm².
double MobilityMap(const std::vector<MapTrack>& tracks, const MapFrame& f, MapFootprint fp, float* diffBuf,
                   float* spMap);

// Velocity map over steps of stepFrames frames: out = mean velocity x 100 (µm/s x 100) of the pixels
// with at least N contributions; floatBuf the sums, spMap the contributions. Row 0 and column 0 get none.
void VelocityMap(const std::vector<MapTrack>& tracks, const MapFrame& f, MapFootprint fp, int stepFrames,
                 float* floatBuf, float* spMap, std::uint16_t* out);

// Density map: points per pixel over the square of half side R; counts of 50000 and more show 0.
void DensityMap(const std::vector<MapTrack>& tracks, const MapFrame& f, int R, float* floatBuf, float* spMap,
                std::uint16_t* out);

// Spot map: every point as a Gaussian of width sigma_px / sqrt(I) and height 0.2 I (I = spInt, counts
// per pixel) over a box of ±10 pixels; values above 0 and below 60000 are shown. spMap is cleared.
void SpotMapImage(const std::vector<MapTrack>& tracks, const MapFrame& f, double sigma_px, float* floatBuf,
                  float* spMap, std::uint16_t* out);

// Track map: spMap truncated into out.
void TrackMapImage(const float* spMap, int pixels, std::uint16_t* out);

// Text of the spot map export: header and one line per entry (frame, intensity, X µm, Y µm).
struct SpotMapEntry {
    int frNum = 0;
    float intens = 0, absX = 0, absY = 0;
};
std::string SpotMapText(const SpotMapEntry* dots, int count);

// Text of the intensity-histogram export: 100 bins per frame, `frames` frames.
std::string IntensityHistogramText(const float* intensDistr, int frames);

}   // namespace pxmeas
