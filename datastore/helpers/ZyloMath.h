// The number unit: rounding to steps and decimals, and the tolerant reader of numbers that users type
// and files carry, under the regional separators.
#pragma once

#include <QString>

// The value rounded to a multiple of step (at least 1); halves go away from zero (25 -> 30, -25 -> -30),
// after a first rounding of halves upwards to whole numbers (2.5 -> 3, -2.5 -> -2).
int RoundToStep(int step, double value);
// The value rounded to decimals places (-9..9; a negative count rounds to tens, hundreds, ...).
long double RoundToDecimals(int decimals, double value);
// A number read tolerantly from a text: with point set the first '.' is taken as the decimal separator;
// stray characters, digit grouping and a wrong separator are dealt with as a user means them. A text
// without a number gives 0 with *ok false; the caller decides what to tell the user.
double MakeDouble(const QString &text, bool point, bool *ok = nullptr);
// Takes a leading run of digits and the one separator after it off the (trimmed) text.
bool ReadIntToken(int &value, QString &text);
