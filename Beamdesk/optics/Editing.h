// Editing the component table on plain data: hit test, the insert defaults, duplicate and
// delete, Space stepping, wheel turns, arrow-key nudges and the properties dialog's ranges.
// Units: table mm and degrees; pixels where a name says so.
#pragma once

#include "optics/View.h"

namespace optics {

// Index of the component under the pointer at (mxMm, myMm) whole mm, -1 for none. A laser is
// hit within 10 mm of its centre on both axes, any other kind within diam/2 (borders excluded);
// among overlapping components the highest index wins.
int HitTest(const OPTICAL_COMPONENT* opt, int count, int mxMm, int myMm);

// The kinds the insert commands create.
enum class NewKind { Laser, Lens, Mirror, Dichroic, Diaphragm, BlackBar };
// Components in use from which an insert of `kind` is refused (a laser already at 199).
int InsertLimit(NewKind kind);
// Writes the kind's defaults into a slot. Position, beam_num, ON_OFF, the reserved fields and,
// for some kinds, wavelength and apert keep what the slot held.
void WriteInsertDefaults(OPTICAL_COMPONENT& slot, NewKind kind);
// Copies what moves with a component: every field but the reserved ones (next1, next2, res2, res3).
void CopyProperties(OPTICAL_COMPONENT& dst, const OPTICAL_COMPONENT& src);
// Removes opt[j] of opt[0..count-1] by moving the last component into its slot; returns the
// new count. The reserved fields stay with their slots.
int RemoveComponent(OPTICAL_COMPONENT* opt, int count, int j);

// The selection after Space: the next index, wrapping to 0; -1 on an empty table.
int NextSelection(int selected, int count);
// An angle in degrees after one wheel event: +1 for a positive delta, -1 otherwise, then
// brought back into [0, 360) by one correction.
double TurnedAngle(double angleDeg, int wheelDelta);
// Arrow-key nudge of a component: the window pixel (X, Y) whose conversion back to mm gives the
// target, one step (5 mm with the grid flag, else 1 mm) from its truncated centre. Below zoom 1
// a pixel is added to make up for the truncation on the way back.
TPoint NudgeTargetPx(const OPTICAL_COMPONENT& c, WORD key, const ViewState& view);

// The numeric fields of the properties dialog.
enum class PropField { X, Y, Diam, Angle, Focus, Apert, Wave, Num };
// A value is in range for a field, given the working copy and the table size in mm.
bool PropValueAccepted(PropField f, double v, const OPTICAL_COMPONENT& work, double xSizeMm, double ySizeMm);
// The refusal message of a field.
const char* PropRefusal(PropField f);
// A coordinate in mm lies on the 5 mm grid: a whole number divisible by 5.
bool OnGrid5(double mm);

}   // namespace optics
