#pragma once

#include <QAbstractButton>

class QLabel;

// One application in the add sheet: a click (or Space) picks or unpicks it.
// A name that cannot be stored is shown disabled with the reason below it.
class ApplicationPickRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ApplicationPickRow(const QString &name, QWidget *parent = nullptr);

    QString name() const { return text(); }
    void setPicked(bool picked);
    bool isPicked() const { return m_picked; }
    // Empty unless the name cannot be picked.
    QString reason() const;

    static const QString commaReason;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_symbol;
    QLabel *m_reason = nullptr;
    bool m_picked = true; // so the first setPicked(false) draws
};
