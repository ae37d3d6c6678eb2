#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

// Turns key presses into the few keys the actions panel understands.
class KeyboardHandler
{
    Q_GADGET
public:
    enum class KeyKind { character, upArrow, downArrow, enter, escape, cmdK, other };
    Q_ENUM(KeyKind)

    struct Key
    {
        KeyKind kind = KeyKind::other;
        QString character; // one user-perceived character, for KeyKind::character only
        friend bool operator==(const Key &, const Key &) = default;
    };

    // A Qt key with its modifiers and the text it produced. Ctrl+K is cmdK
    // whatever else is held; Return/Enter, Escape, Up and Down ignore the
    // modifiers; a printable first character (letter, number, whitespace,
    // punctuation) is a character; everything else is other.
    static Key translate(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
    // Shift, Ctrl, Alt, Super and the lock keys: the platform reports their
    // presses as key events, but they are no keys of their own.
    static bool isModifierKey(int qtKey);

    // An invisible focus target that swallows every key press, Tab included,
    // and reports it. It takes the focus one event-loop turn after it is
    // first shown.
    class KeyView : public QWidget
    {
    public:
        explicit KeyView(QWidget *parent = nullptr);

        std::function<void(const Key &)> onKeyDown;

    protected:
        bool event(QEvent *event) override;
        void keyPressEvent(QKeyEvent *event) override;
        void showEvent(QShowEvent *event) override;

    private:
        bool m_focusScheduled = false;
    };
};
