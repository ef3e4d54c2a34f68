// The dive index: a table of the chosen dives (dive number, date and time, dive time, maximum and average
// depth, location, site, dive computer) in dive-number order on A4 landscape pages, with the diver's
// starting, current and total dive time and number of dives at the end. The ids may name dive logs,
// simulations, folders (their dives and the targets of their shortcuts) and shortcuts (their targets);
// each dive is listed once, ignored dives and other users' rows never.
//
// The form keeps its data set from its first run to its destruction and re-queries it on later runs.
#pragma once

#include "exchange/TReportForm.h"

#include <QCoreApplication>
#include <QStringList>

class TfrmPrintDiveList : public TReportForm
{
    Q_DECLARE_TR_FUNCTIONS(TfrmPrintDiveList)

public:
    TfrmPrintDiveList() = default;

    // 0 after the preview or printout, -1 when anything failed (no message of its own). The ids are
    // ITEMS ITEMIDs as decimal texts, which must be whole numbers.
    int PrintReport(bool preview, const QStringList &ids, TNembo9Data *data);

    // The print events of the summary's two expressions: the sum of the dive times (seconds) and the
    // number of rows. Each sets its "Total" label and the text printed for the expression.
    void exprTotalDiveTimePrint(double value, QString &text);
    void exprDivesPrint(double value, QString &text);

    int DataSetNumber() const { return m_slot; }
    // The query the last run used (its values bound: the user id twice).
    QString QueryText() const { return m_sql; }

private:
    void Build(const QStringList &ids);
    void BuildBands();

    int m_slot = -1;
    QString m_sql;
    int m_startingDives = 0;
};
