// orvanel-speech: the app's text-to-speech engine in a process of its own. A speech service that
// dies or hangs can crash or block the engine's libraries; here that costs only this process,
// which the app then starts again. Requests come one JSON line each on standard input, answers go
// back on standard output (see speechprotocol.h); a request the app withdraws is not spoken. The
// process ends with its parent, and when its input closes, even while an engine call is blocked.
#include "speechengine.h"
#include "speechhostsystem.h"
#include "speechprotocol.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

using namespace orvanel;

int main(int argc, char *argv[])
{
    qint64 parentPid = 0;
    SpeechRole role = SpeechRole::Words;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--parent")
            parentPid = std::strtoll(argv[i + 1], nullptr, 10);
        if (std::string(argv[i]) == "--role" && std::string(argv[i + 1]) == "cues")
            role = SpeechRole::Cues;
    }
    endWithParent(parentPid);
    surviveClosedConnections();
    std::FILE *answers = takeStandardOutput();

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvanel"));
    std::unique_ptr<SpeechEngine> engine;

    const auto write = [answers](const QByteArray &line) {
        // The app can no longer hear us (the answer pipe is closed): nothing left to do.
        if (std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), answers) != static_cast<size_t>(line.size()) ||
            std::fflush(answers) != 0)
            std::_Exit(0);
    };

    // Requests are read on a thread of their own, so that the end of the input, and a withdrawal,
    // are seen even while the main thread is blocked inside the engine; they run in order on the
    // main thread.
    SpeechHostQueue queue;
    std::thread([&application, &engine, &queue, write] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QByteArray text = QByteArray::fromStdString(line);
            if (const std::optional<quint64> withdrawn = speechprotocol::decodeWithdrawal(text)) {
                // Words being spoken to their end keep the engine's thread: stop them from here.
                if (queue.withdraw(*withdrawn))
                    engine->interrupt();
                QMetaObject::invokeMethod(
                    &application, [&engine, &queue] { queue.stopWithdrawn(*engine); }, Qt::QueuedConnection);
                continue;
            }
            QMetaObject::invokeMethod(
                &application,
                [&engine, &queue, write, text] {
                    const std::optional<SpeechRequest> request = speechprotocol::decodeRequest(text);
                    if (!request) {
                        std::fprintf(stderr, "orvanel-speech: an unreadable request was ignored\n");
                        return;
                    }
                    write(speechprotocol::encodeReply(queue.run(*engine, *request)));
                },
                Qt::QueuedConnection);
        }
        // The app has gone or let us go: nothing left to answer, whatever the engine is doing.
        std::_Exit(0);
    }).detach();

    engine = createPlatformSpeechEngine(role);
    write(speechprotocol::readyLine());
    return QCoreApplication::exec();
}
