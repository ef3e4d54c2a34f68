// A stored log through the XML message and back, the import's refusals, and the clipboard copy.
#include "DiveLogbookTest.h"

#include "platform/Clipboard.h"

#include <QFile>

// Sends stored logs out as XML or clipboard text and reads XML back in, comparing the stored rows
// with the source. Refused files must leave the item and sample counts unchanged and produce one
// text, which goes to the installed error reporter or, without one, to a message box. The tests
// look up an imported log by the highest item id, so that lookup has to follow the import
// directly.
class DiveLogExchangeTest : public LogbookTest
{
protected:
    // Returns the full path. The file is closed when the local QFile goes out of scope, so the
    // bytes are on disk before the caller imports them.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    int NewestLogId()
    {
        return Scalar(QStringLiteral("SELECT MAX(ITEMID) FROM ITEMS WHERE TYPE = 33")).toInt();
    }
};

TEST_F(DiveLogExchangeTest, AnExportedLogImportsAsTheSameDive)
{
    KeepGivenLogNames();
    FixtureDive dive = MakeFixtureDive();
    const int id = SaveDive(dive);
    const QString file = Path(QStringLiteral("dive.xml"));
    ASSERT_EQ(m_data->Export_DiveLogAsXML(id, file), 0);
    ASSERT_EQ(m_data->Import_DiveLogAsXML(file, false), 0)
        << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
    const int copyId = NewestLogId();
    ASSERT_NE(copyId, id);

    // Both logs are loaded with their bookmarks, so the row comparison below covers samples and
    // marks in merged order.
    Nembo9Log a, b;
    std::vector<Nembo9Sample> rowsA, rowsB;
    ASSERT_EQ(m_data->LoadLog(id, a, true, rowsA), 0);
    ASSERT_EQ(m_data->LoadLog(copyId, b, true, rowsB), 0);
    EXPECT_EQ(b.title, a.title);
    EXPECT_EQ(b.notes, a.notes);
    EXPECT_EQ(b.location, a.location);
    EXPECT_EQ(b.customTexts, a.customTexts);
    // Times may differ by up to half a second, as 86400 seconds make a day.
    EXPECT_NEAR(b.startTime, a.startTime, 0.5 / 86400);
    EXPECT_NEAR(b.endTime, a.startTime + a.diveTime / 86400.0, 0.5 / 86400);
    // The source holds 31.456; the message carries depths with two decimals.
    EXPECT_DOUBLE_EQ(b.maxDepth, 31.46);
    EXPECT_EQ(b.serialNumber, a.serialNumber);
    EXPECT_EQ(b.dcDiveNumber, a.dcDiveNumber);
    EXPECT_EQ(b.tissuePressures, a.tissuePressures);
    EXPECT_EQ(b.gasChangeMixes, a.gasChangeMixes);
    // The import does not keep the dive number but gives the copy the next one.
    EXPECT_EQ(b.diveNumber, a.diveNumber + 1);
    EXPECT_FALSE(b.manualLog);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT PARENT FROM ITEMS WHERE ITEMID = ?"), {copyId}).toInt(),
              m_data->AllDivesFolderId);
    // The mixes come back as part of the log itself, while no separate gas change rows are written
    // for the copy.
    EXPECT_EQ(Count(QStringLiteral("GasChanges"), QStringLiteral("LogID = ?"), {copyId}), 0);
    ASSERT_EQ(rowsB.size(), rowsA.size());
    for (size_t i = 0; i < rowsA.size(); ++i) {
        EXPECT_EQ(rowsB[i].sampleTime, rowsA[i].sampleTime);
        EXPECT_DOUBLE_EQ(rowsB[i].depth, rowsA[i].depth);
        EXPECT_EQ(rowsB[i].bookmarkType, rowsA[i].bookmarkType);
        EXPECT_EQ(rowsB[i].text, rowsA[i].text);
    }
}

