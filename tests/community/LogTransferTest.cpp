// Dive logs between the logbook and the community service, against the loopback service: the upload's
// elements and forms, the download's defaults, where a downloaded log lands, that it is stored whole or
// not at all, and that a log uploaded comes back whole under any language and locale.
#include "CommunityFixture.h"

#include "community/CommunityLogXml.h"
#include "datastore/helpers/FixString.h"
#include "datastore/ZyloDateTime.h"
#include "platform/ClassLibraryErrors.h"
#include "platform/RegionalSettings.h"
#include "shell/WaitForm.h"

#include <QLabel>
#include <QTimer>

#include <gmock/gmock.h>

#include <cmath>
#include <optional>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// The group that UploadJob names as its target; the upload test expects it back as GROUPID=44.
constexpr int kCommunity = 44;

// A second language whose gas-mode texts differ from the English ones.
class ScopedSecondLanguage
{
public:
    ScopedSecondLanguage()
    {
        // Each entry is an id, a tab and the text. The ids 12324 to 12327 replace the gas-mode
        // words, so an upload that took them from the catalogue would send "Luft" where the
        // service must get "Air".
        SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(TStringCatalogue::Parse(
            "901\tVerbinden\n903\tDaten werden bearbeitet\n909\tDaten sammeln\n12324\tLuft\n"
            "12325\tNitrox-Gemisch\n12326\tTiefenmesser\n12327\tApnoe\n13025\tNicht gespeichert!\n")));
    }
    ~ScopedSecondLanguage() { SetLanguageCatalogue(nullptr); }
};

platform::RegionalSettings CommaLocale();

// The regional settings and the language that a case runs under, for its lifetime.
struct Surroundings {
    // Each guard is built only when its flag is set, so a case with both flags false runs under
    // the settings already in force. The optionals undo what they set when the struct goes out of
    // scope, the language first and then the locale.
    Surroundings(bool commaLocale, bool secondLanguage)
    {
        if (commaLocale)
            locale.emplace(CommaLocale());
        if (secondLanguage)
            language.emplace();
    }
    std::optional<platform::ScopedRegional> locale;
    std::optional<ScopedSecondLanguage> language;
};

platform::RegionalSettings CommaLocale()
{
    // Comma and point swap their roles here, so a number formatted by these settings would read
    // "18,46" where the transfer needs "18.46".
    platform::RegionalSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandSeparator = QLatin1Char('.');
    comma.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    comma.longTimeFormat = QStringLiteral("HH:mm:ss");
    return comma;
}

TDateTime DiveStart()
{
    // A TDateTime counts days, with the time of day as the fraction, so the sum is 14:03:09 on 5
    // July 2006.
    return TDateTime::EncodeDate(2006, 7, 5) + TDateTime::EncodeTime(14, 3, 9, 0);
}

Nembo9Log FixtureHeader()
{
    Nembo9Log log;
    log.title = QStringLiteral("Blue Hole ~");
    log.notes = QStringLiteral("Strong current\r\nTurtle at the arch");
    log.startTime = DiveStart();
    log.diveTime = 2520;
    // Seconds become days through 86400: 2520 s are 42 minutes, so the dive ends at 14:45:09.
    log.endTime = DiveStart() + 2520 / 86400.0;
    log.sampleInterval = 40;
    log.serialNumber = 40123;
    // Three decimals on purpose: the upload has to round this to 18.46, and the round trip has to
    // allow for it.
    log.maxDepth = 18.456;
    log.meanDepth = 9.5;
    log.location = QStringLiteral("Dahab");
    log.site = QStringLiteral("Blue Hole");
    log.weather = QStringLiteral("Sunny");
    log.visibility = 25;
    log.visibilityText = QStringLiteral("Good");
    log.airTemperature = 31;
    log.waterTempMaxDepth = 24;
    log.waterTempAtEnd = 26;
    log.partner = QStringLiteral("Ben");
    log.diveMaster = QStringLiteral("Carla");
    log.boatName = QStringLiteral("Sea Star");
    log.cylinderDescription = QStringLiteral("Steel 12");
    log.cylinderSize = 12;
    log.cylinderWorkPressure = 232000;
    log.cylinderStartPressure = 200000;
    log.cylinderEndPressure = 50000;
    log.dcDiveNumber = 7;
    log.diveSeries = 2;
    log.deviceModel = QStringLiteral("Reefmaster");
    log.personalInfo = QStringLiteral("P1");
    log.gasMode = 1;
    log.altitudeMode = 1;
    log.personalMode = 2;
    log.olfPercent = 12;
    log.sacRate = 14.25;
    log.weight = 6.5;
    // The first gas has no bookmark of its own; the upload turns this percentage into the gas
    // change at time 0.
    log.o2Percent = 32;
    log.o2Percent2 = 50;
    log.po2Max = 1.4;
    log.rgbmPercent = 100;
    log.hpTransmitter = true;
    log.surfaceTime = 5400;
    log.tissuePressures = {1.5, 2.25, 3, 4.25, 5, 6, 7, 8, 9.75};
    // Five texts are stored but the transfer carries three, so both the expected upload and
    // Carried stop at C3.
    log.customTexts = {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4"),
                       QStringLiteral("C5")};
    return log;
}

// Fifteen samples every 40 s (depths k x 1.125 m, so some need rounding), a bookmark at 300 s between two
// of them and a gas change to 50 % at 420 s.
std::vector<Nembo9Sample> FixtureSamples()
{
    std::vector<Nembo9Sample> samples;
    for (int k = 1; k <= 15; ++k) {
        Nembo9Sample s;
        s.sampleTime = 40 * k;
        // The multiples of 1.125 are exact in binary, so the third decimal is a true tie: 1.125
        // must become 1.13 and 3.375 must become 3.38.
        s.depth = 1.125 * k;
        s.tankPressure = 200000 - 1000 * k;
        s.temperature = 24;
        s.sacRate = 14.5;
        s.cylinderPressure = 195.5;
        samples.push_back(s);
    }
    return samples;
}

