/*
 * Builds one history row and turns an entry's text into a two-line preview. The constructor lays
 * out the number, the selection mark, the text label and the delete button, then fills in icons
 * and text. setMode swaps the number for the mark and hides delete while editing. The shown text
 * is recomputed by twoLineText whenever the label is resized, the font changes or the compared
 * start of the entry changes; icons are redrawn on a palette change or a flip of selection. A left
 * press followed by a left release inside the row emits tapped.
 */
#include "ui/history/HistoryRow.h"

#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryFonts.h"
#include "ui/history/IconButton.h"
#include "ui/history/SvgPixmap.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>

namespace {

constexpr int kNumberWidth = 25;
constexpr QSize kMarkIconSize(18, 18);
constexpr QSize kTrashIconSize(16, 16);
constexpr qreal kCornerRadius = 8;

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The start of text that can show in two lines: up to its second line break
// and at most HistoryRow::previewCharacters characters. cut tells whether
// more follows.
QString previewOf(const QString &text, bool *cut)
{
    // The scan stops at previewCharacters, so a huge entry costs no more to preview than a short
    // one.
    const qsizetype limit = qMin(text.size(), HistoryRow::previewCharacters);
    QString preview;
    preview.reserve(limit);
    int breaks = 0;
    qsizetype i = 0;
    for (; i < limit; ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            preview.append(c);
            continue;
        }
        // The \n is skipped here, so "a\r\nb" counts one break, not two.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i; // one break, spelled \r\n
        // The second break ends the preview. The first becomes a LineSeparator, which QTextLayout
        // takes as a forced line break. Example: "a\r\nb\nc" gives "a", separator, "b", stopping
        // at i = 4 of 6, so cut is true.
        if (++breaks == 2)
            break;
        preview.append(QChar::LineSeparator);
    }
    // Never end on half of a surrogate pair.
    if (!preview.isEmpty() && preview.back().isHighSurrogate())
        preview.chop(1);
    *cut = i < text.size();
    return preview;
}

// Strips separators and whitespace from the end, so the ellipsis sits right after the last visible
// character.
QString withoutTrailingBreak(QString line)
{
    while (!line.isEmpty() && (line.back() == QChar::LineSeparator || line.back().isSpace()))
        line.chop(1);
    return line;
}

} // namespace

// Wraps the preview at words, or anywhere when a word is too long, and keeps at most two lines of
// the given width. An ellipsis is added when the preview was cut or would need a third line.
QString HistoryRow::twoLineText(const QString &text, const QFont &font, int width)
{
    bool cut = false;
    const QString preview = previewOf(text, &cut);
    // A label not yet laid out can report width 0; clamping keeps the line width positive.
    width = qMax(width, 1);

    QTextLayout layout(preview, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // Each createLine continues where the previous one ended; a separator from previewOf forces
    // the new line.
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(preview.mid(line.textStart(), line.textLength()));
    }
    // A valid third line means the preview itself overflows two lines, even when the text was not
    // cut.
    const bool more = cut || layout.createLine().isValid();
    layout.endLayout();

    if (lines.isEmpty())
        return QString();
    // Nothing follows, so each line is only trimmed and the lines are joined with a plain newline
    // for the plain-text label.
    if (!more) {
        for (QString &line : lines)
            line = withoutTrailingBreak(line);
        return lines.join(u'\n');
    }
    // The last shown line ends in an ellipsis, shortened further when it
    // would not fit with it.
    const QFontMetrics metrics(font);
    // The ellipsis is added first; if the line plus ellipsis is wider than width, elidedText
    // shortens it from the right and ends it with its own ellipsis.
    lines.last() = metrics.elidedText(withoutTrailingBreak(lines.last()) + QChar(0x2026), Qt::ElideRight, width);
    // With one line, the last line is the first and has already been trimmed above.
    if (lines.size() == 2)
        lines.first() = withoutTrailingBreak(lines.first());
    return lines.join(u'\n');
}

