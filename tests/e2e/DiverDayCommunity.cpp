// The diver's day, step 9: the community client against the loopback test service. The diver enters her
// community account on the account page, connects from the community panel and sends one of her logs to her
// club by dragging it from the logbook tree onto the club; the service keeps what she sent and lists it in
// the club, where the second user of the day, logged in with his own account, drags it onto his "All dives".
#include "DayFixture.h"

#include "FraDBTree.h"
#include "FraLogs.h"
#include "FraTree.h"
#include "LoopbackService.h"
#include "Main.h"
#include "TreeDrag.h"
#include "community/TVSConnector.h"
#include "community/TfraActiveRadoraRirezi.h"
#include "community/TfraVScom.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"

#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace day;

namespace
{

// The club on the service that both divers belong to, and the id the service gives the shared log.
const QString kClub = QStringLiteral("Lofoten divers");
constexpr int kClubId = 500;
constexpr int kSharedLogId = 7001;
// The community accounts, as the divers type them on the account page.
const QString kDiverAccount = QStringLiteral("mira.sandvik");
const QString kDiverAccountPassword = QStringLiteral("Kelp forest 9");
const QString kSecondAccount = QStringLiteral("jonas.berg");
const QString kSecondAccountPassword = QStringLiteral("Wolffish-3");

// The loopback service with the day's club; after an upload it keeps the log as the real service does:
// listed among the club's logs and sent back whole to whoever downloads it.
class DayService
{
public:
    DayService()
    {
        Answer("VJB002A", loopback::ListDocument("VJB002A", {}));
        Answer("VRV007A", loopback::ListDocument("VRV007A", {{kClub, QString::number(kClubId), "", "NO"}}));
        Answer("VRV011A", loopback::ListDocument("VRV011A", {}));
        Answer("VJB005A", loopback::ListDocument("VJB005A", {}));
        Answer("VRV008A", ClubLogs({}));
        Answer("VJB001A", loopback::HeaderDocument("VJB001A", "0", "OK"));
    }

    // Keeps the last upload's log: VJB003A sends its MSG back and the club's list names it. False when no
    // upload came.
    bool KeepUpload()
    {
        const std::vector<loopback::Request> requests = service.Requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->requestData != QLatin1String("VJB001A"))
                continue;
            const QString document = it->documentUtf8;
            const qsizetype from = document.indexOf(QStringLiteral("<MSG>"));
            const qsizetype to = document.indexOf(QStringLiteral("</MSG>"));
            if (from < 0 || to < from)
                return false;
            const QString msg = document.mid(from, to + 6 - from);
            Answer("VJB003A", loopback::HeaderDocument("VJB003A", "0", "OK", msg.toUtf8()));
            Answer("VRV008A", ClubLogs({{it->Text("MSG/LOGTITLE"), QString::number(kSharedLogId),
                                         it->Text("MSG/DATE"), "YES"}}));
            return true;
        }
        return false;
    }

    loopback::LoopbackService service;

private:
    void Answer(const QString &message, const QByteArray &document)
    {
        service.SetReply(message, loopback::DocumentReply(document));
    }
    static QByteArray ClubLogs(const std::vector<loopback::ListEntry> &logs)
    {
        return loopback::ListDocument("VRV008A", logs, QStringLiteral("0"), QStringLiteral("OK"),
                                      "<GROUPID>" + QByteArray::number(kClubId) + "</GROUPID>");
    }
};

// The program's community address: its own setting in the INI file, the address kind "own address" with
// the loopback service's URL.
void PointProgramAt(const loopback::LoopbackService &service)
{
    TIniFile ini(DataFolder() + QStringLiteral("/data/QZ.ini"));
    ini.WriteString(community::kSettingsSection, community::Key::AddressType, QStringLiteral("3"));
    ini.WriteString(community::kSettingsSection, community::Key::Address, service.Url());
    ini.WriteString(community::kSettingsSection, community::Key::ReplyTimeout, QStringLiteral("30"));
}

