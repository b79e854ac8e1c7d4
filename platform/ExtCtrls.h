// Panels, radio groups, colour boxes and shapes. No toolkit header is included here.
#pragma once

#include "Classes.h"
#include "Controls.h"

#include <memory>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    PX_PROPERTY(TPanel, String, Caption)
    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
};

// OnClick runs whenever ItemIndex changes, by the user or the program.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;
    TStrings* const Items;
    PX_PROPERTY(TRadioGroup, String, Caption)
    PX_PROPERTY(TRadioGroup, int, ItemIndex)
    PX_PROPERTY(TRadioGroup, int, Columns)
    QWidget* ClientWidget() const override { return widget_; }
    struct Impl;

private:
    void Rebuild();
    std::unique_ptr<Impl> impl_;
    int index_ = -1;
    int columns_ = 1;
    bool syncing_ = false;
};

// A combo box of named colours; OnChange runs when the user picks another colour.
enum TColorBoxOption : unsigned {
    cbStandardColors = 1,
    cbExtendedColors = 2,
    cbSystemColors = 4,
    cbIncludeNone = 8,
    cbIncludeDefault = 16,
    cbCustomColor = 32,
    cbPrettyNames = 64
};
class TColorBox : public TWinControl {
public:
    explicit TColorBox(TComponent* AOwner);
    PX_PROPERTY(TColorBox, TColor, Selected)
    PX_PROPERTY(TColorBox, unsigned, Style)   // TColorBoxOption bits
    int GetItemCount() const;
    TColor ColorAt(int i) const;
    String ColorNameAt(int i) const;
    TNotifyEvent OnChange;

private:
    friend struct px::test::Access;
    void Activated(int index);   // the user picked entry `index`
    void Rebuild();
    TColor selected_ = clBlack;
    unsigned style_ = cbStandardColors | cbExtendedColors | cbSystemColors;
    bool syncing_ = false;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
class TShape : public TControl {
public:
    explicit TShape(TComponent* AOwner);
    PX_PROPERTY(TShape, TShapeType, Shape)
    PX_PROPERTY(TShape, TColor, BrushColor)
    PX_PROPERTY(TShape, TColor, PenColor)
private:
    TShapeType shape_ = stRectangle;
    TColor brush_ = clWhite, pen_ = clBlack;
};
