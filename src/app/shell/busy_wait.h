#pragma once
// Waiting on something outside the program (the sound server while a lesson
// opens) without freezing the windows.

#include <functional>

namespace app {

// Runs `work` on a thread of its own and returns when it has returned. The
// windows keep painting and timers and posted tasks keep running meanwhile;
// the user's input (keys, clicks) is held back and delivered afterwards, so
// that nothing the user does can act on a half-done operation. A busy
// cursor shows while it waits.
void runBusyWait(const std::function<void()>& work);

}  // namespace app
