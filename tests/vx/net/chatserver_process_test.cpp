// The stand-alone chat server, as tests that run game processes use it, and
// the key and certificate it keeps in files across restarts.

#include "vx/net/GErrorMsg.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/net/GWebSocket.h"

#include "chatserver/TestCertificate.h"
#include "support/ChatServerProcess.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <memory>

using namespace vx::net;
using vx::test::ChatServerProcess;
using vx::test::TestCertificate;
using vx::test::wait_until;

namespace {

struct Member {
    GWebSocket socket;
    std::vector<std::unique_ptr<GAbstractMessage>> received;
    int disconnections = 0;

    Member() {
        socket.listener_json += [this](const QJsonObject& obj) {
            if (auto message = GAbstractMessage::create_from_json(obj)) {
                received.push_back(std::move(message));
            }
        };
        socket.listener_disconnected += [this] { ++disconnections; };
    }

    bool has(const char* type, const char* subType) const {
        for (const auto& message : received) {
            if (message->type == type && message->subType == subType) {
                return true;
            }
        }
        return false;
    }

    bool join(const QUrl& url, const QString& user) {
        socket.open(url);
        if (!wait_until([this] { return socket.is_connected(); }, 4000)) {
            return false;
        }
        GLogin login;
        login.from = user;
        login.to = "+";
        login.send(socket);
        return wait_until([this] { return has("CHAT", "welcome"); }, 4000);
    }
};

QUrl chat_url(quint16 port, const QString& host = QStringLiteral("localhost")) {
    return QUrl(QStringLiteral("wss://%1:%2/ws/chat?sessid=play").arg(host).arg(port));
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

/// Whether a member that trusts only the certificate of `certPath` logs in
/// on `port` of `host`: the server serves that certificate with its key,
/// and the certificate names `host`.
bool serves(quint16 port, const QString& certPath, const QString& host = QStringLiteral("localhost")) {
    Member member;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromData(read_file(certPath), QSsl::Pem));
    member.socket.setSslConfiguration(tls);
    return member.join(chat_url(port, host), "group1:A");
}

/// A file as the test saw it: content and modification time to the
/// file system's precision.
struct FileState {
    bool exists = false;
    QByteArray content;
    std::filesystem::file_time_type modified;

    static FileState of(const QString& path) {
        FileState state;
        std::error_code error;
        state.modified = std::filesystem::last_write_time(path.toStdString(), error);
        state.exists = !error;
        state.content = read_file(path);
        return state;
    }

    bool operator==(const FileState& other) const {
        return exists == other.exists && content == other.content && modified == other.modified;
    }
};

/// A folder for the server's files, with the arguments that name them.
class ServerFiles {
public:
    QString cert() const { return dir.filePath("server.pem"); }
    QString key() const { return cert() + ".key"; }
    QStringList args(quint16 port, const QStringList& more = {}) const {
        return QStringList{"--port", QString::number(port), "--cert-out", cert()} + more;
    }
    std::pair<FileState, FileState> state() const { return {FileState::of(cert()), FileState::of(key())}; }

private:
    QTemporaryDir dir;
};

}  // namespace

TEST(ChatServerProcess, TwoMembersPlayThroughTheStandAloneServer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString certPath = dir.filePath("server.pem");
    ChatServerProcess server(VX_CHATSERVER_EXE, {"--port", "0", "--cert-out", certPath});
    const quint16 port = server.port();
    ASSERT_GT(port, 0) << server.errors().constData();

    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certPath);
    ASSERT_EQ(certs.size(), 1);
    vx::test::TestCertificate::trust(certs.front());

    const QUrl url = chat_url(port);
    Member a, b;
    ASSERT_TRUE(a.join(url, "group1:A"));
    ASSERT_TRUE(b.join(url, "group1:B"));
    ASSERT_TRUE(wait_until([&] { return a.has("CHAT", "join"); }, 4000));

    GPlay play = GPlay::from_args("group1:B", "#", "brelk");
    play.set_stop();
    play.send(b.socket);
    ASSERT_TRUE(wait_until([&] { return a.has("PLAY", ""); }, 4000));

    server.stop();
    ASSERT_TRUE(wait_until([&] { return a.disconnections == 1 && b.disconnections == 1; }, 4000));
}

