#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One mode indicator: a symbol in its colour on a rounded tile of the same
// colour, faint. It can be scaled about its centre (the append-mode pulse).
class ModeBadge : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    ModeBadge(const QString &iconPath, const QColor &color, const QString &toolTip, QWidget *parent = nullptr);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QSize sizeHint() const override;
    // Room left around the tile so a pulse is not clipped.
    static constexpr int margin = 3;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconPath;
    QColor m_color;
    qreal m_scale = 1.0;
};
