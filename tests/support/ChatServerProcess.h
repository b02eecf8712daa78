#pragma once
// The stand-alone chat server (tests/support/chatserver) as a child process
// of a test, on 127.0.0.1, for tests of its files and of clients that outlive
// one run of it. Waits block: nothing of the test's event loop runs meanwhile.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vx::test {

class ChatServerProcess {
public:
    /// Starts `exe` with `args` and waits until it prints its first line
    /// ("listening <port>") or ends.
    ChatServerProcess(const QString& exe, const QStringList& args, int timeoutMs = 20000) {
        process.start(exe, args);
        QDeadlineTimer deadline(timeoutMs);
        while (!banner.contains('\n') && process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            banner += process.readAllStandardOutput();
        }
        banner += process.readAllStandardOutput();
    }

    ~ChatServerProcess() { stop(); }

    ChatServerProcess(const ChatServerProcess&) = delete;
    ChatServerProcess& operator=(const ChatServerProcess&) = delete;

    /// The port it listens on; 0 when it does not listen.
    quint16 port() const {
        return banner.startsWith("listening ") ? static_cast<quint16>(banner.mid(10).trimmed().toUInt()) : 0;
    }

    /// Its process id; 0 when it does not run.
    qint64 pid() const { return process.processId(); }

    /// Terminates it as a user would and waits for its end.
    void stop() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10000)) {
                process.kill();
                process.waitForFinished(10000);
            }
        }
    }

    /// Waits for it to end by itself: its exit code, -1 when it crashed or
    /// still runs.
    int exit_code(int timeoutMs = 20000) {
        if (!process.waitForFinished(timeoutMs) && process.state() != QProcess::NotRunning) {
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    /// What it wrote to standard error so far.
    QByteArray errors() {
        errorOutput += process.readAllStandardError();
        return errorOutput;
    }

private:
    QProcess process;
    QByteArray banner;
    QByteArray errorOutput;
};

}  // namespace vx::test
