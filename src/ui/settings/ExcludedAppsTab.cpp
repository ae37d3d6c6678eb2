#include "ui/settings/ExcludedAppsTab.h"

ExcludedAppsTab::ExcludedAppsTab(QWidget *parent)
    : QLabel(QStringLiteral("Excluded applications can be edited here in a coming version."), parent)
{
    setAlignment(Qt::AlignCenter);
}
