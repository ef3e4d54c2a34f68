// The loopback community service (see the header). Everything that reads a request or builds a reply
// runs the Info-ZIP and libxml2 command-line tools in the server's own thread; a child gets a session of
// its own, so that unzip can never ask a terminal for a password.
#include "LoopbackService.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <pugixml.hpp>

#include <future>
#include <unistd.h>

namespace loopback
{

namespace
{

// Plays the community web service on the local machine, with replies and faults set by a test.
// LoopbackService owns a Server thread, which gathers the bytes of a connection until the request
// is complete, looks up the reply by the RequestData value of the query, unpacks and logs the
// request, and sends the reply as an archive or as the chosen fault. The test's thread and the
// server share the replies, the log and the request limit, all under one mutex. The port is known
// before the constructor returns, so a client can connect straight away. The remaining functions
// build XML replies and read XML requests.
constexpr qint64 kLimit = 64LL * 1024 * 1024;

// The exit code stays -1 when the tool did not start, ran too long or crashed, so callers need
// only compare it with 0.
struct ToolResult {
    int exitCode = -1;
    QByteArray out;
};

// Blocks the calling thread until the tool ends, for up to 10 seconds to start and 60 to finish.
// In the server thread no other connection is served meanwhile.
ToolResult Run(const QString &program, const QStringList &arguments, const QString &folder = {},
               const QByteArray &input = {})
{
    QProcess process;
    // Runs in the child before the program is loaded, so it has to be set before start.
    process.setChildProcessModifier([] { ::setsid(); });
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {};
    process.write(input);
    // A tool that reads standard input, as xmllint does here, finishes only once it sees the end
    // of the input.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        // After the kill a second wait collects the child, so that process is not destroyed while
        // it still runs.
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput()};
}

QByteArray Escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Knows the codes that Respond and Handle send; another code still gets a reason text, so the
// status line stays complete.
QByteArray StatusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// Follows the path from below the root element, whose name is not part of it: "HEADER/MSGNAME"
// finds MSGNAME in HEADER in the root. A missing step gives a null node, and its text is empty, so
// a missing element and an empty one look the same to the caller. An unreadable document gives an
// empty string too.
QString Request::Text(const char *path) const
{
    pugi::xml_document doc;
    const QByteArray utf8 = documentUtf8.toUtf8();
    // The encoding is fixed because the text has just been turned into UTF-8; what the XML
    // declaration names does not matter.
    if (!doc.load_buffer(utf8.constData(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
        return QString();
    pugi::xml_node node = doc.document_element();
    for (const QString &step : QString::fromLatin1(path).split(QLatin1Char('/')))
        node = node.child(step.toUtf8().constData());
    return QString::fromUtf8(node.text().get());
}

// Lists two levels in document order, each parent before its children, such as "MSG" and then
// "MSG/ITEM". Repeated elements appear repeatedly, so a test can check both order and number;
// deeper levels are left out.
QStringList Request::ElementPaths() const
{
    QStringList paths;
    pugi::xml_document doc;
    const QByteArray utf8 = documentUtf8.toUtf8();
    if (!doc.load_buffer(utf8.constData(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
        return paths;
    for (pugi::xml_node child : doc.document_element().children()) {
        if (child.type() != pugi::node_element)
            continue;
        paths << QString::fromUtf8(child.name());
        for (pugi::xml_node grandChild : child.children())
            if (grandChild.type() == pugi::node_element)
                paths << QString::fromUtf8(child.name()) + QLatin1Char('/') +
                             QString::fromUtf8(grandChild.name());
    }
    return paths;
}

// The thread and its HTTP server. The object belongs to the thread that created it, while run,
// Accept, Handle and the functions below them work in the new thread, where the sockets live.
class LoopbackService::Server : public QThread
{
public:
    explicit Server(const QString &password) : m_password(password)
    {
        std::promise<quint16> listening;
        m_listening = listening.get_future();
        // The promise has to be in its member before start, because run fulfils it from the other
        // thread.
        m_promise = std::move(listening);
        start();
        // Waits until run has opened the port. From here on m_port does not change, so it is read
        // without the mutex.
        m_port = m_listening.get();
    }
    ~Server() override
    {
        // Ends the event loop, then waits for run to return, which destroys the sockets, the
        // server and the scratch folder. A tool still running delays this until it ends.
        quit();
        wait();
    }

    quint16 m_port = 0;
    // Guards the replies, the log and the two counters below, which the test's thread and the
    // server thread both use.
    mutable QMutex m_mutex;
    QMap<QString, Reply> m_replies;
    Reply m_defaultReply;
    std::vector<Request> m_requests;
    int m_maxRequests = 50;
    // Counts all requests that arrive, refused ones too. ClearRequests does not reset it, so
    // m_maxRequests applies to the server's whole life.
    int m_seen = 0;

protected:
    void run() override
    {
        QTemporaryDir scratch;
        m_scratch = scratch.path();
        QTcpServer server;
        // Port 0 lets the system choose a free port, so test programs can run side by side.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = server.nextPendingConnection())
                Accept(socket);
        });
        // Only after listen is the port number known. Connections made before exec starts wait in
        // the queue.
        m_promise.set_value(server.serverPort());
        exec();
    }

private:
    void Accept(QTcpSocket *socket)
    {
        // Buffer and flag are shared pointers because the handler below runs once per arriving
        // piece and must find what earlier pieces left. They go away with the socket that holds
        // the handler.
        auto buffer = std::make_shared<QByteArray>();
        auto handled = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
            *buffer += socket->readAll();
            // Answers one request per connection; bytes that follow a complete request are
            // ignored.
            if (*handled)
                return;
            // The empty line ends the headers. While it has not arrived the handler returns and
            // tries again with the next piece.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            request.version = requestLine.value(2);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            // Without the header the length is 0, and the request is complete at the empty line.
            const qint64 length = request.headers.value("content-length", "0").toLongLong();
            // The body starts 4 bytes after end, past the two line breaks. With end at 120, a
            // length of 50 needs 174 bytes in the buffer.
            if (buffer->size() - (end + 4) < length)
                return;
            *handled = true;
            request.body = buffer->mid(end + 4, length);
            Handle(socket, std::move(request));
        });
    }

    // Counts the request, chooses its reply, unpacks and logs it, then answers, in that order.
    void Handle(QTcpSocket *socket, Request request)
    {
        const QUrl url = QUrl::fromEncoded(request.target);
        // A client that goes through a proxy sends the whole address as its target, otherwise just
        // path and query. In the second case the host comes from the Host header.
        request.absoluteTarget = !url.scheme().isEmpty();
        request.host = request.absoluteTarget ? url.host() : QString::fromUtf8(request.headers.value("host"));
        request.path = url.path();
        const QUrlQuery query(url);
        request.requestData = query.queryItemValue(QStringLiteral("RequestData"));
        request.dataType = query.queryItemValue(QStringLiteral("DataType"));

        Reply reply;
        {
            QMutexLocker lock(&m_mutex);
            // With a limit of 50 the 51st request gets status 503 and is neither unpacked nor
            // logged. It keeps a client that repeats its request without end from running on.
            if (++m_seen > m_maxRequests) {
                lock.unlock();
                Answer(socket, 503, "text/plain", "too many requests");
                return;
            }
            // A copy, so a SetReply made while this request is in work affects only later ones.
            reply = m_replies.value(request.requestData, m_defaultReply);
        }
        // Done without the mutex, because the tools may take long and the test must be able to
        // read the log meanwhile.
        Decode(request);
        {
            QMutexLocker lock(&m_mutex);
            // Logged before the answer goes out, so a client that has its reply can rely on
            // finding the request in the log.
            m_requests.push_back(request);
        }
        // The timer belongs to the socket: if the client disconnects during the delay, the socket
        // is deleted and the late reply is dropped.
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] { Respond(socket, reply); });
        else
            Respond(socket, reply);
    }

    // Fills in what a test can check about the request's body. A step that fails leaves its field
    // at the default and the rest goes on, except when the archive cannot be written.
    void Decode(Request &request)
    {
        if (request.dataType != QLatin1String("ZIP")) {
            request.document = request.body;
        } else {
            const QString archive = m_scratch + QStringLiteral("/request.zip");
            // The same file serves each request, since the server thread handles them one after
            // another; Truncate removes the rest of a longer predecessor.
            QFile file(archive);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            file.write(request.body);
            file.close();
            const QString unzip = QStringLiteral("unzip");
            const QStringList withPassword = {QStringLiteral("-P"), m_password};
            request.archiveTested =
                Run(unzip, withPassword + QStringList{QStringLiteral("-tq"), archive}).exitCode == 0;
            // Lists the entry names one per line. They can be read without the password even when
            // the contents are encrypted.
            const ToolResult list = Run(unzip, {QStringLiteral("-Z1"), archive});
            if (list.exitCode == 0)
                request.entries = QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            static const QRegularExpression encrypted(QStringLiteral("file security status:\\s+encrypted"));
            const QString details =
                QString::fromUtf8(Run(unzip, {QStringLiteral("-Z"), QStringLiteral("-v"), archive}).out);
            // The detailed listing describes each entry in turn, so the number of matches is the
            // number of encrypted entries.
            for (auto it = encrypted.globalMatch(details); it.hasNext(); it.next())
                ++request.encryptedEntries;
            // No password is given here on purpose: exit code 0 means the document could be read
            // by anyone.
            request.readWithoutPassword =
                Run(unzip, {QStringLiteral("-p"), archive, QStringLiteral("RequestData.xml")}).exitCode == 0;
            for (const QString &entry : request.entries) {
                const ToolResult content =
                    Run(unzip, withPassword + QStringList{QStringLiteral("-p"), archive, entry});
                if (content.exitCode != 0)
                    continue;
                if (entry == QLatin1String("RequestData.xml"))
                    request.document = content.out;
                else
                    request.furtherEntries.insert(entry, content.out);
            }
        }
        // Converts the document from whatever encoding it declares. If it is not well formed,
        // xmllint fails and documentUtf8 stays empty, so Text and ElementPaths find nothing.
        const ToolResult utf8 = Run(
            QStringLiteral("xmllint"),
            {QStringLiteral("--encode"), QStringLiteral("UTF-8"), QStringLiteral("-")}, {}, request.document);
        if (utf8.exitCode == 0)
            request.documentUtf8 = QString::fromUtf8(utf8.out);
    }

    // A reply archive made with zip in a fresh folder; the entries are written under their names.
    QByteArray Zip(const QList<std::pair<QString, QByteArray>> &entries, const QString &password)
    {
        QTemporaryDir folder(m_scratch + QStringLiteral("/reply-XXXXXX"));
        QStringList arguments = {QStringLiteral("-q")};
        if (!password.isEmpty())
            arguments << QStringLiteral("-P") << password;
        arguments << QStringLiteral("reply.zip");
        for (const auto &[name, content] : entries) {
            const QString path = folder.filePath(name);
            // An entry name may contain a folder, as in "data/ResponseData.xml", which has to
            // exist before the file is opened.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return {};
            file.write(content);
            arguments << name;
        }
        // Run inside the folder with relative names, so the archive holds just the entry names and
        // not the scratch path.
        if (Run(QStringLiteral("zip"), arguments, folder.path()).exitCode != 0)
            return {};
        QFile archive(folder.filePath(QStringLiteral("reply.zip")));
        return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
    }

    // Works in two passes. The first switch sends the faults that need an answer of their own and
    // returns; the second only varies the entries or the password of an otherwise normal archive.
    void Respond(QTcpSocket *socket, const Reply &reply)
    {
        // An empty password makes Zip leave the archive unencrypted.
        const QString password = reply.protect ? m_password : QString();
        switch (reply.fault) {
        case Fault::ServerError:
            Answer(socket, 500, "text/html",
                   "<html><head><title>500</title></head><body><h1>Internal Server Error</h1></body></html>");
            return;
        case Fault::NotZip:
            Answer(socket, 200, "application/zip", "this is no zip archive");
            return;
        case Fault::RedirectElsewhere:
            Answer(socket, 302, "text/plain", "moved", "Location: " + reply.redirectTarget.toUtf8() + "\r\n");
            return;
        case Fault::NoAnswer:
            return; // the client gives up; the socket closes with it
        case Fault::CloseMidway: {
            const QByteArray archive = Zip({{QStringLiteral("ResponseData.xml"), reply.document}}, password);
            // Promises the full length but sends half of it, so the client can tell that the body
            // is cut short.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                          QByteArray::number(archive.size()) + "\r\n\r\n" + archive.left(archive.size() / 2));
            // The half has to leave before abort, which throws away whatever is still unsent.
            socket->flush();
            socket->waitForBytesWritten(5000);
            socket->abort();
            return;
        }
        // Declares kLimit + 1 = 67108865 bytes, one more than 64 MiB, and sends no body at all.
        case Fault::OversizedDeclared:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                          QByteArray::number(kLimit + 1) + "\r\n\r\n");
            return; // the client has to refuse it from the headers alone
        // Gives no length, so the end of the connection ends the body and the client has to count
        // the bytes as they come.
        case Fault::OversizedBody: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n");
            socket->write(QByteArray(kLimit + 1, 'x'));
            socket->disconnectFromHost();
            return;
        }
        default:
            break;
        }
        QList<std::pair<QString, QByteArray>> entries;
        QString usedPassword = password;
        switch (reply.fault) {
        case Fault::DocumentOtherCase:
            entries = {{QStringLiteral("responsedata.xml"), reply.document}};
            break;
        case Fault::DocumentInFolder:
            entries = {{QStringLiteral("data/ResponseData.xml"), reply.document}};
            break;
        case Fault::TwoDocuments:
            // zip keeps one entry per name: the second is written under a name of the same length and
            // renamed in the archive's headers afterwards.
            entries = {{QStringLiteral("ResponseData.xml"), reply.document},
                       {QStringLiteral("ResponseDat2.xml"), reply.secondDocument}};
            break;
        case Fault::WrongPassword:
            // Encrypts even when the reply asks for no protection, as the prefix keeps the
            // password from being empty.
            usedPassword = QStringLiteral("not-") + m_password;
            entries = {{QStringLiteral("ResponseData.xml"), reply.document}};
            break;
        case Fault::OversizedDocument:
            // Spaces after the root element leave the XML well formed and pack very small, so the
            // size shows only on unpacking.
            entries = {{QStringLiteral("ResponseData.xml"), reply.document + QByteArray(kLimit + 1, ' ')}};
            break;
        default:
            entries = {{QStringLiteral("ResponseData.xml"), reply.document}};
            break;
        }
        QByteArray archive = Zip(entries, usedPassword);
        // The name stands in the entry's own header and in the central directory, and both are
        // replaced. The equal length keeps all offsets in the archive valid.
        if (reply.fault == Fault::TwoDocuments)
            archive.replace("ResponseDat2.xml", "ResponseData.xml");
        Answer(socket, 200, "application/zip", archive);
    }

    // Sends a complete reply and ends the connection. Each line in moreHeaders must bring its own
    // line break, as it is put in before the Connection header unchanged.
    static void Answer(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body,
                       const QByteArray &moreHeaders = {})
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + StatusText(status) +
                      "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\n" + moreHeaders + "Connection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, unlike abort.
        socket->disconnectFromHost();
    }

    QString m_password;
    // Set in run and used in the server thread alone, so it needs no mutex.
    QString m_scratch;
    std::promise<quint16> m_promise;
    std::future<quint16> m_listening;
};