std::vector<Nembo9Bookmark> FixtureBookmarks()
{
    // The fields are time, type, depth, oxygen percentage and text. Neither time is a multiple of
    // 40, so no sample shares its second with a bookmark and the merged order is unambiguous.
    return {{300, BookmarkType::Bookmark, 12.5, 0, QStringLiteral("Turtle")},
            {420, BookmarkType::GasChange, 15, 50, QStringLiteral("Gas change 50%")}};
}

// "name=text" of the element children of node, in order; nested elements give their name alone.
QStringList Children(const pugi::xml_node &node)
{
    QStringList children;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(child.name());
        // An element counts as nested when its first child is an element. An empty one has no
        // child at all and is listed with nothing after the sign, as in "BOOKMARK=".
        children << (child.first_child().type() == pugi::node_element
                         ? name
                         : name + QLatin1Char('=') + QString::fromUtf8(child.text().get()));
    }
    return children;
}

// The fields of a stored log that a transfer carries, as texts (numbers to the transfer's decimals).
QStringList Carried(const Nembo9Log &log)
{
    // QString::number ignores the locale, so the texts stay comparable while a case runs under the
    // comma settings. Two decimals hide differences that the transfer cannot carry.
    auto n = [](double value) { return QString::number(value, 'f', 2); };
    QStringList fields = {log.title,
                          log.notes,
                          DateTimeToStrDateTime(log.startTime),
                          DateTimeToStrDateTime(log.endTime),
                          n(log.diveTime),
                          n(log.sampleInterval),
                          n(log.maxDepth),
                          n(log.meanDepth),
                          log.location,
                          log.site,
                          log.weather,
                          n(log.visibility),
                          log.visibilityText,
                          n(log.airTemperature),
                          n(log.waterTempMaxDepth),
                          n(log.waterTempAtEnd),
                          log.partner,
                          log.diveMaster,
                          log.boatName,
                          log.cylinderDescription,
                          n(log.cylinderSize),
                          n(log.cylinderUnits),
                          n(log.cylinderWorkPressure),
                          n(log.cylinderStartPressure),
                          n(log.cylinderEndPressure),
                          n(log.dcDiveNumber),
                          n(log.diveSeries),
                          log.deviceModel,
                          log.personalInfo,
                          n(log.gasMode),
                          n(log.altitudeMode),
                          n(log.personalMode),
                          n(log.olfPercent),
                          n(log.sacRate),
                          n(log.weight),
                          n(log.o2Percent),
                          n(log.o2Percent2),
                          n(log.o2Percent3),
                          n(log.po2Max),
                          n(log.rgbmPercent),
                          n(log.hpTransmitter),
                          n(log.surfaceTime),
                          log.customTexts[0],
                          log.customTexts[1],
                          log.customTexts[2]};
    for (double pressure : log.tissuePressures)
        fields << n(pressure);
    // Only the first GasChangeCount() entries of the three arrays are in use, so the list grows
    // with the number of changes and a lost change shows up as a missing line.
    for (int i = 0; i < log.GasChangeCount(); ++i)
        fields << QStringLiteral("gas %1 %2 %3")
                      .arg(log.gasChangeTimes[i])
                      .arg(log.gasChangeMixes[i])
                      .arg(n(log.gasChangeDepths[i]));
    return fields;
}

// One line per row, as in "20 3.50 190000 21.50 12.00 180.00 '' -1 -1". The quotes make an empty
// text visible, and the last two figures are -1 for a plain sample, which sets it apart from a
// bookmark with 0 % oxygen.
QStringList Rows(const std::vector<Nembo9Sample> &rows)
{
    QStringList texts;
    for (const Nembo9Sample &r : rows)
        texts << QStringLiteral("%1 %2 %3 %4 %5 %6 '%7' %8 %9")
                     .arg(r.sampleTime)
                     .arg(r.depth, 0, 'f', 2)
                     .arg(r.tankPressure, 0, 'f', 0)
                     .arg(r.temperature, 0, 'f', 2)
                     .arg(r.sacRate, 0, 'f', 2)
                     .arg(r.cylinderPressure, 0, 'f', 2)
                     .arg(r.text)
                     .arg(r.bookmarkType)
                     .arg(r.oxygenPercent);
    return texts;
}

class LogTransferTest : public ConnectionTest
{
protected:
    LogTransferTest()
    {
        // Errors of the data layer are kept apart from what the user is shown, so a test can check
        // the cause and the message box separately.
        m_data->SetErrorReporter([this](const QString &text) { m_layerErrors << text; });
        m_folder = m_data->AddLogFolder(QStringLiteral("Red Sea"), m_data->AllDivesFolderId);
    }

