#pragma once

#include <QUrl>
#include <QWidget>

// The About tab: the application's image and name, its version and build as
// compiled in, and links to the project's web site and support mailbox.
class AboutTab : public QWidget
{
    Q_OBJECT
public:
    explicit AboutTab(QWidget *parent = nullptr);

    // What a compiled-in value shows: the value, else its fallback.
    static QString appVersion(const QString &compiled);
    static QString buildNumber(const QString &compiled);

    static QUrl websiteUrl();
    static QUrl supportUrl();
};
