// The date-time unit: the program's own date-time and duration texts (which do not follow the regional
// settings), seconds and day numbers, and the Access date literal of SQL texts. A text that does not hold
// a valid date or time gives 0 with *ok false; the caller decides what to tell the user.
#pragma once

#include "platform/TDateTime.h"

#include <QString>

// "24.12.2004 14:05.30,5" or "14:05:30 24.12.2004"; missing parts default to 1 January 2004, 00:00:00.
TDateTime StrFiToDateTime(const QString &text, bool *ok = nullptr);
// A duration "1:05:30,5" or "1.05.30" as a day fraction, possibly over 1.
TDateTime StrFiToTime(const QString &text, bool *ok = nullptr);
// "hh:mm:ss", "hh:mm" or "hh:mm:ss,t"; hours are not wrapped at 24.
QString SecToTimeStr(double seconds, bool withTenths, bool withSeconds);
TDateTime SecToTime(double seconds);
double TimeToSec(TDateTime value);
// "dd.mm.yyyy hh:nn.ss", with ",t" when the milliseconds are not 0.
QString DateTimeToStrDateTime(TDateTime value);
// "#mm/dd/yyyy hh.nn.ss#"; EConvertError for a value outside the calendar.
QString AccesDateTime(TDateTime value);
