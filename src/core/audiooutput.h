#pragma once

#include <QString>

namespace orvanel {

// Plays sound assets. Each call starts its own player and returns at once; players overlap.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    // `soundName` is looked up under the bundle's sound folder "assets/" (e.g. "note3.wav").
    virtual void play(const QString &soundName) = 0;
};

} // namespace orvanel
