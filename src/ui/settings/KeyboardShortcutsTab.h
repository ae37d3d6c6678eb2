#pragma once

#include <QList>
#include <QWidget>

// The settings window's Shortcuts tab: a heading and a scrolling list of all
// 24 hot-key names in seven sections, each row with a recorder. The list is
// generated from one table (elements()).
class KeyboardShortcutsTab : public QWidget
{
    Q_OBJECT
public:
    struct Element
    {
        enum class Kind { SectionHeader, Row, Divider };
        Kind kind;
        QString title;       // header and row
        QString description; // row
        QString name;        // row: the hot-key name its recorder binds
    };

    explicit KeyboardShortcutsTab(QWidget *parent = nullptr);

    // The list's content, top to bottom.
    static const QList<Element> &elements();
    // The title of name's row; the name itself for a name without a row.
    static QString rowTitle(const QString &name);
};
