/*
 * Test double that records each URL in opened and returns accept.
 */
#pragma once

#include "platform/UrlOpener.h"

#include <QList>

class FakeUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override { opened.append(url); return accept; }
    bool accept = true;
    QList<QUrl> opened;
};
