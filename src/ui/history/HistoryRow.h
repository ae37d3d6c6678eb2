#pragma once

#include "store/ClipboardItem.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// One entry of the history list: its number (or, while selecting, its
// selection mark), its text cut to two lines, and its delete button.
class HistoryRow : public QWidget
{
    Q_OBJECT
public:
    // The most characters of a text a row shows. Two lines of the narrowest
    // glyphs hold far fewer, so an entry of any size costs the same to show;
    // a row given one character more can tell that more follows.
    static constexpr qsizetype previewCharacters = 1024;

    explicit HistoryRow(const ClipboardItem &item, QWidget *parent = nullptr);

    QString id() const { return m_item.id; }
    ClipboardItem item() const { return m_item; }
    // The entry again, after a change of its text (append mode extends it).
    void setItem(const ClipboardItem &item);
    // Position among the shown entries, from 0.
    void setIndex(int index);
    void setMode(bool editing, bool selecting, bool selected);

    QLabel *numberLabel() const { return m_number; }
    QLabel *textLabel() const { return m_text; }
    QToolButton *selectionMark() const { return m_selectionMark; }
    QToolButton *deleteButton() const { return m_deleteButton; }
    bool isSelected() const { return m_selected; }

    // The text as a row shows it in the given width: at most two lines, the
    // last one ending in an ellipsis when the entry goes on. Only the start
    // of the entry is ever laid out, however long it is.
    static QString twoLineText(const QString &text, const QFont &font, int width);

signals:
    void deleteRequested(const ClipboardItem &item);
    void tapped(const QString &id);
    void selectionToggled(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateShownText();
    void updateIcons();

    ClipboardItem m_item;
    QLabel *m_number;
    QToolButton *m_selectionMark;
    QLabel *m_text;
    QToolButton *m_deleteButton;
    bool m_selected = false;
    bool m_pressed = false;
};
