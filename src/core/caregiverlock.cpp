#include "caregiverlock.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace orvanel::caregiverlock {

namespace {
const QString tag = QStringLiteral("pbkdf2-sha256");
// Slow enough to make guessing from a copied file cost, quick enough for the dialog (in tenths of
// a second on a slow computer).
constexpr int standardRounds = 20000;
constexpr int minRounds = 1000;
constexpr int maxRounds = 1000000;
constexpr int saltBytes = 16;

// PBKDF2 with HMAC-SHA-256 (RFC 8018), one block: the key is as long as the hash.
QByteArray pbkdf2(const QByteArray &secret, const QByteArray &salt, int rounds)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    mac.addData(salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < rounds; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype b = 0; b < out.size(); ++b)
            out[b] = char(out[b] ^ u[b]);
    }
    return out;
}

struct Parsed
{
    int rounds = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<Parsed> parse(const QString &stored)
{
    const QStringList parts = stored.trimmed().split(u'$');
    if (parts.size() != 4 || parts.at(0) != tag)
        return std::nullopt;
    bool ok = false;
    const int rounds = parts.at(1).toInt(&ok);
    const auto hex = [](const QString &text) {
        const auto decoded = QByteArray::fromHex(text.toLatin1());
        // fromHex skips what is not hex: a value must be hex alone.
        return decoded.toHex() == text.toLower().toLatin1() ? decoded : QByteArray();
    };
    Parsed p{rounds, hex(parts.at(2)), hex(parts.at(3))};
    if (!ok || rounds < minRounds || rounds > maxRounds || p.salt.size() < 8 || p.hash.size() != 32)
        return std::nullopt;
    return p;
}
} // namespace

bool isValidPin(const QString &pin)
{
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    for (const QChar c : pin) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString hash(const QString &pin, const QByteArray &salt, int rounds)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(tag)
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(pbkdf2(pin.toUtf8(), salt, rounds).toHex()));
}

QString hash(const QString &pin)
{
    std::array<quint32, saltBytes / 4> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    return hash(pin, QByteArray(reinterpret_cast<const char *>(random.data()), saltBytes), standardRounds);
}

State state(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return State::Off;
    return parse(stored) ? State::On : State::Broken;
}

bool matches(const QString &stored, const QString &pin)
{
    const auto p = parse(stored);
    if (!p || !isValidPin(pin))
        return false;
    const QByteArray made = pbkdf2(pin.toUtf8(), p->salt, p->rounds);
    // Compared whole, not stopping at the first difference.
    char diff = 0;
    for (qsizetype i = 0; i < made.size(); ++i)
        diff = char(diff | (made[i] ^ p->hash[i]));
    return diff == 0;
}

} // namespace orvanel::caregiverlock
