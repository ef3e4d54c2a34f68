// The factors between the metric units the logbook stores and the imperial ones it shows, each written
// once. Constants only, no code and no Qt, so that every library (the standard-library decompression model
// too) takes them.
//
// Some factors stand here more than once with a different number of digits: each place computes with the
// exact digits it always had, because stored files, printed reports and results compared by peers and
// tests depend on them to the last bit. Do not fold one spelling into another.
#pragma once

namespace UnitFactors
{

// Length. FeetPerMetre is the double nearest 1 / 0.3048 (written 3.280839895013123 and 3.2808398950131232
// alike); the chart, its navigation and the simulation's units compute with the shorter value.
inline constexpr double MetresPerFoot = 0.3048;
inline constexpr double FeetPerMetre = 3.280839895013123;
inline constexpr double FeetPerMetreShort = 3.2808398950131;

// Pressure; a hectopascal is a millibar. PsiPerMillibar is the double nearest 1 / 68.95; the chart and
// its navigation show pressures with the shorter value.
inline constexpr double MillibarPerPsi = 68.95;
inline constexpr double PsiPerMillibar = 0.0145032632342277;
inline constexpr double PsiPerMillibarShort = 0.0145032632;
// The cylinder arithmetic of the decompression model takes 14.5 psi to the bar, the import of the previous
// version's logs its inverse; the simulator's cylinder panel uses its own pair.
inline constexpr double PsiPerBar = 14.5;
inline constexpr double BarPerPsi = 0.06896551724137931;
inline constexpr double PsiPerBarPanel = 14.5032632342277;
inline constexpr double BarPerPsiPanel = 0.06895;

// Volume. CubicFeetPerLitre is the double nearest 1 / 28.317; the printed dive pages and the dive data
// write it with 15 digits (a different double) and with 10.
inline constexpr double LitresPerCubicFoot = 28.317;
inline constexpr double CubicFeetPerLitre = 0.03531447540346788;
inline constexpr double CubicFeetPerLitre15 = 0.0353144754034679;
inline constexpr double CubicFeetPerLitreShort = 0.0353144754;
// The export's tank volume takes the more precise litres per cubic foot.
inline constexpr double LitresPerCubicFootExport = 28.3168;

// Temperature: Fahrenheit = Celsius x FahrenheitPerCelsius + FahrenheitAtZeroCelsius, and back with
// CelsiusPerFahrenheit (the double nearest 5 / 9).
inline constexpr double FahrenheitPerCelsius = 1.8;
inline constexpr double FahrenheitAtZeroCelsius = 32;
inline constexpr double CelsiusPerFahrenheit = 0.5555555555555556;

// Weight: the logbook takes 2.2 pounds to the kilogram (not the exact 2.20462), and its inverse.
inline constexpr double KilogramsPerPound = 0.45454545454545453;

// The long double factors of the unit converter and the clipboard text, with the digits each computes
// with (the converter's are the double factors' digits, read as long double).
inline constexpr long double MetresPerFootLong = 0.3048L;
inline constexpr long double FeetPerMetreLong = 3.280839895013123L;
inline constexpr long double FeetPerMetreLong20 = 3.2808398950131231941L;
inline constexpr long double MillibarPerPsiLong = 68.95L;
inline constexpr long double PsiPerMillibarLong = 0.0145032632342277L;
inline constexpr long double PsiPerMillibarLong20 = 0.014503263234227700635L;
inline constexpr long double LitresPerCubicFootLong = 28.317L;
inline constexpr long double CubicFeetPerLitreLong = 0.03531447540346788L;
inline constexpr long double CubicFeetPerLitreLong20 = 0.03531447540346788127L;
inline constexpr long double FahrenheitPerCelsiusLong = 1.8L;
inline constexpr long double CelsiusPerFahrenheitLong = 0.5555555555555556L;
inline constexpr long double PoundsPerKilogramLong = 2.2L;
inline constexpr long double KilogramsPerPoundLong = 0.45454545454545453L;

} // namespace UnitFactors
