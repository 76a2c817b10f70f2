#pragma once
// The system beep. Every beep of the application goes through Beep(), which also counts
// it, so that a test can see how many beeps an action gave.
namespace SystemBeep {

void Beep();

// Beeps since the start of the process or the last resetCount().
int count();
void resetCount();

} // namespace SystemBeep
