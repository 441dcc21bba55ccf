/*
 * Records the name of each requested sound, in order, and plays nothing audible.
 */
#pragma once

#include "audiooutput.h"

#include <QStringList>

namespace orvanel::test {

class FakeAudio final : public AudioOutput
{
public:
    void play(const QString &soundName) override { played.append(soundName); }
    QStringList played;
};

} // namespace orvanel::test
