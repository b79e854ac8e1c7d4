/*
 * Wraps toolkit widgets as four controls: a panel over a framed, centred label, a radio group over
 * a group box with a grid layout and an exclusive button group, a colour box over a combo box of
 * named colours, and a shape painted by its own widget. Each constructor first makes sure the GUI
 * application exists, sets a default size and attaches its widget. The radio group and the colour
 * box refill their widgets from their own state (Items, Columns, Selected, Style) whenever that
 * state changes. A syncing_ flag keeps the signals raised by that refilling from being taken as
 * user actions. The shape's setters only store the value and invalidate; painting reads the
 * properties back.
 */
#include "ExtCtrls.h"

#include "Forms.h"
#include "QtGlue.h"
#include "QtWindows_p.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>

#include <algorithm>

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    // No widget can be created before the application object exists, so every constructor here
    // calls this first.
    px::EnsureGuiApp();
    width_ = 185;
    height_ = 41;
    auto* l = new QLabel;
    l->setAlignment(Qt::AlignCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    l->setAutoFillBackground(true);
    AttachWidget(l);
}
String TPanel::GetCaption() const { return px::Str(static_cast<QLabel*>(widget_)->text()); }
void TPanel::SetCaption(String v) { static_cast<QLabel*>(widget_)->setText(px::QStr(v)); }

// ---- TRadioGroup ----

struct TRadioGroup::Impl {
    // The group and the grid are children of the group box, so they go with it; the button list is
    // kept so Rebuild can delete the old buttons.
    QButtonGroup* group = nullptr;
    QGridLayout* grid = nullptr;
    std::vector<QRadioButton*> buttons;
};

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TWinControl(AOwner), Items(new TStrings), impl_(std::make_unique<Impl>()) {
    px::EnsureGuiApp();
    width_ = 185;
    height_ = 105;
    auto* box = new QGroupBox;
    impl_->grid = new QGridLayout(box);
    impl_->group = new QButtonGroup(box);
    impl_->group->setExclusive(true);
    AttachWidget(box);
    // Any change to Items rebuilds every button from scratch.
    Items->OnChange = [this] { Rebuild(); };
    // The button id is the item index given to addButton. Clicks raised while the code itself sets
    // check states are dropped; a real click goes through SetItemIndex, which runs OnClick.
    QObject::connect(impl_->group, &QButtonGroup::idClicked, [this](int id) {
        if (!syncing_) ItemIndex = id;
    });
}

TRadioGroup::~TRadioGroup() {
    // The rebuild callback captures this, so it is detached before Items is deleted and cannot
    // call back into a group that is being destroyed.
    Items->OnChange = nullptr;
    delete Items;
}

// Buttons fill the grid column by column. For example, 5 items in 2 columns give 3 rows, so item 3
// lands at row 0, column 1 and item 4 at row 1, column 1.
void TRadioGroup::Rebuild() {
    syncing_ = true;
    for (QRadioButton* b : impl_->buttons) delete b;
    impl_->buttons.clear();
    int n = Items->GetCount();
    int cols = std::max(1, columns_);
    // This is a ceiling division, so a partial last column still gets its own column.
    int rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(px::QStr(Items->Get(i)));
        impl_->group->addButton(b, i);
        // rows is zero only when there are no items, and then the loop does not run; the guard
        // only keeps the modulo from dividing by zero.
        impl_->grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        impl_->buttons.push_back(b);
    }
    // An index beyond the new item count drops to -1 directly in index_, bypassing SetItemIndex,
    // so shrinking Items never runs OnClick.
    if (index_ >= n) index_ = -1;
    if (index_ >= 0) impl_->buttons[size_t(index_)]->setChecked(true);
    syncing_ = false;
}

String TRadioGroup::GetCaption() const { return px::Str(static_cast<QGroupBox*>(widget_)->title()); }
void TRadioGroup::SetCaption(String v) { static_cast<QGroupBox*>(widget_)->setTitle(px::QStr(v)); }
int TRadioGroup::GetItemIndex() const { return index_; }
void TRadioGroup::SetItemIndex(int v) {
    // Any value outside -1 .. count-1 means "no item".
    if (v < -1 || v >= Items->GetCount()) v = -1;
    syncing_ = true;
    if (v >= 0) {
        impl_->buttons[size_t(v)]->setChecked(true);
    } else if (QAbstractButton* b = impl_->group->checkedButton()) {
        impl_->group->setExclusive(false);
        b->setChecked(false);
        impl_->group->setExclusive(true);
    }
    syncing_ = false;
    // The widget is updated even when the value is unchanged. OnClick runs only on a real change
    // to an actual item; moving to -1 changes the index silently.
    if (v == index_) return;
    index_ = v;
    if (v >= 0) TControl::Click();   // the original runs OnClick when another item gets selected
}
int TRadioGroup::GetColumns() const { return columns_; }
void TRadioGroup::SetColumns(int v) {
    // At least one column is kept, and the buttons are laid out again at once.
    columns_ = std::max(1, v);
    Rebuild();
}

// ---- TColorBox ----

