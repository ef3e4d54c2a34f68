// Fixture of the community client's tests (see the header).
#include "CommunityFixture.h"

#include "community/TVSConnector.h"
#include "shell/Ask.h"
#include "shell/WaitForm.h"

#include <QApplication>

#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QTimer>

namespace
{

// Qt may call the message handler from whichever thread logs, so Capture, the fixture's destructor
// and Leaked lock this before they touch g_qtMessages.
QMutex g_logMutex;
QStringList g_qtMessages;

void Capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    g_qtMessages << message;
}

} // namespace

AskRecorder::AskRecorder() : m_dialog(new TfrmAsk)
{
    // Code that asks through the global frmAsk now reaches this dialog, whose events pass through
    // eventFilter.
    frmAsk = m_dialog;
    m_dialog->installEventFilter(this);
}

AskRecorder::~AskRecorder()
{
    delete m_dialog;
}

bool AskRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog && event->type() == QEvent::Show) {
        texts << m_dialog->lblMessage->text();
        captions << m_dialog->windowTitle();
        // The click waits for the next turn of the event loop; pressed inside the Show event, it
        // would come before the dialog has finished opening.
        QTimer::singleShot(0, m_dialog->btnOk, &QPushButton::click);
    }
    return false;
}

CommunityTest::CommunityTest()
    : m_folders(platform::ProgramFolders::InFolder(m_folder.path(), QStringLiteral("QZ")))
{
    // The handler holds for the whole process, so the destructor puts Qt's default back and
    // empties the list for the next test.
    qInstallMessageHandler(Capture);
    PointAt(m_service);
}

CommunityTest::~CommunityTest()
{
    qInstallMessageHandler(nullptr);
    QMutexLocker lock(&g_logMutex);
    g_qtMessages.clear();
}

void CommunityTest::Set(const QString &key, const QString &value)
{
    // A failed ASSERT leaves only this function; the calling test runs on, marked as failed.
    ASSERT_TRUE(Ini().WriteString(community::kSettingsSection, key, value));
}

void CommunityTest::PointAt(const loopback::LoopbackService &target)
{
    Set(community::Key::AddressType, QStringLiteral("3"));
    Set(community::Key::Address, target.Url());
    Set(community::Key::ReplyTimeout, QStringLiteral("10"));
}

QStringList CommunityTest::FilesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files << it.filePath().mid(folder.size()) + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    // Directory iteration has no fixed order, so only sorted lists can be compared before and
    // after a request.
    files.sort();
    return files;
}

bool CommunityTest::Leaked(const QByteArray &secret) const
{
    QDirIterator it(m_folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            return true;
    }
    QMutexLocker lock(&g_logMutex);
    for (const QString &message : g_qtMessages)
        if (message.contains(QString::fromUtf8(secret)))
            return true;
    return false;
}

WaitFormWatcher::WaitFormWatcher()
{
    // A filter on the application sees the events of objects created later too, so the form need
    // not exist yet.
    qApp->installEventFilter(this);
}

WaitFormWatcher::~WaitFormWatcher()
{
    qApp->removeEventFilter(this);
}

bool WaitFormWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && qobject_cast<TWaitForm *>(watched) != nullptr)
        ++shown;
    return false;
}

CancelWhenReceived::CancelWhenReceived(const TQZVSConnection &connection,
                                       const loopback::LoopbackService &service, int requests)
{
    m_poll.setInterval(20);
    // The lambda keeps references, so the connection and the service must outlive this object.
    QObject::connect(&m_poll, &QTimer::timeout, this, [this, &connection, &service, requests] {
        TWaitForm *form = connection.ProgressForm();
        if (clicks == 0 && form != nullptr && service.RequestCount() >= requests) {
            // Counted before the click, so a timer tick that arrives while the click is being
            // handled cannot press again.
            ++clicks;
            form->btnCancel->click();
        }
    });
    m_poll.start();
}

ConnectionTest::ConnectionTest()
{
    m_data = std::make_unique<TNembo9Data>();
    m_user = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    EXPECT_EQ(m_data->CreateItems(m_user), 0);
    SetAccount(QStringLiteral("anna.reef"), QStringLiteral("Hammerhead#7"));
    m_connection = std::make_unique<TQZVSConnection>();
    m_connection->SetDB(m_data.get());
    // The entry is copied into m_entries, because the unique_ptr frees the original when the
    // callback returns.
    m_connection->SetListEntryCallback([this](std::unique_ptr<DownloadedListItems> item) {
        m_entries.push_back(*item);
        return nullptr;
    });
}

ConnectionTest::~ConnectionTest() = default;

void ConnectionTest::SetAccount(const QString &name, const QString &password)
{
    // An empty name is stored as NULL rather than as an empty text, and exactly one row must
    // change, which also proves that m_user exists.
    EXPECT_EQ(m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM2 = ? WHERE ITEMID = ?"),
                                {name.isEmpty() ? QVariant() : QVariant(name), m_user}),
              1);
    EXPECT_TRUE(m_data->SetUserPassword(password));
}

QString NetworkFailure(const QString &reason)
{
    return reason + QStringLiteral(".\nPlease check your network connection.");
}
