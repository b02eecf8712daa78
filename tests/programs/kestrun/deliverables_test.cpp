// The two deliverables as processes: each starts offscreen with a private
// settings folder, shows its window and quits cleanly on SIGTERM; two of
// them log in to the stand-alone chat server, meet and quit while connected.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace {

constexpr int kWaitMs = 15000;

/// A process of the test with its output (both channels) collected.
class Program {
public:
    Program(const QString& path, const QStringList& args, const QProcessEnvironment& env) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setProcessEnvironment(env);
        // The log's console lines are block-buffered into a pipe; line
        // buffering lets the test read each line when it is written.
        process.start("stdbuf", QStringList{"-oL", path} + args);
    }

    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kWaitMs);
        }
    }

    /// Reads output until it contains `text`.
    bool wait_for(const QByteArray& text) {
        QDeadlineTimer deadline(kWaitMs);
        while (!output.contains(text)) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
                output += process.readAll();
                return output.contains(text);
            }
            process.waitForReadyRead(100);
            output += process.readAll();
        }
        return true;
    }

    /// Asks the process to quit as a desktop session would; its exit code.
    int quit() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(kWaitMs)) {
            return -1;
        }
        output += process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QProcess process;
    QByteArray output;
};

QProcessEnvironment game_env(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.path());
    return env;
}

bool settings_hold_window(const QTemporaryDir& home) {
    QDir dir(home.path());
    for (const QString& folder : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& name : QDir(dir.filePath(folder)).entryList(QDir::Files)) {
            QFile file(QDir(dir.filePath(folder)).filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("DurIdud2_0")) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST(DeliverablesTest, EachStartsShowsItsWindowAndQuitsCleanly) {
    const std::pair<const char*, const char*> deliverables[] = {{KESTRUN_EXE, "user 'group1:Ulvar'"},
                                                                {KESTRUN_CONSOLE_EXE, "user 'team1:Ulvar'"}};
    for (const auto& [path, userLine] : deliverables) {
        SCOPED_TRACE(path);
        QTemporaryDir home;
        Program game(path, {}, game_env(home));
        ASSERT_TRUE(game.wait_for(userLine)) << game.output.toStdString();
        ASSERT_TRUE(game.wait_for("WIN ACTIVATED:"))
            << game.output.toStdString();
        EXPECT_EQ(game.quit(), 0) << game.output.toStdString();
        EXPECT_TRUE(settings_hold_window(home));
        EXPECT_FALSE(game.output.contains("Window::try_connect_via_cmd"));
    }
}

TEST(DeliverablesTest, SettingsThatCannotBeWrittenAreReportedAlsoAtQuit) {
    // The settings folder's path is taken by a file: no user, root included,
    // can write the store there.
    QTemporaryDir home;
    QFile blocker(home.filePath("kestrun.example"));
    ASSERT_TRUE(blocker.open(QFile::WriteOnly));
    blocker.close();
    Program game(KESTRUN_EXE, {}, game_env(home));
    ASSERT_TRUE(game.wait_for("WIN ACTIVATED:")) << game.output.toStdString();
    const QByteArray error = "error in settings file '" + home.filePath("kestrun.example/kestrun.conf").toUtf8() +
                             "': access error";
    // The store's first write waits for the window's first frame.
    ASSERT_TRUE(game.wait_for(error)) << game.output.toStdString();
    const qsizetype atStart = game.output.count(error);
    EXPECT_EQ(game.quit(), 0) << game.output.toStdString();
    EXPECT_GT(game.output.count(error), atStart) << "the window's last settings went unreported";
}

TEST(DeliverablesTest, TwoProcessesMeetOnTheServerAndQuitWhileConnected) {
    QTemporaryDir dir;
    const QString certFile = dir.filePath("server.pem");
    Program server(CHATSERVER_EXE, {"--port", "0", "--cert-out", certFile}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(server.wait_for("\n")) << server.output.toStdString();
    const QByteArray port = server.output.trimmed().split(' ').last();

    QTemporaryDir homeAlice;
    QTemporaryDir homeBob;
    QProcessEnvironment envAlice = game_env(homeAlice);
    QProcessEnvironment envBob = game_env(homeBob);
    for (QProcessEnvironment* env : {&envAlice, &envBob}) {
        env->insert("KESTRUN_CA_FILE", certFile);
        env->insert("KESTRUN_LOCAL_PORT", QString::fromLatin1(port));
    }
    Program alice(KESTRUN_EXE, {"--user", "g1:alice", "--pass", "pw-a", "--host", "localhost", "--login"}, envAlice);
    ASSERT_TRUE(alice.wait_for("WELCOME: 'g1:alice'")) << alice.output.toStdString();
    Program bob(KESTRUN_CONSOLE_EXE, {"--user", "g1:bob", "--host", "localhost", "--login"}, envBob);
    ASSERT_TRUE(bob.wait_for("WELCOME: 'g1:")) << bob.output.toStdString();

    EXPECT_TRUE(alice.wait_for("Window::on_login_friend")) << alice.output.toStdString();
    EXPECT_TRUE(bob.wait_for(R"("cmd":"orientation")")) << bob.output.toStdString();
    EXPECT_TRUE(bob.wait_for("STATE CHANGED, states {CONNECTED1 | CONNECTED2}"));

    EXPECT_EQ(bob.quit(), 0) << bob.output.toStdString();
    EXPECT_TRUE(alice.wait_for("BYE")) << alice.output.toStdString();
    EXPECT_EQ(alice.quit(), 0) << alice.output.toStdString();
    EXPECT_FALSE(alice.output.contains("pw-a"));
}