TEST(ChatServerProcess, RefusedLoginsAndOversizedMessagesAreOneLineEachOnStandardError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString certPath = dir.filePath("server.pem");
    ChatServerProcess server(VX_CHATSERVER_EXE, {"--port", "0", "--cert-out", certPath});
    ASSERT_GT(server.port(), 0) << server.errors().constData();
    vx::test::TestCertificate::trust(QSslCertificate::fromPath(certPath).front());

    const QUrl url = chat_url(server.port());
    Member a, eve;
    ASSERT_TRUE(a.join(url, "group1:A"));
    ASSERT_TRUE(eve.join(url, "group1:eve"));
    Member impostor;
    impostor.socket.open(url);
    ASSERT_TRUE(wait_until([&] { return impostor.socket.is_connected(); }, 4000));
    GLogin login;
    login.from = "group1:A";
    login.to = "+";
    login.send(impostor.socket);
    ASSERT_TRUE(wait_until([&] { return impostor.has("ERROR", ""); }, 4000));

    GPlay play = GPlay::from_args("group1:eve", "#", "brelk");
    play.payload = QJsonObject{{"cmd", "stop"}, {"pad", QString(1024 * 1024, u'x')}};
    play.send(eve.socket);
    ASSERT_TRUE(wait_until([&] { return eve.disconnections == 1; }, 4000));
    ASSERT_TRUE(wait_until([&] { return a.has("CHAT", "bye"); }, 4000));
    EXPECT_FALSE(a.has("PLAY", ""));
    EXPECT_EQ(eve.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    server.stop();
    const QList<QByteArray> lines = server.errors().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << server.errors().constData();
    EXPECT_EQ(lines[0], "chatserver: login of 'group1:A' refused: 'group1:A' is logged in already");
    EXPECT_TRUE(lines[1].startsWith("chatserver: 'group1:eve' disconnected with close code 1009 (too much data): "))
        << lines[1].constData();
}

TEST(ChatServerProcess, RefusedNamesAreShownEscapedOnOneLineEach) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString certPath = dir.filePath("server.pem");
    ChatServerProcess server(VX_CHATSERVER_EXE, {"--port", "0", "--cert-out", certPath});
    ASSERT_GT(server.port(), 0) << server.errors().constData();
    vx::test::TestCertificate::trust(QSslCertificate::fromPath(certPath).front());
    Member eve;
    eve.socket.open(chat_url(server.port()));
    ASSERT_TRUE(wait_until([&] { return eve.socket.is_connected(); }, 4000));

    // A name that would forge a line of its own, and one that looks like another.
    const struct {
        QString name;
        QString shown;
        const char* why;
    } refused[] = {
        {QString::fromUtf8("g1:eve\nchatserver: login of 'g1:bob' refused\r\u202Eevil\u2028"),
         R"(g1:eve\u{000A}chatserver: login of 'g1:bob' refused\u{000D}\u{202E}evil\u{2028})", "is not group:name"},
        {QString::fromUtf8("g1:\u200Bbob\t"), R"(g1:\u{200B}bob\u{0009})",
         "holds U+200B ZERO WIDTH SPACE, which no name may hold"},
    };
    QByteArray expected;
    for (const auto& r : refused) {
        SCOPED_TRACE(r.shown.toStdString());
        const size_t count = eve.received.size();
        GLogin login;
        login.from = r.name;
        login.to = "+";
        login.send(eve.socket);
        ASSERT_TRUE(wait_until([&] { return eve.received.size() == count + 1; }, 4000));
        const QString why = QString("'%1' %2").arg(r.shown, r.why);
        const auto* error = dynamic_cast<const GErrorMsg*>(eve.received.back().get());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text.toStdString(), ("login refused: " + why).toStdString());
        expected += QString("chatserver: login of '%1' refused: %2\n").arg(r.shown, why).toUtf8();
    }

    server.stop();
    EXPECT_EQ(server.errors().toStdString(), expected.toStdString());
}

