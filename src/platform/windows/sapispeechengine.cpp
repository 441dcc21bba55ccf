/*
 * Speaks through one SAPI voice object and reports every outcome as a SpeechAnswer. Building the
 * engine sets up COM, creates that object and collects the installed voices with their language
 * tags; if the object cannot be created, the calls that need it answer with the error kept from
 * then. A chosen language is remembered, because choosing a voice by name later searches only
 * among the voices of that language. Plain speech returns at once, while a cue holds the calling
 * thread until it ends, is cut or runs out of time. Voices and audio outputs are both found by
 * walking SAPI's token categories, and their lists travel in the answer's languages field.
 */
#include "sapispeechengine.h"

#include <windows.h>

#include <sapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orvanel {

namespace {

// Where Windows 10 and later keep their newer voices, beside SAPI 5's own category.
constexpr const wchar_t *oneCoreVoices = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech_OneCore\\Voices";

// No real machine has this many voices; an enumerator that never ends must not hold the host.
constexpr int maxVoicesPerCategory = 1000;

// The longest a cue may take to be said; the app gives up on it before that.
constexpr auto longestCue = std::chrono::seconds(15);
// How often a cue being spoken looks whether it is still wanted.
constexpr ULONG cutCheckMs = 50;

// A string SAPI allocated, handed over and freed.
QString takeString(wchar_t *text)
{
    if (!text)
        return {};
    const QString result = QString::fromWCharArray(text);
    ::CoTaskMemFree(text);
    return result;
}

} // namespace

// COM is set up per thread, so the engine must be destroyed on the thread that built it.
SapiSpeechEngine::SapiSpeechEngine()
{
    // Apartment-threaded, as SAPI's voices expect; a thread already set up otherwise still works.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Success includes S_FALSE, meaning COM was already set up here; that too must be balanced by
    // a CoUninitialize. A thread set up in another mode fails and must not be.
    _comReady = SUCCEEDED(com);
    _created = ::CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                  reinterpret_cast<void **>(&_voice));
    if (FAILED(_created)) {
        _voice = nullptr;
        return;
    }
    // The order matters: setLanguage takes the first match, so a voice from SAPI's own category
    // wins over a OneCore one.
    _listVoices(SPCAT_VOICES);
    _listVoices(oneCoreVoices);
}

// Every COM object has to be released before CoUninitialize, hence the order.
SapiSpeechEngine::~SapiSpeechEngine()
{
    for (const Voice &voice : std::as_const(_voices))
        voice.token->Release();
    if (_voice)
        _voice->Release();
    if (_comReady)
        ::CoUninitialize();
}

// Hands each token of a category to the callback together with its reference: the callback must
// release it or keep it for a later release. Returning false ends the walk.
void SapiSpeechEngine::_forEachToken(const wchar_t *categoryId,
                                     const std::function<bool(ISpObjectToken *)> &each)
{
    ISpObjectTokenCategory *category = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                  IID_ISpObjectTokenCategory, reinterpret_cast<void **>(&category))))
        return;
    IEnumSpObjectTokens *tokens = nullptr;
    // FALSE asks SAPI not to create a category that is missing, so such a category fails here and
    // the callback is never called.
    if (SUCCEEDED(category->SetId(categoryId, FALSE)) &&
        SUCCEEDED(category->EnumTokens(nullptr, nullptr, &tokens))) {
        for (int i = 0; i < maxVoicesPerCategory; ++i) {
            ISpObjectToken *token = nullptr;
            ULONG fetched = 0;
            // Next gives S_FALSE at the end of the list, which a FAILED test would let through.
            if (tokens->Next(1, &token, &fetched) != S_OK || fetched != 1 || !token)
                break;
            if (!each(token))
                break;
        }
        tokens->Release();
    }
    category->Release();
}

// The null value name reads the token's default value, where SAPI keeps the name shown to people.
// Empty when it cannot be read.
QString SapiSpeechEngine::_tokenName(ISpObjectToken *token)
{
    wchar_t *name = nullptr;
    return SUCCEEDED(token->GetStringValue(nullptr, &name)) ? takeString(name) : QString();
}