HistoryRow::HistoryRow(const ClipboardItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_number(new QLabel(this))
    , m_selectionMark(new IconButton(QStringLiteral("Select"), this))
    , m_text(new QLabel(this))
    , m_deleteButton(new IconButton(QStringLiteral("Delete"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);

    m_number->setFont(HistoryFonts::monospaced(font()));
    m_number->setFixedWidth(kNumberWidth);
    m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_number->setTextFormat(Qt::PlainText);

    m_selectionMark->setIconSize(kMarkIconSize);
    m_selectionMark->hide();
    // The id is read when the button is clicked, so after setItem it is the current entry's id.
    connect(m_selectionMark, &QToolButton::clicked, this, [this] { emit selectionToggled(m_item.id); });

    // Copied text is shown as it is, never as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    // The Ignored policy keeps the label's text from widening the row; the layout gives it a width
    // and the text is fitted to that width.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Resizes of the label reach eventFilter, which refits the text to the new width.
    m_text->installEventFilter(this);

    m_deleteButton->setIconSize(kTrashIconSize);
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { emit deleteRequested(m_item); });

    layout->addWidget(m_number);
    layout->addWidget(m_selectionMark);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_deleteButton);

    updateIcons();
    updateShownText();
}

// The extra character is the one previewOf uses to tell that more follows. Example: a
// 1024-character entry extended by append mode differs at character 1025, so the row is redrawn
// with an ellipsis.
void HistoryRow::setItem(const ClipboardItem &item)
{
    // Only the start of an entry is shown, so only the start is compared.
    const bool shownPartChanged =
        QStringView(item.text).left(previewCharacters + 1) != QStringView(m_item.text).left(previewCharacters + 1);
    m_item = item;
    if (shownPartChanged)
        updateShownText();
}

void HistoryRow::setIndex(int index)
{
    // Index 0 shows as "1.".
    m_number->setText(QString::number(index + 1) + QLatin1Char('.'));
}

void HistoryRow::setMode(bool editing, bool selecting, bool selected)
{
    // Marks replace numbers only while both editing and selecting; delete is hidden whenever
    // editing.
    const bool marks = editing && selecting;
    m_number->setVisible(!marks);
    m_selectionMark->setVisible(marks);
    m_deleteButton->setVisible(!editing);
    // Icons are rebuilt only when selection flips, not on every mode call.
    if (selected != m_selected) {
        m_selected = selected;
        updateIcons();
    }
}

void HistoryRow::updateShownText()
{
    m_text->setText(twoLineText(m_item.text, m_text->font(), m_text->width()));
}

void HistoryRow::updateIcons()
{
    const QPalette &colors = palette();
    QPalette numberPalette = m_number->palette();
    numberPalette.setColor(QPalette::WindowText, HistoryColors::secondary(colors));
    m_number->setPalette(numberPalette);
    m_selectionMark->setIcon(m_selected
        ? SvgPixmap::icon(QStringLiteral(":/icons/check-circle.svg"), kMarkIconSize, HistoryColors::blue())
        : SvgPixmap::icon(QStringLiteral(":/icons/circle.svg"), kMarkIconSize, HistoryColors::secondary(colors)));
    m_deleteButton->setIcon(
        SvgPixmap::icon(QStringLiteral(":/icons/trash.svg"), kTrashIconSize, HistoryColors::red()));
}

void HistoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, HistoryColors::controlBackground(palette()));
}

void HistoryRow::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a tap.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void HistoryRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the row, or with another button, cancels the tap.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap)
        emit tapped(m_item.id);
}

bool HistoryRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::Resize)
        updateShownText();
    return QWidget::eventFilter(watched, event);
}

void HistoryRow::changeEvent(QEvent *event)
{
    // A palette change recolours the icons and the number; a font change refits the text.
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
    else if (event->type() == QEvent::FontChange)
        updateShownText();
    QWidget::changeEvent(event);
}
