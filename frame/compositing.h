#pragma once

// Whether a compositing manager draws the windows of the display, so that a
// translucent window shows what lies below it. On X11 that is whoever owns
// the _NET_WM_CM_S<screen> selection; without one, the transparent parts of a
// translucent window are drawn black. Elsewhere (Windows, Wayland) the desktop
// always composes.
bool compositingManagerRuns();