LoopbackService::LoopbackService(const QString &archivePassword)
    : m_server(std::make_unique<Server>(archivePassword))
{
    // Until SetDefaultReply is called, a message without a reply of its own gets this one, with
    // error number 0.
    m_server->m_defaultReply =
        DocumentReply(HeaderDocument(QStringLiteral("REPLY"), QStringLiteral("0"), QStringLiteral("OK")));
}

// Defined here, where Server is a complete type, as the unique_ptr needs to delete it.
LoopbackService::~LoopbackService() = default;

quint16 LoopbackService::Port() const
{
    return m_server->m_port;
}

QString LoopbackService::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1/msgcenter/default.asp").arg(Port());
}

void LoopbackService::SetReply(const QString &messageName, const Reply &reply)
{
    QMutexLocker lock(&m_server->m_mutex);
    m_server->m_replies.insert(messageName, reply);
}

void LoopbackService::SetDefaultReply(const Reply &reply)
{
    QMutexLocker lock(&m_server->m_mutex);
    m_server->m_defaultReply = reply;
}

// The count is compared with all requests since the start: set to 2 after two have come, it
// refuses the very next one.
void LoopbackService::SetMaxRequests(int count)
{
    QMutexLocker lock(&m_server->m_mutex);
    m_server->m_maxRequests = count;
}

