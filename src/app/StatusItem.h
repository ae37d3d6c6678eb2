#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

// The tray icon and its menu: Tallyclip's one permanent surface.
class StatusItem : public QObject
{
    Q_OBJECT
public:
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    QMenu *menu() const { return m_menu; }
    bool isVisible() const;

signals:
    void toggleHistoryRequested();
    void preferencesRequested();
    void quitRequested();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
};
