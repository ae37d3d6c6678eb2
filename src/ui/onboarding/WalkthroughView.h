#pragma once

#include "ui/onboarding/WalkthroughPage.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractAnimation;
class QLabel;
class QPushButton;
class WalkthroughPageView;

// The first-run walkthrough: nine pages one at a time, with Previous, the
// page counter, Next (held back on the permission page until the check
// passes) and Get Started on the last page. Hosted by its own window on
// first run and by a sheet of the General settings tab.
class WalkthroughView : public QWidget
{
    Q_OBJECT
public:
    explicit WalkthroughView(bool isSheetFromSettings, QWidget *parent = nullptr);
    ~WalkthroughView() override;

    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pages.size(); }
    bool isAccessibilityEnabled() const { return m_isAccessibilityEnabled; }

    void goToPreviousPage();
    void goToNextPage();
    // Get Started: records that the walkthrough was seen; the sheet closes,
    // the first-run window registers the login item while the user has not chosen.
    void completeWalkthrough();

signals:
    // The walkthrough in the settings sheet is complete: the host closes the sheet.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCurrentPage(int index);
    // Replaces the page view; the new one slides in from the trailing edge, the old one out to the leading edge.
    void showCurrentPage();
    void finishTransition();
    void updateNavigation();

    const bool m_isSheetFromSettings;
    const QList<WalkthroughPage> m_pages;
    int m_currentPage = 0;
    bool m_isAccessibilityEnabled = false;

    QWidget *m_pageArea;
    WalkthroughPageView *m_page = nullptr;
    QPointer<WalkthroughPageView> m_outgoing;
    QPointer<QAbstractAnimation> m_transition;
    QPushButton *m_previous;
    QWidget *m_previousSpace;
    QLabel *m_counter;
    QPushButton *m_next;
    QPushButton *m_getStarted;
};
