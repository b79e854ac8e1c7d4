// TPxgraph: the plotting component of the analysis windows.
// Up to 14 curves share one X row of a float matrix owned by the window; the graph draws axes,
// grids, labels, rotated titles, caption, notes and marks into its own 24-bit bitmap `Bmp` and
// copies it onto `OutputCanvas`. All fields are public: windows set them and call DrawBmp.
#pragma once

#include <vector>

#include "Types.h"

class TBitmap;
class TCanvas;

enum TGraphType : int {
    gtLine = 0,        // polyline
    gtDot = 1,         // hollow circle at each point
    gtCross = 2,       // diagonal cross at each point
    gtLineDot = 3,     // polyline with circles, broken at values <= -1e6
    gtLineCross = 4,   // polyline and a cross at each point
    gtBar = 5,         // filled bar from the zero line; values < -100000 are missing
    gtVarVal = 6,      // error bar of this row around row varValInd
    gtBackground = 7   // white vertical stripe where the value is exactly 1.0
};

enum TTicksType : int { ttNone = 0, ttLine = 1, ttDashed = 2, ttDotted = 3 };

class TPxgraph {
public:
    struct {
        bool show = false;    // the curve is drawn
        bool useY1 = false;   // scaled on the right axis
        TColor color = 0;     // pen and bar fill colour
        int width = 2;        // pen width, pixels
        int varValInd = 2;    // gtVarVal: the row the error bars are drawn around
        int figSize = 4;      // circle, cross and bar size, pixels
        int first = 0;        // lowest data index drawn
        int last = 10000;     // drawing stops before this index; 0 = no bound
        TGraphType grType = gtLine;
    } graphAttr[15];   // element g belongs to data row g; element 0 is never drawn

    String axXlab = "axis X (units)";
    String axY0lab = "axis Y0 (units)";
    String axY1lab = "axis Y1 (units)";
    String Caption = "NO DATA";
    String Note0, Note1, Note2;

    TBitmap* Bmp = nullptr;            // owned, 24 bits per pixel
    TCanvas* OutputCanvas = nullptr;   // not owned; DrawBmp does nothing while null

    TColor panelColor = 0xF0FBFF;
    TColor axXcolor = 0, axY0color = 0, axY1color = 0;
    TColor fontColor = 0;

    bool dataReady = false;
    bool redraw = true;
    bool bad = false;
    bool noBigNegative = false;
    bool selected = false;

    int bmpLeft = 0, bmpTop = 0;   // where DrawBmp puts Bmp on OutputCanvas
    int fontSize = 12;
    int mouseInd = 0;                   // GraphVals: curve near the mouse, 0 for none
    int firstOut = 0, lastOut = 10;     // computed: drawn data index range [firstOut, lastOut)
    int mouseXpos = 0;                  // GraphVals: index of the first point right of the mouse
    int shXpub = 0, shY0pub = 0;        // computed: pixel shifts of the last curve drawing
    bool showY1ax = false;              // computed
    int leftXpos = 0;                   // computed: left edge of the plot, pixels
    int widthY1 = 1;                    // computed: width right of the plot for the right axis
    int numOfGraphs = 1;                // curves are data rows 1..numOfGraphs, at most 14
    int sizeX = 10;                     // length of each data row
    int lenX = 10, lenY = 10;           // computed: right and bottom edge of the plot, pixels
    int textH = 25;                     // computed: height of a text line, pixels
    int firstXval = 0, lastXval = 10;   // data index range of the curves, lastXval exclusive

    double firstXaxVal = 0, lastXaxVal = 10;
    double firstY0axVal = 0, lastY0axVal = 10;
    double firstY1axVal = 0, lastY1axVal = 10;
    double tickDistXax = 1.0, tickDistY0ax = 1.0, tickDistY1ax = 1.0;
    double firstXtickPos = 0, lastXtickPos = 0;     // computed
    double firstY0tickPos = 0, lastY0tickPos = 0;   // computed
    double firstY1tickPos = 0, lastY1tickPos = 0;   // computed

