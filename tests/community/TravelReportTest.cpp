// Travel reports between the panel's record and the community service, against the loopback service: the
// request's elements, line breaks and pictures, and a downloaded report read into the record, or the
// record left as it was.
#include "CommunityFixture.h"

#include "platform/ClassLibraryErrors.h"
#include "platform/RegionalSettings.h"

#include <QFile>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// The fields of a record as texts, to compare whole records.
QStringList Fields(const Nembo9TravelReport &r)
{
    // Dates are compared as day numbers with six decimals; one second is about 0.0000116 of a day,
    // so a change of a second shows. A field added to the record has to be added here too, or the
    // tests for an untouched record will not notice it.
    return {QString::number(r.VSID),
            r.Title,
            QString::number(r.StartDate.Val(), 'f', 6),
            QString::number(r.EndDate.Val(), 'f', 6),
            r.Country,
            r.State,
            r.Location,
            r.Site,
            r.Report,
            r.Published ? "published" : "private",
            r.Images.join('|'),
            r.LogIds.join('|'),
            r.LogNames.join('|'),
            r.LogDates.join('|'),
            r.OwnLogIds.join('|'),
            r.OwnLogNames.join('|'),
            r.OwnLogDates.join('|')};
}

// The helpers build what goes in and what comes back: a filled record, picture files, a download
// job and a reply. The tests then look at the request that arrived, the result code and the
// record.
class TravelReportTest : public ConnectionTest
{
protected:
    // Gives an equal record on every call, so a test can compare the one it passed on with a fresh
    // one. State and pictures stay empty.
    Nembo9TravelReport Report() const
    {
        Nembo9TravelReport r;
        r.VSID = 42;
        r.Title = QStringLiteral("Red Sea week");
        // One date with a time of day and one at midnight, to cover both forms in the request.
        r.StartDate = TDateTime::EncodeDate(2006, 7, 5) + TDateTime::EncodeTime(14, 3, 9, 0);
        r.EndDate = TDateTime::EncodeDate(2006, 7, 12);
        r.Country = QStringLiteral("EG");
        r.Location = QStringLiteral("Dahab");
        r.Site = QStringLiteral("Blue Hole");
        r.Report = QStringLiteral("First line\r\nSecond line");
        r.Published = true;
        r.LogIds = QStringList{"17", "23"};
        r.LogNames = QStringList{"Canyon", "Bells"};
        r.LogDates = QStringList{"05.07.2006", "06.07.2006"};
        // Log 31 belongs to the user but is not linked, so it must not appear in the request.
        r.OwnLogIds = QStringList{"17", "23", "31"};
        return r;
    }
    // Writes a file and returns its path. The file is closed when the function returns, so its
    // content is complete before a report reads it.
    QString Picture(const char *name, const QByteArray &content)
    {
        const QString path = ProgramFolder() + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // Describes the item to download. The id goes out as MSG/VSID, and the type decides whether a
    // request is made at all: 32 is accepted as a travel report.
    static VSTransferHeaderInfos Job(int itemType)
    {
        VSTransferHeaderInfos job;
        job.ItemId = 42;
        job.ItemType = itemType;
        job.Total = 1;
        job.Index = 1;
        job.Name = QStringLiteral("Red Sea week");
        return job;
    }
    // Wraps the given elements in MSG behind a header that reports success.
    static QByteArray ReportReply(const QByteArray &msgXml)
    {
        return loopback::HeaderDocument("VRV012A", "0", "OK", "<MSG>" + msgXml + "</MSG>");
    }
};

TEST_F(TravelReportTest, TheReportGoesOutInItsOrderWithLineBreaksAsBrAndOneLogsPerLinkedLog)
{
    const Nembo9TravelReport report = Report();
    EXPECT_EQ(m_connection->SendTravelReport(report), 0);
    // Stops the test here if nothing arrived, since the next line reads the first request.
    ASSERT_EQ(m_service.RequestCount(), 1);
    const loopback::Request r = m_service.Requests()[0];
    EXPECT_EQ(r.requestData, QStringLiteral("VRV003A"));
    EXPECT_EQ(r.Text("HEADER/MSGNAME"), QStringLiteral("VRV003A"));
    // A path is listed once per element, so the two linked logs give MSG/LOGS twice. MSG/STATE is
    // present although the record has no state.
    EXPECT_THAT(r.ElementPaths(),
                ElementsAre("HEADER", "HEADER/MSGNAME", "HEADER/USERNAME", "HEADER/PASSWORD",
                            "HEADER/MSGPACKING", "MSG", "MSG/VSID", "MSG/STARTDATE", "MSG/ENDDATE",
                            "MSG/TITLE", "MSG/REPORT", "MSG/COUNTRY", "MSG/STATE", "MSG/LOCATION", "MSG/SITE",
                            "MSG/PUBLIC", "MSG/LOGS", "MSG/LOGS"));
    EXPECT_EQ(r.Text("MSG/VSID"), QStringLiteral("42"));
    EXPECT_EQ(r.Text("MSG/STARTDATE"), QStringLiteral("05.07.2006 14:03:09"));
    EXPECT_EQ(r.Text("MSG/ENDDATE"), QStringLiteral("12.07.2006 00:00:00"));
    EXPECT_EQ(r.Text("MSG/TITLE"), QStringLiteral("Red Sea week"));
    // The carriage return of the memo's line end stays in front of the "<br>".
    EXPECT_EQ(r.Text("MSG/REPORT"), QStringLiteral("First line\r<br>Second line"));
    EXPECT_EQ(r.Text("MSG/COUNTRY"), QStringLiteral("EG"));
    EXPECT_EQ(r.Text("MSG/STATE"), QString());
    EXPECT_EQ(r.Text("MSG/PUBLIC"), QStringLiteral("YES"));
    // The path list stops at MSG/LOGS, so the document is parsed again to look inside those
    // elements.
    pugi::xml_document doc;
    const QByteArray utf8 = r.documentUtf8.toUtf8();
    ASSERT_TRUE(doc.load_buffer(utf8.constData(), utf8.size()));
    QStringList logs;
    // Joins the name of the first child with the value of VSID. "VSID=17" thus shows that VSID
    // comes first and holds the id.
    for (pugi::xml_node l : doc.document_element().child("MSG").children("LOGS"))
        logs << QString::fromUtf8(l.first_child().name()) + QLatin1Char('=') + l.child_value("VSID");
    EXPECT_EQ(logs, (QStringList{"VSID=17", "VSID=23"}));
    // Without pictures the archive holds the request document alone.
    EXPECT_EQ(r.entries, QStringList{"RequestData.xml"});
    // Sending changes nothing of the record.
    EXPECT_EQ(Fields(report), Fields(Report()));
    EXPECT_EQ(m_connection->ProgressForm(), nullptr);
}

TEST_F(TravelReportTest, ANewReportGoesOutWithAnEmptyVsidAndAPrivateOneWithoutLogsHasNone)
{
    // The limit lies between 0 and 1: anything below 1 here goes out as an empty text, and 1 as
    // "1".
    const std::tuple<int, QString> cases[] = {{-1, ""}, {0, ""}, {1, "1"}};
    for (const auto &[vsid, sent] : cases) {
        SCOPED_TRACE(vsid);
        Nembo9TravelReport report = Report();
        report.VSID = vsid;
        report.Published = false;
        report.LogIds.clear();
        // Drops the request of the case before, so that the count of one and index 0 refer to this
        // case.
        m_service.ClearRequests();
        EXPECT_EQ(m_connection->SendTravelReport(report), 0);
        ASSERT_EQ(m_service.RequestCount(), 1);
        const loopback::Request r = m_service.Requests()[0];
        EXPECT_EQ(r.Text("MSG/VSID"), sent);
        // The element must be sent even when its text is empty, while LOGS disappears completely
        // when no log is linked.
        EXPECT_TRUE(r.ElementPaths().contains("MSG/VSID"));
        EXPECT_FALSE(r.ElementPaths().contains("MSG/LOGS"));
        EXPECT_EQ(r.Text("MSG/PUBLIC"), QStringLiteral("NO"));
        // A report kept by the service stays new in the record.
        EXPECT_EQ(report.VSID, vsid);
    }
}

TEST_F(TravelReportTest, ThePicturesThatCanBeReadGoAlongAsFurtherEntries)
{
    Nembo9TravelReport report = Report();
    // The middle file does not exist. It is left out without an error, and the picture after it
    // still goes along.
    report.Images = QStringList{Picture("reef.jpg", "JPEG reef"), ProgramFolder() + "/gone.jpg",
                                Picture("turtle.png", "PNG turtle")};
    EXPECT_EQ(m_connection->SendTravelReport(report), 0);
    ASSERT_EQ(m_service.RequestCount(), 1);
    const loopback::Request r = m_service.Requests()[0];
    EXPECT_TRUE(r.archiveTested);
    // The entries carry the file name without its folder, in the order of the record, behind the
    // request document.
    EXPECT_EQ(r.entries, (QStringList{"RequestData.xml", "reef.jpg", "turtle.png"}));
    EXPECT_EQ(r.furtherEntries.value("reef.jpg"), QByteArray("JPEG reef"));
    EXPECT_EQ(r.furtherEntries.value("turtle.png"), QByteArray("PNG turtle"));
    // The document and the two pictures, so each entry is encrypted.
    EXPECT_EQ(r.encryptedEntries, 3);
}

TEST_F(TravelReportTest, SendResults)
{
    const loopback::Reply failing = ServerError();
    // The texts in shown are those of message dialogs; networkMessages counts what goes through
    // the separate network prompt.
    struct Case {
        const char *what;
        loopback::Reply reply;
        int result;
        QStringList shown;
        int networkMessages;
    };
    // A refusal by the service shows its text and maps the code: 5 becomes 2, and 99, which has no
    // mapping, becomes -1. An empty document counts as success. A failed post also gives -1 but
    // shows no dialog, just one network message.
    const Case cases[] = {
        {"accepted", loopback::DocumentReply(Error("VRV003A", "0", "OK")), 0, {}, 0},
        {"refused",
         loopback::DocumentReply(Error("VRV003A", "5", "Too many pictures")),
         2,
         {"Too many pictures"},
         0},
        {"an unmapped error", loopback::DocumentReply(Error("VRV003A", "99", "Odd")), -1, {"Odd"}, 0},
        {"an empty reply document", loopback::DocumentReply(""), 0, {}, 0},
        {"a failed post", failing, -1, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_service.SetReply(QStringLiteral("VRV003A"), c.reply);
        // Both recorders collect across calls, so they are emptied before each case.
        m_dialogs.Clear();
        m_asks.texts.clear();
        EXPECT_EQ(m_connection->SendTravelReport(Report()), c.result);
        EXPECT_EQ(m_dialogs.Messages(), c.shown);
        EXPECT_EQ(m_asks.texts.size(), c.networkMessages);
        EXPECT_EQ(m_connection->ProgressForm(), nullptr);
    }
}

TEST_F(TravelReportTest, ADownloadedReportFillsTheRecordAndKeepsItsPicturesAndOwnLogs)
{
    // The line breaks are escaped so that they arrive as text and not as elements. The logs cover
    // an id with decimals, one nested a level deeper, a LOGS inside another element, and one with
    // an unreadable id and no name.
    Answer(
        "VRV012A",
        ReportReply(
            "<VSID>42</VSID><TITLE>Red Sea week</TITLE><REPORT>Reef&lt;br&gt;Wreck&lt;BR&gt;Cave &lt;br/&gt;"
            "</REPORT><COUNTRY>US</COUNTRY><STATE>FL</STATE><LOCATION>Keys</LOCATION><SITE>Molasses</SITE>"
            "<PUBLIC>YES</PUBLIC><STARTDATE>05.07.2006 14:03:09</STARTDATE><ENDDATE>12.07.2006</ENDDATE>"
            "<LOGS><VSID>17</VSID><NAME>Canyon</NAME><DATE>05.07.2006</DATE></LOGS>"
            "<GROUP><LOGS><ITEM><VSID>23.0</VSID></ITEM><NAME>Bells</NAME>"
            "<DATE>06.07.2006 09:15:00</DATE></LOGS></GROUP>"
            "<LOGS><VSID>many</VSID><DATE>07.07.2006</DATE></LOGS>"));
    Nembo9TravelReport report;
    // Filled beforehand to tell the two kinds of fields apart: pictures and own logs must survive,
    // and the linked log "99" must be replaced, not added to.
    report.Images = QStringList{"/pictures/reef.jpg"};
    report.OwnLogIds = QStringList{"17"};
    report.LogIds = QStringList{"99"};
    report.LogNames = QStringList{"Old"};
    report.LogDates = QStringList{"01.01.2000"};
    platform::RegionalSettings regional;
    // Month first, unlike the service's day first. 05.07.2006 must become 7/5/2006, which fails if
    // the reply is read in the user's format.
    regional.shortDateFormat = QStringLiteral("M/d/yyyy");
    regional.longTimeFormat = QStringLiteral("HH:mm:ss");
    platform::ScopedRegional locale(regional);

    EXPECT_EQ(m_connection->DownloadTravelReport(Job(32), report), 0);
    ASSERT_EQ(m_service.RequestCount(), 1);
    EXPECT_EQ(m_service.Requests()[0].requestData, QStringLiteral("VRV012A"));
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/VSID"), QStringLiteral("42"));
    EXPECT_EQ(report.VSID, 42);
    EXPECT_EQ(report.Title, QStringLiteral("Red Sea week"));
    // Exactly "<br>" becomes a line break.
    EXPECT_EQ(report.Report, QStringLiteral("Reef\nWreck<BR>Cave <br/>"));
    EXPECT_EQ(report.Country, QStringLiteral("US"));
    EXPECT_EQ(report.State, QStringLiteral("FL"));
    EXPECT_EQ(report.Location, QStringLiteral("Keys"));
    EXPECT_EQ(report.Site, QStringLiteral("Molasses"));
    EXPECT_TRUE(report.Published);
    EXPECT_EQ(platform::DateTimeToStr(report.StartDate), QStringLiteral("7/5/2006 14:03:09"));
    EXPECT_EQ(platform::DateTimeToStr(report.EndDate), QStringLiteral("7/12/2006"));
    // Every LOGS below MSG, in document order; the date in the user's form, alone at midnight.
    EXPECT_EQ(report.LogIds, (QStringList{"17", "23", "0"}));
    EXPECT_EQ(report.LogNames, (QStringList{"Canyon", "Bells", ""}));
    EXPECT_EQ(report.LogDates, (QStringList{"7/5/2006", "7/6/2006 09:15:00", "7/7/2006"}));
    EXPECT_EQ(report.Images, QStringList{"/pictures/reef.jpg"});
    EXPECT_EQ(report.OwnLogIds, QStringList{"17"});
    EXPECT_EQ(m_connection->ProgressForm(), nullptr);
}

TEST_F(TravelReportTest, WhatAReplyLeavesOutTakesItsDefault)
{
    // A missing date becomes the present time. It is read before and after the download, so a
    // default taken just across a change of second still matches one of the two.
    const auto now = [] { return platform::DateTimeToStr(TDateTime::Now()); };
    const QString before = now();
    // Holds an id that is no number, a log with nothing but its id, and an empty log.
    Answer("VRV012A", ReportReply("<VSID>seven</VSID><LOGS><VSID>17</VSID></LOGS><LOGS/>"));
    // Starts from a filled record, so an empty field afterwards shows that the default was written
    // over the old value.
    Nembo9TravelReport report = Report();
    EXPECT_EQ(m_connection->DownloadTravelReport(Job(32), report), 0);
    const QString after = now();
    EXPECT_EQ(report.VSID, 0);
    EXPECT_EQ(report.Title, QString());
    EXPECT_EQ(report.Report, QString());
    EXPECT_EQ(report.Country, QString());
    EXPECT_FALSE(report.Published);
    EXPECT_THAT((QStringList{before, after}), testing::Contains(platform::DateTimeToStr(report.StartDate)));
    EXPECT_THAT((QStringList{before, after}), testing::Contains(platform::DateTimeToStr(report.EndDate)));
    // The empty LOGS counts as a log too and gets the id "0".
    EXPECT_EQ(report.LogIds, (QStringList{"17", "0"}));
    EXPECT_EQ(report.LogNames, (QStringList{"", ""}));
    // Without this the loop below would pass on an empty list.
    ASSERT_EQ(report.LogDates.size(), 2);
    for (const QString &date : report.LogDates)
        EXPECT_THAT((QStringList{before, after}), testing::Contains(date));

    // No LOGS at all empties the three lists.
    Answer("VRV012A", ReportReply("<VSID>42</VSID>"));
    EXPECT_EQ(m_connection->DownloadTravelReport(Job(32), report), 0);
    EXPECT_THAT(report.LogIds, IsEmpty());
    EXPECT_THAT(report.LogNames, IsEmpty());
    EXPECT_THAT(report.LogDates, IsEmpty());
    // The own logs come from elsewhere and outlast both downloads.
    EXPECT_EQ(report.OwnLogIds, Report().OwnLogIds);
}

TEST_F(TravelReportTest, PublicTakesTheBooleanTextsAndYesOrNo)
{
    // Case does not matter, "-1" is true like "1", and an empty element means not published.
    const std::pair<const char *, bool> cases[] = {{"YES", true},  {"yes", true},    {"1", true},
                                                   {"True", true}, {"-1", true},     {"NO", false},
                                                   {"0", false},   {"False", false}, {"", false}};
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        Answer("VRV012A", ReportReply(QByteArray("<PUBLIC>") + text + "</PUBLIC>"));
        Nembo9TravelReport report;
        // Starts with the opposite value, so the test fails if the element is not taken over.
        report.Published = !expected;
        EXPECT_EQ(m_connection->DownloadTravelReport(Job(32), report), 0);
        EXPECT_EQ(report.Published, expected);
    }
}

TEST_F(TravelReportTest, ADownloadThatFailsLeavesTheRecordAsItWas)
{
    const loopback::Reply failing = ServerError();
    struct Case {
        const char *what;
        int itemType;
        loopback::Reply reply;
        int result;
        int requests;
    };
    // The first two types are turned down with -1 before anything is posted, hence no requests. A
    // reply without MSG still returns 0. A service error is decided by the header, so code 4 gives
    // 2 and the MSG that comes with it is ignored.
    const Case cases[] = {
        {"a dive log", 33, loopback::DocumentReply(ReportReply("<TITLE>Other</TITLE>")), -1, 0},
        {"a community's log", 1112, loopback::DocumentReply(ReportReply("<TITLE>Other</TITLE>")), -1, 0},
        {"no MSG", 32, loopback::DocumentReply(Error("VRV012A", "0", "OK")), 0, 1},
        {"a service error", 32,
         loopback::DocumentReply(
             loopback::HeaderDocument("VRV012A", "4", "Not yours", "<MSG><TITLE>Other</TITLE></MSG>")),
         2, 1},
        {"a failed post", 32, failing, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_service.ClearRequests();
        m_service.SetReply(QStringLiteral("VRV012A"), c.reply);
        // A fresh record per case, so a change made by one cannot carry over into the next.
        Nembo9TravelReport report = Report();
        EXPECT_EQ(m_connection->DownloadTravelReport(Job(c.itemType), report), c.result);
        EXPECT_EQ(m_service.RequestCount(), c.requests);
        EXPECT_EQ(Fields(report), Fields(Report()));
        EXPECT_EQ(m_connection->ProgressForm(), nullptr);
    }

    // A PUBLIC that is no boolean text ends the download; nothing read before it reaches the record.
    Answer("VRV012A", ReportReply("<TITLE>Other</TITLE><PUBLIC>maybe</PUBLIC>"));
    Nembo9TravelReport report = Report();
    // The exception reaches the caller instead of becoming a result code, so callers have to
    // expect both.
    EXPECT_THROW(m_connection->DownloadTravelReport(Job(32), report), EConvertError);
    EXPECT_EQ(Fields(report), Fields(Report()));
    // The progress form must also be gone when the download ends by an exception.
    EXPECT_EQ(m_connection->ProgressForm(), nullptr);
}

} // namespace
