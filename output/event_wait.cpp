// Waiting on the UI thread with the event loop running.
#include "event_wait.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

void DispatchEventsUntil(const std::function<bool()>& done, int pollMs, const std::function<void()>& eachTurn) {
    while (!done()) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            loop->DispatchTimeout(pollMs);
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
        } else {
            wxMilliSleep(pollMs);
        }
        if (eachTurn) eachTurn();
    }
}
