#pragma once

#include "messagebaroptions.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace orvanel {

// One chosen symbol in the message: its words and its picture.
struct MessageSymbol
{
    QString words;
    QString picturePath;

    bool operator==(const MessageSymbol &) const = default;
};

// The sentence the person is building: the symbols chosen so far, in order, kept for the whole
// run whatever board is shown, until deleted or cleared. All speech goes out through `Say`, one
// request per call, so a sentence is never split into words that another request could come
// between.
class MessageModel final : public QObject
{
    Q_OBJECT
public:
    // Speaks `text` as one request; `taken` runs once the engine has the text (never when the
    // request fails), and may be empty.
    using Say = std::function<void(const QString &text, std::function<void()> taken)>;

    // A message longer than any a person builds by switch: more is refused, so memory stays bounded.
    static constexpr int maxSymbols = 200;

    // `options` is read at every action, so a set-up saved meanwhile applies at once.
    MessageModel(const MessageBarOptions &options, Say say, QObject *parent = nullptr);

    // Adds a symbol at the end and, unless building quietly, says it. False when the message is full.
    bool add(const MessageSymbol &symbol);
    void deleteLast();
    void clear();
    // Says the whole message as one request; nothing when it is empty. With clear-after-speak the
    // symbols spoken leave the bar once the engine has taken them, so a sentence that could not be
    // spoken is never lost, and symbols added meanwhile stay.
    void speak();

    [[nodiscard]] const QList<MessageSymbol> &symbols() const { return _symbols; }
    [[nodiscard]] bool isEmpty() const { return _symbols.isEmpty(); }
    // The words of every symbol, in order, one space apart.
    [[nodiscard]] QString sentence() const;

signals:
    void changed();

private:
    const MessageBarOptions &_options;
    Say _say;
    QList<MessageSymbol> _symbols;
    // One serial per symbol, parallel to _symbols: what a finished Speak removes.
    QList<quint64> _serials;
    quint64 _nextSerial = 1;
};

} // namespace orvanel
