#include "ui/onboarding/WalkthroughView.h"

#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WalkthroughView::WalkthroughView(bool isSheetFromSettings, QWidget *parent)
    : QWidget(parent)
    , m_isSheetFromSettings(isSheetFromSettings)
{
    // The size of a walkthrough page.
    setMinimumSize(700, 550);
    auto *layout = new QVBoxLayout(this);
    auto *welcome = new QLabel(QStringLiteral(
        "Tallyclip keeps the texts you copy.\n\n"
        "Super+Shift+C shows and hides the history.\n"
        "Ctrl+Shift+1 … Ctrl+Shift+0 paste the first ten entries.\n"
        "Super+Shift+V pastes and deletes the newest, Super+Shift+B the oldest."));
    welcome->setAlignment(Qt::AlignCenter);
    auto *done = new QPushButton(QStringLiteral("Get Started"));
    layout->addStretch();
    layout->addWidget(welcome);
    layout->addWidget(done, 0, Qt::AlignCenter);
    layout->addStretch();
    connect(done, &QPushButton::clicked, this, &WalkthroughView::completeWalkthrough);
}

void WalkthroughView::completeWalkthrough()
{
    SettingsStore::standard().setBool(SettingsKey::hasSeenWalkthrough, true);
    if (m_isSheetFromSettings)
        emit dismissRequested();
    else
        window()->close();
}
