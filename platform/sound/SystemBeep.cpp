/*
 * Counts each beep in one process-wide counter before asking Qt to sound it.
 */
#include "platform/sound/SystemBeep.h"

#include <QApplication>

namespace SystemBeep {
namespace {
int &beeps()
{
    static int n = 0;
    return n;
}
} // namespace

void Beep()
{
    ++beeps();
    QApplication::beep();
}

int count()
{
    return beeps();
}

void resetCount()
{
    beeps() = 0;
}

} // namespace SystemBeep
