#pragma once

#include <QWidget>

class ShortcutRecorder;

// One row of the Shortcuts tab: a title, a one-line description and the name's recorder.
class ShortcutRow : public QWidget
{
    Q_OBJECT
public:
    ShortcutRow(const QString &title, const QString &description, const QString &hotKeyName,
                QWidget *parent = nullptr);

    ShortcutRecorder *recorder() const { return m_recorder; }

private:
    ShortcutRecorder *m_recorder;
};