TfraVScom *Panel(TfrmMain &window)
{
    return Child<TfraVScom>(&window, QStringLiteral("fraVScom1"));
}

// The first Connect of a diver without an account brings up the account page; the account typed there,
// each field left as the diver leaves it, and Connect again lists the diver's items on the service.
void EnterAccountAndConnect(TfrmMain &window, TfraVScom &panel, const QString &account,
                            const QString &password)
{
    QTest::mouseClick(panel.btnConnect, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&window] { return window.ActivePage() == window.tabRadorarirezi1; }, 5000))
        << "Connect without an account does not show the account page";
    auto *page = Child<TfraActiveRadoraRirezi>(&window, QStringLiteral("fraActiveRadoraRirezi1"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([page] { return page->dxVScomUName->isEnabled() && page->isVisible(); }, 5000));
    EXPECT_TRUE(page->dxVScomUName->text().isEmpty()) << page->dxVScomUName->text().toStdString();
    Focus(page->dxVScomUName);
    TypeText(page->dxVScomUName, account);
    Focus(page->dxVScomPwd);
    TypeText(page->dxVScomPwd, password);
    Focus(window.fraLogs1->LogbookTree->GetTreeList());
    QCoreApplication::processEvents();
    EXPECT_EQ(page->dxVScomPwd->text(), QString(password.size(), QLatin1Char('*')))
        << "the field shows a mask of the stored password";
    QTest::mouseClick(panel.btnConnect, Qt::LeftButton);
    panel.m_tree->GetTreeList()->expandAll();
    WaitFor([&panel] { return !panel.m_tree->SelectionTimer().isActive(); }, 5000);
}

// The texts of the open message boxes, for a step that went wrong.
std::string Said()
{
    return OpenMessageTexts().join('\n').toStdString();
}

// The logs of the user, by item id.
QList<int> LogsOf(TNembo9Data &db, int user)
{
    QList<int> logs;
    for (const QVariantList &row :
         Rows(db,
              QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33 AND USERID = ? "
                             "ORDER BY ITEMID"),
              {user}))
        logs << row[0].toInt();
    return logs;
}

// A stored value as text; reals to twelve digits, which keeps a second of a start time and a millimetre of a
// depth but not the last bit of a decimal that went through its text on the service.
QString Text(const QVariant &value)
{
    return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 12)
                                               : value.toString();
}

// A log's title without the number the logbook puts first ("4. 1 Jun 2026 09:42:07"): each user's logbook
// numbers its own logs.
QString Unnumbered(const QString &title)
{
    const qsizetype dot = title.indexOf(QStringLiteral(". "));
    return dot > 0 && dot < 6 ? title.mid(dot + 2) : title;
}