std::vector<Request> LoopbackService::Requests() const
{
    QMutexLocker lock(&m_server->m_mutex);
    return m_server->m_requests;
}

// Counts logged requests, so refused ones and one still being unpacked are not included.
int LoopbackService::RequestCount() const
{
    QMutexLocker lock(&m_server->m_mutex);
    return static_cast<int>(m_server->m_requests.size());
}

// Gives the names in the order of the log, with an empty string for a request that carried no
// RequestData.
QStringList LoopbackService::MessageNames() const
{
    QMutexLocker lock(&m_server->m_mutex);
    QStringList names;
    for (const Request &request : m_server->m_requests)
        names << request.requestData;
    return names;
}

void LoopbackService::ClearRequests()
{
    QMutexLocker lock(&m_server->m_mutex);
    m_server->m_requests.clear();
}

// The three texts are escaped, but moreXml goes in as it is after the header and must be well
// formed itself.
QByteArray HeaderDocument(const QString &messageName, const QString &errorNumber, const QString &errorText,
                          const QByteArray &moreXml)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VARVIK><HEADER><MSGNAME>" + Escaped(messageName) +
           "</MSGNAME><ERRNUMBER>" + Escaped(errorNumber) + "</ERRNUMBER><ERRDESC>" + Escaped(errorText) +
           "</ERRDESC></HEADER>" + moreXml + "</VARVIK>\n";
}

// Puts moreXml and then the items into one MSG element and lets HeaderDocument wrap it. Without
// entries MSG is still there, holding only moreXml.
QByteArray ListDocument(const QString &messageName, const std::vector<ListEntry> &entries,
                        const QString &errorNumber, const QString &errorText, const QByteArray &moreXml)
{
    QByteArray items = "<MSG>" + moreXml;
    for (const ListEntry &e : entries)
        items += "<ITEM><NAME>" + Escaped(e.name) + "</NAME><VSID>" + Escaped(e.vsid) + "</VSID><DATE>" +
                 Escaped(e.date) + "</DATE><PUBLISHED>" + Escaped(e.published) + "</PUBLISHED></ITEM>";
    items += "</MSG>";
    return HeaderDocument(messageName, errorNumber, errorText, items);
}

Reply DocumentReply(const QByteArray &document)
{
    Reply reply;
    reply.document = document;
    return reply;
}

} // namespace loopback
