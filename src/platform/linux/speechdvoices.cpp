#include "speechdvoices.h"

#include <QSet>

#ifdef ORVANEL_HAVE_LIBSPEECHD
#include <libspeechd.h>
#endif

namespace orvanel {

QHash<QString, QString> speechdVoiceLanguages()
{
    QHash<QString, QString> languages;
#ifdef ORVANEL_HAVE_LIBSPEECHD
    // Thousands of voices share a hundred or so codes: one string per code, shared.
    QSet<QString> codes;
    SPDConnection *connection = spd_open("Orvanel", "voices", nullptr, SPD_MODE_SINGLE);
    if (!connection)
        return languages;
    // Every output module, as Qt's engine offers the voices of them all.
    char **modules = spd_list_modules(connection);
    for (char **module = modules; module && *module; ++module) {
        if (spd_set_output_module(connection, *module) != 0)
            continue;
        SPDVoice **voices = spd_list_synthesis_voices(connection);
        for (SPDVoice **v = voices; v && *v; ++v) {
            const QString name = QString::fromUtf8((*v)->name);
            if (languages.contains(name))
                continue;
            const QString code = QString::fromUtf8((*v)->language);
            languages.insert(name, *codes.insert(code));
        }
        if (voices)
            free_spd_voices(voices);
    }
    if (modules)
        free_spd_modules(modules);
    spd_close(connection);
#endif
    return languages;
}

} // namespace orvanel
