// Start-up options, the game's server settings and the private CA file.

#include "kestrun/v5/GameConfig.h"
#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/StartValues.h"

#include "chatserver/TestCertificate.h"
#include "support/Argv.h"
#include "support/LoggedTest.h"

#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QFile>

using namespace kestrun::v5;

namespace {

// Parses the list as a command line through GArgv and reads the start values, with defaultUser
// standing in when no --user is given.
StartValues read(std::vector<std::string> arguments, const char* defaultUser = "group1:Ulvar") {
    vx::test::Argv args(std::move(arguments));
    vx::store::GArgv argv;
    argv.set_arguments(args.argc(), args.argv());
    argv.parse();
    return StartValues::read(argv, defaultUser);
}

/// Sets an environment variable for one scope.
class EnvVar {
public:
    // Sets the variable at construction and unsets it at destruction; only the name pointer is
    // kept, so the name must outlive the object, as the literals here do.
    EnvVar(const char* name, const QByteArray& value) : name(name) { qputenv(name, value); }
    ~EnvVar() { qunsetenv(name); }

private:
    const char* name;
};

}  // namespace

class StartValuesTest : public vx::test::LoggedTest {};

TEST_F(StartValuesTest, OptionTable) {
    struct Case {
        std::vector<std::string> args;
        const char* user;
        const char* password;
        QString host;
        bool login;
    };
    // What the table expects: the host alias reads as localhost, and other hosts, with or without
    // a port, pass unchanged. "--login yes" leaves login false. An option followed by another
    // option gets no value, so "--user --login" keeps the default user yet logs in.
    const Case cases[] = {
        {{}, "group1:Ulvar", "", "", false},
        {{"--user", "g1:alice", "--pass", "pw1", "--host", "localhost", "--login"}, "g1:alice", "pw1", "localhost", true},
        {{"--host", config::host_alias().toStdString()}, "group1:Ulvar", "", "localhost", false},
        {{"--host", "Local"}, "group1:Ulvar", "", "Local", false},
        {{"--host", "192.168.1.20:8888"}, "group1:Ulvar", "", "192.168.1.20:8888", false},
        {{"--login", "yes"}, "group1:Ulvar", "", "", false},
        {{"--user", "--login"}, "group1:Ulvar", "", "", true},
        {{"--pass", "--host"}, "group1:Ulvar", "", "", false},
    };
    for (const Case& c : cases) {
        const StartValues values = read(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(values.user, c.user);
        EXPECT_EQ(values.password, c.password);
        EXPECT_EQ(values.host, c.host);
        EXPECT_EQ(values.login, c.login);
    }
    // The default user is the one passed in, not a fixed one.
    EXPECT_EQ(read({}, "team1:Ulvar").user, "team1:Ulvar");
}

class GameConfigTest : public vx::test::LoggedTest {};

TEST_F(GameConfigTest, ServerUrlsAndTheLocalPortFromTheEnvironment) {
    // Without the variable, the local port is 8888.
    EXPECT_EQ(config::url_local(), "wss://localhost:8888/ws/chat?sessid=play");
    EXPECT_EQ(config::url_remote(), "wss://" + config::remote_host() + "/ws/chat?sessid=play");
    {
        EnvVar port("KESTRUN_LOCAL_PORT", "40123");
        EXPECT_EQ(config::url_local(), "wss://localhost:40123/ws/chat?sessid=play");
    }
    // A valid port such as 40123 warns nothing.
    EXPECT_TRUE(at(vx::log::LEVEL_WARN).empty());
    // A port out of range (0, 65536), not a number (88a) or negative (-1) falls back to 8888 with
    // one warning each, four in all.
    for (const char* bad : {"0", "65536", "88a", "-1"}) {
        EnvVar port("KESTRUN_LOCAL_PORT", bad);
        EXPECT_EQ(config::local_port(), 8888) << bad;
    }
    EXPECT_EQ(at(vx::log::LEVEL_WARN).size(), 4u);
    EXPECT_EQ(at(vx::log::LEVEL_WARN).front(), "KESTRUN_LOCAL_PORT '0' is no port, using 8888");
}

TEST_F(GameConfigTest, RemoteServerFromTheEnvironmentOrBuiltIn) {
    EXPECT_EQ(config::remote_server().url(), config::url_remote());
    EXPECT_EQ(config::remote_server().shown, config::remote_host());
    {
        // The host taken from the variable is lowercased both in the URL and in what is shown.
        EnvVar host("KESTRUN_REMOTE_HOST", "Game-Box.lan:9000");
        EXPECT_EQ(config::remote_server().url(), "wss://game-box.lan:9000/ws/chat?sessid=play");
        EXPECT_EQ(config::remote_server().shown, "game-box.lan:9000");
    }
    {
        // An empty value counts as unset.
        EnvVar host("KESTRUN_REMOTE_HOST", "");
        EXPECT_EQ(config::remote_server().shown, config::remote_host());
    }
    // This one is held to the end of the test; a host with a space gives an error text instead of
    // a server.
    EnvVar host("KESTRUN_REMOTE_HOST", "game box");
    EXPECT_EQ(config::remote_server().error, "KESTRUN_REMOTE_HOST 'game box': white space inside");
}

// The CA file as a player's server changes it between connection attempts:
// each call trusts what the file holds now, on top of the system's CAs, and
// logs only when that changed.
TEST_F(GameConfigTest, CaFileIsReadAtEveryAttemptAndLoggedWhenItChanged) {
    const QSslConfiguration plain = QSslConfiguration::defaultConfiguration();
    EXPECT_EQ(config::tls_configuration().caCertificates(), plain.caCertificates());  // unset
    // Naming CAs turns off Qt's own lookup of the system's: they must be named too.
    const QList<QSslCertificate> base =
        plain.caCertificates().isEmpty() ? QSslConfiguration::systemCaCertificates() : plain.caCertificates();

    const auto first = vx::test::TestCertificate::generate();
    const auto second = vx::test::TestCertificate::generate();
    ASSERT_TRUE(first.is_valid() && second.is_valid());
    QTemporaryDir dir;
    const QString path = dir.filePath("ca.pem");
    // Opening write-only truncates the file, so each write replaces its content.
    const auto write = [&](const QByteArray& content) {
        QFile pem(path);
        ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
        pem.write(content);
    };
    EnvVar ca("KESTRUN_CA_FILE", path.toUtf8());
    const std::string trusting = "trusting the CA certificates of '" + path.toStdString() + "'";
    const std::string none = "KESTRUN_CA_FILE '" + path.toStdString() + "' holds no PEM certificate";

    struct Step {
        const char* what;
        QByteArray content;  // null: no file
        QList<QSslCertificate> added;
        std::vector<std::string> info;
        std::vector<std::string> errors;
    };
    // The log is never cleared here, so info and error lines pile up over the steps. The missing
    // file logs one error that the second miss does not repeat. A written file logs one trusting
    // line that the unchanged file does not repeat, and the new certificate logs a second. The
    // damaged file logs a second error. A step that adds no certificate expects the plain default
    // list.
    const Step steps[] = {
        {"missing", QByteArray(), {}, {}, {none}},
        {"still missing", QByteArray(), {}, {}, {none}},
        {"written", first.certificate.toPem(), {first.certificate}, {trusting}, {none}},
        {"unchanged", first.certificate.toPem(), {first.certificate}, {trusting}, {none}},
        {"a new certificate", second.certificate.toPem(), {second.certificate}, {trusting, trusting}, {none}},
        {"damaged", "-----BEGIN CERTIFICATE-----\nbroken\n", {}, {trusting, trusting}, {none, none}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // QByteArray() is null and stands for no file; the damaged content is not null.
        if (step.content.isNull()) {
            QFile::remove(path);
        } else {
            write(step.content);
        }
        const QList<QSslCertificate> trusted = config::tls_configuration().caCertificates();
        // The added certificates come after base, in that order.
        EXPECT_EQ(trusted, step.added.isEmpty() ? plain.caCertificates() : base + step.added);
        EXPECT_EQ(at(vx::log::LEVEL_INFO), step.info);
        EXPECT_EQ(at(vx::log::LEVEL_ERROR), step.errors);
    }
    // The process-wide default stays as it was: only the one socket trusts the file.
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates(), plain.caCertificates());
}

// The invitation shows the name without its group but the full login. Both hints end in the same
// suffix. The waiting page takes user, host, group and password in that order.
TEST(InfoTextsTest, InvitationAndHintsAreFilledInOrder) {
    Player me;
    me.name = "g1:alice";
    const QString invitation = texts::invitation(me);
    EXPECT_TRUE(invitation.startsWith("Hello 'alice'  !\nYou are online as 'g1:alice'\n \nWaiting"));
    EXPECT_TRUE(invitation.contains("the login would be: 'g1:Velmo'\n\n"));
    EXPECT_TRUE(invitation.endsWith("-Right side with Ctrl + arrow keys"));

    const QString suffix = "\n\nSee this massage after loading game again ?";
    EXPECT_TRUE(texts::offline_hint(false).endsWith("Press [Space Bar] to start" + suffix));
    EXPECT_TRUE(texts::offline_hint(true).endsWith("- Touch and drag on the right side\n" + suffix));

    EXPECT_EQ(texts::waiting_page("alice", "localhost", "g1", "pw1"),
              "Hello alice!\n\nYou are online.\n\nYour friend can join at:\nlocalhost\n\nLogin:\n"
              "  username: any name ( not 'alice')\n  group: g1\n  password: pw1\n\n"
              "This dialog will be closed automatically\nwhen someone joins your group\n\nWaiting...");
}
