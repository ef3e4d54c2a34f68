// The alarm-name table: text numbers of the catalogue, and the fixed texts of the free-dive events.
#include "AlarmNames.h"

#include "datastore/helpers/FixString.h"

#include <QCoreApplication>

#include <array>

namespace AlarmNames
{
namespace
{
// A catalogue text number, or 0 for the fixed text beside it.
struct Entry {
    int textId;
    const char *fixed;
};
// The position of a row is the alarm number, so rows must not be sorted or inserted between
// others: 12397 stands at number 9, between 12385 and 12386. A missing row would still compile and
// leave a null text at the end.
constexpr std::array<Entry, Count> Entries{{
    {12377, nullptr},
    {12378, nullptr},
    {12379, nullptr},
    {12380, nullptr},
    {12381, nullptr},
    {12382, nullptr},
    {12383, nullptr},
    {12384, nullptr},
    {12385, nullptr},
    {12397, nullptr},
    {12386, nullptr},
    {12387, nullptr},
    {12388, nullptr},
    {12389, nullptr},
    {12390, nullptr},
    {0, QT_TRANSLATE_NOOP("AlarmNames", "INCREASED_WORKLOAD")},
    {0, QT_TRANSLATE_NOOP("AlarmNames", "COLD_WATER")},
    {12370, nullptr},
    {12373, nullptr},
    {12372, nullptr},
    {12369, nullptr},
    {12371, nullptr},
    {12375, nullptr},
    {0, QT_TRANSLATE_NOOP("AlarmNames", "Freedivetime")},
    {0, QT_TRANSLATE_NOOP("AlarmNames", "FreeMaxDepth")},
    {0, QT_TRANSLATE_NOOP("AlarmNames", "FreeDepthNotify")},
    {0, QT_TRANSLATE_NOOP("AlarmNames", "FreeSurfTimeNotify")},
}};

std::array<QString, Count> g_names;
bool g_filled = false;
} // namespace

void Fill()
{
    // QT_TRANSLATE_NOOP only marks the fixed texts for translation; the lookup happens here, which
    // is why a change of language needs another call.
    for (int n = 0; n < Count; ++n)
        g_names[n] = Entries[n].textId != 0 ? FixString(Entries[n].textId)
                                            : QCoreApplication::translate("AlarmNames", Entries[n].fixed);
    g_filled = true;
}

QString Name(int n)
{
    // Runs before the range test, so even a number without a name fills the table.
    if (!g_filled)
        Fill();
    return n >= 0 && n < Count ? g_names[n] : QString();
}

} // namespace AlarmNames