void SapiSpeechEngine::_listVoices(const wchar_t *categoryId)
{
    // A category this Windows does not have (no OneCore before Windows 10, none under Wine) just
    // adds no voices.
    _forEachToken(categoryId, [this](ISpObjectToken *token) {
        // The token's reference passes to _voices and is released in the destructor.
        Voice voice{token, {}};
        ISpDataKey *attributes = nullptr;
        if (SUCCEEDED(token->OpenKey(L"Attributes", &attributes))) {
            wchar_t *language = nullptr;
            if (SUCCEEDED(attributes->GetStringValue(L"Language", &language)))
                voice.languages = languageTags(takeString(language));
            attributes->Release();
        }
        // A voice without readable attributes is kept too, but with no tags it matches no
        // language.
        _voices.append(voice);
        return true;
    });
}

SpeechAnswer SapiSpeechEngine::_unavailable() const
{
    return SpeechAnswer::failure(
        errorText(QStringLiteral("Windows speech (SAPI) is not available"), _created));
}

// Any success code, S_FALSE included, becomes an empty answer that has not failed.
SpeechAnswer SapiSpeechEngine::_answer(long result, const QString &what)
{
    return FAILED(result) ? SpeechAnswer::failure(errorText(what, result)) : SpeechAnswer{};
}

SpeechAnswer SapiSpeechEngine::setLanguage(const QString &localeTag)
{
    if (!_voice)
        return _unavailable();
    // A language no voice speaks is left to the caller, who checks the list.
    _localeTag = localeTag;
    const auto speaks = [&](const Voice &v) { return v.languages.contains(localeTag); };
    const auto it = std::find_if(_voices.cbegin(), _voices.cend(), speaks);
    if (it == _voices.cend())
        return {};
    return _answer(_voice->SetVoice(it->token),
                   QStringLiteral("Windows speech could not choose a voice for %1").arg(localeTag));
}

// Tags are joined voice by voice, so a language spoken by two voices appears twice. With no tags
// at all, the answer's list is left unset.
SpeechAnswer SapiSpeechEngine::languages()
{
    if (!_voice)
        return _unavailable();
    QStringList tags;
    for (const Voice &voice : std::as_const(_voices))
        tags += voice.languages;
    SpeechAnswer answer;
    if (!tags.isEmpty())
        answer.languages = tags;
    return answer;
}

SpeechAnswer SapiSpeechEngine::setRate(double rate)
{
    if (!_voice)
        return _unavailable();
    return _answer(_voice->SetRate(sapiRate(rate)),
                   QStringLiteral("Windows speech could not set the speaking rate"));
}

SpeechAnswer SapiSpeechEngine::setVolume(double volume)
{
    if (!_voice)
        return _unavailable();
    return _answer(_voice->SetVolume(sapiVolume(volume)),
                   QStringLiteral("Windows speech could not set the volume"));
}

SpeechAnswer SapiSpeechEngine::speak(const QString &text)
{
    if (!_voice)
        return _unavailable();
    // Refused before SAPI is called, so blank text does not cut off words still being spoken.
    if (text.trimmed().isEmpty())
        return SpeechAnswer::failure(QStringLiteral("There is no text to speak."));
    // Asynchronous: the call returns as soon as SAPI has the text. A new request cuts off one
    // still being spoken, as on Linux. The words are plain text, never SAPI's XML markup.
    const std::wstring words = text.toStdWString();
    return _answer(_voice->Speak(words.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr),
                   QStringLiteral("Windows speech could not speak"));
}

SpeechAnswer SapiSpeechEngine::stop()
{
    if (!_voice)
        return _unavailable();
    // No text with the purge flag: SAPI's way to drop what is queued and cut off what it says.
    return _answer(_voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr),
                   QStringLiteral("Windows speech could not stop speaking"));
}

