// The yardstick for the application's start-up: the least a Qt Widgets program does to show
// a window. Prints the monotonic clock when its window is shown, that is painted, and its
// peak memory then, and quits.
#include "benchmarks/FirstPaint.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstPaint firstPaint;
    QWidget window;
    window.resize(640, 480);
    window.show();
    return app.exec();
}
