// TVSConnector against the loopback service: which address and proxy the settings choose, what a packed
// request looks like to Info-ZIP, every broken reply's result and answer text, and that nothing of a
// request reaches the disk or a log.
#include "CommunityFixture.h"

#include "community/TVSConnector.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <gmock/gmock.h>

using namespace community;
using loopback::Fault;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// Expected address whenever the settings name no type or an unusable one, and the fallback for an
// own address that is missing or empty.
const QString kProduction = QStringLiteral("http://www.radorarirezi.example/msgcenter/default.asp");

// The tests compare what the service receives with this text byte for byte, so the packing must
// not touch encoding or line ends. The password inside is also the text the last checks search for
// after a post; change it in those tests too.
const QByteArray kRequest =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<VARVIK><HEADER><MSGNAME>VJB002A"
    "</MSGNAME><USERNAME>anna.reef</USERNAME><PASSWORD>Hammerhead#7</PASSWORD>"
    "<MSGPACKING>1</MSGPACKING></HEADER></VARVIK>\n";

// The VSID of 17 tells this document apart from the one with 18 in the broken reply table, where
// it matters which of two was taken.
const QByteArray kReplyDocument = loopback::HeaderDocument(
    QStringLiteral("VJB002A"), QStringLiteral("0"), QStringLiteral("OK"), "<MSG><VSID>17</VSID></MSG>");

// An https server on 127.0.0.1 with a certificate that no one signed; counts the requests it decrypts.
class UntrustedTlsServer : public QTcpServer
{
public:
    // Needs the openssl program on the search path. Nothing is reported from here: if the program
    // is absent or fails, key and certificate stay null and Ready() returns false, so a test has
    // to ask Ready() before it connects.
    explicit UntrustedTlsServer(const QString &folder)
    {
        const QString key = folder + QStringLiteral("/key.pem");
        const QString certificate = folder + QStringLiteral("/cert.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-keyout", key, "-out", certificate});
        // Blocks for at most 30 seconds; the files must be complete before they are read below.
        openssl.waitForFinished(30000);
        QFile keyFile(key);
        QFile certificateFile(certificate);
        // Both are read into members, so the files are not needed once the constructor is done.
        if (keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly)) {
            m_key = QSslKey(keyFile.readAll(), QSsl::Rsa);
            m_certificate = QSslCertificate(certificateFile.readAll());
        }
        // Port 0 lets the system pick a free port, which the test reads back through serverPort().
        listen(QHostAddress::LocalHost, 0);
    }
    bool Ready() const { return !m_key.isNull() && !m_certificate.isNull() && isListening(); }
    // Stays 0 when the client breaks off the handshake, because a POST can be seen only after
    // decryption.
    int requests = 0;

protected:
    // The stock implementation would wrap the descriptor in a plain QTcpSocket. The override is
    // needed to speak TLS on the connection; the server owns the socket as its parent.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        // Key and certificate have to be in place before startServerEncryption(), since the
        // handshake presents them.
        socket->setPrivateKey(m_key);
        socket->setLocalCertificate(m_certificate);
        // On an encrypted socket readyRead announces decrypted data. Passing the socket as context
        // ends the connection of the lambda together with the socket.
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            if (socket->readAll().startsWith("POST"))
                ++requests;
        });
        socket->startServerEncryption();
    }

private:
    QSslKey m_key;
    QSslCertificate m_certificate;
};

// Adds two helpers to the shared fixture: one replaces the whole settings section, the other sends
// the standard request. Tests that never set an address rely on the fixture having pointed the
// settings at m_service.
class ConnectorTest : public CommunityTest
{
protected:
    // The section holds exactly these keys.
    void Settings(const std::vector<std::pair<QString, QString>> &keys)
    {
        // Without the erase a key of the previous case would live on. "own address missing"
        // follows a case that stored an address, and would then find that address instead of
        // falling back to production.
        Ini().EraseSection(kSettingsSection);
        for (const auto &[key, value] : keys)
            Set(key, value);
    }
    // Sets the document anew on each call because PostRequest() leaves it empty afterwards, on
    // success and on failure.
    int Post(TVSConnector &connector, bool pack = true, const QStringList &furtherFiles = {})
    {
        connector.SetRequestDocument(kRequest);
        return connector.PostRequest(QStringLiteral("VJB002A"), pack, true, furtherFiles);
    }
};

