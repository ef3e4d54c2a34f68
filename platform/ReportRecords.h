// The records a banded report prints (BandReport.h), as the report reads them: moved to one at a time in
// their order, each field read as the text to print or as a number for sums. A data set of the ADO layer
// gives them through TDataSetRecords (datastore/TDataSetRecords.h); a caller that makes its rows on the
// fly gives them through TPullRecords. This header needs only Qt Core, so the data store can implement it.
#pragma once

#include <QString>

#include <functional>

namespace platform
{

class MReportRecords
{
public:
    virtual ~MReportRecords() = default;
    virtual int RecordCount() = 0;
    virtual void MoveTo(int index) = 0;                  // 0-based; the report visits 0 to count-1
    virtual QString FieldText(const QString &field) = 0; // of the record moved to last; throws on a bad field
    // The field of the record moved to last as a number, for the report's sums; the default reads the text.
    virtual double FieldNumber(const QString &field) { return FieldText(field).toDouble(); }
    // Called once before each run of the report over the records (a preview may draw its pages again).
    virtual void Rewind() {}
    // Moves to the record at index when there is one. The report asks for 0, 1, 2, ... in turn and stops
    // at the first false, so a source that cannot count its rows beforehand answers here.
    virtual bool Fetch(int index)
    {
        if (index >= RecordCount())
            return false;
        MoveTo(index);
        return true;
    }
};

// Rows pulled from the caller: next(index) makes row index (0 first) the current one and answers true, or
// answers false for "no more data"; field(name) gives the current row's text. rewind, when given, starts
// the rows again for another run of the report.
class TPullRecords : public MReportRecords
{
public:
    using NextRow = std::function<bool(int index)>;
    using FieldValue = std::function<QString(const QString &field)>;
    TPullRecords(NextRow next, FieldValue field, std::function<void()> rewind = {})
        : m_next(std::move(next)), m_field(std::move(field)), m_rewind(std::move(rewind))
    {
    }
    int RecordCount() override { return m_pulled; } // the rows pulled so far
    void MoveTo(int) override {}                    // rows come forward only, through Fetch
    QString FieldText(const QString &field) override { return m_field(field); }
    void Rewind() override
    {
        m_pulled = 0;
        m_done = false;
        if (m_rewind)
            m_rewind();
    }
    bool Fetch(int index) override
    {
        if (m_done || !m_next(index)) {
            m_done = true;
            return false;
        }
        m_pulled = index + 1;
        return true;
    }

private:
    NextRow m_next;
    FieldValue m_field;
    std::function<void()> m_rewind;
    int m_pulled = 0;
    bool m_done = false;
};

} // namespace platform
