// The few questions the forms ask the native window system directly: whether a window handle
// names a live window, and a round trip that makes earlier window requests take effect before
// another client (the host) looks at the window tree.
#pragma once

#include "keld/KELDInterface.h"

// True when the platform can re-parent Qt windows into windows of other programs (X11 here).
bool NativeWindowsSupported();
// True when Handle names an existing window of the window system.
bool NativeWindowExists(KELDHandle Handle);
// Waits until the window system has carried out every request sent so far.
void SyncNativeWindows();
