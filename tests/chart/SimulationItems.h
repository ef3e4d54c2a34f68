// Simulation items of a logbook built in code, as the simulator stores them: the settings columns of a
// nitrox plan on a Nembo9 and its samples a minute apart, for the simulation page's tests.
#pragma once

#include "LogbookFixture.h"
#include "datastore/TNembo9Data.h"

#include <QVariantMap>

namespace simulations
{

// A simulation item in the user's simulations folder; `more` replaces or adds columns.
inline int AddSimulation(TNembo9Data &db, const logbook::UserTree &user, const QString &name, QVariantMap more)
{
    const QVariantMap defaults = {
        {QStringLiteral("ICONID"), 4},
        {QStringLiteral("I_CUSTOM1"), 0},
        {QStringLiteral("I_CUSTOM2"), 1},
        {QStringLiteral("I_CUSTOM3"), 2},
        {QStringLiteral("I_CUSTOM4"), 60},
        {QStringLiteral("I_CUSTOM6"), 0},
        {QStringLiteral("I_CUSTOM7"), 1},
        {QStringLiteral("I_CUSTOM8"), 32},
        {QStringLiteral("I_CUSTOM9"), 50},
        {QStringLiteral("I_CUSTOM11"), 7},
        {QStringLiteral("I_CUSTOM14"), 18},
        {QStringLiteral("B_CUSTOM1"), 0},
        {QStringLiteral("B_CUSTOM3"), 1},
        {QStringLiteral("B_CUSTOM4"), 1},
        {QStringLiteral("D_CUSTOM1"), 3600.0},
        {QStringLiteral("D_CUSTOM6"), 1.4},
        {QStringLiteral("D_CUSTOM7"), 1.6},
        {QStringLiteral("D_CUSTOM11"), 12.0},
        {QStringLiteral("D_CUSTOM12"), 200000.0},
        {QStringLiteral("D_CUSTOM13"), 200000.0},
        {QStringLiteral("D_CUSTOM14"), 50000.0},
        {QStringLiteral("D_CUSTOM10"), 9.75},
        {QStringLiteral("T_CUSTOM12"), QStringLiteral("20")},
        {QStringLiteral("T_CUSTOM13"), QStringLiteral("10")},
        {QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")},
        {QStringLiteral("DISTANCE"), 240.0},
    };
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        if (!more.contains(it.key()))
            more.insert(it.key(), it.value());
    return logbook::AddItem(db, 34, name, user.simulations, user.user, more);
}

// The next sample of the item, a minute after the last, at 20 degrees.
inline void AddSample(TNembo9Data &db, int logId, double depth)
{
    const int n = logbook::CountRows(db, QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {logId});
    logbook::InsertRow(db, QStringLiteral("TRACKPOINTS"),
                       {{QStringLiteral("LOGID"), logId},
                        {QStringLiteral("SAMPLETIME"), (n + 1) * 60},
                        {QStringLiteral("ALTITUDE"), depth},
                        {QStringLiteral("TEMPERATURE"), 20}},
                       QStringLiteral("TRACKPOINTID"));
}

} // namespace simulations
