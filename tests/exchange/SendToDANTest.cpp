// Send to DAN with a stand-in xdg-email on PATH that records its arguments and a set clock: the file in
// the DAN folder and its name, the selection walk, the recipient, the questions asked, and what the user
// is told when nothing was written or the mail program is missing.
#include "ExchangeTestSupport.h"

#include "LogbookFixture.h"
#include "datastore/helpers/FixString.h"
#include "exchange/ExchangeClock.h"
#include "exchange/SendToDAN.h"
#include "exchange/TSendMail.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <tuple>

using exchange::DanSelection;
using exchange::SendToDanOutcome;

namespace
{

// A stand-in mail program: writes its arguments, one per line, to the file named by its record path and
// ends with the given exit code.
class StandInMailProgram
{
public:
    // With present set to false no script is created, and PATH ends up naming only the empty
    // temporary directory, so the exit code has no effect.
    explicit StandInMailProgram(int exitCode = 0, bool present = true)
    {
        // PATH belongs to the whole process, so the old value is saved before any change and put
        // back by the destructor. Two objects alive at once must therefore end in reverse order of
        // creation.
        m_oldPath = qgetenv("PATH");
        m_record = m_dir.filePath(QStringLiteral("arguments.txt"));
        if (present) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-email")));
            script.open(QIODevice::WriteOnly);
            // The quoted "$@" keeps an argument with spaces on one line of the record.
            // QString::arg replaces only %1 and %2 here and leaves the %s for the shell's printf.
            script.write(
                QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                    .arg(m_record)
                    .arg(exitCode)
                    .toUtf8());
            // Closed before use, because the content must be on disk and Linux refuses to execute
            // a file that is still open for writing.
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", (m_dir.path() + QStringLiteral(":/usr/bin:/bin")).toUtf8());
        // Drops the system directories as well, otherwise a real xdg-email in /usr/bin would be
        // found and the program would not count as missing.
        if (!present)
            qputenv("PATH", m_dir.path().toUtf8());
    }
    ~StandInMailProgram() { qputenv("PATH", m_oldPath); }

    // The shell creates the record through its redirection even when there are no arguments, so
    // the file's existence shows that the script ran.
    bool Called() const { return QFile::exists(m_record); }
    // Gives an empty list if the program never ran. Empty parts are skipped to drop the end of the
    // last line, which also means that an empty argument would not show up here.
    QStringList Arguments() const
    {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_record;
    QByteArray m_oldPath;
};

} // namespace

class SendToDANTest : public ExchangeTest
{
protected:
    // The fixed instant in UTC determines the expected texts below: 20070315 in file names and
    // subject, 20070315102030+0000 in the file header.
    SendToDANTest() : m_zone("UTC"), m_clock([] { return UtcInstant(2007, 3, 15, 10, 20, 30); })
    {
        FillUser(QStringLiteral("Smith"));
    }

    // The selection as the main window keeps it: ids, types, link ids.
    DanSelection Selection(const std::vector<std::tuple<int, int, int>> &items,
                           const QString &danId = QStringLiteral("DAN42"))
    {
        // The three lists run in parallel: entry i of each describes the same item, so every pass
        // must append to all of them.
        DanSelection s;
        for (const auto &[id, type, link] : items) {
            s.ids << QString::number(id);
            s.types << QString::number(type);
            s.linkIds << QString::number(link);
        }
        s.danId = danId;
        return s;
    }

    QString DanFile(const QString &name) const { return Path(QStringLiteral("DAN/") + name); }

