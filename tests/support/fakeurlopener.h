/*
 * Keeps the addresses passed to openUrl in call order and opens nothing.
 */
#pragma once

#include "urlopener.h"

#include <QStringList>

namespace orvanel::test {

class FakeUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QString &url) override { opened.append(url); }
    QStringList opened;
};

} // namespace orvanel::test
