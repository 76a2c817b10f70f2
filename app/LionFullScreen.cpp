/*
 * Gives the full-screen permission call a body that does nothing.
 */
#include "app/LionFullScreen.h"

namespace LionFullScreen {
void FullScreenAllowed(QWidget *, bool) {}
} // namespace LionFullScreen