// Only the address logic is exercised: no case posts, and the request count at the end proves that
// asking for an address causes no traffic.
TEST_F(ConnectorTest, TheAddressSettingsChooseTheServiceUrl)
{
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QString>> keys;
        QString expected;
    };
    // Types 0, 1 and 2 each build the address from a host that has its own key and a default. Type
    // 3 takes the stored address whole, but when that is missing or empty it uses the production
    // address, including a changed production host. Other numbers and text that is not a number
    // count as production.
    const Case cases[] = {
        {"no settings: production", {}, kProduction},
        {"test server",
         {{Key::AddressType, "0"}},
         "http://msgtest.radorarirezi.example/msgcenter/default.asp"},
        {"local machine", {{Key::AddressType, "1"}}, "http://localhost/msgcenter/default.asp"},
        {"production", {{Key::AddressType, "2"}}, kProduction},
        {"own address",
         {{Key::AddressType, "3"}, {Key::Address, "https://svc.example.org/x/y.asp"}},
         "https://svc.example.org/x/y.asp"},
        {"own address missing", {{Key::AddressType, "3"}}, kProduction},
        {"own address empty", {{Key::AddressType, "3"}, {Key::Address, ""}}, kProduction},
        {"own address ignored for type 2",
         {{Key::AddressType, "2"}, {Key::Address, "http://other.example/"}},
         kProduction},
        {"type 7", {{Key::AddressType, "7"}}, kProduction},
        {"type -1", {{Key::AddressType, "-1"}}, kProduction},
        {"junk type", {{Key::AddressType, "three"}}, kProduction},
        {"production host",
         {{Key::ProductionHost, "community.example.org"}},
         "http://community.example.org/msgcenter/default.asp"},
        {"production host as own address's default",
         {{Key::AddressType, "3"}, {Key::ProductionHost, "c.example.org"}},
         "http://c.example.org/msgcenter/default.asp"},
        {"test server host",
         {{Key::AddressType, "0"}, {Key::TestServerHost, "qa.example.org:8080"}},
         "http://qa.example.org:8080/msgcenter/default.asp"},
        {"local host",
         {{Key::AddressType, "1"}, {Key::LocalHost, "127.0.0.1"}},
         "http://127.0.0.1/msgcenter/default.asp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Settings(c.keys);
        // Built after Settings() because a connector keeps the address settings it finds when it
        // is created.
        TVSConnector connector;
        EXPECT_EQ(connector.ServiceAddress(), c.expected);
        // The message name and data type are appended as a query, so the configured address itself
        // must stay unchanged in front of the question mark.
        EXPECT_EQ(connector.RequestUrl(QStringLiteral("VJB002A"), QStringLiteral("ZIP")).toString(),
                  c.expected + QStringLiteral("?RequestData=VJB002A&DataType=ZIP"));
        // Before any post the answer is empty, which differs from the "0" that a failed post
        // leaves.
        EXPECT_EQ(connector.AnswerText(), QString());
    }
    EXPECT_EQ(m_service.RequestCount(), 0);
}

