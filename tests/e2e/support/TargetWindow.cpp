/*
 * Starts the target program with the title and options, then folds its one-line JSON reports into
 * state: the latest focus, the latest whole text, and every reported key in order. Each getter
 * first reads new output through readReports, so state moves only when a getter is called.
 */
#include "TargetWindow.h"

#include "E2ePrograms.h"
#include "XSession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

TargetWindow::TargetWindow(XSession &session, const QString &title, const QStringList &options)
    : m_process(session.start(E2ePrograms::target(), QStringList{title} + options))
{
}

bool TargetWindow::isActive()
{
    readReports();
    return m_active;
}

QString TargetWindow::text()
{
    readReports();
    return m_text;
}

QStringList TargetWindow::keys()
{
    readReports();
    return m_keys;
}

void TargetWindow::readReports()
{
    m_pending.append(m_process->readAllStandardOutput());
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // A line that is not a JSON object gives an empty object and changes nothing.
        const QJsonObject report = QJsonDocument::fromJson(m_pending.left(end)).object();
        m_pending.remove(0, end + 1);
        // One report may carry several fields, and each is applied; keys accumulate while focus
        // and text are replaced.
        if (report.contains(QLatin1String("active")))
            m_active = report.value(QLatin1String("active")).toBool();
        if (report.contains(QLatin1String("key")))
            m_keys.append(report.value(QLatin1String("key")).toString());
        if (report.contains(QLatin1String("text")))
            m_text = report.value(QLatin1String("text")).toString();
    }
}
