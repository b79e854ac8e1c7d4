// Qt side of forms and controls: include only from platform .cpp files.
#pragma once

#include "Controls.h"
#include "Forms.h"

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QEventLoop;
class QMenu;
class QMenuBar;
class QScrollBar;
class TMainMenu;
class TMenuItem;

namespace px {

class FormWindow : public QMainWindow {
public:
    explicit FormWindow(TForm* f) : form(f) {}
    TForm* form;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
};

class ClientWidget : public QWidget {
public:
    explicit ClientWidget(TForm* f);
    TForm* form;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool clicked_ = false;
};

// Associates widgets with the controls that own them.
void SetControlOf(QWidget* w, TControl* c);
TControl* ControlOf(const QWidget* w);         // this widget only
TWinControl* WinControlAt(const QWidget* w);   // nearest TWinControl of w or its parents

WORD QtKeyToVK(int key, Qt::KeyboardModifiers mods);
// Reverse map for the test driver: Qt key, keypad flag and the character typed (0 for none).
int VKToQtKey(WORD vk, bool& keypad, bool shift, char& ch);
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
QColor ToQColor(TColor c);
// The toolkit cursor for a cursor code (crDefault gives Qt::ArrowCursor).
Qt::CursorShape CursorShapeOf(TCursor c);
QString QStr(const String& s);
String Str(const QString& s);
// Applies Font (colour, size, style, name) to the widget now.
void ApplyFont(QWidget* w, const TFont& f);

// A form's menu bar in rows (Menus.cpp), made on first use.
class MenuBarRows;
MenuBarRows* FormMenuBar(TForm* form);
// Its rows (the bar itself first; none before it is made) and its entries in order over all rows.
std::vector<QMenuBar*> MenuBarRowsOf(TForm* form);
std::vector<QAction*> MenuBarEntries(TForm* form);
// Entries with these captions in rows of a bar of this width: the number in each row (one row at
// least); each row's height; the height of a main menu's bar.
std::vector<int> MenuBarRowLengths(const std::vector<QString>& texts, int width);
int MenuBarRowHeight();
int MenuBarHeightFor(const TMainMenu* menu, int width);

// The toolkit action of a menu item: its menu's once it has subitems, else its own (made by
// SyncAction; nullptr before).
QAction* ActionOf(const TMenuItem* item);
// The menu of an item's subitems, made when it gets the first.
QMenu* SubMenuOf(TMenuItem* item);

// Thickness of the frame the window manager draws around a form (left, top with the title bar, right,
// bottom): the tests' stand-in, else the one seen around the form; before the form was framed, with
// `estimate` the last frame seen around any window, else none.
TRect FrameOf(const TForm* form, bool estimate);

}   // namespace px

struct TForm::Impl {
    px::FormWindow* window = nullptr;
    px::ClientWidget* client = nullptr;
    QScrollBar* bar[2] = {nullptr, nullptr};   // AutoScroll bars: horizontal, vertical
    int maxPos[2] = {0, 0};
    bool syncingBars = false;
    QEventLoop* modalLoop = nullptr;
    TWinControl* focused = nullptr;
    bool paintPending = false;
    bool dying = false;    // the form is being destroyed
    bool framed = false;   // the window manager's frame was seen around the window: `frame`
    TRect frame;
    bool closing = false;   // OnCloseQuery/OnClose are running
    void SetFocused(TForm* form, TWinControl* c);
};
