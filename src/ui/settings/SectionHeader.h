#pragma once

#include <QLabel>

// A section title of the Shortcuts tab: small, semibold, secondary colour, drawn in capitals.
class SectionHeader : public QLabel
{
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, QWidget *parent = nullptr);
};
