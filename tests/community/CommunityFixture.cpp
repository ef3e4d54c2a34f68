// Fixture of the community client's tests (see the header).
#include "CommunityFixture.h"

#include "community/TVSConnector.h"
#include "shell/Ask.h"

#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QTimer>

namespace
{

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
        QTimer::singleShot(0, m_dialog->btnOk, &QPushButton::click);
    }
    return false;
}

CommunityTest::CommunityTest()
    : m_folders(platform::ProgramFolders::InFolder(m_folder.path(), QStringLiteral("QZ")))
{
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

QString NetworkFailure(const QString &reason)
{
    return reason + QStringLiteral(".\nPlease check your network connection.");
}
