// Cutting numbers to a number of decimals for display and text tables: rounding with an exact half
// cut toward zero, and truncation toward zero. Free of the toolkit.
#pragma once

// `value` rounded to `decimals` decimals as a whole number of units of 10^-decimals; an exact half is
// cut toward zero. False (units untouched) when the value has no decimals to cut (not finite, or too
// large), where RoundDecimals gives the value itself.
bool RoundingUnits(double value, int decimals, long long& units);
// `value` rounded to `decimals` decimals (units · 0.1^decimals); an exact half is cut toward zero.
double RoundDecimals(double value, int decimals);

// `value` · 10^decimals cut toward zero, a whole number of units of 10^-decimals; false (units
// untouched) when that product is not finite or has no fraction left (magnitude 2^52 or more), where
// TruncDecimals gives the value itself.
bool TruncUnits(double value, int decimals, double& units);
// `value` cut toward zero to `decimals` decimals (units / 10^decimals, in double precision, so large
// values stay true). NaN, infinities and values too large to scale come back unchanged.
double TruncDecimals(double value, int decimals);

// 10^d and 0.1^d as std::pow gives them (taken once for 0 <= d < 19).
double DecimalPower(int d);
double DecimalFraction(int d);
