#pragma once

#include <QColor>
#include <QLabel>

// A label showing one of our SVG drawings filled with a linear gradient from
// its top-leading to its bottom-trailing corner.
class GradientSymbol : public QLabel
{
    Q_OBJECT
public:
    GradientSymbol(const QString &path, int size, const QColor &from, const QColor &to, QWidget *parent = nullptr);

    void setSymbol(const QString &path, const QColor &from, const QColor &to);

private:
    int m_size;
};
