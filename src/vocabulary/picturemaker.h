#pragma once

#include "importlimits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvanel {

// Turns a board set's pictures into the app's: only in the formats taken, decoded once their
// claimed size shows that decoding stays within the limits, scaled to fit the limits' side. What
// cannot be decoded becomes a plain card with the symbol's label drawn large. Needs a
// QGuiApplication (for fonts); changes nothing shared by the process, so it may run on any thread.
class PictureMaker
{
public:
    explicit PictureMaker(const ImportLimits &limits) : _limits(limits) {}

    // The picture fitted into the side, or a null image with `why` set.
    [[nodiscard]] QImage decode(const QByteArray &bytes, QString &why) const;
    // A card with `label` drawn as large as fits.
    [[nodiscard]] QImage placeholder(const QString &label) const;

private:
    const ImportLimits &_limits;
};

} // namespace orvanel