TEST(ChatServerProcess, ARestartServesThePairItWroteAtItsFirstStart) {
    ServerFiles files;
    auto first = std::make_unique<ChatServerProcess>(VX_CHATSERVER_EXE, files.args(0));
    const quint16 port = first->port();
    ASSERT_GT(port, 0) << first->errors().constData();
    QString problem;
    EXPECT_TRUE(TestCertificate::load(files.cert(), files.key(), &problem).is_valid()) << problem.toStdString();
    EXPECT_EQ(QFile::permissions(files.key()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(serves(port, files.cert()));
    const auto written = files.state();
    first.reset();

    ChatServerProcess second(VX_CHATSERVER_EXE, files.args(port));
    ASSERT_EQ(second.port(), port) << second.errors().constData();
    EXPECT_TRUE(files.state() == written);
    EXPECT_TRUE(serves(port, files.cert()));
    EXPECT_TRUE(second.errors().isEmpty()) << second.errors().constData();
}

TEST(ChatServerProcess, DamagedOrMismatchedFilesAreReportedAndReplacedByANewPair) {
    const TestCertificate mine = TestCertificate::generate();
    const TestCertificate other = TestCertificate::generate();
    ASSERT_TRUE(mine.is_valid() && other.is_valid());
    struct Case {
        const char* what;
        std::function<void(const ServerFiles&)> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"key damaged",
         [&](const ServerFiles& f) {
             write_file(f.cert(), mine.certificate.toPem());
             write_file(f.key(), "-----BEGIN PRIVATE KEY-----\nbroken\n");
         },
         "holds no PEM private key"},
        {"key of another pair",
         [&](const ServerFiles& f) {
             write_file(f.cert(), mine.certificate.toPem());
             write_file(f.key(), other.key.toPem());
         },
         "is not the key of the certificate in"},
        {"key missing", [&](const ServerFiles& f) { write_file(f.cert(), mine.certificate.toPem()); }, "is missing"},
        {"certificate damaged",
         [&](const ServerFiles& f) {
             write_file(f.cert(), "not a certificate");
             write_file(f.key(), mine.key.toPem());
         },
         "holds no PEM certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerFiles files;
        c.prepare(files);
        ChatServerProcess server(VX_CHATSERVER_EXE, files.args(0));
        ASSERT_GT(server.port(), 0) << server.errors().constData();
        const QByteArray errors = server.errors();
        EXPECT_TRUE(errors.contains(c.message)) << errors.constData();
        EXPECT_TRUE(errors.contains("making a new key and certificate")) << errors.constData();
        QString problem;
        const TestCertificate made = TestCertificate::load(files.cert(), files.key(), &problem);
        ASSERT_TRUE(made.is_valid()) << problem.toStdString();
        EXPECT_NE(made.certificate, mine.certificate);
        EXPECT_TRUE(serves(server.port(), files.cert()));
    }
}

TEST(ChatServerProcess, AServerThatCannotListenLeavesTheFilesAsTheyWere) {
    ChatServerProcess running(VX_CHATSERVER_EXE, {"--port", "0"});
    ASSERT_GT(running.port(), 0) << running.errors().constData();
    const TestCertificate pair = TestCertificate::generate();
    ASSERT_TRUE(pair.is_valid());
    struct Case {
        const char* what;
        std::function<void(const ServerFiles&)> prepare;
    };
    const Case cases[] = {
        {"a usable pair", [&](const ServerFiles& f) { ASSERT_TRUE(pair.save(f.cert(), f.key())); }},
        {"a damaged key",
         [&](const ServerFiles& f) {
             ASSERT_TRUE(pair.save(f.cert(), f.key()));
             write_file(f.key(), "broken");
         }},
        {"no files", [](const ServerFiles&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerFiles files;
        c.prepare(files);
        const auto before = files.state();
        ChatServerProcess blocked(VX_CHATSERVER_EXE, files.args(running.port()));
        EXPECT_EQ(blocked.port(), 0);
        EXPECT_EQ(blocked.exit_code(), 1);
        EXPECT_TRUE(blocked.errors().contains("cannot listen on port")) << blocked.errors().constData();
        EXPECT_TRUE(files.state() == before);
    }
}

// A server for a LAN, tried on a second loopback address: it listens where it
// is told, and its certificate names the address the players use.
TEST(ChatServerProcess, ListensOnTheAddressItIsToldWithACertificateForIt) {
    ServerFiles files;
    const QStringList lan{"--listen", "127.0.0.2", "--cert-host", "127.0.0.2"};
    auto server = std::make_unique<ChatServerProcess>(VX_CHATSERVER_EXE, files.args(0, lan));
    const quint16 port = server->port();
    ASSERT_GT(port, 0) << server->errors().constData();
    QString problem;
    const TestCertificate made = TestCertificate::load(files.cert(), files.key(), &problem, "127.0.0.2");
    ASSERT_TRUE(made.is_valid()) << problem.toStdString();
    for (const char* host : {"localhost", "127.0.0.1", "127.0.0.2"}) {
        EXPECT_TRUE(TestCertificate::names(made.certificate, host)) << host;
    }
    EXPECT_FALSE(TestCertificate::names(made.certificate, "127.0.0.3"));
    EXPECT_TRUE(serves(port, files.cert(), "127.0.0.2"));
    const auto written = files.state();
    server.reset();

    // The same name again: the kept pair serves.
    server = std::make_unique<ChatServerProcess>(VX_CHATSERVER_EXE, files.args(port, lan));
    ASSERT_EQ(server->port(), port) << server->errors().constData();
    EXPECT_TRUE(files.state() == written);
    EXPECT_TRUE(server->errors().isEmpty()) << server->errors().constData();
    server.reset();

    // Another name: the kept certificate does not name it and is replaced.
    server = std::make_unique<ChatServerProcess>(
        VX_CHATSERVER_EXE, files.args(port, {"--listen", "127.0.0.2", "--cert-host", "Game-Box.test"}));
    ASSERT_EQ(server->port(), port) << server->errors().constData();
    const QByteArray errors = server->errors();
    EXPECT_TRUE(errors.contains("is not for Game-Box.test; making a new key and certificate")) << errors.constData();
    const TestCertificate renamed = TestCertificate::load(files.cert(), files.key(), &problem, "game-box.test");
    ASSERT_TRUE(renamed.is_valid()) << problem.toStdString();
    EXPECT_FALSE(TestCertificate::names(renamed.certificate, "127.0.0.2"));
    // A member that reaches it by an address the certificate does not name
    // is refused.
    EXPECT_FALSE(serves(port, files.cert(), "127.0.0.2"));
    const auto renamedFiles = files.state();
    server.reset();

    // The name with its trailing dot is the same name: the kept pair serves.
    server = std::make_unique<ChatServerProcess>(
        VX_CHATSERVER_EXE, files.args(port, {"--listen", "127.0.0.2", "--cert-host", "Game-Box.test."}));
    ASSERT_EQ(server->port(), port) << server->errors().constData();
    EXPECT_TRUE(server->errors().isEmpty()) << server->errors().constData();
    EXPECT_TRUE(files.state() == renamedFiles);
}

TEST(ChatServerProcess, ABadListenAddressOrCertificateHostIsRefusedAtStart) {
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{"--listen", "game-box"}, "chatserver: bad listen address 'game-box'"},
        {{"--listen", "127.0.0.1:8888"}, "chatserver: bad listen address '127.0.0.1:8888'"},
        {{"--cert-host", "a,IP:10.0.0.1"}, "chatserver: bad certificate host 'a,IP:10.0.0.1'"},
        {{"--cert-host", ""}, "chatserver: bad certificate host ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ServerFiles files;
        ChatServerProcess server(VX_CHATSERVER_EXE, files.args(0, c.args));
        EXPECT_EQ(server.exit_code(), 2);
        EXPECT_EQ(server.errors().trimmed().toStdString(), c.message);
        EXPECT_FALSE(QFile::exists(files.cert()));
    }
}
