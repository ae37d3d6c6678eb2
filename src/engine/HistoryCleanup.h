#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Removes entries older than one week: once when started, then every hour,
// while "enableCleanupTimer" is not stored false.
class HistoryCleanup : public QObject
{
    Q_OBJECT
public:
    explicit HistoryCleanup(QObject *parent = nullptr);

    // Starting again while running restarts the one timer; there are never two.
    void startCleanupTimer();
    void stopCleanupTimer();
    bool isCleanupTimerActive() const;
    void cleanupOldItems();

    // For tests: the clock (microseconds since the epoch) the cut-off is taken from.
    void setClockForTesting(std::function<qint64()> now);

private:
    QTimer m_cleanupTimer;
    std::function<qint64()> m_now;
};
