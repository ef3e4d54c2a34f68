// The names of the instruments' alarm and event numbers, as the downloads name the bookmarks they make
// of them. Filled from the texts of the language in force at that moment, and again on a change of
// language.
#pragma once

#include <QString>

namespace AlarmNames
{
constexpr int Count = 27;
// Fills the table; the first Name fills it when nobody did.
void Fill();
// The name of alarm number n; the empty text for a number without a name (27 and above, negative).
QString Name(int n);
} // namespace AlarmNames
