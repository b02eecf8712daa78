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
    const Case cases[] = {
        {{}, "group1:Ulvar", "", config::remote_host(), false},
        {{"--user", "g1:alice", "--pass", "pw1", "--host", "localhost", "--login"}, "g1:alice", "pw1", "localhost", true},
        {{"--host", config::host_alias().toStdString()}, "group1:Ulvar", "", "localhost", false},
        {{"--host", "Local"}, "group1:Ulvar", "", "Local", false},
        {{"--login", "yes"}, "group1:Ulvar", "", config::remote_host(), false},
        {{"--user", "--login"}, "group1:Ulvar", "", config::remote_host(), true},
        {{"--pass", "--host"}, "group1:Ulvar", "", config::remote_host(), false},
    };
    for (const Case& c : cases) {
        const StartValues values = read(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(values.user, c.user);
        EXPECT_EQ(values.password, c.password);
        EXPECT_EQ(values.host, c.host);
        EXPECT_EQ(values.login, c.login);
    }
    EXPECT_EQ(read({}, "team1:Ulvar").user, "team1:Ulvar");
}

class GameConfigTest : public vx::test::LoggedTest {};

TEST_F(GameConfigTest, ServerUrlsAndTheLocalPortFromTheEnvironment) {
    EXPECT_EQ(config::url_local(), "wss://localhost:8888/ws/chat?sessid=play");
    EXPECT_EQ(config::url_remote(), "wss://" + config::remote_host() + "/ws/chat?sessid=play");
    {
        EnvVar port("KESTRUN_LOCAL_PORT", "40123");
        EXPECT_EQ(config::url_local(), "wss://localhost:40123/ws/chat?sessid=play");
    }
    EXPECT_TRUE(at(vx::log::LEVEL_WARN).empty());
    for (const char* bad : {"0", "65536", "88a", "-1"}) {
        EnvVar port("KESTRUN_LOCAL_PORT", bad);
        EXPECT_EQ(config::local_port(), 8888) << bad;
    }
    EXPECT_EQ(at(vx::log::LEVEL_WARN).size(), 4u);
    EXPECT_EQ(at(vx::log::LEVEL_WARN).front(), "KESTRUN_LOCAL_PORT '0' is no port, using 8888");
}

TEST_F(GameConfigTest, CaFileAddsItsCertificatesAndAReportedFailureAddsNothing) {
    const qsizetype before = QSslConfiguration::defaultConfiguration().caCertificates().size();
    EXPECT_TRUE(config::add_ca_certificates());  // unset: nothing to do

    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.pem");
    {
        EnvVar ca("KESTRUN_CA_FILE", missing.toUtf8());
        EXPECT_FALSE(config::add_ca_certificates());
    }
    EXPECT_EQ(at(vx::log::LEVEL_ERROR).size(), 1u);
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates().size(), before);

    const auto cert = vx::test::TestCertificate::generate();
    ASSERT_TRUE(cert.is_valid());
    QFile pem(dir.filePath("ca.pem"));
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    pem.write(cert.certificate.toPem());
    pem.close();
    {
        EnvVar ca("KESTRUN_CA_FILE", pem.fileName().toUtf8());
        EXPECT_TRUE(config::add_ca_certificates());
    }
    EXPECT_TRUE(QSslConfiguration::defaultConfiguration().caCertificates().contains(cert.certificate));
}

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
