#pragma once

class XSession;

// fluxbox, finding no wallpaper tool it can use, shows a notice window about a second after it
// starts, and that window takes the focus from whatever a test has shown by then. Waits a short,
// bounded while for the notice and closes it.
void dismissWallpaperNotice(XSession &session);
