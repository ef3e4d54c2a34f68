// The community client's transport: posts one request document to the community service as a zipped HTTP
// POST whose query names the message, and brings the reply document back as the answer text.
//
// What callers rely on:
// - The address, the proxy and the reply time-out are read from section "Radorarirezi" of the program's
//   INI file when the object is built; the archive protection and its password at every packing. A changed
//   address or proxy takes effect with the next connector.
// - Nothing of a request touches the disk: the request document, the request archive and the reply live in
//   buffers of this object, which DeleteTransferFiles empties at the end of every post (they hold the
//   user's community password in clear).
// - PostRequest waits for the reply in a local event loop, so windows repaint and user input is handled
//   while it waits; an operation started from such input sees Waiting() and must not post (one request at
//   a time). A post that is called while another waits returns -1 at once, without traffic or message.
// - The answer text is "0" while a post runs and after a failed one, the reply document after a reply whose
//   archive holds one, and otherwise the non-XML text kReplyWithoutDocument.
// - CancelRequest (the wait form's Cancel) aborts the post that waits at once; it returns -1 without a
//   message and keeps nothing of the reply. Every further post of the same sequence (the outermost
//   Sequence alive, or the one post itself) is refused the same way, so that the steps after it do not run;
//   Cancelled() tells the sequence's owner why its steps failed.
//
//   TVSConnector connector;
//   connector.SetRequestDocument(document);        // the message layer's "RequestData.xml"
//   if (connector.PostRequest("VJB002A", true, true) == 0)
//       read(connector.AnswerText());
#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace community
{

// Section and keys of the program's INI file.
inline const QString kSettingsSection = QStringLiteral("Radorarirezi");
namespace Key
{
inline const QString AddressType = QStringLiteral("AddressType");
inline const QString Address = QStringLiteral("Address");
inline const QString UseProxy = QStringLiteral("UseProxy");
inline const QString Proxy = QStringLiteral("Proxy");
inline const QString ProxyPort = QStringLiteral("ProxyPort");
inline const QString PwProtection = QStringLiteral("PwProtection");
// The password agreed with the service for the request and reply archives.
inline const QString ArchivePassword = QStringLiteral("ArchivePassword");
// How long a post waits for the complete reply, in seconds.
inline const QString ReplyTimeout = QStringLiteral("ReplyTimeout");
// Hosts of the three named addresses (AddressType 0, 1 and 2).
inline const QString TestServerHost = QStringLiteral("TestServerHost");
inline const QString LocalHost = QStringLiteral("LocalHost");
inline const QString ProductionHost = QStringLiteral("ProductionHost");
} // namespace Key

// The service's path on every named host.
inline const QString kServicePath = QStringLiteral("/msgcenter/default.asp");
// Default hosts. The real service lies outside this system; these names are reserved and resolve to no
// one, so an unconfigured program never hands a community password to a stranger's server.
inline const QString kDefaultTestServerHost = QStringLiteral("msgtest.radorarirezi.example");
inline const QString kDefaultLocalHost = QStringLiteral("localhost");
inline const QString kDefaultProductionHost = QStringLiteral("www.radorarirezi.example");
inline const QString kDefaultArchivePassword = QStringLiteral("redudido");
constexpr int kDefaultReplyTimeoutSeconds = 60;
// The largest reply body, and the largest reply document unpacked from it, that a post accepts.
constexpr qint64 kMaxReplyBytes = 64LL * 1024 * 1024;

// Names of the request and reply documents inside their archives, as the service expects them.
inline const QString kRequestEntryName = QStringLiteral("RequestData.xml");
inline const QString kResponseEntryName = QStringLiteral("ResponseData.xml");
// The answer text after a reply without a reply document: not XML, so the readers find no elements.
inline const QString kReplyWithoutDocument = QStringLiteral("body.dat");

// The named addresses: "http://" + host + kServicePath.
QString ServiceUrlForHost(const QString &host);

} // namespace community

