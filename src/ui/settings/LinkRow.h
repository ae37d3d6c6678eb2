#pragma once

#include <QAbstractButton>
#include <QUrl>

// One link of the About tab: a tinted row of a symbol, the title and an
// outward arrow. Activating it hands the address to the desktop.
class LinkRow : public QAbstractButton
{
    Q_OBJECT
public:
    LinkRow(const QString &symbolPath, const QString &title, const QUrl &url, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open();

    QString m_symbolPath;
    QUrl m_url;
};