TEST_F(ConnectorTest, TheProxyIsUsedOnlyWhenSwitchedOnWithHostAndPort)
{
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QString>> keys;
        bool proxied;
    };
    // The proxy needs the switch, a host that is not empty and a usable port, all three at once.
    // The values -1 and 70000 lie on either side of the port range, which ends at 65535; cutting
    // 70000 down to 16 bits would give 4464 and a wrong proxy.
    const Case cases[] = {
        {"no settings", {}, false},
        {"complete",
         {{Key::UseProxy, "1"}, {Key::Proxy, "proxy.example.org"}, {Key::ProxyPort, "3128"}},
         true},
        {"empty host", {{Key::UseProxy, "1"}, {Key::Proxy, ""}, {Key::ProxyPort, "3128"}}, false},
        {"no port", {{Key::UseProxy, "1"}, {Key::Proxy, "proxy.example.org"}}, false},
        {"port -1", {{Key::UseProxy, "1"}, {Key::Proxy, "proxy.example.org"}, {Key::ProxyPort, "-1"}}, false},
        {"port beyond range",
         {{Key::UseProxy, "1"}, {Key::Proxy, "proxy.example.org"}, {Key::ProxyPort, "70000"}},
         false},
        {"switched off",
         {{Key::UseProxy, "0"}, {Key::Proxy, "proxy.example.org"}, {Key::ProxyPort, "3128"}},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Settings(c.keys);
        TVSConnector connector;
        const QNetworkProxy proxy = connector.Proxy();
        if (c.proxied) {
            EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
            EXPECT_EQ(proxy.hostName(), QStringLiteral("proxy.example.org"));
            EXPECT_EQ(proxy.port(), 3128);
        } else {
            // NoProxy, not DefaultProxy: the latter would let a proxy set for the whole
            // application slip in.
            EXPECT_EQ(proxy.type(), QNetworkProxy::NoProxy);
        }
    }
}

TEST_F(ConnectorTest, APostGoesThroughTheProxyOnlyWhenItIsSwitchedOn)
{
    // A second loopback service plays the proxy. A client hands an HTTP proxy the full target, so
    // the remote host name never has to resolve on the test machine.
    loopback::LoopbackService proxy;
    const QString remote = QStringLiteral("http://community.radorarirezi.example/msgcenter/default.asp");
    Settings({{Key::AddressType, "3"},
              {Key::Address, remote},
              {Key::UseProxy, "1"},
              {Key::Proxy, "127.0.0.1"},
              {Key::ProxyPort, QString::number(proxy.Port())}});
    {
        TVSConnector connector;
        ASSERT_EQ(Post(connector), 0);
    }
    ASSERT_EQ(proxy.RequestCount(), 1);
    const loopback::Request through = proxy.Requests()[0];
    // A request to a proxy carries the complete URL in its request line, a direct one only path
    // and query. That difference is how the test tells the two ways apart.
    EXPECT_TRUE(through.absoluteTarget);
    EXPECT_EQ(through.host, QStringLiteral("community.radorarirezi.example"));
    EXPECT_EQ(through.path, kServicePath);
    EXPECT_EQ(through.requestData, QStringLiteral("VJB002A"));

    // Switched off or incomplete, the same keys leave the post direct.
    const std::vector<std::pair<QString, QString>> direct[] = {
        {{Key::UseProxy, "0"}, {Key::Proxy, "127.0.0.1"}, {Key::ProxyPort, QString::number(proxy.Port())}},
        {{Key::UseProxy, "1"}, {Key::Proxy, ""}, {Key::ProxyPort, QString::number(proxy.Port())}},
        {{Key::UseProxy, "1"}, {Key::Proxy, "127.0.0.1"}},
    };
    for (const auto &keys : direct) {
        Settings(keys);
        // Has to follow Settings(), which has just erased the address along with everything else
        // in the section.
        PointAt(m_service);
        TVSConnector connector;
        EXPECT_EQ(Post(connector), 0);
    }
    // Still the single request from the first part; the three direct posts all show up at
    // m_service instead.
    EXPECT_EQ(proxy.RequestCount(), 1);
    ASSERT_EQ(m_service.RequestCount(), 3);
    for (const loopback::Request &request : m_service.Requests())
        EXPECT_FALSE(request.absoluteTarget) << request.target.toStdString();
}

