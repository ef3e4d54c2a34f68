// The dive-log record's gas-change arrays and the bookmark type table that the saves, the chart and the
// pages share.
#include "datastore/Nembo9Log.h"

#include "datastore/helpers/FixString.h"

// Empties the three arrays together: an entry's time, mix and depth share one index, and
// GasChangeCount looks at the times alone.
void Nembo9Log::ClearGasChanges()
{
    gasChangeTimes.clear();
    gasChangeMixes.clear();
    gasChangeDepths.clear();
}

// Adds one entry at the end of each array, so that index i keeps meaning the same gas change in
// all three. Entries stay in call order; nothing is sorted or merged here.
void Nembo9Log::AddGasChange(int time, int mix, double depth)
{
    gasChangeTimes.push_back(time);
    gasChangeMixes.push_back(mix);
    gasChangeDepths.push_back(depth);
}

// Mapping a value twice gives the same result as mapping it once: event code 4 becomes 120, and
// 120 falls through to the default and stays 120.
int StoredBookmarkType(int typeOrEventCode)
{
    switch (typeOrEventCode) {
    case 0:
    case 2:
    case 22:
        return BookmarkType::SafetyStop;
    case 1:
        return BookmarkType::Error;
    case 3:
    case 20:
        return BookmarkType::Deco;
    case 4:
    case 17:
    // 122 is itself a stored type, SlowAscent, but is folded into Slow here; BookmarkTypeText
    // gives both the same text.
    case 122:
        return BookmarkType::Slow;
    case 5:
    case 6:
    case 21:
        return BookmarkType::Ceiling;
    case 7:
    case 14:
    case 18:
        return BookmarkType::Violation;
    case 19:
        return BookmarkType::Surface;
    default:
        return typeOrEventCode;
    }
}

// Expects a type that StoredBookmarkType has already mapped. A surface event at 3.0 m comes back
// as 1.2, one at 0.8 m stays 0.8, and other types keep their depth.
double StoredBookmarkDepth(int storedType, double depth)
{
    return storedType == BookmarkType::Surface && depth > MaxSurfaceBookmarkDepth ? MaxSurfaceBookmarkDepth
                                                                                  : depth;
}

// Works by exclusion, so a gas change (135) and a value that is no known type count as alarms too.
bool IsAlarmBookmarkType(int storedType)
{
    return storedType != BookmarkType::Bookmark && storedType != BookmarkType::Annotation;
}

QString BookmarkTypeText(int storedType, int oxygenMix)
{
    switch (storedType) {
    case BookmarkType::Slow:
    case BookmarkType::SlowAscent:
        return FixString(12370);
    case BookmarkType::Error:
        return FixString(88);
    case BookmarkType::Violation:
        return FixString(12373);
    case BookmarkType::Bookmark:
        return FixString(12374);
    case BookmarkType::Surface:
        return FixString(12372);
    case BookmarkType::Deco:
        return FixString(12369);
    case BookmarkType::Ceiling:
        return FixString(12371);
    case BookmarkType::SafetyStop:
        return FixString(12375);
    case BookmarkType::GasChange:
        return FixString(12345) + QLatin1Char(' ') + QString::number(oxygenMix) + QLatin1Char('%');
    default:
        return QString();
    }
}
