#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QToolButton;

// One row of the Privacy tab: a symbol, the name with its status below it,
// and one icon button (remove, or protect again).
class ExcludedAppRow : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Protected, NotProtected, Custom };

    explicit ExcludedAppRow(const QString &name, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    // note follows the status, e.g. to tell apart two rows of one name.
    void setKind(Kind kind, const QString &note = QString());
    QString statusText() const;
    QToolButton *button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QLabel *m_symbol;
    QLabel *m_status;
    QToolButton *m_button;
    QColor m_background;
};