class TVSConnector
{
public:
    TVSConnector();
    ~TVSConnector();
    TVSConnector(const TVSConnector &) = delete;
    TVSConnector &operator=(const TVSConnector &) = delete;

    // Sends the request document as the message with this name; 0 when a reply came, -1 when the post
    // failed (after the message box with the reason and text 600). Further files go into the archive.
    int PostRequest(const QString &messageName, bool pack, bool unpack, const QStringList &furtherFiles = {});

    // Builds the request archive from the request document and the further files (a file that cannot be
    // read is left out). Protected with the archive password when PwProtection says so, read now.
    void ZipRequest(const QStringList &furtherFiles);
    // Takes "ResponseData.xml" (exactly that name; the later of two) out of the reply into the answer text.
    // False with the reason for a reply document beyond kMaxReplyBytes; an unreadable archive or entry is
    // no failure (the answer text stays kReplyWithoutDocument).
    bool UnzipResponse(QString &failure);
    // Empties the request document, the request archive and the reply.
    void DeleteTransferFiles();

    int ReadAddressType();
    QString ReadAddress();
    bool ReadPwProtection();
    void ReadProxySettings();

    // The request document ("RequestData.xml"), bytes as sent.
    void SetRequestDocument(const QByteArray &document) { m_requestDocument = document; }
    const QByteArray &RequestDocument() const { return m_requestDocument; }
    const QByteArray &RequestArchive() const { return m_requestArchive; }
    const QString &AnswerText() const { return m_answerText; }

    // What the constructor chose: the service URL, the URL a message is posted to, the proxy.
    QString ServiceAddress() const { return m_serviceAddress; }
    QUrl RequestUrl(const QString &messageName, const QString &dataType) const;
    QNetworkProxy Proxy() const;
    int ReplyTimeoutSeconds() const { return m_replyTimeoutSeconds; }

    // True while the program waits inside an operation (a post, a progress repaint, a message box), that
    // is while user input can start another operation, which must then not run.
    bool Waiting() const { return m_waiting > 0; }

    // The diver's Cancel: aborts the post that waits and refuses the rest of the sequence.
    void CancelRequest();
    // True from a Cancel until the next outermost sequence begins.
    bool Cancelled() const { return m_cancelled; }

    // One sequence of requests that a Cancel stops as a whole, for its lifetime; sequences nest, and the
    // outermost one starts with no Cancel pending.
    class Sequence
    {
    public:
        explicit Sequence(TVSConnector &connector) : m_connector(connector)
        {
            if (m_connector.m_sequences++ == 0)
                m_connector.m_cancelled = false;
        }
        ~Sequence() { --m_connector.m_sequences; }
        Sequence(const Sequence &) = delete;
        Sequence &operator=(const Sequence &) = delete;

    private:
        TVSConnector &m_connector;
    };

protected:
    // Marks a wait for its lifetime.
    class WaitScope
    {
    public:
        explicit WaitScope(TVSConnector &connector) : m_connector(connector) { ++m_connector.m_waiting; }
        ~WaitScope() { --m_connector.m_waiting; }
        WaitScope(const WaitScope &) = delete;
        WaitScope &operator=(const WaitScope &) = delete;

    private:
        TVSConnector &m_connector;
    };

    QString m_answerText;

private:
    // One HTTP POST; false with the reason on a network error, a status other than 2xx, a reply beyond
    // kMaxReplyBytes or no complete reply within the time-out. The reply body lands in m_replyBody.
    bool Transfer(const QUrl &url, const QByteArray &body, const QString &contentType, QString &failure);

    std::unique_ptr<QNetworkAccessManager> m_http;
    QString m_serviceAddress;
    int m_replyTimeoutSeconds = community::kDefaultReplyTimeoutSeconds;
    QByteArray m_requestDocument;
    QByteArray m_requestArchive;
    QByteArray m_replyBody;
    int m_waiting = 0;
    bool m_posting = false;
    int m_sequences = 0;
    bool m_cancelled = false;
    // The reply a post waits for, which a Cancel aborts; null between posts.
    QNetworkReply *m_pending = nullptr;
};
