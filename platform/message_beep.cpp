// Warning beep with its test recorder. UI thread only.
#include "message_beep.h"

#include <wx/utils.h>

namespace {
BeepRecorder* g_recorder = nullptr;
}

BeepRecorder::BeepRecorder() : m_previous(g_recorder) { g_recorder = this; }

BeepRecorder::~BeepRecorder() { g_recorder = m_previous; }

void MessageBeep(unsigned flags) {
    if (g_recorder) {
        g_recorder->Record(flags);
        return;
    }
    wxBell();
}
