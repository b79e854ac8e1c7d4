// Mobility by region: the frame cut into square quadrats, every track cut into the runs of points that
// lie inside one quadrat (pieces), and the averaged MSD of a quadrat's pieces fitted to a Dlat per
// quadrat; the quadrat image and table; and the radial profile of a mobility map. Positions µm, lag
// times s, MSD µm², Dlat µm²/s; quadrat sides, frames and radii in pixels where named _px.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TrackMaps.h"

namespace pxmeas {

constexpr int kMaxPiecesPerQuadrat = 5000;
constexpr int kMinPiecePoints = 11;   // a run needs more than 10 points to be a piece
constexpr int kQuadratLags = 5000;    // entries of the lag tables
constexpr float kNegativeDlat = 0.00001f;
constexpr double kMaxQuadrats = 1e8;   // larger grids (absurd pixel sizes) are left empty
constexpr double kMaxGridSide = 1e8;   // pixels

// The grid: quadrat side ⌊quadratUm / scaleUm + 1⌋ pixels, cols × rows quadrats from the top left.
struct QuadratGrid {
    int side_px = 0, cols = 0, rows = 0;
    double scaleUm = 0;                                                  // µm per pixel
    double Edge(int i) const { return double(i * side_px) * scaleUm; }   // µm of the i-th grid line
    int Count() const { return cols * rows; }
};
QuadratGrid MakeQuadratGrid(int sizeX, int sizeY, double scaleUm, double quadratUm);

// Quadrat size in µm the dialog accepts.
inline bool QuadratSizeInRange(double um) { return um >= 0.1 && um <= 100; }

// One piece: points first .. first+len-1 of tracks[track].
struct QuadratPiece {
    int track = 0, first = 0, len = 0;
};

// Pieces of every quadrat (index col + row * cols), in track order and, within a track, in frame order;
// at most kMaxPiecesPerQuadrat each. One pass over the points.
std::vector<std::vector<QuadratPiece>> CutPieces(const std::vector<MapTrack>& tracks, const QuadratGrid& g);

struct QuadratSettings {
    int minPieces = 20;                    // fewer pieces give Dlat 0
    const std::uint16_t* mask = nullptr;   // sizeX*sizeY pixels when a mask is in force (0 = masked out)
    int sizeX = 0, sizeY = 0;              // frame, pixels
    const float* tm_s = nullptr;           // lag times by lag, kQuadratLags entries
};

// Window tables the run works in (kQuadratLags floats each); after it they hold the last quadrat's values.
struct QuadratLagTables {
    float* msd;      // MSD of the current piece by lag
    float* dlat;     // scratch of the MSD computation
    float* avMSD;    // averaged MSD of the quadrat
    float* nMSD;     // pieces that reached each lag
    float* avDlat;   // fitted line
};

struct QuadratResult {
    QuadratGrid grid;
    std::vector<float> dlat;   // µm²/s per quadrat, 0 = no result
    std::vector<int> pieces;   // pieces per quadrat
    bool fitDone = false;      // some quadrat's fit had a slope ...
    double lastFitSlope = 0;   // ... this one, the last (µm² per s)
};

QuadratResult QuadratMobility(const std::vector<MapTrack>& tracks, const QuadratGrid& g, const QuadratSettings& set,
                              const QuadratLagTables& tab);

// The quadrat image: ⌊1000 · Dlat⌋ (at most 65535) on every pixel of a quadrat, 0 outside the grid.
void QuadratImage(const QuadratResult& r, int sizeX, int sizeY, std::uint16_t* out);

// The quadrat table: header with the scale bar length (µm) and the minimum piece count, then one line
// of eleven tab-separated fields per quadrat with a Dlat.
std::string QuadratTableText(const QuadratResult& r, double scaleBarUm, int minPieces);

// Lag times t · dt_s for t = 0 .. kQuadratLags-1, dt_s the record's mean frame interval.
void MeanIntervalLagTimes(const float* time_s, int frames, float* tm_s);

// Radial profile of a mobility map (Dlat × 1000 per pixel, 0 = none) around the frame centre: radii
// 0 .. R-1, R = ⌊half diagonal⌋ pixels; pixels at ⌊distance⌋ >= R are left out.
struct RadialProfile {
    int R = 0;
    std::vector<double> meanDlat;   // µm²/s per radius, 0 without points
    std::vector<int> count;         // pixels per radius
    int lastRadius = -1;            // last radius with a count
};
RadialProfile MobilityFromCenter(const float* diffBuf, int sizeX, int sizeY);

}   // namespace pxmeas
