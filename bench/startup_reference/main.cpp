// The reference of the start-up figure: the least a Qt Widgets program does to
// show one 800 x 400 window. It marks its first paint on standard output with
// the game's stamp of the time of day, so one script reads both.

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

class Field : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!painted) {
            painted = true;
            const auto now = std::chrono::system_clock::now();
            const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
            const long long micros =
                std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
            std::tm local{};
            localtime_r(&seconds, &local);
            char stamp[16];
            std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
            std::printf("[%s,%06lld] FIRST PAINT\n", stamp, micros);
            std::fflush(stdout);
        }
    }

private:
    bool painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Field field;
    field.resize(800, 400);
    field.show();
    return QApplication::exec();
}
