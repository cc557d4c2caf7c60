// Opening a document for an editor figure: the figures time commands on a
// settled editor, never the start-up work still going on behind them.
#pragma once

#include <string>

class EditorSession;

// Opens path and waits until the working copy is ready, the window is shown,
// the page has been painted and the thumbnail pane (when shown) has every picture.
bool OpenAndSettle(EditorSession& s, const std::string& path);