// A failure is not reported as one: the answer's text just stays empty.
SpeechAnswer SapiSpeechEngine::voiceName()
{
    SpeechAnswer answer;
    ISpObjectToken *token = nullptr;
    if (_voice && SUCCEEDED(_voice->GetVoice(&token)) && token) {
        wchar_t *name = nullptr;
        if (SUCCEEDED(token->GetStringValue(nullptr, &name)))
            answer.text = takeString(name);
        token->Release();
    }
    return answer;
}

// Turns SAPI's semicolon-separated hexadecimal language ids into locale tags: "409;zz;0" gives
// only "en-US", as 0x409 is 1033 and the other two parts are skipped.
QStringList SapiSpeechEngine::languageTags(const QString &languageAttribute)
{
    QStringList tags;
    for (const QString &part : languageAttribute.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint lcid = part.trimmed().toUInt(&ok, 16);
        if (!ok || lcid == 0)
            continue;
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        const int length = ::LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0);
        // The length counts the closing null: 0 is a failure and 1 an empty name, so neither gives
        // a tag.
        if (length > 1)
            tags.append(QString::fromWCharArray(name, length - 1));
    }
    return tags;
}

// Maps 0 to 1 onto SAPI's -10 to 10, with 0.5 as normal speed: 0.75 becomes 0.5, then 5. Values
// outside are clamped, so 1.4 gives 10.
long SapiSpeechEngine::sapiRate(double rate)
{
    return std::lround(std::clamp(rate * 2.0 - 1.0, -1.0, 1.0) * 10.0);
}

// SAPI's volume runs from 0 to 100: 0.456 gives 46, and 1.3 is clamped to 100.
unsigned short SapiSpeechEngine::sapiVolume(double volume)
{
    return static_cast<unsigned short>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0));
}

QString SapiSpeechEngine::errorText(const QString &what, long result)
{
    wchar_t *message = nullptr;
    // Inserts are ignored because a system message may hold placeholders for which there are no
    // arguments here. The buffer is allocated by Windows and freed with LocalFree.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t *>(&message), 0, nullptr);
    QString words =
        length > 0 ? QString::fromWCharArray(message, static_cast<qsizetype>(length)).trimmed() : QString();
    if (message)
        ::LocalFree(message);
    // The code in brackets follows the words, so their closing full stop goes.
    while (words.endsWith(u'.'))
        words.chop(1);
    // Made unsigned first, so a negative result prints as its usual eight digits: -2147467259
    // gives 0x80004005.
    const QString code = QStringLiteral("0x%1").arg(static_cast<quint32>(result), 8, 16, QLatin1Char('0'));
    // One arg call fills all places in a single pass, so a percent sign in a voice name inside
    // `what` is not taken for a placeholder.
    return words.isEmpty() ? QStringLiteral("%1 (error %2)").arg(what, code)
                           : QStringLiteral("%1: %2 (%3)").arg(what, words, code);
}

// Needs a callable `cut`. Once speak has succeeded, _voice is known to exist.
SpeechAnswer SapiSpeechEngine::speakToEnd(const QString &text, const std::function<bool()> &cut)
{
    SpeechAnswer said = speak(text);
    if (said.failed)
        return said;
    // SAPI speaks on a thread of its own; this one waits in slices, looking between them whether
    // the cue was withdrawn.
    const auto deadline = std::chrono::steady_clock::now() + longestCue;
    for (;;) {
        // A slice that runs out gives S_FALSE and falls through to the checks below. S_OK is
        // looked at first, so a cue that has ended counts as said even if it was withdrawn
        // meanwhile.
        const HRESULT waited = _voice->WaitUntilDone(cutCheckMs);
        if (waited == S_OK)
            return {};
        if (FAILED(waited)) {
            (void)stop();
            return SpeechAnswer::failure(
                errorText(QStringLiteral("Windows speech could not tell when the cue ended"), waited));
        }
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (late || cut()) {
            (void)stop();
            return SpeechAnswer::failure(
                late ? QStringLiteral("Windows speech did not finish the cue in time.")
                     : QStringLiteral("The cue was cut."));
        }
    }
}