    int StoreFixture(Nembo9Log log = FixtureHeader())
    {
        // The parent is set here whatever header the caller passes, so every fixture log lies in
        // All dives. SaveLog hands back the new id, which stays -1 if it does not set one.
        log.parentId = m_data->AllDivesFolderId;
        std::vector<Nembo9Bookmark> bookmarks = FixtureBookmarks();
        std::vector<QZCylinderInfo> cylinders;
        int id = -1;
        EXPECT_EQ(m_data->SaveLog(log, FixtureSamples(), bookmarks, cylinders, id), 0);
        return id;
    }
    VSTransferHeaderInfos UploadJob(int logId) const
    {
        VSTransferHeaderInfos job;
        job.ItemId = logId;
        job.ItemType = ikDiveLog;
        // A job of 1 out of 1 is a single transfer, for which ProgressPrefix gives an empty text;
        // the batch test overrides both figures.
        job.Total = 1;
        job.Index = 1;
        job.Publish = true;
        job.CommunityId = kCommunity;
        return job;
    }
    VSTransferHeaderInfos DownloadJob(int folderId, int folderType) const
    {
        VSTransferHeaderInfos job;
        // This is the service's id of the log, sent as MSG/VSID, and has nothing to do with the
        // ITEMID the log gets when it is stored here.
        job.ItemId = 901;
        job.ItemType = 33;
        job.TargetFolderId = folderId;
        job.TargetFolderType = folderType;
        job.Total = 1;
        job.Index = 1;
        job.Name = QStringLiteral("Reef");
        return job;
    }
    int Count(const QString &sql, const QVariantList &params = {})
    {
        // The return value is the number of rows. Each call replaces the content of QuerySlot, so
        // rows that are still needed must be read before the next Count.
        return m_data->RefreshDataSet2(m_data->QuerySlot, sql, params);
    }
    // Rows of the user's logbook: items, samples and bookmarks, to see that a failure added nothing.
    QList<int> Stored()
    {
        // The first count is limited to the user, while the other two cover their whole tables, so
        // a sample or bookmark left behind without its log would also be noticed.
        return {Count(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE USERID = ?"), {m_user}),
                Count(QStringLiteral("SELECT LOGID FROM TRACKPOINTS")),
                Count(QStringLiteral("SELECT ITEMID FROM BOOKMARKS"))};
    }
    // The dive logs stored after the one given, in ITEMID order.
    QList<int> LogsAfter(int logId)
    {
        // Tests with several cases pass the last id they saw, so each case finds only its own new
        // log although the earlier ones are still stored.
        QList<int> ids;
        const int rows =
            Count(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33 AND ITEMID > ? ORDER BY ITEMID"),
                  {logId});
        // The cursor is put on the first row explicitly, and the loop is bounded by the row count,
        // so an empty result reads no field.
        m_data->FirstDataSetRecord(m_data->QuerySlot);
        for (int i = 0; i < rows; ++i, m_data->NextDataSetRecord(m_data->QuerySlot))
            ids << m_data->ReadField(m_data->QuerySlot, QStringLiteral("ITEMID")).toInt();
        return ids;
    }
    // The one request's document, parsed.
    pugi::xml_node SentMsg(pugi::xml_document &doc)
    {
        EXPECT_EQ(m_service.RequestCount(), 1);
        const QByteArray utf8 = m_service.Requests().back().documentUtf8.toUtf8();
        // load_buffer parses a copy of the bytes, so the local array may go when this method
        // returns.
        EXPECT_TRUE(doc.load_buffer(utf8.constData(), utf8.size(), pugi::parse_default, pugi::encoding_utf8));
        // The node points into doc, which is why the caller supplies the document and must keep it
        // alive while the node is in use.
        return doc.document_element().child("MSG");
    }
    static QByteArray LogReply(const QByteArray &msgXml)
    {
        // Number 0 marks success, so what the tests vary is only the content of MSG.
        return loopback::HeaderDocument("VJB003A", "0", "OK", "<MSG>" + msgXml + "</MSG>");
    }

    QStringList m_layerErrors;
    int m_folder = -1;
};

TEST_F(LogTransferTest, TheUploadSendsTheHeaderInItsOrderThenGasChangesThenEveryRowAsASample)
{
    const int id = StoreFixture();
    EXPECT_EQ(m_connection->UploadLog(UploadJob(id)), 0);
    // An ASSERT, since the lines below index the first request and would read past the end of an
    // empty list.
    ASSERT_EQ(m_service.RequestCount(), 1);
    EXPECT_EQ(m_service.Requests()[0].requestData, QStringLiteral("VJB001A"));
    EXPECT_EQ(m_service.Requests()[0].Text("HEADER/MSGNAME"), QStringLiteral("VJB001A"));
    pugi::xml_document doc;
    const pugi::xml_node msg = SentMsg(doc);

    // The lists are compared by position, so order, repetition (OLFPCT stands twice) and spelling
    // (WEIGTH) are all pinned. DIVENUMBER and DCDIVENUMBER are separate values, here 1 and 7, and
    // the gas mode travels as a word although it is stored as the number 1.
    const QStringList header = {
        "GROUPID=44",
        "ARMVELID=40123",
        "DATE=05.07.2006",
        "TIME=14:03:09",
        "MAXDEPTH=18.46",
        "MEANDEPTH=9.5",
        "SAMPLEINTERVAL=40",
        "LOGTITLE=Blue Hole ~",
        "LOGNOTES=Strong current\r\nTurtle at the arch",
        "FOLDER=",
        "LOCATION=Dahab",
        "SITE=Blue Hole",
        "WEATHER=Sunny",
        "WATERVISIBILITY=25",
        "AIRTEMP=31",
        "WATERTEMPMAXDEPTH=24",
        "WATERTEMPATEND=26",
        "PARTNER=Ben",
        "DIVEMASTER=Carla",
        "BOATNAME=Sea Star",
        "CYLINDERDESCRIPTION=Steel 12",
        "CYLINDERSIZE=12",
        "CYLINDERUNITS=0",
        "CYLINDERWORKPRESSURE=232000",
        "CYLINDERSTARTPRESSURE=200000",
        "CYLINDERENDPRESSURE=50000",
        "DIVENUMBER=1",
        "DCDIVENUMBER=7",
        "DIVESERIES=2",
        "DEVICEMODEL=Reefmaster",
        "DIVETIMESEC=2520",
        "PERSONALINFO=P1",
        "GASMODE=Nitrox",
        "ALTMODE=1",
        "PMODE=2",
        "OLFPCT=12",
        "WATERVISIBILITYDESC=Good",
        "SACRATE=14.25",
        "WEIGTH=6.5",
        "O2PCT=32",
        "OLFPCT=12",
        "O2PCT_2=50",
        "O2PCT_3=0",
        "PO2MAX=1.4",
        "RGBMPCT=100",
        "PUBLIC=YES",
        "HPTRANSMITTER=1",
        "SURFACETIME=5400",
        "NOPROFILE=0",
        "PREVTPRESSURE_1=1.5",
        "PREVTPRESSURE_2=2.25",
        "PREVTPRESSURE_3=3",
        "PREVTPRESSURE_4=4.25",
        "PREVTPRESSURE_5=5",
        "PREVTPRESSURE_6=6",
        "PREVTPRESSURE_7=7",
        "PREVTPRESSURE_8=8",
        "PREVTPRESSURE_9=9.75",
        "CUSTOM1=C1",
        "CUSTOM2=C2",
        "CUSTOM3=C3",
    };
    QStringList expected = header;
    expected << "GASCHANGE"
             << "GASCHANGE";
    // Fifteen samples and two bookmarks make 17 rows; the gas change thus appears both as a
    // GASCHANGE and as a SAMPLE.
    for (int i = 0; i < 17; ++i)
        expected << "SAMPLE";
    EXPECT_EQ(Children(msg), expected);

    // The entry at time 0 comes from the header's first oxygen percentage, the one at 420 s from
    // the gas-change bookmark with its depth of 15 m and its 50 %.
    QList<QStringList> changes;
    for (pugi::xml_node change : msg.children("GASCHANGE"))
        changes << Children(change);
    EXPECT_THAT(changes, ElementsAre(QStringList{"MIXTIME=0", "MIXVALUE=32", "MIXDEPTH=0"},
                                     QStringList{"MIXTIME=420", "MIXVALUE=50", "MIXDEPTH=15"}));

    std::vector<QStringList> samples;
    for (pugi::xml_node sample : msg.children("SAMPLE"))
        samples.push_back(Children(sample));
    ASSERT_EQ(samples.size(), 17u);
    // A plain sample: an empty BOOKMARK and neither BOOKMARKTYPE nor OXYGENPCT; depths to two decimals.
    EXPECT_EQ(samples[0], (QStringList{"SAMPLETIME=40", "DEPTH=1.13", "PRESSURE=199000", "TEMPERATURE=24",
                                       "BOOKMARK=", "SACRATE=14.5", "CYLPRESS=195.5"}));
    // The third sample lies at 3 x 1.125 = 3.375 m, a tie that is rounded up.
    EXPECT_EQ(samples[2][1], QStringLiteral("DEPTH=3.38"));
    // The bookmark among the samples in time order, with zero pressures and temperature.
    EXPECT_EQ(samples[7],
              (QStringList{"SAMPLETIME=300", "DEPTH=12.5", "PRESSURE=0", "TEMPERATURE=0", "BOOKMARK=Turtle",
                           "BOOKMARKTYPE=124", "SACRATE=0", "CYLPRESS=0", "OXYGENPCT=0"}));
    // The samples up to 400 s are ten and the first bookmark makes eleven rows, so the gas change
    // has index 11.
    EXPECT_EQ(samples[11], (QStringList{"SAMPLETIME=420", "DEPTH=15", "PRESSURE=0", "TEMPERATURE=0",
                                        "BOOKMARK=Gas change 50%", "BOOKMARKTYPE=135", "SACRATE=0",
                                        "CYLPRESS=0", "OXYGENPCT=50"}));
    EXPECT_EQ(samples[16][0], QStringLiteral("SAMPLETIME=600"));
    // The wait form must be gone once the call returns; the same check ends the cases of the other
    // tests that can fail on the way.
    EXPECT_EQ(m_connection->ProgressForm(), nullptr);
}

TEST_F(LogTransferTest, UploadedNumbersTakeAPointAndGasModesTheEnglishTextsUnderAnyLanguageAndLocale)
{
    struct Case {
        const char *what;
        bool commaLocale;
        bool secondLanguage;
        int gasMode;
        int firstOxygen;
        bool publish;
        QString gasText;
        int gasChanges;
    };
    // Modes 0 to 3 have the words Air, Nitrox, Gauge and Free, and any other mode is sent as "0".
    // With a first oxygen percentage of 0 no GASCHANGE is sent at all, although the bookmark at
    // 420 s is still stored.
    const Case cases[] = {
        {"comma locale", true, false, 1, 32, true, "Nitrox", 2},
        {"second language", false, true, 2, 32, false, "Gauge", 2},
        {"both", true, true, 3, 32, true, "Free", 2},
        {"air", false, false, 0, 32, true, "Air", 2},
        {"mode 4 and a first gas without oxygen", false, false, 4, 0, true, "0", 0},
        {"mode -1", true, true, -1, 0, false, "0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Nembo9Log log = FixtureHeader();
        log.gasMode = c.gasMode;
        log.o2Percent = c.firstOxygen;
        const int id = StoreFixture(log);
        // Set up after the log is stored, so the foreign settings act on the upload alone. The
        // object ends with the loop body, which restores the defaults before the next case.
        const Surroundings surroundings(c.commaLocale, c.secondLanguage);
        // SentMsg expects exactly one request, so those of the earlier cases have to go first.
        m_service.ClearRequests();
        VSTransferHeaderInfos job = UploadJob(id);
        job.Publish = c.publish;
        EXPECT_EQ(m_connection->UploadLog(job), 0);
        pugi::xml_document doc;
        const pugi::xml_node msg = SentMsg(doc);
        EXPECT_STREQ(msg.child_value("GASMODE"), c.gasText.toUtf8().constData());
        EXPECT_STREQ(msg.child_value("MAXDEPTH"), "18.46");
        EXPECT_STREQ(msg.child_value("SACRATE"), "14.25");
        EXPECT_STREQ(msg.child_value("PREVTPRESSURE_9"), "9.75");
        EXPECT_STREQ(msg.child_value("DATE"), "05.07.2006");
        EXPECT_STREQ(msg.child_value("TIME"), "14:03:09");
        EXPECT_STREQ(msg.child_value("PUBLIC"), c.publish ? "YES" : "NO");
        EXPECT_STREQ(msg.child("SAMPLE").child_value("DEPTH"), "1.13");
        EXPECT_EQ(std::distance(msg.children("GASCHANGE").begin(), msg.children("GASCHANGE").end()),
                  c.gasChanges);
    }
}

TEST_F(LogTransferTest, UploadResults)
{
    const int id = StoreFixture();
    const loopback::Reply failing = ServerError();
    struct Case {
        const char *what;
        int logId;
        loopback::Reply reply;
        int result;
        int requests;
        QStringList shown;
        int networkMessages;
    };
    // The result does not follow the service's number directly: 3 gives 2, an unmapped 17 gives
    // -1, and an empty document counts as success. A refusal shows the service's own text in a
    // message box, whereas a failed post goes through the resident dialog and leaves that list
    // empty. A log that does not exist is noticed before anything is sent.
    const Case cases[] = {
        {"accepted", id, loopback::DocumentReply(Error("VJB001A", "0", "OK")), 0, 1, {}, 0},
        {"an empty reply document", id, loopback::DocumentReply(""), 0, 1, {}, 0},
        {"refused by the service",
         id,
         loopback::DocumentReply(Error("VJB001A", "3", "Wrong password")),
         2,
         1,
         {"Wrong password"},
         0},
        {"an unmapped error", id, loopback::DocumentReply(Error("VJB001A", "17", "Odd")), -1, 1, {"Odd"}, 0},
        {"a failed post", id, failing, -1, 1, {}, 1},
        {"no such log", id + 1000, loopback::DocumentReply(Error("VJB001A", "0", "OK")), -1, 0, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_service.ClearRequests();
        m_service.SetReply(QStringLiteral("VJB001A"), c.reply);
        m_dialogs.Clear();
        m_asks.texts.clear();
        // Built anew for each case, so its count starts at 0.
        WaitFormWatcher watcher;
        EXPECT_EQ(m_connection->UploadLog(UploadJob(c.logId)), c.result);
        EXPECT_EQ(m_service.RequestCount(), c.requests);
        EXPECT_EQ(m_dialogs.Messages(), c.shown);
        EXPECT_EQ(m_asks.texts.size(), c.networkMessages);
        // A wait form appears once per request, so the missing log, which sends none, must not
        // flash one up either.
        EXPECT_EQ(watcher.shown, c.requests);
        EXPECT_EQ(m_connection->ProgressForm(), nullptr);
    }
}

TEST_F(LogTransferTest, ABatchJobPutsItsPositionAndNameInFrontOfTheProgressTexts)
{
    VSTransferHeaderInfos job;
    // The prefix depends on the total alone: it appears for more than one job, and a total of 1 or
    // 0 gives an empty text.
    const std::tuple<int, int, QString> cases[] = {
        {1, 2, "(1/2) Reef\n"}, {2, 2, "(2/2) Reef\n"}, {1, 1, ""}, {1, 0, ""}};
    for (const auto &[index, total, prefix] : cases) {
        job.Index = index;
        job.Total = total;
        EXPECT_EQ(TQZVSConnection::ProgressPrefix(job, QStringLiteral("Reef")), prefix);
    }

    // What the wait form shows while the service is asked: a download's name, an upload's log title, and
    // the upload's own connecting text without them.
    const int id = StoreFixture();
    loopback::Reply slow = loopback::DocumentReply(Error("X", "0", "OK"));
    // The reply is held back for 600 ms so that the look at 300 ms falls while the form is still
    // open.
    slow.delayMs = 600;
    m_service.SetDefaultReply(slow);
    QStringList shown;
    // The timer has to be started before the transfer, since the call returns only when the reply
    // is in; it fires from the event loop that runs during the wait. If there is no form at that
    // moment nothing is added, and the final comparison fails.
    auto look = [&] {
        QTimer::singleShot(300, [&] {
            if (TWaitForm *form = m_connection->ProgressForm())
                shown << form->lblMessage->text();
        });
    };
    VSTransferHeaderInfos download = DownloadJob(m_data->AllDivesFolderId, ikAllDivesFolder);
    download.Index = 2;
    download.Total = 2;
    look();
    // The default reply has no MSG, so this download succeeds without storing a log.
    EXPECT_EQ(m_connection->DownloadLog(download), 0);
    VSTransferHeaderInfos upload = UploadJob(id);
    upload.Index = 1;
    upload.Total = 2;
    look();
    EXPECT_EQ(m_connection->UploadLog(upload), 0);
    // The upload's text has no prefix here even though its job is 1 of 2; only the download's
    // does.
    EXPECT_THAT(shown, ElementsAre("(2/2) Reef\nConnecting to Radorarirezi", "Connecting to Radorarirezi"));
}

TEST_F(LogTransferTest, ADownloadedLogTakesTheDefaultsOfWhatTheReplyLeavesOut)
{
    // Without default log names, so the stored name is the one the reply gave.
    for (int part = 1; part <= 3; ++part)
        ASSERT_TRUE(Ini().WriteInteger(QStringLiteral("Settings"),
                                       QStringLiteral("DefaultLogName_%1_%2").arg(part).arg(m_user), -1));
    // The reply has no date, so the start can only be checked against the clock readings on either
    // side of the download.
    const TDateTime before = TDateTime::Now();
    // An empty title counts as missing and becomes "No name". The gas mode is read as a word, so
    // "0", which the upload writes for a mode without one, comes back as -1.
    Answer("VJB003A", LogReply("<LOGTITLE/><GASMODE>0</GASMODE>"));
    EXPECT_EQ(m_connection->DownloadLog(DownloadJob(m_data->AllDivesFolderId, ikAllDivesFolder)), 0);
    const TDateTime after = TDateTime::Now();
    const QList<int> logs = LogsAfter(0);
    ASSERT_EQ(logs.size(), 1);
    Nembo9Log log;
    std::vector<Nembo9Sample> rows;
    ASSERT_EQ(m_data->LoadLog(logs[0], log, true, rows), 0);
    EXPECT_EQ(log.title, QStringLiteral("No name"));
    EXPECT_EQ(log.gasMode, -1);
    // Stored to the second: the current time of the download.
    EXPECT_GE(log.startTime.Val(), before.Val() - 1.0 / 86400);
    // A second of slack on each side covers the fraction lost in storing.
    EXPECT_LE(log.startTime.Val(), after.Val() + 1.0 / 86400);
    // Without a DIVETIMESEC the dive has no length, so it ends when it starts.
    EXPECT_EQ(log.endTime.Val(), log.startTime.Val());
    EXPECT_EQ(Count(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE ITEMID = ? AND PARENT = ?"),
                    {logs[0], m_data->AllDivesFolderId}),
              1);
    EXPECT_FALSE(log.manualLog);
    EXPECT_EQ(log.maxDepth, 0);
    EXPECT_EQ(log.location, QString());
    EXPECT_THAT(rows, IsEmpty());
    EXPECT_THAT(m_dialogs.Messages(), IsEmpty());
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/VSID"), QStringLiteral("901"));
}

TEST_F(LogTransferTest, ADownloadedLogLiesInAllDivesAndAsAShortcutInAnyOtherFolder)
{
    // DATE brings the time of day along, so no TIME element is needed.
    const QByteArray reply = LogReply("<LOGTITLE>Reef ~</LOGTITLE><DATE>05.07.2006 14:03:09</DATE>"
                                      "<DIVETIMESEC>600</DIVETIMESEC>");
    struct Case {
        const char *what;
        int folder;
        int type;
        int shortcuts;
    };
    // The log itself goes to All dives in each case. For another target a second item of type 55
    // is added there, whose I_CUSTOM24 holds the id of the log.
    const Case cases[] = {
        {"All dives", m_data->AllDivesFolderId, ikAllDivesFolder, 0},
        {"a folder", m_folder, ikFolder, 1},
        {"a folder of another kind", m_folder, ikFolder44, 1},
    };
    int last = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer("VJB003A", reply);
        EXPECT_EQ(m_connection->DownloadLog(DownloadJob(c.folder, c.type)), 0);
        const QList<int> logs = LogsAfter(last);
        ASSERT_EQ(logs.size(), 1);
        last = logs[0];
        EXPECT_EQ(Count(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE ITEMID = ? AND PARENT = ?"),
                        {last, m_data->AllDivesFolderId}),
                  1);
        // This counts shortcuts to the log wherever they lie, and the next query only those in the
        // target folder with the log's name. Equal results mean that there is no stray one
        // elsewhere.
        EXPECT_EQ(
            Count(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 55 AND I_CUSTOM24 = ?"), {last}),
            c.shortcuts);
        EXPECT_EQ(Count(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 55 AND I_CUSTOM24 = ? AND "
                                       "PARENT = ? AND NAME = 'Reef ~'"),
                        {last, c.folder}),
                  c.shortcuts);
        // The tree's data set was re-queried and holds the new log.
        EXPECT_TRUE(
            m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), last, false, false));
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        ASSERT_EQ(m_data->LoadLog(last, log, true, rows), 0);
        EXPECT_EQ(DateTimeToStrDateTime(log.startTime), QStringLiteral("05.07.2006 14:03.09"));
        // The start of 14:03:09 plus the 600 s of DIVETIMESEC; this format puts a point in front
        // of the seconds.
        EXPECT_EQ(DateTimeToStrDateTime(log.endTime), QStringLiteral("05.07.2006 14:13.09"));
    }
    EXPECT_THAT(m_dialogs.Messages(), IsEmpty());
}