    ScopedTimeZone m_zone;
    exchange::ScopedClock m_clock;
};

TEST_F(SendToDANTest, WritesTheDayFileAndMailsItToTheDefaultRecipient)
{
    StandInMailProgram mail;
    const int log = StoreNitroxDive();
    const int folder = logbook::AddItem(*m_data, 3, QStringLiteral("Trips"), -1, m_userId);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    // The folder (type 3) comes before the dive log (type 33), so the walk has to pass over it and
    // still reach the log.
    EXPECT_EQ(exchange::SendToDAN(*m_data, Selection({{folder, 3, 0}, {log, 33, 0}})),
              SendToDanOutcome::Sent);

    const QString path = DanFile(QStringLiteral("VJB2_Smith_20070315.ZXL"));
    const QStringList segments = Dl7Segments(ReadFile(path));
    EXPECT_EQ(segments.filter(QRegularExpression(QStringLiteral("^ZDH\\|"))).size(), 1)
        << "only the dive log";
    // Stops the test here when the file is missing or empty, since segments[0] would then be out
    // of range.
    ASSERT_FALSE(segments.isEmpty());
    // The version parts are joined without separators: 3, 1 and 4 would give VRVa03^314^C.
    EXPECT_EQ(segments[0], QStringLiteral("FSH|^~<>{}|VRVa03^%1^C|ZXL|20070315102030+0000|")
                               .arg(QStringLiteral("%1%2%3")
                                        .arg(QZ_TEST_VERSION_MAJOR)
                                        .arg(QZ_TEST_VERSION_MINOR)
                                        .arg(QZ_TEST_VERSION_RELEASE)));
    // The whole list is compared, so the order counts too: options first, the bare recipient
    // address last.
    EXPECT_EQ(mail.Arguments(),
              (QStringList{QStringLiteral("--subject"), QStringLiteral("Dive logs 20070315"),
                           QStringLiteral("--body"), QStringLiteral("Attachment: VJB2_Smith_20070315.ZXL"),
                           QStringLiteral("--attach"), path, exchange::DefaultDanEmailAddress}));
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].text, FixString(13425));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

TEST_F(SendToDANTest, AShortcutSendsItsTargetAndTheIniNamesTheRecipient)
{
    StandInMailProgram mail;
    const int log = StoreAirDive();
    TIniFile(platform::IniFilePath())
        .WriteString(QStringLiteral("DAN"), QStringLiteral("EmailAddress"),
                     QStringLiteral("europe@example.org"));
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    // The item is a shortcut (type 55) whose own id 4711 is not stored by this test. Only the link
    // id leads to the dive, so sending by the item id would not find it.
    EXPECT_EQ(exchange::SendToDAN(*m_data, Selection({{4711, 55, log}})), SendToDanOutcome::Sent);
    EXPECT_TRUE(ReadFile(DanFile(QStringLiteral("VJB2_Smith_20070315.ZXL"))).contains("ZDH|1|8|"));
    ASSERT_FALSE(mail.Arguments().isEmpty());
    EXPECT_EQ(mail.Arguments().last(), QStringLiteral("europe@example.org"));
}

TEST_F(SendToDANTest, StopsBeforeWritingWithoutDanIdOrOnCancel)
{
    StandInMailProgram mail;
    const int log = StoreAirDive();
    EXPECT_EQ(exchange::SendToDAN(*m_data, Selection({{log, 33, 0}}, QString())), SendToDanOutcome::NoDanId);
    EXPECT_EQ(m_dialogs.Messages(), QStringList{FixString(13426)});
    // The single call is the warning itself.
    EXPECT_EQ(m_dialogs.Calls().size(), 1u) << "no question after the warning";

    m_dialogs.Clear();
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    EXPECT_EQ(exchange::SendToDAN(*m_data, Selection({{log, 33, 0}})), SendToDanOutcome::Cancelled);

    // This selection has no DAN id either, so getting NothingSelected rather than NoDanId requires
    // the check for an empty selection to come first.
    EXPECT_EQ(exchange::SendToDAN(*m_data, DanSelection{}), SendToDanOutcome::NothingSelected);
    // The folder may have been created, but it must not hold any files after the three attempts.
    EXPECT_FALSE(QDir(Path(QStringLiteral("DAN"))).exists() &&
                 !QDir(Path(QStringLiteral("DAN"))).isEmpty(QDir::Files));
    EXPECT_FALSE(mail.Called());
}

