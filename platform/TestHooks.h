// What the platform keeps in every program for its tests, off until a test switches it on: the virtual
// clock of the timers, a stand-in screen size, the canvas recorder, fixed text metrics, and (from
// base/BaseTestHooks.h) the write limit of the file writers. The test support (testing/TestDriver.h)
// includes this; programs never call it.
#pragma once

#include <vector>

#include "BaseTestHooks.h"
#include "Types.h"

class TCanvas;

namespace px::test {

// Timers run on a virtual clock while virtual time is on (the test main turns it on): they fire only
// from AdvanceTime, in deadline order, never by themselves.
void UseVirtualTime(bool on);
bool VirtualTime();
long long Now();            // virtual ms since start
void AdvanceTime(int ms);   // fires every timer that falls due, events processed after each
// Runs the application loop until the main form closes, advancing virtual time from timer to timer;
// stops (returns false) when nothing is left to happen or after maxMs of virtual time.
bool RunUntilTerminated(int maxMs = 600000);

// A screen of w x h pixels (all of it work area) in place of the real one, for Screen and the placing
// of windows; 0 x 0 gives the real one again.
void SetScreenSize(int w, int h);
// A frame of these thicknesses (left, top with the title bar, right, bottom) around every bordered
// window, as a window manager draws it, in place of the real one (the offscreen platform has none);
// all 0 gives the real one again.
void SetFrameMargins(int left, int top, int right, int bottom);

// Logs every drawing call on the canvas with its coordinates and the pen/brush/font state in effect,
// one line each (`LineTo 1,2 10,12 pen=$0000FF,1,psSolid,pmXor`); with rasterise false nothing is
// drawn. nullptr stops logging (and draws again).
void SetRecorder(TCanvas* canvas, std::vector<String>* log, bool rasterise = true);

// While set, every canvas measures text as charWidth per character and height lines (glyphs are still
// drawn by the font); ResetFontMetrics measures by the font again.
void SetFixedFontMetrics(int charWidth, int height);
void ResetFontMetrics();

}   // namespace px::test
