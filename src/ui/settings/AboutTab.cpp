/*
 * Builds a scrolling About page from top to bottom: a centred image and title, a tinted card with
 * the version and build rows, a divider, and two link rows. The version and build strings and both
 * links come from values compiled into the build. appVersion and buildNumber swap an empty value
 * for a fixed fallback. websiteUrl and supportUrl parse their values strictly.
 */
#include "ui/settings/AboutTab.h"

#include "BuildInfo.h"
#include "ui/history/SvgPixmap.h"
#include "ui/settings/LinkRow.h"
#include "ui/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr QSize kImageSize(64, 64);

// Lays a name and value on one line; the stretch between them pushes the value to the row's right
// edge.
QWidget *versionRow(const QString &name, const QString &value, const QFont &body)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SettingsStyle::label(name, body, true));
    layout->addStretch(1);
    layout->addWidget(SettingsStyle::label(value, SettingsStyle::weighted(body, QFont::Medium)));
    return row;
}
}

AboutTab::AboutTab(QWidget *parent)
    : QWidget(parent)
{
    // Runs first, ahead of every resource path this tab loads below.
    initSettingsResources();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setAccessibleName(QStringLiteral("About"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport width, and with no horizontal bar it never scrolls
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(20);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(0, 4, 0, 0);
    header->setSpacing(16);
    auto *image = new QLabel;
    // Passes the widget's device pixel ratio, so the 64 by 64 logical image has the pixels a
    // high-density screen needs.
    image->setPixmap(SvgPixmap::render(QStringLiteral(":/icon_small.svg"), kImageSize, devicePixelRatioF()));
    header->addWidget(image, 0, Qt::AlignHCenter);
    header->addWidget(SettingsStyle::label(QStringLiteral("Tallyclip"), SettingsStyle::title2(font())), 0,
                      Qt::AlignHCenter);
    column->addLayout(header);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("versionCard"));
    // The ID selector styles only the card itself, not the labels inside it. An alpha of 13 out of
    // 255 gives a faint grey tint.
    card->setStyleSheet(QStringLiteral("#versionCard { background: rgba(128, 128, 128, 13); border-radius: 8px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(SettingsStyle::label(QStringLiteral("Version Information"), SettingsStyle::subheadline(font())));
    // With an empty compiled version the row shows "v1.0".
    cardLayout->addWidget(versionRow(QStringLiteral("Version"),
                                     QStringLiteral("v%1").arg(appVersion(QStringLiteral(TALLYCLIP_VERSION))), font()));
    cardLayout->addWidget(versionRow(QStringLiteral("Build"), buildNumber(QStringLiteral(TALLYCLIP_BUILD_NUMBER)), font()));
    column->addWidget(card);

    column->addWidget(SettingsStyle::divider());

    auto *resources = new QVBoxLayout;
    resources->setSpacing(10);
    resources->addWidget(SettingsStyle::label(QStringLiteral("Resources"), SettingsStyle::subheadline(font())));
    resources->addWidget(new LinkRow(QStringLiteral(":/settings/globe.svg"), QStringLiteral("Visit Website"), websiteUrl()));
    resources->addWidget(
        new LinkRow(QStringLiteral(":/settings/envelope.svg"), QStringLiteral("Contact Support"), supportUrl()));
    column->addLayout(resources);
    // Keeps the sections at the top when the viewport is taller than the content.
    column->addStretch(1);
    scroll->setWidget(content);
}

QString AboutTab::appVersion(const QString &compiled)
{
    // An empty compiled value falls back to "1.0"; any other value, even whitespace, is shown as
    // it is.
    return compiled.isEmpty() ? QStringLiteral("1.0") : compiled;
}

QString AboutTab::buildNumber(const QString &compiled)
{
    return compiled.isEmpty() ? QStringLiteral("1") : compiled;
}

QUrl AboutTab::websiteUrl()
{
    // Strict parsing leaves an invalid value as an invalid URL rather than patching it into a
    // different one.
    return QUrl(QStringLiteral(TALLYCLIP_WEBSITE_URL), QUrl::StrictMode);
}

QUrl AboutTab::supportUrl()
{
    return QUrl(QStringLiteral(TALLYCLIP_SUPPORT_URL), QUrl::StrictMode);
}
