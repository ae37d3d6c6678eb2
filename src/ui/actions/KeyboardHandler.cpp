#include "ui/actions/KeyboardHandler.h"

#include "console/Console.h"

#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace {
bool isPrintable(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c) || QChar::isSpace(c) || QChar::isPunct(c);
}
}

KeyboardHandler::Key KeyboardHandler::translate(int qtKey, Qt::KeyboardModifiers modifiers,
                                                const QString &text)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (ctrl && qtKey == Qt::Key_K)
        return {KeyKind::cmdK, {}};
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {KeyKind::enter, {}};
    case Qt::Key_Escape:
        return {KeyKind::escape, {}};
    case Qt::Key_Up:
        return {KeyKind::upArrow, {}};
    case Qt::Key_Down:
        return {KeyKind::downArrow, {}};
    default:
        break;
    }
    // With Ctrl held X11 reports a letter as its control character, and some
    // of those (Ctrl+I, Ctrl+J, Ctrl+M) read as whitespace: the key decides.
    if (ctrl && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return {KeyKind::other, {}};
    if (text.isEmpty())
        return {KeyKind::other, {}};

    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    const QString first = text.left(end > 0 ? end : 1);
    const char32_t codePoint = first.toUcs4().value(0);
    if (isPrintable(codePoint))
        return {KeyKind::character, first};
    return {KeyKind::other, {}};
}

bool KeyboardHandler::isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

KeyboardHandler::KeyView::KeyView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // What a screen reader names while the panel's keys come here.
    setAccessibleName(QStringLiteral("Actions"));
}

bool KeyboardHandler::KeyView::event(QEvent *event)
{
    // Straight to keyPressEvent: QWidget::event would spend Tab and Shift+Tab
    // on moving the focus.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::event(event);
}

void KeyboardHandler::KeyView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (isModifierKey(event->key()))
        return;
    Console::line(QStringLiteral("keyDown %1").arg(event->nativeScanCode()));
    const Key key = translate(event->key(), event->modifiers(), event->text());
    // Last statement: the handler may close the panel that owns this view.
    if (onKeyDown)
        onKeyDown(key);
}

void KeyboardHandler::KeyView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focusScheduled)
        return;
    m_focusScheduled = true;
    // The panel is laid out and shown in this turn; take the focus once it is.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}