SpeechAnswer SapiSpeechEngine::voices(const QString &localeTag)
{
    if (!_voice)
        return _unavailable();
    SpeechAnswer answer;
    // Set even when nothing matches, so the caller gets an empty list rather than none.
    answer.languages = QStringList();
    for (const Voice &voice : std::as_const(_voices)) {
        if (!voice.languages.contains(localeTag))
            continue;
        const QString name = _tokenName(voice.token);
        // A name found in both categories is listed once; setVoice then takes the first voice that
        // bears it.
        if (!name.isEmpty() && !answer.languages->contains(name))
            answer.languages->append(name);
    }
    return answer;
}

// Call setLanguage first, as only voices of the remembered language are searched. An empty name
// goes back to that language's first voice.
SpeechAnswer SapiSpeechEngine::setVoice(const QString &name)
{
    if (!_voice)
        return _unavailable();
    if (name.isEmpty())
        return setLanguage(_localeTag);
    for (const Voice &voice : std::as_const(_voices)) {
        if (voice.languages.contains(_localeTag) && _tokenName(voice.token) == name)
            return _answer(_voice->SetVoice(voice.token),
                           QStringLiteral("Windows speech could not choose the voice \"%1\"").arg(name));
    }
    return SpeechAnswer::failure(
        QStringLiteral("The voice \"%1\" is not offered for %2.").arg(name.left(80), _localeTag));
}

SpeechAnswer SapiSpeechEngine::outputs()
{
    if (!_voice)
        return _unavailable();
    SpeechAnswer answer;
    // Each entry is an id, a tab and a name. The empty id here is the one setOutput reads as the
    // default output.
    answer.languages = QStringList{QStringLiteral("\tDefault output")};
    _forEachToken(SPCAT_AUDIOOUT, [&](ISpObjectToken *token) {
        wchar_t *id = nullptr;
        if (SUCCEEDED(token->GetId(&id))) {
            const QString tokenId = takeString(id);
            QString name = _tokenName(token);
            // The last part of the id's registry path stands in for a missing name.
            if (name.isEmpty())
                name = tokenId.section(QLatin1Char('\\'), -1);
            // Tab and line ends would break the list's entries.
            name.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            // An id holding a tab is left out rather than altered, since setOutput compares ids
            // exactly.
            if (!tokenId.contains(QLatin1Char('\t')))
                answer.languages->append(tokenId + QLatin1Char('\t') + name);
        }
        token->Release();
        return true;
    });
    return answer;
}

SpeechAnswer SapiSpeechEngine::setOutput(const QString &id)
{
    if (!_voice)
        return _unavailable();
    if (id.isEmpty())
        return _answer(_voice->SetOutput(nullptr, TRUE),
                       QStringLiteral("Windows speech could not go back to the default output"));
    // S_FALSE stands for "no token matched" until SetOutput overwrites it. It is a success code,
    // so it has to be tested before _answer, which would report success.
    HRESULT result = S_FALSE;
    _forEachToken(SPCAT_AUDIOOUT, [&](ISpObjectToken *token) {
        wchar_t *tokenId = nullptr;
        const bool match = SUCCEEDED(token->GetId(&tokenId)) && takeString(tokenId) == id;
        if (match)
            result = _voice->SetOutput(token, TRUE);
        token->Release();
        return !match;
    });
    if (result == S_FALSE)
        return SpeechAnswer::failure(
            QStringLiteral("The audio output \"%1\" is not there.").arg(id.left(200)));
    return _answer(result, QStringLiteral("Windows speech could not send the cues to that output"));
}

// The role makes no difference here: each call builds a separate engine, with COM set up on the
// calling thread.
std::unique_ptr<SpeechEngine> createPlatformSpeechEngine(SpeechRole)
{
    return std::make_unique<SapiSpeechEngine>();
}

} // namespace orvanel
