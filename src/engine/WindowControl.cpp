/*
 * A file-local pointer holds the registered instance; setShared() replaces it and shared() returns
 * it.
 */
#include "engine/WindowControl.h"

namespace {
WindowControl *g_shared = nullptr;
}

WindowControl::~WindowControl() = default;

WindowControl *WindowControl::shared()
{
    return g_shared;
}

void WindowControl::setShared(WindowControl *control)
{
    g_shared = control;
}
