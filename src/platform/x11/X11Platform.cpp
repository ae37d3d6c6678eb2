/*
 * Builds every X11 service and installs them together. The paste synthesizer's callback ends the
 * shortcut service's keyboard grab.
 */
#include "platform/x11/X11Platform.h"

X11Platform::X11Platform(SettingsStore &settings)
    : m_workspace(m_applications)
    , m_shortcuts(settings)
    , m_paste([this] { m_shortcuts.releaseKeyboardGrab(); })
{
}

void X11Platform::install()
{
    m_installation.emplace(Platform{&m_clipboard, &m_workspace, &m_applications, &m_paste, &m_permission, &m_urls,
                                    &m_alerts, &m_shortcuts, &m_loginItems});
}
