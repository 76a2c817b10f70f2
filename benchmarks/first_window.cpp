// The application as it starts, which prints when its first window is painted and its peak
// memory then, and quits: the other side of the start-up comparison with bare_window.
#include "app/StartUp.h"
#include "benchmarks/FirstPaint.h"

namespace {
void reportFirstPaint()
{
    new FirstPaint; // lives until the report ends the process
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(reportFirstPaint)

int main(int argc, char **argv)
{
    return Velantoris::Main(argc, argv);
}
