#pragma once

#include <QString>
#include <QWidget>

class CustomNSTextField;

// The actions panel's search field, kept in step with the panel's search
// text and focus request. Reports the panel commands typed into it.
class SearchTextField : public QWidget
{
    Q_OBJECT
public:
    enum class ArrowDirection { up, down };
    Q_ENUM(ArrowDirection)

    explicit SearchTextField(QWidget *parent = nullptr);

    // Brings the field in line with the bound text and the focus request.
    void sync(const QString &text, bool shouldFocus);
    CustomNSTextField *textField() const { return m_field; }
    // The field is its window's focus widget (it edits, or will when the
    // window is next activated).
    bool hasEditingFocus() const;

signals:
    // The user changed the text; the binding should take it.
    void textEdited(const QString &text);
    void arrowKey(SearchTextField::ArrowDirection direction);
    void enterPressed();
    void escapePressed();
    // Editing began or ended, reported one event-loop turn later so the
    // panel never re-enters its own focus changes.
    void focusChanged(bool editing);

private:
    void copyFieldToBinding(const QString &text);
    void moveCaretToEnd();

    CustomNSTextField *m_field;
    QString m_boundText;
    // True while this object itself copies text between field and binding.
    bool m_isUpdatingText = false;
};
