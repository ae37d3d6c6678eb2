#pragma once

#include <QWidget>
#include <memory>

class BottomBar;
class ClipboardViewModel;
class HistoryListArea;
class ModeIndicators;
class QLineEdit;

// The content of the history window, 340 by 470: header, mode indicators,
// search field, the list (or its empty state) with the actions panel over
// it, and the bottom bar. Its state is a ClipboardViewModel.
class ClipboardView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize fixedSize{340, 470};

    explicit ClipboardView(QWidget *parent = nullptr);
    ~ClipboardView() override;

    ClipboardViewModel &model() const { return *m_model; }

    // Row transitions and the indicator pulse; tests switch them off.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    ModeIndicators *modeIndicators() const { return m_modeIndicators; }
    QLineEdit *searchField() const { return m_searchField; }
    HistoryListArea *listArea() const { return m_listArea; }
    BottomBar *bottomBar() const { return m_bottomBar; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeSearchRow();

    std::unique_ptr<ClipboardViewModel> m_model;
    ModeIndicators *m_modeIndicators;
    QLineEdit *m_searchField;
    HistoryListArea *m_listArea;
    BottomBar *m_bottomBar;
};
