/*
 * String constants shared by posters and observers; as inline variables each is one object across
 * every file that includes it, and its text must match exactly on both sides.
 */
#pragma once

#include <QString>

// Names of the in-process notifications (NotificationCenter), spelled as posted.
namespace Notification {
inline const QString ClipboardWindowDidShow = QStringLiteral("ClipboardWindowDidShow");
inline const QString ClipboardWindowDidHide = QStringLiteral("ClipboardWindowDidHide");
inline const QString ToggleActionsPanel = QStringLiteral("ToggleActionsPanel");
inline const QString FocusSearchField = QStringLiteral("FocusSearchField");
inline const QString AppendModeItemUpdated = QStringLiteral("AppendModeItemUpdated");
inline const QString KeyboardShortcutsUpdated = QStringLiteral("KeyboardShortcutsUpdated");
}
