#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

class Clipboard;
class PasteboardWatcherDelegate;

// Polls the clipboard every 0.75 s and hands each new plain text to its
// delegate, unless the copy carries a sensitive type or comes from an
// excluded application.
class PasteboardWatcher : public QObject
{
    Q_OBJECT
public:
    // Takes the clipboard from the current platform and resolves the
    // "excludedApps" setting once, now.
    explicit PasteboardWatcher(const QStringList &fileKinds, QObject *parent = nullptr);

    // The delegate must be a QObject: the watcher holds it weakly and stops
    // calling it once it is destroyed.
    void setDelegate(PasteboardWatcherDelegate *delegate);

    void loadExcludedApps();
    void checkForChangesInPasteboard();
    bool isFromExcludedApp();

    // Records the current change count, so what the clipboard holds now is
    // never handed over, then polls. A running poll is replaced, never doubled.
    void startPolling();
    void stopPolling();
    bool isPolling() const;

    // An installed application's ID for a display name (or the name itself
    // when it already is an ID); none when nothing matches.
    static std::optional<QString> bundleIdentifier(const QString &appName);
    static bool hasSensitivePasteboardType(const QStringList &types);

    QStringList excludedAppBundleIDs() const { return m_excludedAppBundleIDs; }

private:
    Clipboard *const m_pasteboard;
    quint64 m_changeCount = 0;
    QTimer m_timer;
    PasteboardWatcherDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    QStringList m_fileKinds;
    QStringList m_excludedAppBundleIDs;
};
