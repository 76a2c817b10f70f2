#pragma once
// When a started program's first window is shown, that is painted: once the first paint
// event of a window has been handled and what it drew flushed, the program prints the
// monotonic clock and its peak memory so far ("nanoseconds kilobytes") and quits. Shared by
// the bare Qt window and the application's child, so that both are measured alike.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            qApp->removeEventFilter(this);
            // Runs once the paint under way and its flush are done.
            QTimer::singleShot(0, qApp, &FirstPaint::report);
        }
        return false;
    }

private:
    static void report()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        QFile status(QStringLiteral("/proc/self/status"));
        QByteArray peak;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    peak = line.mid(6).trimmed().split(' ').value(0);
            }
        }
        std::printf("%lld %s\n", static_cast<long long>(ts.tv_sec) * 1000000000 + ts.tv_nsec, peak.constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }
};
