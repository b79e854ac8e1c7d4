// Test helpers: drive forms, menus, controls and timers as a user would, without real time passing.
// Input goes through the same path as real input (a key is offered to menu shortcuts first, then to
// the key handlers). The test main switches timers to virtual time and installs a scripted dialog host
// before every test.
#pragma once

#include "Forms.h"
#include "ScriptedHost.h"
#include "TestHooks.h"   // virtual time and the screen size (kept in the platform)

class TMenuItem;
class TEdit;
class TControl;
class TScrollBar;
class TTrackBar;
class TColorBox;
class TStatusBar;
class TPopupMenu;

namespace px::test {

// The scripted dialog host of the current test (installed on first use if another host is active).
TScriptedHost& Host();
// Installs a fresh scripted host whose failures go to `onFailure`.
TScriptedHost& InstallScriptedHost(std::function<void(const String&)> onFailure);

// ---- events (virtual time: TestHooks.h) ----
void ProcessMessages();
// Runs fn the next time the program lets messages run (Application->ProcessMessages or the event
// loop), as input that arrives while the program is busy does.
void Post(std::function<void()> fn);

// ---- keyboard (Windows virtual-key codes) ----
// Key down (and the character for text keys), then key up, to the form's focused control or the form.
void PressKey(TForm* form, WORD key, TShiftState shift = {});
void KeyDown(TForm* form, WORD key, TShiftState shift = {});
void TypeChar(TForm* form, char ch);

// ---- mouse (client coordinates of the form) ----
void MouseDown(TForm* form, int x, int y, TMouseButton b = mbLeft, TShiftState shift = {});
void MouseUp(TForm* form, int x, int y, TMouseButton b = mbLeft, TShiftState shift = {});
void MouseMove(TForm* form, int x, int y, TShiftState shift = {});
void Click(TForm* form, int x, int y, TMouseButton b = mbLeft);   // down + up
void DoubleClick(TForm* form, int x, int y);
void Wheel(TForm* form, int delta, int x = 0, int y = 0, TShiftState shift = {});

// ---- menus and controls ----
// An item of a menu as the toolkit draws it.
struct DrawnMenuItem {
    enum Mark { NoMark, CheckBox, RadioMark };
    String text;   // shortcut text after a tab
    bool separator = false;
    Mark mark = NoMark;   // the indicator drawn for a checkable item
    bool checked = false;
};
// Draws the submenu of `parent` (a main-menu title or any item with subitems) off-screen and returns
// its visible items as they were drawn, in order.
std::vector<DrawnMenuItem> DrawnMenu(TMenuItem* parent);
// Clicks a menu item as the user does; false (nothing run) when it or a parent is disabled or hidden.
bool ClickMenu(TMenuItem* item);
// Clicks a control as the user does (buttons, check boxes, radio buttons).
void ClickControl(TControl* control);
// Replaces an edit's text as typing does (OnChange runs), then optionally leaves it (OnExit).
void TypeText(TEdit* edit, const String& text, bool leave = false);
// Gives a control the focus (the previous one gets OnExit).
void Focus(TWinControl* control);

// ---- controls as the user moves them, and what they show (testing/TestControls.cpp) ----
// The user drags the thumb or clicks an arrow: the position is limited to the user range
// (Min .. MaxUserPosition()); OnChange runs when it changes.
void UserScroll(TScrollBar* bar, int position);
// The user drags one of a form's own scroll bars (nothing while the bar is hidden).
void UserScroll(TControlScrollBar* bar, int position);
// The user moves the track bar's thumb (limited to Min .. Max).
void UserMove(TTrackBar* bar, int position);
// The user picks entry `index` of the colour box.
void UserSelect(TColorBox* box, int index);
// The tool-tip the toolkit shows now: the hint while ShowHint is set, else empty.
String ShownHint(const TControl* control);
// What panel i of the status bar shows (SimpleText with SimplePanel or no panels).
String PanelText(const TStatusBar* bar, int i);
// Text changes the status bar painted at once so far.
int RepaintCount(const TStatusBar* bar);
// The interval between the ticks the track bar's slider draws now.
int ShownTickInterval(const TTrackBar* bar);
// Times the popup menu was shown, and the screen position it was last shown at.
int PopupCount(const TPopupMenu* menu);
TPoint LastPopupPos(const TPopupMenu* menu);
// The texts the form's menu bar shows now, in order (pending menu changes applied first).
std::vector<String> MenuBarTexts(TForm* form);
// Triggers the menu bar's entry with that text as the user does; false when there is none or it is
// disabled. An entry that opens a menu runs its item's OnClick as the opening does.
bool ClickMenuBar(TForm* form, const String& text);
// The menu bar's entries row by row as the bar lays them out at the window's present width; the form
// is shown first.
std::vector<std::vector<String>> MenuBarRowTexts(TForm* form);
// The menu bar's entries that do not fit its width (the toolkit puts them behind an overflow button),
// with the window at its present size; the form is shown first.
std::vector<String> MenuBarHiddenTexts(TForm* form);

// Opens the menu of the menu bar's entry with that text as a click on it does; the menu stays open
// (keys then go to it). False when there is no such entry or it is disabled.
bool OpenMenuBarMenu(TForm* form, const String& text);
// A key pressed while a menu is open (down, then up): the open menu has the keyboard.
void PressKeyInMenu(WORD key);
// The text of the menu bar's entry whose menu is open, "" when none is.
String OpenMenuBarText(TForm* form);
// Closes every open menu.
void CloseMenus();

// ---- the Qt host's real dialogs ----
// A modal dialog or form as the Qt host showed it.
struct ShownDialog {
    String title;
    bool staysOnTop = false;   // asks the window manager to keep it above the stay-on-top windows
    TForm* over = nullptr;     // the form it was shown over (its transient parent), if any
    TRect place;               // on the screen, without the window manager's frame
    TRect screen;              // the work area of its screen
};
// Runs `action` with the Qt host (real dialogs on the headless screen) in place of the scripted one;
// every modal dialog or modal form it shows is noted and cancelled (closed) as soon as it shows.
std::vector<ShownDialog> WithQtDialogs(const std::function<void()>& action);
// Makes the form the active window, as a click on it does.
void Activate(TForm* form);

// ---- windows ----
void ResizeClient(TForm* form, int clientWidth, int clientHeight);   // as the user resizes
void CloseByUser(TForm* form);                                       // the window's close button
// The user drags the window by its title bar until its frame's top-left corner is at (x, y).
void MoveByUser(TForm* form, int x, int y);
// Runs Application->Run() on the toolkit's own event loop, as a program does (timers on real time
// meanwhile: for forms without timers), with `first` handled as its first event; once the events
// posted by then are handled, the loop is ended. True when the program had terminated by then.
bool RunEventLoop(std::function<void()> first);
// Where the toolkit shows the form's client area on the screen (its top-left corner).
TPoint ShownClientOrigin(TForm* form);
// Pixel of the form's backing canvas / of what the window shows.
TColor BackingPixel(TForm* form, int x, int y);
TColor ShownPixel(TForm* form, int x, int y);
// Where the window shows its client area, in the window's coordinates (below its menu bar).
TRect ShownClientArea(TForm* form);

}   // namespace px::test