// The first connector is created while the settings still point at m_service, the second after the
// change. Posting only afterwards shows that the address is fixed at construction and not read
// again per post.
TEST_F(ConnectorTest, AChangedSettingTakesEffectWithTheNextConnector)
{
    loopback::LoopbackService other;
    TVSConnector before;
    PointAt(other);
    TVSConnector after;
    EXPECT_EQ(Post(before), 0);
    EXPECT_EQ(Post(after), 0);
    EXPECT_EQ(m_service.RequestCount(), 1);
    EXPECT_EQ(other.RequestCount(), 1);
}

TEST_F(ConnectorTest, APackedRequestIsAZipArchiveProtectedAsTheSettingSays)
{
    for (bool protect : {true, false}) {
        SCOPED_TRACE(protect ? "protected" : "unprotected");
        // Empties the log of the previous round, so that the count of 1 and the index 0 below
        // refer to this round.
        m_service.ClearRequests();
        m_service.SetReply(QStringLiteral("VJB002A"), loopback::DocumentReply(kReplyDocument));
        Set(Key::PwProtection, protect ? QStringLiteral("1") : QStringLiteral("0"));
        TVSConnector connector;
        ASSERT_EQ(Post(connector), 0);
        EXPECT_EQ(connector.AnswerText(), QString::fromUtf8(kReplyDocument));

        ASSERT_EQ(m_service.RequestCount(), 1);
        const loopback::Request r = m_service.Requests()[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.version, "HTTP/1.1");
        EXPECT_EQ(r.path, kServicePath);
        EXPECT_EQ(r.target, "/msgcenter/default.asp?RequestData=VJB002A&DataType=ZIP");
        EXPECT_EQ(r.headers.value("content-type"), "application/zip");
        EXPECT_TRUE(r.archiveTested);
        EXPECT_THAT(r.entries, ElementsAre(QStringLiteral("RequestData.xml")));
        // The two checks belong together: with protection the one entry is encrypted and cannot be
        // read without the password, without protection it is plain and can. The document that
        // comes out must be the same either way.
        EXPECT_EQ(r.encryptedEntries, protect ? 1 : 0);
        EXPECT_EQ(r.readWithoutPassword, !protect);
        EXPECT_EQ(r.document, kRequest);
        EXPECT_EQ(r.Text("HEADER/PASSWORD"), QStringLiteral("Hammerhead#7"));
    }
}

// With packing off the data type in the query and the content type change along with the body,
// which goes out as the bare document without an archive around it.
TEST_F(ConnectorTest, AnUnpackedRequestIsTheDocumentItself)
{
    TVSConnector connector;
    ASSERT_EQ(Post(connector, false), 0);
    ASSERT_EQ(m_service.RequestCount(), 1);
    const loopback::Request r = m_service.Requests()[0];
    EXPECT_EQ(r.dataType, QStringLiteral("XML"));
    EXPECT_EQ(r.headers.value("content-type"), "text/xml");
    EXPECT_EQ(r.body, kRequest);
}

// The service and the setting share a password other than the default. The request half is proved
// by the archive test and the document read from it, the reply half by the answer text: a reply
// that cannot be unlocked would give kReplyWithoutDocument although the post returns 0.
TEST_F(ConnectorTest, TheArchivePasswordIsASettingForRequestAndReply)
{
    loopback::LoopbackService agreed(QStringLiteral("Other-Secret-9"));
    PointAt(agreed);
    Set(Key::ArchivePassword, QStringLiteral("Other-Secret-9"));
    agreed.SetReply(QStringLiteral("VJB002A"), loopback::DocumentReply(kReplyDocument));
    TVSConnector connector;
    ASSERT_EQ(Post(connector), 0);
    EXPECT_EQ(connector.AnswerText(), QString::fromUtf8(kReplyDocument));
    ASSERT_EQ(agreed.RequestCount(), 1);
    EXPECT_TRUE(agreed.Requests()[0].archiveTested);
    EXPECT_EQ(agreed.Requests()[0].document, kRequest);
}

