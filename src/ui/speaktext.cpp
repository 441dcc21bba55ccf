#include "speaktext.h"

#include "alertdialog.h"
#include "clock.h"
#include "console.h"
#include "navigator.h"
#include "texttospeech.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace orvanel {

using namespace std::chrono_literals;

namespace {

// The engine starts in the background and may take seconds on a busy machine; past this, a
// request that is still unanswered is reported. Once the engine has taken the words the request
// is over, so however long they take to say, this never cuts them.
constexpr auto speechDeadline = 20000ms;
constexpr auto dialogLifetime = 5000ms;
constexpr double speechRate = 0.5;
constexpr double speechVolume = 1.0;

QString languagesText(const std::optional<QStringList> &languages)
{
    if (!languages)
        return QStringLiteral("null");
    return QLatin1Char('[') + languages->join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

void speakText(const SpeakText &r, const QString &text)
{
    Console &console = r.console;
    const std::shared_ptr<TextToSpeech> tts = r.tts;
    if (!tts) {
        console.writeLine(QStringLiteral("Error speaking: there is no text-to-speech engine"));
        return;
    }
    // The request's answers come to an object of its own, deleted as soon as the request is over
    // (done, failed or timed out): whatever of it is still waiting then is dropped, so words
    // already reported as failed are never spoken late, and no request writes two lines.
    const QPointer<QObject> request(new QObject(&r.owner));
    auto watchdog = std::make_shared<std::unique_ptr<Timer>>();
    const auto settled = [watchdog, request] {
        if (*watchdog)
            (*watchdog)->cancel();
        delete request.data();
    };
    const auto failed = [&console, settled](const QString &error) {
        settled();
        console.writeLine(QStringLiteral("Error speaking: ") + error);
    };
    *watchdog = r.clock.startSingleShot(speechDeadline, [&console, request] {
        delete request.data();
        console.writeLine(QStringLiteral("Error speaking: the speech engine did not answer within %1 seconds")
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(speechDeadline).count()));
    });
    const QObject *context = request.data();
    const QString locale = r.localeTag;
    const auto languageMissing = r.languageMissing;
    const auto taken = r.taken;
    const auto spoken = [settled, taken] {
        settled();
        if (taken)
            taken();
    };
    tts->setLanguage(
        locale, context,
        [=, &console] {
            tts->getLanguages(
                context,
                [=, &console](const std::optional<QStringList> &languages) {
                    console.writeLine(languagesText(languages));
                    if (!languages || !languages->contains(locale)) {
                        settled();
                        if (languageMissing)
                            languageMissing();
                        return;
                    }
                    tts->setSpeechRate(
                        speechRate, context,
                        [=] {
                            tts->setVolume(
                                speechVolume, context, [=] { tts->speak(text, context, spoken, failed); },
                                failed);
                        },
                        failed);
                },
                failed);
        },
        failed);
}

} // namespace orvanel

namespace orvanel {

void showLanguageNotSupported(Navigator &navigator, Screen *owner, Clock &clock)
{
    AlertDialog *dialog =
        navigator.showAlert(owner, QStringLiteral("Language Not Supported"),
                            QStringLiteral("Sorry, Voice is not supported for the selected Language"),
                            QStringLiteral("This Box Closes Automatically"));
    // Closes this dialog only, and only while it is still open.
    const QPointer<AlertDialog> guard(dialog);
    dialog->setAutoCloseTimer(clock.startSingleShot(dialogLifetime, [guard] {
        if (guard)
            guard->closeDialog();
    }));
}

} // namespace orvanel