TEST_F(DiveLogExchangeTest, ImportingTheSameMessageTwiceWithTheCheckStoresItOnce)
{
    FixtureDive dive = MakeFixtureDive(3);
    const int id = SaveDive(dive);
    const QString file = Path(QStringLiteral("dive.xml"));
    ASSERT_EQ(m_data->Export_DiveLogAsXML(id, file), 0);
    const int before = Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33"));
    // The second argument turns on the search for a dive already stored. A match gives -1 just as
    // an error does, so only the absent message tells them apart.
    EXPECT_EQ(m_data->Import_DiveLogAsXML(file, true), -1) << "the exported dive is there already";
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), before);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << "a known dive is skipped without a message";
    EXPECT_EQ(m_data->Import_DiveLogAsXML(file, false), 0);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), before + 1);
}

TEST_F(DiveLogExchangeTest, AHandWrittenMessageIsStoredWithTheDefaults)
{
    KeepGivenLogNames();
    // Only a few elements are present and the title is empty. The byte F6 is ö in the declared
    // encoding, and one depth uses a decimal comma.
    const QString file =
        WriteFile(QStringLiteral("short.xml"),
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><VARVIK><MSG>"
                  "<LOGTITLE></LOGTITLE><LOCATION>K\xF6ln</LOCATION><DIVETIMESEC>600</DIVETIMESEC>"
                  "<SAMPLECNT>2</SAMPLECNT><SAMPLE><SAMPLETIME>30</SAMPLETIME><DEPTH>4,5</DEPTH>"
                  "</SAMPLE><SAMPLE><SAMPLETIME>40</SAMPLETIME><BOOKMARKTYPE>19</BOOKMARKTYPE>"
                  "<DEPTH>3</DEPTH><BOOKMARK>up</BOOKMARK></SAMPLE></MSG></VARVIK>");
    const TDateTime before = TDateTime::Now();
    ASSERT_EQ(m_data->Import_DiveLogAsXML(file, true), 0);
    const int id = NewestLogId();
    Nembo9Log log;
    std::vector<Nembo9Sample> rows;
    ASSERT_EQ(m_data->LoadLog(id, log, true, rows), 0);
    EXPECT_EQ(log.title, QStringLiteral("No name"));
    EXPECT_EQ(log.location, QString::fromUtf8("Köln"));
    // The second of slack lets the stored start lie slightly before the time read ahead of the
    // import.
    EXPECT_GE(log.startTime + 1.0 / 86400, before) << "no DATE: the current date and time";
    EXPECT_NEAR(log.endTime - log.startTime, 600 / 86400.0, 1e-6);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].depth, 4.5);
    EXPECT_EQ(rows[1].bookmarkType, 125) << "a device event code becomes its stored type";
    // Type 125 limits the depth to 1.2 m, so the 3 m in the message are not kept.
    EXPECT_DOUBLE_EQ(rows[1].depth, 1.2);
}

