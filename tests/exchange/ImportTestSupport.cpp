// The import tests' CSV sets and logbook.
#include "ImportTestSupport.h"

#include <QFile>

// Doubles the quotes inside a field before putting quotes around it, so 5" hose becomes "5""
// hose". An empty field still gives a pair of quotes and so keeps its place in the line.
QString CsvLine(const QStringList &fields)
{
    QStringList quoted;
    for (QString field : fields)
        quoted << QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                      QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

// Replaces the file, so a test that writes the same set twice leaves just the second one. A failed
// open is a fatal failure, but ASSERT_TRUE returns from this function alone and the caller goes
// on.
void WriteLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &line : lines)
        file.write(line.toUtf8() + "\r\n");
}

DiveRow::DiveRow(int diveSysId)
{
    // Positions count from 0: field 2 is the date with the day first, field 6 the 2400 seconds of
    // the 40 minutes. Field 0 is a placeholder for the id set below.
    const char *values[75] = {
        "0",     "12",     "03/04/2001", "09:05", "1",   "1",   "2400", "3600",     "98.5", "45",
        "5",     "123456", "Jo Diver",   "20",    "1",   "2",   "0",    "0",        "",     "",
        "Sunny", "20 m",   "86",         "77",    "68",  "Ann", "Bob",  "Sea Star", "AL80", "80",
        "2",     "3000",   "3000",       "500",   "0.6", "2",   "u1",   "u2",       "u3",   "u4",
        "u5",    "11",     "21",         "10",    "0",   "1.5", "2.5",  "3.5",      "4.5",  "5.5",
        "6.5",   "7.5",    "8.5",        "9.5",   "0",   "0",   "0",    "0",        "0",    "0",
        "0",     "0",      "0",          "0",     "0",   "120", "0",    "0",        "0",    "0",
        "1.4",   "0",      "100",        "1",     "1"};
    for (const char *v : values)
        fields << QString::fromLatin1(v);
    fields[0] = QString::number(diveSysId);
}

// Returns the row itself so that calls can be chained. The field must exist already, as indexing
// does not lengthen the list.
DiveRow &DiveRow::Set(int field, const QString &value)
{
    fields[field] = value;
    return *this;
}

ProfileRow::ProfileRow(int diveSysId, int segment, double depthFeet)
{
    for (int i = 0; i < 46; ++i)
        fields << QStringLiteral("0");
    fields[0] = QString::number(diveSysId);
    fields[1] = QString::number(segment);
    // QString::number keeps six significant digits by default, so a depth of 32.808399 is written
    // as 32.8084.
    fields[2] = QString::number(depthFeet);
}

ProfileRow &ProfileRow::Flag(int field)
{
    fields[field] = QStringLiteral("1");
    return *this;
}

ProfileRow &ProfileRow::Set(int field, const QString &value)
{
    fields[field] = value;
    return *this;
}

// Call this last in a chain: afterwards field 45 is gone, and Set or Flag on it would index past
// the end.
ProfileRow &ProfileRow::Short()
{
    fields.removeLast();
    return *this;
}

ImportTest::ImportTest() : m_import(m_data.get())
{
    KeepGivenLogNames();
    // The folder ids that the log-in finds.
    m_data->SitesFolderId = m_data->GetSitesFolderID();
    m_data->LocationFolderId = m_data->GetLocationFolderID();
    m_data->GearFolderId = m_data->GetDiveGearFolderID();
    m_import.ProgramFolder = Folder();
}

void ImportTest::WriteDives(const std::vector<DiveRow> &dives)
{
    QStringList lines;
    for (const DiveRow &d : dives)
        lines << d.Line();
    WriteSet("export.CSV", lines);
}

void ImportTest::WriteProfile(const std::vector<ProfileRow> &rows)
{
    QStringList lines;
    for (const ProfileRow &r : rows)
        lines << r.Line();
    WriteSet("export$PRO.CSV", lines);
}

int ImportTest::ItemId(int kind, const QString &name)
{
    return Scalar(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE USERID = ? AND TYPE = ? AND NAME = ?"),
                  {m_userId, kind, name})
        .toInt();
}

// Takes the lowest ITEMID of that type whoever the user is, unlike ItemId, which asks for the
// test's user.
int ImportTest::OnlyDiveId()
{
    return Scalar(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = ? ORDER BY ITEMID"), {int(ikDiveLog)})
        .toInt();
}

QStringList ImportTest::Messages() const
{
    QStringList texts;
    for (const auto &call : m_dialogs.Calls())
        if (call.kind == platform::ScriptedDialogs::Kind::Message)
            texts << call.text;
    return texts;
}
