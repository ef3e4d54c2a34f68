// TQZVSConnection against the loopback service with a logbook user who has a community account: the
// envelope of each message, the order and stop rule of the four lists, the service's error numbers, list
// entries paired by position, conversion errors, the wait form, and one operation at a time.
#include "CommunityFixture.h"

#include "community/TQZVSConnection.h"
#include "datastore/TNembo9Data.h"
#include "platform/ClassLibraryErrors.h"
#include "shell/WaitForm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <gmock/gmock.h>

using loopback::Fault;
using loopback::ListEntry;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// Element paths of a request without MSG content, in document order. The envelope test appends the
// MSG paths to a copy of this list and compares the whole, so an additional, absent or reordered
// element fails it.
const QStringList kHeaderOnly = {"HEADER", "HEADER/MSGNAME", "HEADER/USERNAME", "HEADER/PASSWORD",
                                 "HEADER/MSGPACKING"};

TEST_F(ConnectionTest, EachRequestCarriesTheEnvelopeAndItsOwnElements)
{
    // `message` is checked twice, against the request's own data field and against HEADER/MSGNAME.
    // An empty `msg` means that the document must have no MSG element at all, not an empty one.
    struct Case {
        const char *what;
        std::function<int(TQZVSConnection &)> call;
        QString message;
        QStringList msg; // "name=text" of MSG's children in order
    };
    // The type code and the operation together choose the message: 33 gives VJB002A as a list,
    // VJB003A as an item and VJB004A as a deletion. The group passed with 1112 travels as GROUPID,
    // and the negative id -3 goes out unchanged.
    const Case cases[] = {
        {"own logs", [](auto &c) { return c.RequestList(33, 0); }, "VJB002A", {}},
        {"travel reports", [](auto &c) { return c.RequestList(32, 0); }, "VRV011A", {}},
        {"communities", [](auto &c) { return c.RequestList(92, 0); }, "VRV007A", {}},
        {"published logs", [](auto &c) { return c.RequestList(1111, 0); }, "VJB005A", {}},
        {"community logs",
         [](auto &c) { return c.RequestList(1112, 44); },
         "VRV008A",
         {"GROUPID=44", "SPORTID=3"}},
        {"travel report", [](auto &c) { return c.RequestItem(17, 32); }, "VRV012A", {"VSID=17"}},
        {"dive log", [](auto &c) { return c.RequestItem(-3, 33); }, "VJB003A", {"VSID=-3"}},
        {"delete log", [](auto &c) { return c.DeleteItem(8, 33); }, "VJB004A", {"VSID=8"}},
        {"delete travel report", [](auto &c) { return c.DeleteItem(9, 32); }, "VRV005A", {"VSID=9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one service and one connection. Without clearing, the count of 1 and the
        // index 0 below would refer to earlier rows.
        m_service.ClearRequests();
        EXPECT_EQ(c.call(*m_connection), 0);
        ASSERT_EQ(m_service.RequestCount(), 1);
        const loopback::Request r = m_service.Requests()[0];
        EXPECT_EQ(r.requestData, c.message);
        EXPECT_EQ(r.dataType, QStringLiteral("ZIP"));
        EXPECT_TRUE(r.document.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"))
            << r.document.left(60).toStdString();
        QStringList paths = kHeaderOnly;
        QStringList msg;
        if (!c.msg.isEmpty())
            paths << QStringLiteral("MSG");
        // "GROUPID=44" is split at the equals sign: the name extends the expected paths to
        // MSG/GROUPID, and the text read back from the request is joined to it again. Comparing
        // `msg` with `c.msg` therefore checks the received values as well as their order.
        for (const QString &element : c.msg) {
            const QString name = element.section(QLatin1Char('='), 0, 0);
            paths << QStringLiteral("MSG/") + name;
            msg << name + QLatin1Char('=') + r.Text(("MSG/" + name).toUtf8().constData());
        }
        EXPECT_EQ(r.ElementPaths(), paths);
        EXPECT_EQ(msg, c.msg);
        EXPECT_EQ(r.Text("HEADER/MSGNAME"), c.message);
        EXPECT_EQ(r.Text("HEADER/USERNAME"), QStringLiteral("anna.reef"));
        EXPECT_EQ(r.Text("HEADER/PASSWORD"), QStringLiteral("Hammerhead#7"));
        EXPECT_EQ(r.Text("HEADER/MSGPACKING"), QStringLiteral("1"));
    }
    // A deletion leaves its wait form open, so the test closes it here; passing false closes the
    // form.
    m_connection->ShowProgress(QString(), false);
}

// Whether a code is valid depends on the operation: 92 and 1111 are lists that can be requested,
// yet neither names a single item, and 1112 can be listed but not deleted from. The refusal comes
// before any traffic, which the single count at the end shows for all the calls.
TEST_F(ConnectionTest, CodesOutsideTheTableSendNothing)
{
    EXPECT_EQ(m_connection->RequestList(5, 0), -1);
    EXPECT_EQ(m_connection->RequestItem(1, 92), -1);
    EXPECT_EQ(m_connection->RequestItem(1, 1111), -1);
    EXPECT_EQ(m_connection->DeleteItem(1, 1112), -1);
    EXPECT_EQ(m_service.RequestCount(), 0);
}

// Either half of the account missing is enough to skip the lists. The result is 0, the same as for
// lists that were fetched, so a caller can't tell the two apart by it.
TEST_F(ConnectionTest, AUserWithoutAccountGetsNoListsNoWaitFormAndNoTraffic)
{
    // The watcher has to exist before the calls. GetLists closes its form before it returns, so
    // looking at ProgressForm() afterwards would not reveal one that had been shown briefly.
    WaitFormWatcher watcher;
    for (const auto &[name, password] :
         {std::pair<QString, QString>{"anna.reef", ""}, {"", "Hammerhead#7"}}) {
        SetAccount(name, password);
        EXPECT_EQ(m_connection->GetLists(), 0);
    }
    TQZVSConnection withoutData;
    EXPECT_EQ(withoutData.GetLists(), 0);
    EXPECT_EQ(watcher.shown, 0);
    EXPECT_EQ(m_service.RequestCount(), 0);
}

// Results of GetLists: 2 after a refusal such as error 3, and 1 after a failed send or an empty
// document, both ending the sequence. Other errors let the next list go out, and the last list
// decides the result: error 7 on the first list ends in 0, on the last in -1.
TEST_F(ConnectionTest, GetListsAsksFourListsInOrderAndStopsAtASendFailureOrANumberedError)
{
    using Service = loopback::LoopbackService;
    const QByteArray logs = loopback::ListDocument("VJB002A", {{"Blue hole", "101", "01.05.2024", "1"}});
    // This document and the one with error 7 hold the same entry, so the different entry counts, 1
    // against 0, come from the error number alone.
    const QByteArray logsWith381 =
        loopback::ListDocument("VJB002A", {{"Blue hole", "101", "01.05.2024", "1"}}, "381", "No new logs");
    const QByteArray logsWith7 =
        loopback::ListDocument("VJB002A", {{"Blue hole", "101", "01.05.2024", "1"}}, "7", "Strange things");
    // Returns an action that the loop runs later. It captures by copy because both parameters are
    // references, and temporaries passed for them are gone by then.
    auto answer = [](const QString &message, const QByteArray &document) {
        return [=](Service &service) { service.SetReply(message, loopback::DocumentReply(document)); };
    };
    const QStringList all = {"VJB002A", "VRV007A", "VRV011A", "VJB005A"};
    // `shown` and `networkMessages` keep two channels apart: texts the service sent appear in
    // plain message boxes, while a failed send is reported through `m_asks`. `entries` counts the
    // calls of the list callback.
    struct Case {
        const char *what;
        std::function<void(Service &)> arrange;
        int result;
        QStringList requested;
        QStringList shown; // plain message boxes
        int entries;
        int networkMessages;
    };
    // Number 0 is success only with "OK" in capitals; "ok" is shown as an error. With an empty
    // number the description doesn't matter: "Odd" passes silently. A failed send and an empty
    // document both give 1, but only the failed send produces a message.
    const Case cases[] = {
        {"all answer", answer("VJB002A", logs), 0, all, {}, 1, 0},
        {"error 3 first",
         answer("VJB002A", Error("VJB002A", "3", "Wrong password")),
         2,
         {"VJB002A"},
         {"Wrong password"},
         0,
         0},
        {"error 381 is silent and its entries are read", answer("VJB002A", logsWith381), 0, all, {}, 1, 0},
        {"error 7 is shown, its entries dropped, the next list asked",
         answer("VJB002A", logsWith7),
         0,
         all,
         {"Strange things"},
         0,
         0},
        {"error 7 on the last list",
         answer("VJB005A", Error("VJB005A", "7", "Strange things")),
         -1,
         all,
         {"Strange things"},
         0,
         0},
        {"ok in lower case is an error",
         answer("VRV011A", Error("VRV011A", "0", "ok")),
         0,
         all,
         {"ok"},
         0,
         0},
        {"error 2541 is silent",
         answer("VRV007A", Error("VRV007A", "2541", "Not a member")),
         0,
         all,
         {},
         0,
         0},
        {"a description without number is success",
         answer("VRV007A", Error("VRV007A", "", "Odd")),
         0,
         all,
         {},
         0,
         0},
        {"send failure on the second",
         [](Service &service) {
             loopback::Reply failing;
             failing.fault = Fault::ServerError;
             service.SetReply("VRV007A", failing);
         },
         1,
         {"VJB002A", "VRV007A"},
         {},
         0,
         1},
        {"empty document on the third",
         answer("VRV011A", ""),
         1,
         {"VJB002A", "VRV007A", "VRV011A"},
         {},
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new service for each row keeps the previous row's arranged reply from answering this
        // one.
        Service service;
        PointAt(service);
        c.arrange(service);
        TQZVSConnection connection;
        connection.SetDB(m_data.get());
        std::vector<DownloadedListItems> entries;
        // The callback owns the item, which is destroyed when the call ends, so the test keeps a
        // copy of its contents.
        connection.SetListEntryCallback([&](std::unique_ptr<DownloadedListItems> item) {
            entries.push_back(*item);
            return nullptr;
        });
        // Both recorders belong to the fixture and outlive the row; texts left from an earlier row
        // would count against this one.
        m_dialogs.Clear();
        m_asks.texts.clear();
        EXPECT_EQ(connection.GetLists(), c.result);
        EXPECT_EQ(service.MessageNames(), c.requested);
        EXPECT_EQ(m_dialogs.Messages(), c.shown);
        EXPECT_EQ(static_cast<int>(entries.size()), c.entries);
        EXPECT_EQ(m_asks.texts.size(), c.networkMessages);
        // Holds for every row, so the early stops close the wait form just as a full run does.
        EXPECT_EQ(connection.ProgressForm(), nullptr);
    }
}

// The same reply goes to both operations because their results differ where no usable answer
// arrives: an empty document is 0 for RequestItem but 1 for DeleteItem, and a failed send is -1
// against 1.
TEST_F(ConnectionTest, SingleItemAndDeleteRequestsGiveTheirResults)
{
    loopback::Reply failing;
    failing.fault = Fault::ServerError;
    struct Case {
        const char *what;
        loopback::Reply reply;
        int item;     // RequestItem
        int deletion; // DeleteItem
    };
    // The replies name their message "X", and the first row still succeeds, so the name in a reply
    // isn't matched with the request. The numbered errors give what MapErrorNumber returns: 4
    // becomes 2, 381 becomes 0 and 12 becomes -1.
    const Case cases[] = {
        {"success", loopback::DocumentReply(Error("X", "0", "OK")), 0, 0},
        {"error 4", loopback::DocumentReply(Error("X", "4", "Not yours")), 2, 2},
        {"error 381", loopback::DocumentReply(Error("X", "381", "Silent")), 0, 0},
        {"error 12", loopback::DocumentReply(Error("X", "12", "Odd")), -1, -1},
        {"empty document", loopback::DocumentReply(""), 0, 1},
        {"send failure", failing, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_service.SetDefaultReply(c.reply);
        EXPECT_EQ(m_connection->RequestItem(5, 33), c.item);
        EXPECT_EQ(m_connection->DeleteItem(5, 32), c.deletion);
    }
}

TEST_F(ConnectionTest, ListEntriesPairByPositionWithTheirBooleans)
{
    // Three names, two dates: the second date is the last that pairs.
    Answer("VJB005A",
           loopback::HeaderDocument("VJB005A", "0", "OK",
                                    "<MSG><A><NAME>Reef</NAME><NAME>Wreck</NAME></A><VSID>7</VSID>"
                                    "<DATE>01.05.2024</DATE><PUBLISHED>True</PUBLISHED><VSID>8</VSID>"
                                    "<PUBLISHED>0</PUBLISHED><DATE>02.05.2024</DATE><NAME>Cave</NAME>"
                                    "<VSID>9</VSID><PUBLISHED>1</PUBLISHED></MSG>"));
    EXPECT_EQ(m_connection->RequestList(1111, 0), 0);
    // The n-th NAME goes with the n-th VSID, DATE and PUBLISHED, wherever each stands in MSG:
    // "Wreck" sits inside A and still gets 8 and 02.05.2024. "Cave" has an id and a flag but no
    // third date, so it is dropped without an error.
    ASSERT_EQ(m_entries.size(), 2u);
    EXPECT_EQ(m_entries[0].VSID, 7);
    EXPECT_EQ(m_entries[0].ListCode, 1111);
    EXPECT_EQ(m_entries[0].Name, QStringLiteral("Reef"));
    EXPECT_EQ(m_entries[0].Date, QStringLiteral("01.05.2024"));
    EXPECT_TRUE(m_entries[0].Published);
    // -1 marks an entry whose reply had no GROUPID; the 0 passed to RequestList isn't used for it.
    EXPECT_EQ(m_entries[0].GroupId, -1);
    EXPECT_EQ(m_entries[1].VSID, 8);
    EXPECT_EQ(m_entries[1].Name, QStringLiteral("Wreck"));
    EXPECT_EQ(m_entries[1].Date, QStringLiteral("02.05.2024"));
    EXPECT_FALSE(m_entries[1].Published);

    // Words are read without regard to case, and a number is true unless it is 0, so -1 and 7 both
    // count as published. Other words, such as "maybe", raise the conversion error tested further
    // below.
    const std::pair<const char *, bool> booleans[] = {
        {"0", false}, {"False", false}, {"fALSE", false}, {"NO", false}, {"no", false}, {"1", true},
        {"-1", true}, {"7", true},      {"tRuE", true},   {"YES", true}, {"Yes", true}};
    for (const auto &[text, expected] : booleans) {
        SCOPED_TRACE(text);
        m_entries.clear();
        Answer("VJB002A", loopback::ListDocument("VJB002A", {{"Reef", "7", "01.05.2024", text}}));
        EXPECT_EQ(m_connection->RequestList(33, 0), 0);
        ASSERT_EQ(m_entries.size(), 1u);
        EXPECT_EQ(m_entries[0].Published, expected);
    }
    m_connection->ShowProgress(QString(), false);
}

// GROUPID is the exception to pairing by position: one value covers all ten entries, and a second
// one is ignored. The value comes from the reply, so the entries carry 12 although group 44 was
// asked for.
TEST_F(ConnectionTest, TheFirstGroupIdServesEveryEntryOfACommunityList)
{
    std::vector<ListEntry> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back({QStringLiteral("Log %1").arg(i), QString::number(200 + i), "03.05.2024", "1"});
    const std::pair<QByteArray, int> cases[] = {
        {"<GROUPID>12</GROUPID>", 12},
        {"<GROUPID>12</GROUPID><GROUPID>13</GROUPID>", 12},
    };
    for (const auto &[groups, expected] : cases) {
        SCOPED_TRACE(groups.toStdString());
        m_entries.clear();
        m_service.ClearRequests();
        Answer("VRV008A", loopback::ListDocument("VRV008A", ten, "0", "OK", groups));
        m_connection->GetCommunityLogs(44);
        ASSERT_EQ(m_entries.size(), 10u);
        for (const DownloadedListItems &entry : m_entries) {
            EXPECT_EQ(entry.GroupId, expected);
            EXPECT_EQ(entry.ListCode, 1112);
        }
        // The ids run from 201 to 210, so the tenth entry having 210 shows that the order of the
        // reply is kept.
        EXPECT_EQ(m_entries[9].VSID, 210);
        ASSERT_EQ(m_service.RequestCount(), 1);
        EXPECT_EQ(m_service.Requests()[0].Text("MSG/GROUPID"), QStringLiteral("44"));
        EXPECT_EQ(m_connection->ProgressForm(), nullptr);
    }
}

// EConvertError leaves GetLists, but the wait form must still go and no further list may be
// requested. All rows use the same connection, so each one also shows that the previous error
// didn't block it.
TEST_F(ConnectionTest, AConversionErrorEndsTheOperationAndClosesTheWaitForm)
{
    struct Case {
        const char *what;
        QByteArray document;
        size_t entriesBefore;
    };
    // Entries are handed over one by one, so those before the bad value stay: "Reef" has been
    // delivered when "eight" fails. A bad PUBLISHED stops its own entry, and a bad GROUPID stops
    // even the first, so it is converted before any entry is delivered.
    const Case cases[] = {
        {"ERRNUMBER", Error("VJB002A", "x3", "Broken"), 0},
        {"VSID", loopback::ListDocument("VJB002A", {{"Reef", "7", "d", "1"}, {"Wreck", "eight", "d", "1"}}),
         1},
        {"PUBLISHED", loopback::ListDocument("VJB002A", {{"Reef", "7", "d", "maybe"}}), 0},
        {"GROUPID",
         loopback::ListDocument("VJB002A", {{"Reef", "7", "d", "1"}}, "0", "OK", "<GROUPID>g</GROUPID>"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_entries.clear();
        m_service.ClearRequests();
        Answer("VJB002A", c.document);
        EXPECT_THROW(m_connection->GetLists(), EConvertError);
        EXPECT_EQ(m_entries.size(), c.entriesBefore);
        EXPECT_EQ(m_connection->ProgressForm(), nullptr);
        EXPECT_EQ(m_service.MessageNames(), QStringList{"VJB002A"});
    }
}

TEST_F(ConnectionTest, TextsOutsideTheDeclaredEncodingBecomeCharacterReferences)
{
    const QString name = QStringLiteral("J\u00f6rg \u20acuro \u0141ukasz <&>");
    SetAccount(name, QStringLiteral("Hammerhead#7"));
    EXPECT_EQ(m_connection->RequestItem(17, 32), 0);
    ASSERT_EQ(m_service.RequestCount(), 1);
    const loopback::Request r = m_service.Requests()[0];
    // Compares raw bytes: F6 and A4 are the single-byte codes, and 321 is the decimal form of hex
    // 141. When changing the text, note that a \x escape takes in all hex digits that follow; here
    // "r" and "u" end it. The check after this one shows that parsing gives back the original
    // name.
    EXPECT_TRUE(r.document.contains("<USERNAME>J\xf6rg \xa4uro &#321;ukasz &lt;&amp;&gt;</USERNAME>"))
        << r.document.toStdString();
    EXPECT_EQ(r.Text("HEADER/USERNAME"), name);
}

// Byte A4 is the euro sign in ISO-8859-15 but the general currency sign in ISO-8859-1, so reading
// the reply in the more common encoding would fail here.
TEST_F(ConnectionTest, AReplyInIso885915IsReadInItsEncoding)
{
    Answer("VJB002A",
           "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<VARVIK><HEADER><ERRNUMBER>0</ERRNUMBER>"
           "<ERRDESC>OK</ERRDESC></HEADER><MSG><NAME>\xa4 dive at B\xe4ren</NAME><VSID>3</VSID>"
           "<DATE>x</DATE><PUBLISHED>0</PUBLISHED></MSG></VARVIK>");
    EXPECT_EQ(m_connection->RequestList(33, 0), 0);
    ASSERT_EQ(m_entries.size(), 1u);
    EXPECT_EQ(m_entries[0].Name, QStringLiteral("\u20ac dive at B\u00e4ren"));
    m_connection->ShowProgress(QString(), false);
}

// GetLists keeps processing events while it waits, so a timer or a click can start another
// operation inside it. Such a call returns its failure value at once: 1 for the lists and the
// deletion, -1 for a single item.
TEST_F(ConnectionTest, AnOperationStartedWhileOneWaitsReturnsAtOnce)
{
    loopback::Reply slow =
        loopback::DocumentReply(loopback::ListDocument("VJB002A", {{"Reef", "7", "d", "1"}}));
    // The delay must stay well above the timer's 400 ms, or the first list would be finished
    // before the other calls are tried.
    slow.delayMs = 1000;
    m_service.SetReply(QStringLiteral("VJB002A"), slow);
    std::vector<int> refused;
    QString labelWhileWaiting;
    // Set up before GetLists, which doesn't return until all its lists are done. The lambda may
    // capture locals by reference because it runs during that call.
    QTimer::singleShot(400, [&] {
        if (TWaitForm *form = m_connection->ProgressForm())
            labelWhileWaiting = form->lblMessage->text();
        refused = {m_connection->GetLists(), m_connection->RequestList(32, 0),
                   m_connection->RequestItem(3, 33), m_connection->DeleteItem(3, 33)};
        m_connection->GetCommunityLogs(4);
    });
    EXPECT_EQ(m_connection->GetLists(), 0);
    EXPECT_EQ(refused, (std::vector<int>{1, 1, -1, 1}));
    EXPECT_EQ(labelWhileWaiting, QStringLiteral("Getting list of diving logs..."));
    // Exactly the four messages of the running operation: the refused calls sent nothing and
    // didn't disturb its order.
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB002A", "VRV007A", "VRV011A", "VJB005A"));
    EXPECT_EQ(m_entries.size(), 1u);
    EXPECT_THAT(m_asks.texts, IsEmpty());
    EXPECT_THAT(m_dialogs.Messages(), IsEmpty());
}

// Cancelling gives the same results as a failed send, 1 for the lists and -1 for the downloads,
// but without any message.
TEST_F(ConnectionTest, CancelOnTheWaitFormAbortsASilentRequestAndKeepsNothingOfIt)
{
    // Counts the logs in the whole table. The test compares the count with the one taken before
    // the rows, so it doesn't depend on what the fixture has stored.
    const auto logCount = [this] {
        return m_data->RefreshDataSet2(m_data->QuerySlot,
                                       QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33"));
    };
    Nembo9TravelReport report;
    // `silent` is the message the service leaves unanswered, so that the operation is still
    // waiting when Cancel comes.
    struct Case {
        const char *name;
        const char *silent;
        std::function<int()> run;
        int result;
    };
    const Case cases[] = {
        {"the lists stop at the first", "VJB002A", [this] { return m_connection->GetLists(); }, 1},
        {"a dive log is not stored", "VJB003A",
         [this] {
             VSTransferHeaderInfos job;
             job.ItemId = 5;
             job.ItemType = 33;
             job.TargetFolderId = m_data->AllDivesFolderId;
             job.Total = job.Index = 1;
             job.Name = QStringLiteral("Wreck");
             return m_connection->DownloadLog(job);
         },
         -1},
        {"a travel report is not filled", "VRV012A",
         [&] {
             VSTransferHeaderInfos job;
             job.ItemId = 22;
             job.ItemType = 32;
             job.Total = job.Index = 1;
             return m_connection->DownloadTravelReport(job, report);
         },
         -1},
    };
    const int logsBefore = logCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.ClearRequests();
        m_entries.clear();
        // The report is shared by the rows and gets known contents each time. The download asks
        // for item 22 while the report holds 21, so even a partial fill would show in the checks
        // below.
        report = Nembo9TravelReport();
        report.VSID = 21;
        report.Title = QStringLiteral("Egypt 2006");
        loopback::Reply silent;
        silent.fault = Fault::NoAnswer;
        m_service.SetReply(QString::fromLatin1(c.silent), silent);
        m_service.SetReply(QStringLiteral("VRV011A"), loopback::DocumentReply(loopback::ListDocument(
                                                          "VRV011A", {{"Bali", "22", "", "NO"}})));
        {
            // The helper has to live while the operation waits, and its block ends before the
            // follow-up request, which must not be cancelled too.
            CancelWhenReceived cancel(*m_connection, m_service, 1);
            EXPECT_EQ(c.run(), c.result);
            EXPECT_EQ(cancel.clicks, 1);
        }
        // Nothing said (the diver pressed Cancel), nothing kept, the wait form gone.
        EXPECT_THAT(m_asks.texts, IsEmpty());
        EXPECT_THAT(m_dialogs.Messages(), IsEmpty());
        EXPECT_EQ(m_connection->ProgressForm(), nullptr);
        EXPECT_THAT(m_entries, IsEmpty());
        EXPECT_EQ(logCount(), logsBefore);
        EXPECT_EQ(report.VSID, 21);
        EXPECT_EQ(report.Title, QStringLiteral("Egypt 2006"));
        EXPECT_EQ(m_connection->AnswerText(), QStringLiteral("0"));
        // The next operation goes out as usual.
        EXPECT_EQ(m_connection->RequestList(32, 0), 0);
        EXPECT_EQ(m_entries.size(), 1u);
        // The cancelled message did reach the service, and nothing but the follow-up came after
        // it. The cancellation therefore doesn't carry over to the next operation.
        EXPECT_THAT(m_service.MessageNames(), ElementsAre(c.silent, "VRV011A"));
    }
}

TEST_F(ConnectionTest, TheWaitFormShowsAboveTheCentreChangesItsTextAndIsFreedOnClose)
{
    // Showing a plain form and reading its position gives the centred place for the current
    // screen, so the test needs no fixed coordinates.
    TWaitForm centred;
    centred.show();
    const QPoint centre = centred.pos();
    centred.close();

    // The text "0" isn't displayed; it stands for the default caption checked below.
    m_connection->ShowProgress(QStringLiteral("0"), true);
    TWaitForm *form = m_connection->ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_EQ(form->lblMessage->text(), QStringLiteral("Connecting to Radorarirezi"));
    // The form sits its own height above the centred place: with a centred top of 400 and a height
    // of 100 it would be at 300.
    EXPECT_EQ(form->pos(), centre - QPoint(0, form->height()));

    m_connection->ShowProgress(QStringLiteral("Getting list of diving logs..."), true);
    EXPECT_EQ(m_connection->ProgressForm(), form);
    EXPECT_EQ(form->lblMessage->text(), QStringLiteral("Getting list of diving logs..."));
    // A second call changes the text of the same form and must not move it up by another height.
    EXPECT_EQ(form->pos(), centre - QPoint(0, form->height()));
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/community_wait_form.png")));

    // QPointer turns null when the object is destroyed, so this tells a freed form from a hidden
    // one. No events are processed in between, so the form must be gone when ShowProgress returns.
    QPointer<TWaitForm> watched(form);
    m_connection->ShowProgress(QStringLiteral("ignored"), false);
    EXPECT_EQ(m_connection->ProgressForm(), nullptr);
    EXPECT_TRUE(watched.isNull());
}

// After DeleteItem the caller has to close the form, through ShowProgress with false or by
// destroying the connection. RequestItem never opens one, so it needs no such step.
TEST_F(ConnectionTest, DeleteLeavesTheWaitFormOpenAndASingleItemShowsNone)
{
    WaitFormWatcher watcher;
    EXPECT_EQ(m_connection->RequestItem(17, 32), 0);
    EXPECT_EQ(watcher.shown, 0);
    EXPECT_EQ(m_connection->DeleteItem(8, 33), 0);
    ASSERT_NE(m_connection->ProgressForm(), nullptr);
    EXPECT_EQ(m_connection->ProgressForm()->lblMessage->text(), QStringLiteral("Handling received data..."));
    // The connection frees a wait form it still holds.
    QPointer<TWaitForm> left(m_connection->ProgressForm());
    m_connection.reset();
    EXPECT_TRUE(left.isNull());
}

// The numbers around each boundary are included: 1 to 5 give 2, while 0 and 6 give -1, and 380 and
// 2540 don't share the silence of 381 and 2541. Since 0 maps to -1, a successful answer has to be
// recognised before this mapping is applied.
TEST_F(ConnectionTest, MapErrorNumberGivesTheResults)
{
    const std::pair<int, int> cases[] = {{1, 2},    {2, 2},  {3, 2},  {4, 2},   {5, 2},    {381, 0},
                                         {2541, 0}, {0, -1}, {6, -1}, {-1, -1}, {380, -1}, {2540, -1}};
    for (const auto &[number, expected] : cases)
        EXPECT_EQ(TQZVSConnection::MapErrorNumber(number), expected) << number;
}

TEST_F(ConnectionTest, NeitherPasswordReachesTheDiskOrTheLogs)
{
    // The listing is taken before the request, so a file created while signing in would make the
    // comparison fail.
    const QStringList before = FilesIn(ProgramFolder());
    Answer("VJB002A", Error("VJB002A", "3", "Wrong password"));
    // A refused sign-in is used because it sends the password and also runs the error handling,
    // where a text could end up in a log.
    EXPECT_EQ(m_connection->GetLists(), 2);
    EXPECT_EQ(FilesIn(ProgramFolder()), before);
    EXPECT_FALSE(Leaked("Hammerhead#7"));
    EXPECT_FALSE(Leaked("redudido"));
}

} // namespace
