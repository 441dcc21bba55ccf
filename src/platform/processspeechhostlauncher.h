#pragma once

#include "speechhostlauncher.h"

#include <QString>
#include <QStringList>

namespace orvanel {

// Starts the speech host executable as a child process that talks over its standard input and
// output; its standard error goes to the app's.
class ProcessSpeechHostLauncher final : public SpeechHostLauncher
{
public:
    // `arguments`: given to the host besides its parent's process id ("--role", "cues").
    explicit ProcessSpeechHostLauncher(const QString &program = besideTheApp(), QStringList arguments = {});

    [[nodiscard]] std::unique_ptr<SpeechHostConnection> start(Line line, Ended ended) override;

    // orvanel-speech in the folder of the running executable.
    [[nodiscard]] static QString besideTheApp();

private:
    QString _program;
    QStringList _arguments;
};

} // namespace orvanel
