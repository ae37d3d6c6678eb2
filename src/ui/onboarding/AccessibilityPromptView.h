#pragma once

#include <QWidget>

class GradientSymbol;
class QLabel;

// The walkthrough page that checks whether Tallyclip can type its paste keys
// (an X server offering XTEST) and leads to the help page when it cannot.
class AccessibilityPromptView : public QWidget
{
    Q_OBJECT
public:
    explicit AccessibilityPromptView(bool isAccessibilityEnabled, QWidget *parent = nullptr);

    bool isAccessibilityEnabled() const { return m_enabled; }
    // Asks the platform again and shows the answer.
    void checkAccessibility();

signals:
    void accessibilityChecked(bool enabled);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState();
    QColor statusColor() const;

    bool m_enabled;
    GradientSymbol *m_symbol;
    QLabel *m_heading;
    QLabel *m_status;
    QWidget *m_actions;
    QWidget *m_ready;
};