TEST_F(LogTransferTest, SampleRowsAndTheStartAreReadAsTheReplyHasThem)
{
    // The three rows differ on purpose: the first has a decimal comma and an empty BOOKMARK, the
    // second lacks its pressures and carries a bookmark type, and the third sits inside a PROFILE
    // instead of directly under MSG.
    const QByteArray rows =
        "<SAMPLE><SAMPLETIME>20</SAMPLETIME><DEPTH>3,5</DEPTH><PRESSURE>190000</PRESSURE>"
        "<TEMPERATURE>21.5</TEMPERATURE><SACRATE>12</SACRATE><CYLPRESS>180</CYLPRESS>"
        "<BOOKMARK/></SAMPLE>"
        "<SAMPLE><SAMPLETIME>30</SAMPLETIME><DEPTH>4</DEPTH><BOOKMARK>Look</BOOKMARK>"
        "<BOOKMARKTYPE>150</BOOKMARKTYPE></SAMPLE>"
        "<PROFILE><SAMPLE><SAMPLETIME>40</SAMPLETIME><DEPTH>5.25</DEPTH></SAMPLE></PROFILE>";
    struct Case {
        const char *what;
        QByteArray msg;
        QStringList rows; // as a load with bookmarks merged gives them
        QString start;
    };
    // "3,5" is read as 3.50 and missing figures become 0. The empty BOOKMARK without a type leaves
    // a plain sample with -1 -1, while the row of type 150 comes back as a bookmark with 0 %
    // oxygen.
    const QStringList all = {"20 3.50 190000 21.50 12.00 180.00 '' -1 -1",
                             "30 4.00 0 0.00 0.00 0.00 'Look' 150 0", "40 5.25 0 0.00 0.00 0.00 '' -1 -1"};
    // Only a count of 0 suppresses the rows; a missing or an empty one still reads them all. A
    // time inside DATE wins over TIME, so 08:30 stands in the second case, and it may come before
    // the date. With no time anywhere the dive starts at midnight.
    const Case cases[] = {
        {"without SAMPLECNT", "<DATE>05.07.2006</DATE><TIME>14:03:09</TIME>" + rows, all,
         "05.07.2006 14:03.09"},
        {"with a count",
         "<SAMPLECNT>3</SAMPLECNT><DATE>05.07.2006 08:30:00</DATE><TIME>14:03:09</TIME>" + rows, all,
         "05.07.2006 08:30.00"},
        {"a count of 0", "<SAMPLECNT>0</SAMPLECNT><DATE>05.07.2006</DATE>" + rows, {}, "05.07.2006 00:00.00"},
        {"an empty count", "<SAMPLECNT></SAMPLECNT><DATE>14:03:09 05.07.2006</DATE>" + rows, all,
         "05.07.2006 14:03.09"},
    };
    int last = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer("VJB003A", LogReply(c.msg));
        EXPECT_EQ(m_connection->DownloadLog(DownloadJob(m_data->AllDivesFolderId, ikAllDivesFolder)), 0);
        const QList<int> logs = LogsAfter(last);
        ASSERT_EQ(logs.size(), 1);
        last = logs[0];
        Nembo9Log log;
        std::vector<Nembo9Sample> stored;
        ASSERT_EQ(m_data->LoadLog(last, log, true, stored), 0);
        EXPECT_EQ(Rows(stored), c.rows);
        EXPECT_EQ(DateTimeToStrDateTime(log.startTime), c.start);
    }
}

