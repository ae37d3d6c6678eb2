#pragma once

#include <QWidget>

// A top-level window of Tallyclip that tells when it is about to close.
class AppWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AppWindow(const QString &title, Qt::WindowFlags flags, QWidget *parent = nullptr);

    // Puts the content in the window; the content's fixed size, if any, decides the window's.
    void setContent(QWidget *content);

signals:
    void willClose();

protected:
    void closeEvent(QCloseEvent *event) override;
};