TEST_F(SendToDANTest, ALastNameNeverLeadsOutOfTheDanFolder)
{
    StandInMailProgram mail;
    FillUser(QStringLiteral("../x\ty"));
    const int log = StoreAirDive();
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    EXPECT_EQ(exchange::SendToDAN(*m_data, Selection({{log, 33, 0}})), SendToDanOutcome::Sent);
    // The slash and the tab each become an underscore while the dots stay, so "../x\ty" turns into
    // ".._x_y".
    EXPECT_TRUE(QFile::exists(DanFile(QStringLiteral("VJB2_.._x_y_20070315.ZXL"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x\ty_20070315.ZXL"))));
    EXPECT_EQ(exchange::DanFileName(QStringLiteral("a/b\\c"), QStringLiteral("20070315")),
              QStringLiteral("VJB2_a_b_c_20070315.ZXL"));
}

TEST_F(SendToDANTest, NothingWrittenOpensNoMailAndSaysSo)
{
    StandInMailProgram mail;
    // An older file of the same day must not go out in place of the selection.
    QDir().mkpath(Path(QStringLiteral("DAN")));
    {
        // The inner scope closes the file, so its content is written out before anything is sent.
        QFile old(DanFile(QStringLiteral("VJB2_Smith_20070315.ZXL")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    const int folder = logbook::AddItem(*m_data, 3, QStringLiteral("Trips"), -1, m_userId);
    // Neither selection is empty, yet neither yields a dive: one holds only a folder, the other an
    // id for which no log was stored.
    for (const DanSelection &selection : {Selection({{folder, 3, 0}}), Selection({{999999, 33, 0}})}) {
        m_dialogs.Clear();
        m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
        EXPECT_EQ(exchange::SendToDAN(*m_data, selection), SendToDanOutcome::NothingWritten);
        EXPECT_EQ(m_dialogs.Messages().size(), 1);
    }
    // Checked once after the loop, as the record would remain from either round.
    EXPECT_FALSE(mail.Called());
}

TEST_F(SendToDANTest, AMissingMailProgramNamesTheFile)
{
    StandInMailProgram missing(0, false);
    const int log = StoreAirDive();
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    // SendToDAN reports a missing program as MailFailed, although SendMail itself has the separate
    // code NoMailProgram.
    EXPECT_EQ(exchange::SendToDAN(*m_data, Selection({{log, 33, 0}})), SendToDanOutcome::MailFailed);
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].contains(DanFile(QStringLiteral("VJB2_Smith_20070315.ZXL"))));
}

TEST(TSendMail, ResultCodesAndRecipientForm)
{
    const TSendMail *sender = Varvik::SwToolkit::TSingleton<TSendMail>::instance();
    EXPECT_EQ(sender, Varvik::SwToolkit::TSingleton<TSendMail>::instance());
    {
        StandInMailProgram mail;
        // A display name alone is not enough: without an address the call ends before the program
        // is started.
        EXPECT_EQ(
            sender->SendMail(QString(), QStringLiteral("DAN"), QStringLiteral("s"), QStringLiteral("b"), {}),
            TSendMail::NoRecipient);
        EXPECT_FALSE(mail.Called());
        // The shell characters in subject and body must arrive unchanged, each as one argument,
        // which fails if the command line is ever passed through a shell. The attachment's second
        // string does not appear among the arguments.
        EXPECT_EQ(sender->SendMail(QStringLiteral("a@b.org"), QStringLiteral("DAN Europe"),
                                   QStringLiteral("s; rm x"), QStringLiteral("$(b)"),
                                   {{QStringLiteral("/f 1.ZXL"), QStringLiteral("f 1.ZXL")}}),
                  TSendMail::Sent);
        EXPECT_EQ(mail.Arguments(),
                  (QStringList{QStringLiteral("--subject"), QStringLiteral("s; rm x"),
                               QStringLiteral("--body"), QStringLiteral("$(b)"), QStringLiteral("--attach"),
                               QStringLiteral("/f 1.ZXL"), QStringLiteral("DAN Europe <a@b.org>")}));
    }
    {
        // Here the program starts but ends with code 3, which must stay distinct from a program
        // that cannot be found.
        StandInMailProgram failing(3);
        EXPECT_EQ(sender->SendMail(QStringLiteral("a@b.org"), QString(), QStringLiteral("s"),
                                   QStringLiteral("b"), {}),
                  TSendMail::MailFailed);
    }
    {
        StandInMailProgram missing(0, false);
        EXPECT_EQ(sender->SendMail(QStringLiteral("a@b.org"), QString(), QStringLiteral("s"),
                                   QStringLiteral("b"), {}),
                  TSendMail::NoMailProgram);
    }
}
