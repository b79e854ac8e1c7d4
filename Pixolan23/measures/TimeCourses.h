// The main window's time courses (one value per frame of the record, for the region or for the track
// shown) and the numbers the measurements window draws from them. Values keep the courses' units.
#pragma once

// Rows of the time courses. Several rows serve more than one source; the first meaning is the region's.
enum CourseRow : int {
    kCourseTime = 0,       // frame time, s
    kCourseGreen = 1,      // mean counts per pixel (a track: its spot intensity)
    kCourseRelative = 2,   // counts per pixel relative to the surroundings (a track: its speed, µm/s)
    kCourseSecond = 3,     // spot amplitude, spot density or red mean (a track: its red intensity)
    kCourseX = 4,          // X of the spot, µm (the red relative counts; a tracked bead's width)
    kCourseY = 5,          // Y of the spot, µm (a tracked bead's height)
    kCourseSpot = 6,       // intensity of the spot
    kCourseStageX = 7,     // stage X, nm (with a red fit: red X, µm)
    kCourseStageY = 8,     // stage Y, nm (with a red fit: red Y, µm)
    kCourseFocusZ = 9,     // focus Z, nm
};
constexpr int kCourseRows = 10;

// out[i] = v[i] - origin (the double difference in single precision) for i in first .. last, and 0 for
// the other i < n: positions relative to a section's first point, nothing outside the section.
void OffsetsWithin(const float* v, int n, int first, int last, double origin, float* out);

// out[i] = v[i] - v[0], i < n: the change since the first frame.
void ChangesSinceFirst(const float* v, int n, float* out);

// out[i] = sqrt(a[i]² + b[i]²) in single precision, i < n: the distance of each (a, b) from 0.
void Distances(const float* a, const float* b, int n, float* out);

// red[i] -= fraction · green[i] (in double, stored in single precision), i < n: green bleeding into red.
void SubtractCrosstalk(float* red, const float* green, int n, double fraction);

// out[i] = num[i] / den[i] where den[i] > 0, else 0, i < n.
void Ratios(const float* num, const float* den, int n, float* out);

// The largest of `from` and v[0 .. n-1] (NaN left out), in double.
double LargestOf(const float* v, int n, double from);

// Extent of a path of points 1 .. n-1 (the first point is left out) in the units of x and y; with fewer
// than two points the box keeps its start, which holds no point (xMin 1e9, xMax -1e8, yMin 1e9, yMax -1e10).
struct PathBox {
    double xMin = 1e9, xMax = -1e8, yMin = 1e9, yMax = -1e10;
};
PathBox PathExtent(const float* x, const float* y, int n);