TEST_F(LogTransferTest, AReplyThatIsNoLogStoresNothing)
{
    const loopback::Reply failing = ServerError();
    // Taken once for all cases, since none of them may add a row; the "Red Sea" folder is already
    // in it.
    const QList<int> before = Stored();
    struct Case {
        const char *what;
        int itemType;
        loopback::Reply reply;
        int result;
        int requests;
        QStringList shown;
    };
    // A reply without MSG is no error: the result is 0 and nothing is stored. A service error wins
    // even when a log comes with it. Type 1112 is fetched just like 33, whereas 32 and 92 are
    // turned away before any request, so their prepared replies are never used.
    const Case cases[] = {
        {"no MSG", 33, loopback::DocumentReply(Error("VJB003A", "0", "OK")), 0, 1, {}},
        {"a community's log without MSG",
         1112,
         loopback::DocumentReply(Error("VJB003A", "0", "OK")),
         0,
         1,
         {}},
        {"a service error",
         33,
         loopback::DocumentReply(
             loopback::HeaderDocument("VJB003A", "4", "Not yours", "<MSG><LOGTITLE>Reef</LOGTITLE></MSG>")),
         2,
         1,
         {"Not yours"}},
        {"a failed post", 33, failing, -1, 1, {}},
        {"a travel report", 32, loopback::DocumentReply(LogReply("<LOGTITLE>Reef</LOGTITLE>")), -1, 0, {}},
        {"a community", 92, loopback::DocumentReply(LogReply("<LOGTITLE>Reef</LOGTITLE>")), -1, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_service.ClearRequests();
        m_service.SetReply(QStringLiteral("VJB003A"), c.reply);
        m_dialogs.Clear();
        VSTransferHeaderInfos job = DownloadJob(m_folder, ikFolder);
        job.ItemType = c.itemType;
        EXPECT_EQ(m_connection->DownloadLog(job), c.result);
        EXPECT_EQ(m_service.RequestCount(), c.requests);
        EXPECT_EQ(m_dialogs.Messages(), c.shown);
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(m_connection->ProgressForm(), nullptr);
    }

    // A flag that is no boolean ends the download before anything is stored.
    Answer("VJB003A", LogReply("<LOGTITLE>Reef</LOGTITLE><HPTRANSMITTER>maybe</HPTRANSMITTER>"));
    // The exception passes through DownloadLog to the caller instead of becoming a result code, so
    // the wait form has to be removed on this path as well.
    EXPECT_THROW(m_connection->DownloadLog(DownloadJob(m_folder, ikFolder)), EConvertError);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(m_connection->ProgressForm(), nullptr);
}

TEST_F(LogTransferTest, AStoreThatFailsPartWayLeavesNothingOfTheLog)
{
    // The second row has a bookmark type, so it goes to BOOKMARKS while the first goes to
    // TRACKPOINTS. One reply thus reaches every insert that the triggers below can refuse.
    const QByteArray reply =
        LogReply("<LOGTITLE>Reef ~</LOGTITLE><SAMPLE><SAMPLETIME>20</SAMPLETIME><DEPTH>3</DEPTH></SAMPLE>"
                 "<SAMPLE><SAMPLETIME>30</SAMPLETIME><BOOKMARKTYPE>124</BOOKMARKTYPE></SAMPLE>");
    struct Case {
        const char *what;
        const char *trigger; // makes one step's insert fail
        int folderType;
    };
    // Each trigger stops a different step, so the inserts that went through before it have to be
    // taken back. The last case has no shortcut to store and checks that the same holds without
    // that step.
    const Case cases[] = {
        {"the header", "BEFORE INSERT ON ITEMS WHEN NEW.TYPE = 33", ikFolder},
        {"the samples", "BEFORE INSERT ON TRACKPOINTS", ikFolder},
        {"the bookmarks", "BEFORE INSERT ON BOOKMARKS", ikFolder},
        {"the shortcut", "BEFORE INSERT ON ITEMS WHEN NEW.TYPE = 55", ikFolder},
        {"the samples, into All dives", "BEFORE INSERT ON TRACKPOINTS", ikAllDivesFolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves the transaction
        // open with its earlier changes. The rows already written go away only if the storing code
        // rolls back.
        ASSERT_NE(m_data->ExecQuery(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, "
                                                   "'disk full'); END")
                                        .arg(QLatin1String(c.trigger))),
                  -1);
        const QList<int> before = Stored();
        m_dialogs.Clear();
        m_layerErrors.clear();
        Answer("VJB003A", reply);
        const int folder = c.folderType == ikAllDivesFolder ? m_data->AllDivesFolderId : m_folder;
        // The result is 0 even though nothing was stored, because the transfer itself succeeded;
        // the failure shows in the message box and in the layer's error text.
        EXPECT_EQ(m_connection->DownloadLog(DownloadJob(folder, c.folderType)), 0);
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(m_dialogs.Messages(), QStringList{"Could not save received data!"});
        EXPECT_THAT(m_layerErrors.join(' ').toStdString(), testing::HasSubstr("disk full"));
        EXPECT_EQ(m_connection->ProgressForm(), nullptr);
        // The trigger goes before the next case, which creates its own under the same name and
        // must fail at its own step only.
        ASSERT_NE(m_data->ExecQuery(QStringLiteral("DROP TRIGGER refuse")), -1);
    }
    // With the fault gone the same reply is stored whole.
    Answer("VJB003A", reply);
    EXPECT_EQ(m_connection->DownloadLog(DownloadJob(m_folder, ikFolder)), 0);
    const QList<int> logs = LogsAfter(0);
    ASSERT_EQ(logs.size(), 1);
    // One sample and one bookmark, not two samples: the row with the type is stored in the other
    // table.
    EXPECT_EQ(Count(QStringLiteral("SELECT LOGID FROM TRACKPOINTS WHERE LOGID = ?"), {logs[0]}), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT ITEMID FROM BOOKMARKS WHERE LOGID = ?"), {logs[0]}), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 55 AND I_CUSTOM24 = ?"), {logs[0]}),
              1);
}

