// Whether the toolkit test entry (toolkit_main.cpp) started a windowless
// application: only with a display.
#pragma once

bool ToolkitAvailable();
