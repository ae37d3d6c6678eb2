#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;
class XSession;

// Drives one tallyclip_e2e_target window: starts it in the session and follows its reports.
// The getters read what the window has reported so far; wait on them with QTRY_*.
class TargetWindow
{
public:
    // options: further arguments, such as {"--app-id", "org.example.Editor"}.
    TargetWindow(XSession &session, const QString &title, const QStringList &options = {});

    bool isActive();
    QString text();
    // The keys other than modifiers that reached the text field, as "Ctrl+V", "Shift+Ins", "V".
    QStringList keys();
    QProcess &process() { return *m_process; }

private:
    void readReports();

    QProcess *m_process;
    QByteArray m_pending;
    bool m_active = false;
    QString m_text;
    QStringList m_keys;
};