TEST_F(LogTransferTest, ALogUploadedComesBackWholeUnderAnyLanguageAndLocale)
{
    struct Case {
        const char *what;
        bool commaLocale;
        bool secondLanguage;
        int gasMode;
    };
    const Case cases[] = {
        {"English", false, false, 1},
        {"a second language", false, true, 2},
        {"a comma locale", true, false, 3},
        {"both", true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Nembo9Log header = FixtureHeader();
        header.gasMode = c.gasMode;
        const int original = StoreFixture(header);
        // In force for the upload, the download and the loads that follow, so a number or a gas
        // word that depended on the settings would show on either way.
        const Surroundings surroundings(c.commaLocale, c.secondLanguage);

        m_service.ClearRequests();
        ASSERT_EQ(m_connection->UploadLog(UploadJob(original)), 0);
        ASSERT_EQ(m_service.RequestCount(), 1);
        // A service that hands back what it was given.
        Answer("VJB003A", m_service.Requests()[0].document);
        ASSERT_EQ(m_connection->DownloadLog(DownloadJob(m_folder, ikFolder)), 0);
        // Anything newer than the original is what came back; the shortcut in the folder has
        // another type and is not listed.
        const QList<int> back = LogsAfter(original);
        ASSERT_EQ(back.size(), 1);

        Nembo9Log sent, received;
        std::vector<Nembo9Sample> sentRows, receivedRows;
        ASSERT_EQ(m_data->LoadLog(original, sent, true, sentRows), 0);
        ASSERT_EQ(m_data->LoadLog(back[0], received, true, receivedRows), 0);
        // The transfer carries numbers to their stated decimals.
        sent.maxDepth = 18.46;
        // The same rounding as in the upload: 1.125 x 100 = 112.5 goes to 113 and so to 1.13.
        // Without it the sent rows would hold more decimals than the received ones and the
        // comparison would depend on how the ties are printed.
        for (Nembo9Sample &row : sentRows)
            row.depth = std::round(row.depth * 100) / 100;
        EXPECT_EQ(Carried(received), Carried(sent));
        EXPECT_EQ(Rows(receivedRows), Rows(sentRows));
        // Compared with the case's own value too, since the two logs would also agree if storing
        // had changed the mode in both.
        EXPECT_EQ(received.gasMode, c.gasMode);
        EXPECT_THAT(m_dialogs.Messages(), IsEmpty());
        // Removes the logs (33) and the shortcuts (55), so the next case starts without the items
        // of this one.
        m_data->ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE TYPE IN (33, 55)"));
    }
}

} // namespace