namespace {
// set is the TColorBoxOption bit under which the colour is listed; an entry appears only when
// style_ contains that bit.
struct NamedColor {
    TColor color;
    const char* name;
    unsigned set;
};
// The order of this table is the order of the combo box entries.
const NamedColor kColors[] = {
    {clBlack, "Black", cbStandardColors},
    {clMaroon, "Maroon", cbStandardColors},
    {clGreen, "Green", cbStandardColors},
    {clOlive, "Olive", cbStandardColors},
    {clNavy, "Navy", cbStandardColors},
    {clPurple, "Purple", cbStandardColors},
    {clTeal, "Teal", cbStandardColors},
    {clGray, "Gray", cbStandardColors},
    {clSilver, "Silver", cbStandardColors},
    {clRed, "Red", cbStandardColors},
    {clLime, "Lime", cbStandardColors},
    {clYellow, "Yellow", cbStandardColors},
    {clBlue, "Blue", cbStandardColors},
    {clFuchsia, "Fuchsia", cbStandardColors},
    {clAqua, "Aqua", cbStandardColors},
    {clWhite, "White", cbStandardColors},
    {clMoneyGreen, "Money Green", cbExtendedColors},
    {clSkyBlue, "Sky Blue", cbExtendedColors},
    {clCream, "Cream", cbExtendedColors},
    {clMedGray, "Medium Gray", cbExtendedColors},
};
}   // namespace

TColorBox::TColorBox(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 145;
    height_ = 22;
    auto* c = new QComboBox;
    AttachWidget(c);
    // activated is raised only by user picks, not by setCurrentIndex, so programmatic selection
    // never reaches Activated.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), [this](int i) { Activated(i); });
    Rebuild();
}

// Each entry stores its colour as an int in its item data, which ColorAt reads back. For example,
// with only cbStandardColors set and clSkyBlue selected, a "Custom..." entry for clSkyBlue comes
// first, then the 16 standard colours, and the custom entry is made current.
void TColorBox::Rebuild() {
    auto* c = static_cast<QComboBox*>(widget_);
    syncing_ = true;
    c->clear();
    bool found = false;
    for (const NamedColor& n : kColors)
        if (style_ & n.set) found |= n.color == selected_;
    if (!found) {   // a colour not in the list shows as a custom entry at the top
        QPixmap pm(16, 12);
        pm.fill(px::ToQColor(selected_));
        c->addItem(QIcon(pm), "Custom...", QVariant(int(selected_)));
    }
    for (const NamedColor& n : kColors) {
        if (!(style_ & n.set)) continue;
        QPixmap pm(16, 12);
        pm.fill(px::ToQColor(n.color));
        c->addItem(QIcon(pm), n.name, QVariant(int(n.color)));
    }
    c->setCurrentIndex(c->findData(QVariant(int(selected_))));
    syncing_ = false;
}

int TColorBox::GetItemCount() const { return static_cast<QComboBox*>(widget_)->count(); }
TColor TColorBox::ColorAt(int i) const { return TColor(static_cast<QComboBox*>(widget_)->itemData(i).toInt()); }
String TColorBox::ColorNameAt(int i) const { return px::Str(static_cast<QComboBox*>(widget_)->itemText(i)); }

void TColorBox::Activated(int index) {
    // Drops the signals raised while Rebuild clears and refills the box, and any index outside the
    // list.
    if (syncing_ || index < 0 || index >= GetItemCount()) return;
    TColor c = ColorAt(index);
    // Picking the colour that is already selected does nothing and runs no OnChange.
    if (c == selected_) return;
    selected_ = c;
    // Refilling drops a custom entry the user has just moved away from.
    Rebuild();
    // An exception thrown by OnChange goes to the application's exception box and does not reach
    // the toolkit.
    SafeCall(this, [this] {
        if (OnChange) OnChange(this);
    });
}

TColor TColorBox::GetSelected() const { return selected_; }
// A programmatic selection never runs OnChange; a colour outside the list gets a custom entry.
void TColorBox::SetSelected(TColor c) {
    selected_ = c;
    Rebuild();
}
unsigned TColorBox::GetStyle() const { return style_; }
void TColorBox::SetStyle(unsigned s) {
    style_ = s;
    Rebuild();
}

// ---- TShape ----

namespace {
class ShapeWidget : public QWidget {
public:
    // The widget keeps a pointer back to its TShape and reads the shape and colours on every
    // paint.
    explicit ShapeWidget(TShape* s) : shape(s) {}
    TShape* shape;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(px::ToQColor(shape->PenColor));
        p.setBrush(px::ToQColor(shape->BrushColor));
        // The rectangle shrinks by one pixel on the right and bottom so the pen's outline stays
        // inside the widget.
        QRect r = rect().adjusted(0, 0, -1, -1);
        TShapeType t = shape->Shape;
        // The square and circle variants use the largest centred square. For example, a 100x60
        // widget gives a 99x59 rectangle, d = 59, and the square starts 20 pixels in from the
        // left.
        if (t == stSquare || t == stRoundSquare || t == stCircle) {
            int d = std::min(r.width(), r.height());
            r = QRect(r.x() + (r.width() - d) / 2, r.y() + (r.height() - d) / 2, d, d);
        }
        switch (t) {
        case stEllipse:
        case stCircle: p.drawEllipse(r); break;
        case stRoundRect:
        // Both rounded variants use an 8-pixel corner radius.
        case stRoundSquare: p.drawRoundedRect(r, 8, 8); break;
        // stRectangle and stSquare both draw a plain rectangle.
        default: p.drawRect(r); break;
        }
    }
};
}   // namespace

TShape::TShape(TComponent* AOwner) : TControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 65;
    height_ = 65;
    AttachWidget(new ShapeWidget(this));
}
TShapeType TShape::GetShape() const { return shape_; }
void TShape::SetShape(TShapeType v) {
    shape_ = v;
    // Each setter only stores the value and asks for a repaint; nothing is drawn until the widget
    // paints.
    Invalidate();
}
TColor TShape::GetBrushColor() const { return brush_; }
void TShape::SetBrushColor(TColor v) {
    brush_ = v;
    Invalidate();
}
TColor TShape::GetPenColor() const { return pen_; }
void TShape::SetPenColor(TColor v) {
    pen_ = v;
    Invalidate();
}
