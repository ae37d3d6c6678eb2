#pragma once

#include <QWidget>

class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;
class ShortcutService;

// Records one key combination for a hot-key name and stores it in the
// platform's ShortcutService. Click the field and press a combination:
// it needs Ctrl, Alt or Super unless it is a function key; modifiers alone
// keep recording, Escape cancels. A combination of another name, or one that
// another program holds, is refused with a line below the field and the old
// binding stays. While recording, the service holds no grab and no hot key acts.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutRecorder(const QString &hotKeyName, QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    QString hotKeyName() const { return m_name; }
    bool isRecording() const { return m_recording; }
    // The field: the combination's label, empty when the name has none.
    QPushButton *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }
    // Why the last combination was refused; empty after a stored one.
    QString message() const;

    void startRecording();
    // Back to showing the binding, which stays as it was.
    void cancelRecording();
    void clearShortcut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void keyPressed(const QKeyEvent &event);
    void stopRecording();
    void refuse(const QString &message);
    void refresh();

    ShortcutService &m_service;
    QString m_name;
    QPushButton *m_field;
    QToolButton *m_clear;
    QLabel *m_message;
    bool m_recording = false;
};