    TTicksType tickTypeXax = ttLine, tickTypeY0ax = ttDotted, tickTypeY1ax = ttDashed;

    float* data = nullptr;                      // not owned: (numOfGraphs + 1) rows of sizeX floats
    float mouseVals[20] = {};                   // GraphVals: X value and curve values under the mouse
    double stepX = 0, stepY0 = 0, stepY1 = 0;   // computed: pixels per axis unit

    TPxgraph();
    ~TPxgraph();
    TPxgraph(const TPxgraph&) = delete;
    TPxgraph& operator=(const TPxgraph&) = delete;

    // Renders the picture into Bmp (PrepareGraphs) and copies Bmp onto OutputCanvas at (bmpLeft, bmpTop);
    // nothing while OutputCanvas is null. Invalid ranges, tick distances, curve counts and a negative
    // firstXval are repaired with a beep and nothing is drawn that time.
    void DrawBmp();
    void PrepareGraphs();
    // Mouse read-out at pixel (x, y) of Bmp (window coordinates minus bmpLeft, bmpTop): fills mouseVals
    // (X value and curves 1..numOfGraphs at the first drawn point right of x), mouseXpos and mouseInd
    // (the first shown curve within 2 pixels of y). False off the plot or while dataReady is false.
    bool GraphVals(int x, int y);

    // Tick distance of 1, 2 or 5 times a power of ten for the range `val` in about `div` ticks.
    static double RoundTickDist(double val, double div);
    // `val` rounded to `digits` decimals; an exact half is cut towards zero.
    static double Rounding(double val, int digits);
    // Rounding's result as a whole number of units of 10^-digits; false (units untouched) when the value
    // has no decimals to cut (not finite, or too large), where Rounding gives the value itself.
    static bool RoundingUnits(double val, int digits, long long& units);
    static double absF(double v) { return v < 0 ? -v : v; }

    // Tick stepping from 0 in multiples of `tick` (axis units): the smallest multiple above
    // `first` (0 when `first` is 0), and the first multiple at or beyond `last`.
    static double FirstTickPos(double first, double tick);
    static double LastTickPos(double last, double tick);
    // Decimals of a tick distance: those of the coarsest power of ten the distance is a whole multiple
    // of (negative for multiples of 10, 100, ...), at most six significant digits; three significant
    // digits for a distance with no short decimal form.
    static int StepDecimals(double step);
    // Tick label text of `val` on an axis with tick distance `step`: the value rounded to the step's
    // decimals, whole numbers for whole steps, no trailing zeros; with `exponent` in the short form
    // "2.5E12" (0 stays "0").
    static String FvalToStr(double val, double step, bool exponent = false);

    // Upper bound of every tick, label and grid loop.
    static constexpr int kMaxTicks = 10000;
    // Pixel positions are clamped to +-kPixLimit before they reach the canvas.
    static constexpr double kPixLimit = 100000.0;

private:
    bool CheckParams();
    void SetTicksLabelsScales();
    void DrawAxisGridLabels(bool deNovo);
    void DrawGraphs();
    void Draw1graph(int ind, int first, int last, double stepY, double shX, double shY);
    void DrawBackground(int ind, int first, int last, double stepY, double shX, double shY);
    void DrawRotatedTitle(const String& text, int rows, int destColumn0, int top);
    // Widest label of an axis in the form chosen for it.
    int WidestLabel(double first, double last, double dist, bool exponent);
    void LayOutNotes();

    TBitmap* titleBmp_ = nullptr;   // scratch bitmap of the rotated titles
    // Axes whose labels are written in the exponent form (their whole numbers would not leave the
    // plot its room): X, Y0, Y1.
    bool exponentX_ = false, exponentY0_ = false, exponentY1_ = false;
    // The notes as drawn: one line each, or more for a note wider than the picture, with their font size.
    struct NoteLine {
        String text;
        int size = 12;
    };
    std::vector<NoteLine> noteLines_;
};
