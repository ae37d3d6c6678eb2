#pragma once

#include <QWidget>

class ClipboardViewModel;
class ModeBadge;
class QPropertyAnimation;

// The row of indicators for the options that are on: append mode, delete
// confirmation, sequential newline, allow duplicates, in that order.
class ModeIndicators : public QWidget
{
    Q_OBJECT
public:
    explicit ModeIndicators(ClipboardViewModel &model, QWidget *parent = nullptr);

    ModeBadge *appendModeBadge() const { return m_appendMode; }
    ModeBadge *deleteConfirmationBadge() const { return m_deleteConfirmation; }
    ModeBadge *sequentialNewlineBadge() const { return m_sequentialNewline; }
    ModeBadge *allowDuplicatesBadge() const { return m_allowDuplicates; }

private:
    void sync();

    ClipboardViewModel &m_model;
    ModeBadge *m_appendMode;
    ModeBadge *m_deleteConfirmation;
    ModeBadge *m_sequentialNewline;
    ModeBadge *m_allowDuplicates;
    QPropertyAnimation *m_pulse;
};
