// The community transport (see the header): settings, the request archive, the HTTP POST with its bounded
// wait and size limit, and the reply archive, all in memory.
#include "TVSConnector.h"

#include "datastore/helpers/FixString.h"
#include "datastore/XmlText.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "shell/Ask.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

using namespace community;

namespace
{

TIniFile Settings()
{
    return TIniFile(platform::IniFilePath());
}

// Overwrites a buffer that held a password in clear before letting it go.
void Wipe(QByteArray &buffer)
{
    if (!buffer.isEmpty())
        buffer.fill('\0');
    buffer.clear();
}

QString MiB(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// Adds one entry to an archive that is open for writing; false when it could not be written.
bool AddEntry(QuaZip &zip, const QString &name, const QByteArray &content, const QByteArray &password)
{
    QuaZipFile entry(&zip);
    // The data descriptor is on, so an encrypted entry needs no crc in advance.
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name),
                    password.isEmpty() ? nullptr : password.constData(), 0))
        return false;
    const bool written = entry.write(content) == content.size();
    entry.close();
    return written && entry.getZipError() == ZIP_OK;
}

} // namespace

QString community::ServiceUrlForHost(const QString &host)
{
    return QStringLiteral("http://") + host + kServicePath;
}

TVSConnector::TVSConnector() : m_http(std::make_unique<QNetworkAccessManager>())
{
    const int addressType = ReadAddressType();
    ReadProxySettings();
    TIniFile ini = Settings();
    switch (addressType) {
    case 0:
        m_serviceAddress =
            ServiceUrlForHost(ini.ReadString(kSettingsSection, Key::TestServerHost, kDefaultTestServerHost));
        break;
    case 1:
        m_serviceAddress =
            ServiceUrlForHost(ini.ReadString(kSettingsSection, Key::LocalHost, kDefaultLocalHost));
        break;
    case 3:
        m_serviceAddress = ReadAddress();
        break;
    default: // 2 and every value outside the table
        m_serviceAddress =
            ServiceUrlForHost(ini.ReadString(kSettingsSection, Key::ProductionHost, kDefaultProductionHost));
        break;
    }
    const int timeout = ini.ReadInteger(kSettingsSection, Key::ReplyTimeout, kDefaultReplyTimeoutSeconds);
    // A day at most: the wait is a timer in milliseconds.
    m_replyTimeoutSeconds = timeout > 0 && timeout <= 86400 ? timeout : kDefaultReplyTimeoutSeconds;
}

TVSConnector::~TVSConnector()
{
    DeleteTransferFiles();
}

int TVSConnector::ReadAddressType()
{
    return Settings().ReadInteger(kSettingsSection, Key::AddressType, 2);
}

QString TVSConnector::ReadAddress()
{
    TIniFile ini = Settings();
    const QString production =
        ServiceUrlForHost(ini.ReadString(kSettingsSection, Key::ProductionHost, kDefaultProductionHost));
    const QString address = ini.ReadString(kSettingsSection, Key::Address, production).trimmed();
    // An empty value is no address at all; it gets the default like a missing key.
    return address.isEmpty() ? production : address;
}

bool TVSConnector::ReadPwProtection()
{
    return Settings().ReadBool(kSettingsSection, Key::PwProtection, true);
}

void TVSConnector::ReadProxySettings()
{
    TIniFile ini = Settings();
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (ini.ReadBool(kSettingsSection, Key::UseProxy, false)) {
        const QString host = ini.ReadString(kSettingsSection, Key::Proxy, QString()).trimmed();
        const int port = ini.ReadInteger(kSettingsSection, Key::ProxyPort, -1);
        if (!host.isEmpty() && port > 0 && port <= 65535)
            proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port));
    }
    // Set even when going direct, so no system or application proxy applies behind the user's back.
    m_http->setProxy(proxy);
}

QNetworkProxy TVSConnector::Proxy() const
{
    return m_http->proxy();
}

QUrl TVSConnector::RequestUrl(const QString &messageName, const QString &dataType) const
{
    // Message names are capital letters and digits; the service reads the query unescaped.
    return QUrl(m_serviceAddress + QStringLiteral("?RequestData=") + messageName +
                QStringLiteral("&DataType=") + dataType);
}

int TVSConnector::PostRequest(const QString &messageName, bool pack, bool unpack,
                              const QStringList &furtherFiles)
{
    // Reached again from the event loop of a waiting post: the connection serves one request at a time.
    if (m_posting)
        return -1;
    Sequence sequence(*this);
    // A Cancel stops the rest of its sequence: nothing more goes out, and the diver has seen why.
    if (m_cancelled) {
        m_answerText = QStringLiteral("0");
        return -1;
    }
    m_posting = true;
    m_answerText = QStringLiteral("0");

    QString failure;
    bool ok = false;
    if (m_requestDocument.isEmpty()) {
        failure = QCoreApplication::translate("TVSConnector", "There is no request document to send");
    } else {
        QByteArray body = m_requestDocument;
        QString dataType = QStringLiteral("XML");
        QString contentType = QStringLiteral("text/xml");
        if (pack) {
            ZipRequest(furtherFiles);
            body = m_requestArchive;
            dataType = QStringLiteral("ZIP");
            contentType = QStringLiteral("application/zip");
        }
        ok = Transfer(RequestUrl(messageName, dataType), body, contentType, failure);
        body.clear(); // drops the shared reference, so the wipe below reaches the one copy
        if (ok && !m_cancelled) {
            m_answerText = kReplyWithoutDocument;
            if (unpack)
                ok = UnzipResponse(failure);
        }
    }

    DeleteTransferFiles();
    int result = 0;
    if (m_cancelled) {
        // Whatever arrived is dropped: the diver asked for nothing of this request to be kept.
        m_answerText = QStringLiteral("0");
        result = -1;
    } else if (!ok) {
        m_answerText = QStringLiteral("0");
        WaitScope waiting(*this);
        frmAsk->ShowMessage(failure + QStringLiteral(".\n") + FixString(600));
        result = -1;
    }
    m_posting = false;
    return result;
}

