/*
 * Makes a plain-text label for a section title: the caption font in demibold, drawn in capitals
 * with 0.5 pixels of letter spacing, coloured in the readable secondary colour, with 12 pixels
 * above and 6 below.
 */
#include "ui/settings/SectionHeader.h"

#include "ui/settings/SettingsStyle.h"

SectionHeader::SectionHeader(const QString &title, QWidget *parent)
    : QLabel(title, parent)
{
    setTextFormat(Qt::PlainText);
    // The capitals are the font's: the text itself keeps its case.
    QFont caption = SettingsStyle::weighted(SettingsStyle::caption(font()), QFont::DemiBold);
    caption.setCapitalization(QFont::AllUppercase);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(caption);
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, SettingsStyle::secondary(palette()));
    setPalette(secondary);
    setContentsMargins(0, 12, 0, 6);
}