TEST_F(DiveLogExchangeTest, AFileThatIsNoMessageIsRefusedAndStoresNothing)
{
    // Exports a valid message to damage below. It runs before the counts are taken, because it
    // stores a dive itself.
    const QByteArray whole = [&] {
        FixtureDive dive = MakeFixtureDive(10);
        const int id = SaveDive(dive);
        EXPECT_EQ(m_data->Export_DiveLogAsXML(id, Path(QStringLiteral("whole.xml"))), 0);
        QFile f(Path(QStringLiteral("whole.xml")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    const int logs = Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33"));
    const int samples = Count(QStringLiteral("TRACKPOINTS"));
    // The exported file is Latin-9; declared as UTF-8 its letter \xC4 is not UTF-8.
    QByteArray notUtf8 = QByteArray(whole).replace("ISO-8859-15", "UTF-8");
    notUtf8.replace("<LOGTITLE>", "<LOGTITLE>\xC4");
    // Four kinds of failure: no XML, a message cut off at two thirds, a flag with an unreadable
    // value, and bytes that do not fit the declared encoding.
    const QByteArray broken[] = {"not xml at all", whole.left(whole.size() * 2 / 3),
                                 QByteArray(whole).replace("<HPTRANSMITTER>1<", "<HPTRANSMITTER>maybe<"),
                                 notUtf8};
    // The texts go to the installed reporter (the archive import collects them), not to a box per file.
    for (const QByteArray &bytes : broken) {
        // Cleared in each round so that exactly one report can be expected per file.
        m_reports.clear();
        EXPECT_EQ(m_data->Import_DiveLogAsXML(WriteFile(QStringLiteral("bad.xml"), bytes), false), -1);
        ASSERT_EQ(m_reports.size(), 1);
        EXPECT_TRUE(m_reports[0].startsWith(QStringLiteral("TNembo9Data::Import_DiveLogAsXML :")));
        EXPECT_TRUE(m_dialogs.Calls().empty()) << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
    }
    // Unchanged counts show that a message failing partway leaves neither a log nor some of its
    // samples behind.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), logs);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), samples);

    // An unknown log is refused before a file is created.
    EXPECT_EQ(m_data->Export_DiveLogAsXML(999999, Path(QStringLiteral("none.xml"))), -1);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none.xml"))));
    m_dialogs.Clear();
    m_reports.clear();
    FixtureDive dive = MakeFixtureDive(1);
    const int id = SaveDive(dive);
    EXPECT_EQ(m_data->Export_DiveLogAsXML(id, Path(QStringLiteral("missing/folder/x.xml"))), -1);
    ASSERT_EQ(m_reports.size(), 1) << "a failed write is reported";
    EXPECT_TRUE(m_reports[0].startsWith(QStringLiteral("TNembo9Data::Export_DiveLogAsXML :")));
    EXPECT_TRUE(m_dialogs.Calls().empty());

    // Without a reporter of its own the caller gets the layer's default, a message box.
    m_data->SetErrorReporter(nullptr);
    // The message box calls were cleared above and none followed, so this one message comes from
    // the default reporter.
    EXPECT_EQ(m_data->Import_DiveLogAsXML(WriteFile(QStringLiteral("bad.xml"), "not xml at all"), false), -1);
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].startsWith(QStringLiteral("TNembo9Data::Import_DiveLogAsXML :")));
}

TEST_F(DiveLogExchangeTest, CopyToClipboardPutsTheSummaryThereOrKeepsWhatWasThere)
{
    platform::MemoryClipboard clipboard;
    platform::ScopedClipboard scoped(clipboard);
    FixtureDive dive = MakeFixtureDive(3);
    // Bookmarks are sorted by time, so the one kept is the violation at 300 s. It lies after the
    // three samples and becomes the last row.
    dive.bookmarks.resize(1);
    dive.log.notes = QStringLiteral("calm");
    const int id = SaveDive(dive);
    m_data->DepthUnit = 1;
    ASSERT_EQ(m_data->CopyLogToClipBoard(id), 0);
    const QStringList lines = clipboard.Text().split(QStringLiteral("\r\n"));
    // 25 lines up to the column heads, four rows, and the empty piece after the final line break.
    ASSERT_EQ(lines.size(), 25 + 4 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Varvik Nembo9 divelog data"));
    EXPECT_EQ(lines[6], QStringLiteral("Max depth\t\t103.2\t (ft)"));
    EXPECT_EQ(lines[15], QStringLiteral("Weather\t\tSunny"));
    // 25.4 m is 83.33 ft; the fields a bookmark lacks show as 0.
    EXPECT_EQ(lines[28], QStringLiteral("00:05:00,0\t83.33\t0\t0\t0\tViolation"));

    clipboard.SetBusy(true);
    EXPECT_EQ(m_data->CopyLogToClipBoard(id), -1);
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_EQ(m_dialogs.Messages()[0],
              QStringLiteral("TNembo9Data::CopyLogToClipBoard :Cannot open clipboard"));
    // The failed copy leaves the earlier text, with the same 30 pieces, on the clipboard.
    EXPECT_EQ(clipboard.Text().split(QStringLiteral("\r\n")).size(), 30);
}
