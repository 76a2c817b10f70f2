#pragma once
// Full-screen permission of a window: accepted and ignored, this desktop offers nothing
// to switch on.
class QWidget;

namespace LionFullScreen {
void FullScreenAllowed(QWidget *window, bool allowed);
} // namespace LionFullScreen