TEST_F(ConnectorTest, FurtherFilesBecomeEntriesByNameAndOneThatCannotBeReadIsLeftOut)
{
    QTemporaryDir elsewhere;
    // The folder serves twice: it holds the picture, and its own path is later passed as a file
    // that cannot be read.
    QDir().mkpath(elsewhere.filePath(QStringLiteral("pictures")));
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(elsewhere.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    // Starts with bytes that are not valid UTF-8, so a detour through text would damage the
    // content. The length is 4 such bytes plus 5 characters, 9 in all.
    const QString picture =
        write(QStringLiteral("pictures/reef.jpg"), QByteArray("\xff\xd8\xff\xe0 jpeg", 9));
    const QString notes = write(QStringLiteral("notes.txt"), "Blue hole, 30 m");
    TVSConnector connector;
    // Four paths go in: two readable files, one that does not exist and one that is a folder. The
    // latter two are dropped without failing the post.
    ASSERT_EQ(Post(connector, true,
                   {picture, elsewhere.filePath(QStringLiteral("missing.jpg")),
                    elsewhere.filePath(QStringLiteral("pictures")), notes}),
              0);
    ASSERT_EQ(m_service.RequestCount(), 1);
    const loopback::Request r = m_service.Requests()[0];
    // The request document comes first, then the files in the order given. Folders are stripped
    // from the entry names: pictures/reef.jpg becomes reef.jpg.
    EXPECT_THAT(r.entries, ElementsAre(QStringLiteral("RequestData.xml"), QStringLiteral("reef.jpg"),
                                       QStringLiteral("notes.txt")));
    // The document and both files: protection covers every entry, not just the request.
    EXPECT_EQ(r.encryptedEntries, 3);
    EXPECT_EQ(r.furtherEntries.value(QStringLiteral("reef.jpg")), QByteArray("\xff\xd8\xff\xe0 jpeg", 9));
    EXPECT_EQ(r.furtherEntries.value(QStringLiteral("notes.txt")), "Blue hole, 30 m");
}

TEST_F(ConnectorTest, EveryBrokenReplyHasItsResultAnswerAndMessage)
{
    // Target of the redirect case. It must stay untouched, which the count after the loop checks.
    loopback::LoopbackService elsewhere;
    const QByteArray later = loopback::HeaderDocument(QStringLiteral("VJB002A"), QStringLiteral("0"),
                                                      QStringLiteral("OK"), "<MSG><VSID>18</VSID></MSG>");
    struct Case {
        const char *what;
        loopback::Reply reply;
        bool pwProtection;
        int result;
        QString answer;
        QString message; // empty: no message box
    };
    // Fills in the second document and the redirect target for each fault, so that a case has to
    // name only the fault and the protection. The target says localhost to make it another host
    // name than the one the post went to.
    auto reply = [&](Fault fault, bool protect = true) {
        loopback::Reply r = loopback::DocumentReply(kReplyDocument);
        r.fault = fault;
        r.protect = protect;
        r.secondDocument = later;
        r.redirectTarget = QStringLiteral("http://localhost:%1/msgcenter/default.asp").arg(elsewhere.Port());
        return r;
    };
    const QString document = QString::fromUtf8(kReplyDocument);
    const Case cases[] = {
        {"sound reply", reply(Fault::None), true, 0, document, {}},
        {"unprotected reply", reply(Fault::None, false), true, 0, document, {}},
        {"protected reply without protected requests", reply(Fault::None), false, 0, document, {}},
        {"status 500", reply(Fault::ServerError), true, -1, "0",
         NetworkFailure("The community service answered with HTTP status 500 Internal Server Error")},
        {"no zip", reply(Fault::NotZip), true, 0, kReplyWithoutDocument, {}},
        {"document in another letter case",
         reply(Fault::DocumentOtherCase),
         true,
         0,
         kReplyWithoutDocument,
         {}},
        {"document under a folder", reply(Fault::DocumentInFolder), true, 0, kReplyWithoutDocument, {}},
        {"two documents", reply(Fault::TwoDocuments), true, 0, QString::fromUtf8(later), {}},
        {"wrong archive password", reply(Fault::WrongPassword), true, 0, kReplyWithoutDocument, {}},
        {"oversized body", reply(Fault::OversizedBody), true, -1, "0",
         NetworkFailure("The reply of the community service is larger than 64 MiB")},
        {"oversized body declared", reply(Fault::OversizedDeclared), true, -1, "0",
         NetworkFailure("The reply of the community service is larger than 64 MiB")},
        {"oversized document", reply(Fault::OversizedDocument), true, -1, "0",
         NetworkFailure("The reply document of the community service is larger than 64 MiB")},
        {"redirect to another host", reply(Fault::RedirectElsewhere), true, -1, "0",
         NetworkFailure("The community service answered with HTTP status 302 Found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the texts are cleared per case. The captions pile up, so the check after the loop
        // covers the boxes of all failing cases.
        m_asks.texts.clear();
        Set(Key::PwProtection, c.pwProtection ? QStringLiteral("1") : QStringLiteral("0"));
        m_service.SetReply(QStringLiteral("VJB002A"), c.reply);
        TVSConnector connector;
        EXPECT_EQ(Post(connector), c.result);
        EXPECT_EQ(connector.AnswerText(), c.answer);
        if (c.message.isEmpty()) {
            EXPECT_THAT(m_asks.texts, IsEmpty());
        } else {
            EXPECT_THAT(m_asks.texts, ElementsAre(c.message));
        }
    }
    EXPECT_EQ(elsewhere.RequestCount(), 0);
    EXPECT_THAT(m_asks.captions, testing::Each(QStringLiteral("test_community")));
}

TEST_F(ConnectorTest, ABrokenConnectionFailsThePostWithTheNetworkMessage)
{
    // Listening and closing again yields a port that was free a moment ago and on which nobody
    // answers, so a connection to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QString reason; // empty: whatever the network layer says
    };
    const Case cases[] = {
        {"connection refused",
         [&] {
             Set(Key::Address, QStringLiteral("http://127.0.0.1:%1/msgcenter/default.asp").arg(closedPort));
         },
         {}},
        {"closed midway",
         [&] {
             loopback::Reply r = loopback::DocumentReply(kReplyDocument);
             r.fault = Fault::CloseMidway;
             m_service.SetReply(QStringLiteral("VJB002A"), r);
         },
         {}},
        {"no answer within the time",
         [&] {
             Set(Key::ReplyTimeout, QStringLiteral("1"));
             loopback::Reply r = loopback::DocumentReply(kReplyDocument);
             r.fault = Fault::NoAnswer;
             m_service.SetReply(QStringLiteral("VJB002A"), r);
         },
         "The community service did not answer within 1 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the address that the refused case replaced. It must run before arrange(), or it
        // would undo what the case sets up.
        PointAt(m_service);
        m_asks.texts.clear();
        c.arrange();
        TVSConnector connector;
        EXPECT_EQ(Post(connector), -1);
        EXPECT_EQ(connector.AnswerText(), QStringLiteral("0"));
        // An assertion, not an expectation, because the next lines index the first element.
        ASSERT_EQ(m_asks.texts.size(), 1);
        // The wording of the first two reasons comes from the network layer and may vary by
        // platform and Qt build, so only the fixed ending is compared there. The timeout text is
        // the connector's own and is compared in full.
        EXPECT_TRUE(m_asks.texts[0].endsWith(QStringLiteral(".\nPlease check your network connection.")))
            << m_asks.texts[0].toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(m_asks.texts[0], NetworkFailure(c.reason));
        }
    }
}

TEST_F(ConnectorTest, AnUntrustedCertificateFailsThePost)
{
    // Without a TLS backend the post would fail for another reason and the test would prove
    // nothing about the certificate.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QTemporaryDir keys;
    UntrustedTlsServer server(keys.path());
    ASSERT_TRUE(server.Ready());
    Set(Key::Address, QStringLiteral("https://127.0.0.1:%1/msgcenter/default.asp").arg(server.serverPort()));
    TVSConnector connector;
    // Server and connector share this thread, so the handshake can proceed only because
    // PostRequest() runs an event loop while it waits.
    EXPECT_EQ(Post(connector), -1);
    EXPECT_EQ(connector.AnswerText(), QStringLiteral("0"));
    ASSERT_EQ(m_asks.texts.size(), 1);
    EXPECT_TRUE(m_asks.texts[0].endsWith(QStringLiteral(".\nPlease check your network connection.")));
    // The post has to break off during the handshake. A count of 1 would mean the request,
    // password included, had been sent before the certificate was refused.
    EXPECT_EQ(server.requests, 0);
}

TEST_F(ConnectorTest, NothingOfARequestIsWrittenToDiskOrLogged)
{
    // Both listings are taken before the first post and compared afterwards, so files that were
    // there already do not matter.
    const QStringList programBefore = FilesIn(ProgramFolder());
    const QStringList currentBefore = FilesIn(QDir::currentPath());
    m_service.SetReply(QStringLiteral("VJB002A"), loopback::DocumentReply(kReplyDocument));
    loopback::Reply failing;
    failing.fault = Fault::ServerError;
    m_service.SetReply(QStringLiteral("VJB004A"), failing);
    {
        // The inner scope destroys the connector before the folders are compared, so files written
        // on destruction would show up too.
        TVSConnector connector;
        EXPECT_EQ(Post(connector), 0);
        EXPECT_TRUE(connector.RequestDocument().isEmpty());
        EXPECT_TRUE(connector.RequestArchive().isEmpty());
        // Has to be set again, as the first post emptied it. The second post fails with status 500
        // to show that the document is also dropped on the error path.
        connector.SetRequestDocument(kRequest);
        EXPECT_EQ(connector.PostRequest(QStringLiteral("VJB004A"), true, true), -1);
        EXPECT_TRUE(connector.RequestDocument().isEmpty());
    }
    EXPECT_EQ(m_service.RequestCount(), 2);
    EXPECT_EQ(FilesIn(ProgramFolder()), programBefore);
    EXPECT_EQ(FilesIn(QDir::currentPath()), currentBefore);
    EXPECT_FALSE(Leaked("Hammerhead#7"));
    EXPECT_FALSE(Leaked("redudido"));
}

// One connector handles one post at a time. The second call comes from a timer inside the first
// call's wait, as a click in a running window would.
TEST_F(ConnectorTest, APostWhileAnotherWaitsReturnsAtOnceWithoutTraffic)
{
    loopback::Reply slow = loopback::DocumentReply(kReplyDocument);
    // The reply takes 600 ms and the timer fires after 150 ms, which puts the second call well
    // inside the wait.
    slow.delayMs = 600;
    m_service.SetReply(QStringLiteral("VJB002A"), slow);
    TVSConnector connector;
    // Neither 0 nor -1, so the check below also fails if the timer never fired.
    int second = 99;
    bool waitingSeen = false;
    QTimer::singleShot(150, [&] {
        waitingSeen = connector.Waiting();
        second = connector.PostRequest(QStringLiteral("VRV011A"), true, true);
    });
    EXPECT_EQ(Post(connector), 0);
    EXPECT_TRUE(waitingSeen);
    EXPECT_EQ(second, -1);
    // The refused call returns -1 but, unlike a failed post, neither sets the answer to "0" nor
    // shows a message; the first post's reply arrives undisturbed.
    EXPECT_EQ(connector.AnswerText(), QString::fromUtf8(kReplyDocument));
    EXPECT_THAT(m_service.MessageNames(), ElementsAre(QStringLiteral("VJB002A")));
    EXPECT_THAT(m_asks.texts, IsEmpty());
    EXPECT_FALSE(connector.Waiting());
}

} // namespace
