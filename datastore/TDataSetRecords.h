// A data set of the ADO layer as the records of a banded report (platform/ReportRecords.h): its visible
// rows in order, each field printed through its display handler (the user's units), sums read from the
// field's number; an item bound to no field (a picture column) prints nothing. A detail data set given to
// a sub-detail band follows its master as the report moves the master, so controls stay enabled then; a
// data set that only the report walks can have its bound controls suspended for the report's run (the
// grid report's lists).
//
// The data set's current record is remembered at construction and put back at destruction, also when the
// report failed.
#pragma once

#include "datastore/TADODataSet.h"
#include "platform/ReportRecords.h"

class TDataSetRecords : public platform::MReportRecords
{
public:
    enum class Controls { Keep, Suspend };
    explicit TDataSetRecords(TADODataSet *dataSet, Controls controls = Controls::Keep);
    ~TDataSetRecords() override;
    TDataSetRecords(const TDataSetRecords &) = delete;
    TDataSetRecords &operator=(const TDataSetRecords &) = delete;

    int RecordCount() override;
    void MoveTo(int index) override;
    QString FieldText(const QString &field) override;
    double FieldNumber(const QString &field) override;

private:
    TADODataSet *m_dataSet;
    bool m_suspended;
    int m_recNo = 0;
};
