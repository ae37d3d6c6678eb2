#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>

#include <memory>
#include <vector>

class XSession;

// Copies texts with xclip as fast as xclip can: each copy starts as soon as an earlier xclip has
// taken the clipboard and handed it to its serving child, with up to `parallel` copies under way
// (which then overtake one another in no set order). The test's event loop runs on meanwhile, so
// the test can watch the app and act in the middle of the storm.
class CopyStorm : public QObject
{
    Q_OBJECT
public:
    CopyStorm(XSession &session, const QList<QByteArray> &texts, int parallel = 1);
    ~CopyStorm() override;

    // Starts the storm, or lets it go on after a hold.
    void start();
    // No copy starts after this; those under way finish.
    void stop();
    // No copy of texts[index] or later starts.
    void holdBefore(qsizetype index) { m_holdBefore = index; }

    // Every copy was made (or stop() was called) and none is under way.
    bool isFinished() const;
    // Held before the index given to holdBefore(), with no copy under way.
    bool isHeld() const;
    // Copies xclip made (exit status 0), and those it failed.
    int copied() const { return m_copied; }
    int failed() const { return m_failed; }

private:
    void copyNext(QProcess &xclip);
    bool mayStartNext() const;
    int running() const;

    QList<QByteArray> m_texts;
    std::vector<std::unique_ptr<QProcess>> m_xclips;
    qsizetype m_next = 0;
    qsizetype m_holdBefore = -1;
    bool m_stopped = false;
    int m_copied = 0;
    int m_failed = 0;
};
