// A stand-in for the community service on 127.0.0.1: an HTTP server on a port the system gives, in a
// thread of its own, that records every request, decodes a request archive with Info-ZIP's unzip and the
// document with xmllint and pugixml (never with the code under test), and answers with archives made by
// zip from replies scripted per message name. Fault knobs break the reply in the ways a real service or
// network can. A request whose target is an absolute URI was sent to it as an HTTP proxy; it then answers
// as the service behind the proxy, so no request ever leaves the machine.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace loopback
{

enum class Fault {
    None,
    ServerError,       // status 500 with an HTML page
    NotZip,            // status 200, a body that is no zip archive
    DocumentOtherCase, // the document entry named "responsedata.xml"
    DocumentInFolder,  // the document entry under a folder, "data/ResponseData.xml"
    TwoDocuments,      // two entries "ResponseData.xml": the document, then secondDocument
    WrongPassword,     // the archive protected with a password that is not the agreed one
    NoAnswer,          // the request is read and never answered
    CloseMidway,       // headers announce a body that stops halfway, then the connection closes
    OversizedBody,     // a body one byte beyond 64 MiB, ended by closing the connection
    OversizedDeclared, // headers announce a body beyond 64 MiB, of which nothing follows
    OversizedDocument, // a small archive whose document inflates to more than 64 MiB
    RedirectElsewhere, // status 302 to redirectTarget
};

struct Reply {
    QByteArray document;       // the text of "ResponseData.xml"
    QByteArray secondDocument; // the later entry of TwoDocuments
    bool protect = true;       // made with zip -P and the agreed password
    Fault fault = Fault::None;
    QString redirectTarget;
    int delayMs = 0; // the reply is sent this long after the request was read
};

// One request as it reached the server, and what Info-ZIP and xmllint made of its body.
struct Request {
    QByteArray method;
    QByteArray target;           // as in the request line
    QByteArray version;          // "HTTP/1.1"
    bool absoluteTarget = false; // sent to the server as a proxy
    QString host;                // of an absolute target, else of the Host header
    QString path;
    QString requestData;                  // the query's RequestData
    QString dataType;                     // the query's DataType
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    bool archiveTested = false;               // unzip -t (with the agreed password) found no error
    QStringList entries;                      // unzip -Z1
    int encryptedEntries = 0;                 // unzip -Z -v: "file security status: encrypted"
    bool readWithoutPassword = false;         // unzip -p RequestData.xml succeeded without -P
    QByteArray document;                      // RequestData.xml's bytes (the body itself for DataType XML)
    QMap<QString, QByteArray> furtherEntries; // the other entries' bytes
    QString documentUtf8; // the document converted by xmllint --encode UTF-8; empty if not XML

    // The texts of an element path below the root ("HEADER/MSGNAME"), parsed from documentUtf8.
    QString Text(const char *path) const;
    // The element names below the root and below each child, in document order: "HEADER",
    // "HEADER/MSGNAME", ..., "MSG", "MSG/VSID".
    QStringList ElementPaths() const;
};

class LoopbackService
{
public:
    explicit LoopbackService(const QString &archivePassword = QStringLiteral("redudido"));
    ~LoopbackService();
    LoopbackService(const LoopbackService &) = delete;
    LoopbackService &operator=(const LoopbackService &) = delete;

    quint16 Port() const;
    // "http://127.0.0.1:<port>/msgcenter/default.asp"
    QString Url() const;

    // The reply to every request for the message; messages without one get the default reply, which is a
    // header without error.
    void SetReply(const QString &messageName, const Reply &reply);
    void SetDefaultReply(const Reply &reply);
    // Requests beyond this count are answered with status 503 and not recorded (default 50).
    void SetMaxRequests(int count);

    std::vector<Request> Requests() const;
    int RequestCount() const;
    QStringList MessageNames() const; // RequestData of each request in order
    void ClearRequests();

private:
    class Server;
    std::unique_ptr<Server> m_server;
};

// Reply documents (UTF-8, declared so).
struct ListEntry {
    QString name;
    QString vsid;
    QString date;
    QString published;
};
QByteArray HeaderDocument(const QString &messageName, const QString &errorNumber, const QString &errorText,
                          const QByteArray &moreXml = {});
QByteArray ListDocument(const QString &messageName, const std::vector<ListEntry> &entries,
                        const QString &errorNumber = QStringLiteral("0"),
                        const QString &errorText = QStringLiteral("OK"), const QByteArray &moreXml = {});
Reply DocumentReply(const QByteArray &document);

} // namespace loopback
