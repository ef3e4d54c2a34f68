// Fixtures of the import tests: CSV sets of the previous logbook version written in code (dive lines of
// 75 fields and profile lines of 46 with values of their own), a reader run on the test's logbook, and
// export archives built from stored dives.
#pragma once

#include "ExchangeTestSupport.h"

#include "LogbookFixture.h"
#include "exchange/TImport.h"

#include <QString>
#include <QStringList>
#include <vector>

// One line of a CSV set: every field quoted, as the export library quotes its texts (the splitting of
// unquoted numbers is a test of its own).
QString CsvLine(const QStringList &fields);
void WriteLines(const QString &path, const QStringList &lines);

// A dive line ("export.CSV") with a value in every field: dive 12 of 3 April 2001 at 09:05, 40 minutes,
// model code 5, serial 123456, a sample rate of 20 s, an 80 cu ft cylinder from 3000 to 500 psi.
struct DiveRow {
    explicit DiveRow(int diveSysId);
    DiveRow &Set(int field, const QString &value);
    QString Line() const { return CsvLine(fields); }
    QStringList fields;
};

// A profile line ("export$PRO.CSV") of the dive at a depth in feet; flags set by field number.
struct ProfileRow {
    ProfileRow(int diveSysId, int segment, double depthFeet);
    ProfileRow &Flag(int field);
    ProfileRow &Set(int field, const QString &value);
    // Without the last field (O2PCT): a line of 45 fields.
    ProfileRow &Short();
    QString Line() const { return CsvLine(fields); }
    QStringList fields;
};

class ImportTest : public ExchangeTest
{
protected:
    ImportTest();
    // The CSV set's folder, ending in '/'.
    QString Folder() const { return m_set.path() + QLatin1Char('/'); }
    void WriteSet(const char *file, const QStringList &lines)
    {
        WriteLines(Folder() + QLatin1String(file), lines);
    }
    void WriteDives(const std::vector<DiveRow> &dives);
    void WriteProfile(const std::vector<ProfileRow> &rows);
    int RunDives() { return m_import.AddDiveLogs(Folder() + QStringLiteral("export.CSV")); }
    // The ITEMID of the user's item of that kind and name; 0 for none.
    int ItemId(int kind, const QString &name);
    // The first dive log of the logbook; 0 for none.
    int OnlyDiveId();
    // The texts of the message boxes shown so far.
    QStringList Messages() const;

    QTemporaryDir m_set;
    TImport m_import;
};
