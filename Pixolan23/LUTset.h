// The look-up table window: edits the green table `lut` or the red table `redLUT` of the main window
// (linear, gamma or sigmoid, with an intensity threshold) and shows the processed green frame's
// histogram, the table, the threshold and the palette as the table maps it.
#pragma once

#include <memory>

#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"

class TLUTform : public TForm {
public:
    explicit TLUTform(TComponent* Owner);

    TMainMenu* MainMenu;
    TMenuItem *Type, *Lin, *GammaGr, *Sigmoid, *LUTtype, *Restore;

    std::unique_ptr<TBitmap> Bmp;   // the picture: plot rows 0 .. 255, palette strip rows 256 .. 275
    bool mainLUT = true;            // the green table is edited (false: the red one)
    int* curLUT = nullptr;          // the table being edited
    int shift = 0;                  // offset of the green table, counts
    int ghostShift = 0;             // offset of the red table, counts
    int* curShift = &shift;
    double slope = 1.0;        // slope of the green linear table
    double ghostSlope = 1.0;   // slope of the red linear table
    double* curSlope = &slope;
    double sigK = 0.02;          // steepness of the sigmoid, per count (both tables)
    double gamma = 1.0;          // exponent of the gamma table (both tables)
    int histogram[66000]{};      // processed green frame: pixels per count
    int pixAboveThresh = 0;      // pixels of the processed green frame at or above the threshold
    float mean = 0, SDval = 0;   // of the processed green frame, counts

    void RefreshLUT();
    void LinClick(TObject* Sender);
    void GammaGrClick(TObject* Sender);
    void SigmoidClick(TObject* Sender);
    void PlotPal();
    void FormPaint(TObject* Sender);
    void LUTtypeClick(TObject* Sender);
    void RestoreClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormResize(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // val truncated to `digits` decimals.
    static double RoundVal(double val, int digits);

private:
    void BuildMenus();
    int TableSize() const;   // count levels of the edited table
    void ShowThreshold();    // caption with the threshold
    // Builds the green or the red table with its own offset and slope and the checked type.
    void BuildTable(bool green);
    // Checks the type item, rebuilds the edited table, then both pictures.
    void Rebuild(TMenuItem* item, const char* caption, TObject* Sender);
    // palSize and redPalSize when each table (green, red) was last built; -1: never.
    struct Levels {
        int green = -1, red = -1;
        bool operator==(const Levels&) const = default;
    };
    Levels builtFor[2];
    Levels CurrentLevels() const;
};
extern TLUTform* LUTform;
