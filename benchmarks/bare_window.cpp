// The yardstick for the application's start-up: the least a Qt Widgets program does to show
// a window. Prints the monotonic clock when its window is shown and its peak memory then,
// and quits.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, &app, [] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        QByteArray peak;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0);
        }
        std::printf("%lld %s\n", static_cast<long long>(ts.tv_sec) * 1000000000 + ts.tv_nsec, peak.constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
