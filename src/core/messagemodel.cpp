/*
 * Keeps the message as two parallel lists, symbols and serials, changed together before `changed`
 * goes out. Speaking hands the joined words to the callback, which may later remove exactly those
 * symbols.
 */
#include "messagemodel.h"

#include <QPointer>

namespace orvanel {

// `options` is kept by reference and must outlive the model.
MessageModel::MessageModel(const MessageBarOptions &options, Say say, QObject *parent)
    : QObject(parent), _options(options), _say(std::move(say))
{
}

bool MessageModel::add(const MessageSymbol &symbol)
{
    if (_symbols.size() >= maxSymbols)
        return false;
    _symbols.append(symbol);
    _serials.append(_nextSerial++);
    emit changed();
    if (_options.speakEachSymbol && _say)
        _say(symbol.words, {});
    return true;
}

void MessageModel::deleteLast()
{
    if (_symbols.isEmpty())
        return;
    _symbols.removeLast();
    _serials.removeLast();
    emit changed();
}

void MessageModel::clear()
{
    if (_symbols.isEmpty())
        return;
    _symbols.clear();
    _serials.clear();
    emit changed();
}

void MessageModel::speak()
{
    const QString text = sentence();
    // Also empty when every symbol's words are blank; those symbols then stay in the bar.
    if (text.isEmpty() || !_say)
        return;
    std::function<void()> taken;
    if (_options.clearAfterSpeak) {
        // Serials still match after edits made meanwhile: speak 1, 2, 3, delete 3, add 4, and only
        // 4 stays. The QPointer covers a model destroyed before the engine answers.
        taken = [self = QPointer<MessageModel>(this), spoken = _serials] {
            if (!self)
                return;
            const qsizetype before = self->_serials.size();
            // Backwards, so a removal does not shift the entries still to be checked.
            for (qsizetype i = self->_serials.size() - 1; i >= 0; --i) {
                if (spoken.contains(self->_serials.at(i))) {
                    self->_serials.removeAt(i);
                    self->_symbols.removeAt(i);
                }
            }
            if (self->_serials.size() != before)
                emit self->changed();
        };
    }
    _say(text, std::move(taken));
}

QString MessageModel::sentence() const
{
    QStringList words;
    words.reserve(_symbols.size());
    for (const MessageSymbol &symbol : _symbols) {
        const QString w = symbol.words.trimmed();
        if (!w.isEmpty())
            words.append(w);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace orvanel
