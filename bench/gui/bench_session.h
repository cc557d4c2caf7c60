// Opening a document for an editor figure: the figures time commands on a
// settled editor, never the start-up work still going on behind them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/gdicmn.h>

class EditorSession;
class wxWindow;

// A menu command as the main frame gives it.
void RunMenuCommand(EditorSession& s, int id);
// A mouse event as the canvas receives it from the toolkit (client pixels).
void SendCanvasMouse(wxWindow* canvas, wxEventType type, const wxPoint& at, bool leftDown);

// Runs measure in sessions processes of their own, one after the other, and
// gives back all their values in turn; empty when one failed. One session can
// run faster or slower than the next on a shared machine, so the figures that
// time single steps pool the runs of several.
std::vector<double> PoolSessions(int sessions, const std::function<std::vector<double>()>& measure);

// Opens path and waits until the working copy is ready, the window is shown,
// the page has been painted and the thumbnail pane (when shown) has every picture.
bool OpenAndSettle(EditorSession& s, const std::string& path);