bool TVSConnector::Transfer(const QUrl &url, const QByteArray &body, const QString &contentType,
                            QString &failure)
{
    Wipe(m_replyBody);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // A redirect may move within the service's own origin, never to another host or down from https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    WaitScope waiting(*this);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_http->post(request, body), [](QNetworkReply *r) { r->deleteLater(); });
    bool tooLarge = false;
    bool timedOut = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    auto take = [&] {
        if (tooLarge)
            return;
        m_replyBody += reply->read(kMaxReplyBytes + 1 - m_replyBody.size());
        if (m_replyBody.size() > kMaxReplyBytes) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxReplyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_replyTimeoutSeconds * 1000);
    m_pending = reply.get();
    if (!reply->isFinished() && !m_cancelled)
        loop.exec();
    m_pending = nullptr;
    deadline.stop();
    if (m_cancelled) {
        reply->abort();
        Wipe(m_replyBody);
        failure = QCoreApplication::translate("TVSConnector", "The request was cancelled");
        return false;
    }
    if (!tooLarge && !timedOut && reply->error() == QNetworkReply::NoError)
        take();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut)
        failure =
            QCoreApplication::translate("TVSConnector", "The community service did not answer within %1 s")
                .arg(m_replyTimeoutSeconds);
    else if (tooLarge)
        failure = QCoreApplication::translate("TVSConnector",
                                              "The reply of the community service is larger than %1 MiB")
                      .arg(MiB(kMaxReplyBytes));
    else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        failure = QCoreApplication::translate("TVSConnector",
                                              "The community service answered with HTTP status %1 %2")
                      .arg(status.toInt())
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                      .trimmed();
    else if (reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    else if (!status.isValid())
        failure = QCoreApplication::translate("TVSConnector", "The community service sent no HTTP reply");
    else
        return true;
    Wipe(m_replyBody);
    return false;
}

void TVSConnector::CancelRequest()
{
    m_cancelled = true;
    // Aborting finishes the reply at once, which ends the post's wait.
    if (m_pending != nullptr)
        m_pending->abort();
}

void TVSConnector::ZipRequest(const QStringList &furtherFiles)
{
    Wipe(m_requestArchive);
    const QByteArray password =
        ReadPwProtection()
            ? Settings().ReadString(kSettingsSection, Key::ArchivePassword, kDefaultArchivePassword).toUtf8()
            : QByteArray();
    QBuffer buffer(&m_requestArchive);
    QuaZip zip(&buffer);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return;
    AddEntry(zip, kRequestEntryName, m_requestDocument, password);
    for (const QString &path : furtherFiles) {
        // A folder or a file that cannot be read is left out; the archive carries what could be read.
        QFile file(path);
        if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
            continue;
        AddEntry(zip, QFileInfo(path).fileName(), file.readAll(), password);
    }
    zip.close();
}

bool TVSConnector::UnzipResponse(QString &failure)
{
    QBuffer buffer(&m_replyBody);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return true;
    // A protected reply is always opened with the archive password, whatever PwProtection says.
    const QByteArray password =
        Settings().ReadString(kSettingsSection, Key::ArchivePassword, kDefaultArchivePassword).toUtf8();
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info) || info.name != kResponseEntryName)
            continue;
        if (info.uncompressedSize > quint64(kMaxReplyBytes)) {
            failure = QCoreApplication::translate(
                          "TVSConnector", "The reply document of the community service is larger than %1 MiB")
                          .arg(MiB(kMaxReplyBytes));
            return false;
        }
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly, info.isEncrypted() ? password.constData() : nullptr))
            continue;
        // The size in the directory is the sender's claim; the limit holds for what inflates.
        QByteArray content = entry.read(kMaxReplyBytes + 1);
        const bool readOk = entry.getZipError() == UNZ_OK; // close() resets the error of a read
        entry.close();
        if (content.size() > kMaxReplyBytes) {
            failure = QCoreApplication::translate(
                          "TVSConnector", "The reply document of the community service is larger than %1 MiB")
                          .arg(MiB(kMaxReplyBytes));
            return false;
        }
        // A wrong password, a damaged entry or a text that is not in the encoding it declares leaves no
        // readable document.
        if (!readOk || entry.getZipError() != UNZ_OK)
            continue;
        if (std::optional<QByteArray> utf8 = XmlText::ToUtf8(content))
            m_answerText = QString::fromUtf8(*utf8);
    }
    zip.close();
    return true;
}

void TVSConnector::DeleteTransferFiles()
{
    Wipe(m_requestDocument);
    Wipe(m_requestArchive);
    Wipe(m_replyBody);
}
