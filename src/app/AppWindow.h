#pragma once

#include <QWidget>

#include <functional>

// A top-level window of Tallyclip that tells when it is about to close.
class AppWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AppWindow(const QString &title, Qt::WindowFlags flags, QWidget *parent = nullptr);

    // Puts the content in the window; the content's fixed size, if any, decides the window's.
    void setContent(QWidget *content);
    // Run instead of closing when the window manager asks the window to close (its title bar's
    // close button); Tallyclip's own closes, quitting among them, still close it.
    void setWindowManagerCloseHandler(std::function<void()> handler);
    // Places the window's centre at the frame's (its size as it will be shown).
    void centerIn(const QRect &frame);

signals:
    void willClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_windowManagerCloseHandler;
};
