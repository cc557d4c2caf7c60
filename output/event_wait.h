// Waiting on the UI thread without freezing it: the event loop goes on
// (repaints, timers, posted calls) until a condition holds.
#pragma once

#include <functional>

// Runs the active event loop in turns of at most pollMs milliseconds until
// done() holds; eachTurn runs after every turn. Without an active loop it
// only sleeps between the looks.
void DispatchEventsUntil(const std::function<bool()>& done, int pollMs, const std::function<void()>& eachTurn = {});
