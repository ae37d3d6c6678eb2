#pragma once

#include <QWidget>

class QLabel;

// Shows the shortcut bound to a hot-key name.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutRecorder(const QString &hotKeyName, QWidget *parent = nullptr);

private:
    void refresh();

    QString m_name;
    QLabel *m_label;
};
