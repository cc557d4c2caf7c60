// Whether the shell test runner has a live wxWidgets application (a display).
#pragma once

bool GuiAvailable();
