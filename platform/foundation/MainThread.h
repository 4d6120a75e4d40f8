#pragma once
// Reaching the main thread (the one running Qt's event loop and every window) from worker threads.
#include <functional>

namespace foundation {

// True on the application's main thread (and when no application object exists yet).
bool isMainThread();

// Runs `work` on the main thread and returns when it has run. On the main thread it runs at once,
// since waiting for the event loop there would wait forever. The main thread must not itself be
// waiting for the calling worker.
void performOnMainThreadAndWait(std::function<void()> work);

// Queues `work` to run on the main thread's event loop later, and returns at once (also when called
// on the main thread).
void performOnMainThread(std::function<void()> work);

}  // namespace foundation