// The files below the day's folder that hold the text, in UTF-8 or UTF-16.
QStringList FilesHolding(const QString &text)
{
    QStringList holding;
    for (QDirIterator it(DataFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QByteArray wide(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        if (bytes.contains(text.toUtf8()) || bytes.contains(wide))
            holding << file.fileName();
    }
    return holding;
}

// What the service carries of a log: the header a diver reads and the profile, one text per value.
QStringList Carried(TNembo9Data &db, int log)
{
    QStringList carried;
    const QList<QVariantList> header =
        Rows(db,
             QStringLiteral("SELECT NAME, STARTTIME, DISTANCE, D_CUSTOM9, MEMO, T_CUSTOM3, T_CUSTOM4, "
                            "I_CUSTOM14, D_CUSTOM13 FROM ITEMS WHERE ITEMID = ?"),
             {log});
    static const char *const names[] = {"title",    "start", "dive time",         "max depth",     "notes",
                                        "location", "site",  "water temperature", "start pressure"};
    for (const QVariantList &row : header)
        for (qsizetype i = 0; i < row.size(); ++i)
            carried << QString::fromLatin1(names[i]) + QLatin1Char(' ') +
                           (i == 0 ? Unnumbered(row[i].toString()) : Text(row[i]));
    for (const QVariantList &sample :
         Rows(db,
              QStringLiteral("SELECT SAMPLETIME, ALTITUDE, TEMPERATURE FROM TRACKPOINTS WHERE LOGID = ? "
                             "ORDER BY SAMPLETIME"),
              {log}))
        carried << QStringLiteral("sample %1 %2 %3").arg(Text(sample[0]), Text(sample[1]), Text(sample[2]));
    for (const QVariantList &mark : Rows(
             db, QStringLiteral("SELECT Sampletime, Type FROM Bookmarks WHERE LOGID = ? ORDER BY Sampletime"),
             {log}))
        carried << QStringLiteral("bookmark %1 %2").arg(Text(mark[0]), Text(mark[1]));
    return carried;
}

} // namespace

// 9. The community client against the loopback service: the diver's account entered on the account page,
// one log sent to her club from the panel; the second user, with his own account, downloads it by dragging
// it onto his logbook tree and has it with its profile.
TEST(DiverDay, Step09CommunityUploadAndDownload)
{
    DayService day;
    PointProgramAt(day.service);
    // The connector the program builds posts to the loopback address and nowhere else.
    {
        // Opening the logbook points the program's folders (and so its INI file) at the day's.
        const std::unique_ptr<TNembo9Data> logbook = OpenLogbook();
        ASSERT_EQ(TVSConnector().ServiceAddress(), day.service.Url());
    }

    QString uploaded;
    Program diver;
    const int status = diver.Run([&](TfrmMain &window) {
        TfraVScom *panel = Panel(window);
        ASSERT_NE(panel, nullptr);
        EnterAccountAndConnect(window, *panel, kDiverAccount, kDiverAccountPassword);
        TTreeList &serviceTree = *panel->m_tree->GetTreeList();
        const QModelIndex club = FindNode(serviceTree, kClub, Qt::MatchStartsWith);
        ASSERT_TRUE(club.isValid()) << "the club is not listed:\n"
                                    << TreeTexts(&serviceTree).join('\n').toStdString() << Said();

        // Her first dive (the one edited on the log page) dragged onto the club; the panel asks before it
        // sends, and Send uploads it.
        TfraDBTree &logbook = *window.fraLogs1->LogbookTree;
        logbook.GetTreeList()->expandAll();
        const QModelIndex first =
            FindNode(*logbook.GetTreeList(), QStringLiteral("1. "), Qt::MatchStartsWith);
        ASSERT_TRUE(ClickOn(logbook, first));
        uploaded = first.data().toString();
        const int listed = day.service.RequestCount();
        ASSERT_TRUE(
            DragOnto(logbook, serviceTree,
                     serviceTree.visualRect(FindNode(serviceTree, kClub, Qt::MatchStartsWith)).center()))
            << "the club refuses the dive";
        ASSERT_TRUE(WaitFor([panel] { return panel->popConfirm->isVisible(); }, 5000)) << "no Send menu";
        EXPECT_EQ(day.service.RequestCount(), listed) << "nothing goes before Send";
        window.grab().save(ArtifactPath(QStringLiteral("step09_diver_connected.png")));
        panel->popConfirm->grab().save(ArtifactPath(QStringLiteral("step09_send_menu.png")));
        QTest::mouseClick(panel->popConfirm, Qt::LeftButton, {},
                          panel->popConfirm->actionGeometry(panel->miSend).center());
        EXPECT_TRUE(WaitFor([&day] {
            return day.service.MessageNames().contains(QStringLiteral("VJB001A"));
        })) << Said();
        window.grab().save(ArtifactPath(QStringLiteral("step09_diver_after_upload.png")));
    });
    EXPECT_EQ(status, 0);

    // What reached the service: the lists and the upload as the diver's account, the upload into the club
    // with her log and its profile; every request to the loopback server itself, none through a proxy.
    const std::vector<loopback::Request> sent = day.service.Requests();
    EXPECT_EQ(sent.front().requestData, QStringLiteral("VJB002A")) << "Connect lists her own logs first";
    const auto upload = std::find_if(sent.begin(), sent.end(),
                                     [](const loopback::Request &r) { return r.requestData == "VJB001A"; });
    ASSERT_NE(upload, sent.end());
    EXPECT_TRUE(upload->archiveTested) << "the request archive fails unzip -t with the agreed password";
    EXPECT_EQ(upload->Text("HEADER/USERNAME"), kDiverAccount);
    EXPECT_EQ(upload->Text("HEADER/PASSWORD"), kDiverAccountPassword);
    EXPECT_EQ(upload->Text("MSG/GROUPID"), QString::number(kClubId));
    EXPECT_TRUE(uploaded.contains(upload->Text("MSG/LOGTITLE")))
        << upload->Text("MSG/LOGTITLE").toStdString();
    EXPECT_TRUE(upload->Text("MSG/LOGNOTES").contains(QStringLiteral("Ærø – 水")))
        << upload->Text("MSG/LOGNOTES").toStdString();
    EXPECT_GT(upload->ElementPaths().count(QStringLiteral("MSG/SAMPLE")), 20);
    for (const loopback::Request &request : sent) {
        EXPECT_FALSE(request.absoluteTarget) << request.target.toStdString();
        EXPECT_TRUE(request.host.startsWith(QStringLiteral("127.0.0.1:"))) << request.host.toStdString();
        EXPECT_EQ(request.Text("HEADER/USERNAME"), kDiverAccount) << request.requestData.toStdString();
    }
    const QString sharedTitle = upload->Text("MSG/LOGTITLE");
    ASSERT_TRUE(day.KeepUpload());

    std::unique_ptr<TNembo9Data> db = OpenLogbook();
    const int diverId = UserId(*db, kDiver), secondId = UserId(*db, kSecondUser);
    ASSERT_GT(secondId, 0) << "the second user comes from the export step";
    EXPECT_EQ(
        Value(*db, QStringLiteral("SELECT T_CUSTOM2 FROM ITEMS WHERE ITEMID = ?"), {diverId}).toString(),
        kDiverAccount)
        << "the account typed on the account page is kept with the diver";
    const QList<int> hisBefore = LogsOf(*db, secondId);
    const QList<int> hers = LogsOf(*db, diverId);
    const QList<QVariantList> named =
        Rows(*db, QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33 AND USERID = ? AND NAME = ?"),
             {diverId, sharedTitle});
    ASSERT_EQ(named.size(), 1) << "the diver's logs named " << sharedTitle.toStdString();
    const int original = named.front().front().toInt();
    db.reset();

    // The second user: logged in at the start, his own account, the club's logs opened with a click, the
    // diver's log dragged onto his "All dives" and "Download" chosen in the drop menu.
    day.service.ClearRequests();
    QStringList offered;
    Program second;
    const int secondStatus = second.Run(
        [](QWidget *login) { LogIn(login, kSecondUser, kSecondPassword); },
        [&](TfrmMain &window) {
            TfraVScom *panel = Panel(window);
            ASSERT_NE(panel, nullptr);
            EnterAccountAndConnect(window, *panel, kSecondAccount, kSecondAccountPassword);
            TTreeList &serviceTree = *panel->m_tree->GetTreeList();
            ASSERT_TRUE(ClickOn(*panel->m_tree, FindNode(serviceTree, kClub, Qt::MatchStartsWith))) << Said();
            serviceTree.expandAll();
            const QModelIndex shared = FindNode(serviceTree, sharedTitle, Qt::MatchStartsWith);
            ASSERT_TRUE(ClickOn(*panel->m_tree, shared))
                << "the diver's log is not in the club:\n"
                << TreeTexts(&serviceTree).join('\n').toStdString() << Said();

            TfraLogs &logs = *window.fraLogs1;
            logs.RunDropMenu = ChooseInDropMenu(offered, QStringLiteral("Download"));
            TTreeList &logbookTree = *logs.LogbookTree->GetTreeList();
            logbookTree.expandAll();
            // A club's log goes into "All dives", the folder that holds every log.
            const QModelIndex allDives =
                FindNode(logbookTree, QStringLiteral("All dives"), Qt::MatchStartsWith);
            ASSERT_TRUE(allDives.isValid()) << TreeTexts(&logbookTree).join('\n').toStdString();
            logbookTree.scrollTo(allDives);
            ASSERT_TRUE(DragOnto(*panel->m_tree, logbookTree, logbookTree.visualRect(allDives).center()))
                << "All dives refuses the club's log";
            EXPECT_TRUE(WaitFor([&day] {
                return day.service.MessageNames().contains(QStringLiteral("VJB003A"));
            })) << Said();
            logbookTree.expandAll();
            QCoreApplication::processEvents();
            window.grab().save(ArtifactPath(QStringLiteral("step09_second_user_after_download.png")));
        });
    EXPECT_EQ(secondStatus, 0);
    EXPECT_EQ(offered, QStringList{QStringLiteral("Download")});

    const std::vector<loopback::Request> asked = day.service.Requests();
    const auto download = std::find_if(asked.begin(), asked.end(),
                                       [](const loopback::Request &r) { return r.requestData == "VJB003A"; });
    ASSERT_NE(download, asked.end());
    EXPECT_EQ(download->Text("MSG/VSID"), QString::number(kSharedLogId));
    // His lists, the club's logs and the download all as his own account, from the loopback address.
    for (const loopback::Request &request : asked) {
        EXPECT_EQ(request.Text("HEADER/USERNAME"), kSecondAccount) << request.requestData.toStdString();
        EXPECT_EQ(request.Text("HEADER/PASSWORD"), kSecondAccountPassword)
            << request.requestData.toStdString();
        EXPECT_TRUE(request.host.startsWith(QStringLiteral("127.0.0.1:"))) << request.host.toStdString();
    }
    EXPECT_TRUE(QStringList(day.service.MessageNames()).contains(QStringLiteral("VRV008A")))
        << "the club's logs were never asked for";

    // Stored for the second user, once, whole, in his "All dives": the header and the profile as the diver
    // has them.
    db = OpenLogbook();
    QList<int> added = LogsOf(*db, secondId);
    for (const int before : hisBefore)
        added.removeOne(before);
    ASSERT_EQ(added.size(), 1) << "the download stored " << added.size() << " logs";
    const QString title =
        Value(*db, QStringLiteral("SELECT NAME FROM ITEMS WHERE ITEMID = ?"), {added.front()}).toString();
    EXPECT_TRUE(title.startsWith(QStringLiteral("%1. ").arg(hisBefore.size() + 1)))
        << "numbered as his next log: " << title.toStdString();
    const QStringList got = Carried(*db, added.front()), had = Carried(*db, original);
    QStringList differences;
    for (qsizetype i = 0; i < std::max(got.size(), had.size()); ++i)
        if (got.value(i) != had.value(i))
            differences << had.value(i) + QStringLiteral(" became ") + got.value(i);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
    EXPECT_GT(got.filter(QStringLiteral("sample ")).size(), 20);
    EXPECT_EQ(Value(*db,
                    QStringLiteral(
                        "SELECT TYPE FROM ITEMS WHERE ITEMID = (SELECT PARENT FROM ITEMS WHERE ITEMID = ?)"),
                    {added.front()})
                  .toInt(),
              int(ikAllDivesFolder))
        << "not in his All dives";
    EXPECT_EQ(LogsOf(*db, diverId), hers) << "the diver's logbook is as it was";
    db.reset();
    // The community passwords typed on the account page are kept sealed: no file of the program's holds
    // them in clear, the logbook, its log file and the INI file included.
    for (const QString &password : {kDiverAccountPassword, kSecondAccountPassword})
        EXPECT_TRUE(FilesHolding(password).isEmpty()) << FilesHolding(password).join(' ').toStdString();
}
