#pragma once

#include <QByteArray>
#include <QString>

namespace orvanel::caregiverlock {

// The caregiver's PIN is kept only as a salted, slow hash ("pbkdf2-sha256$ROUNDS$SALT$HASH", the
// salt and hash in hex), never in the clear: the set-up file can be read by anyone at the computer.
// A PIN is 4 to 8 digits: a lock against opening the set-up by accident, not a password.

enum class State {
    Off,    // no PIN: the set-up opens at once
    On,     // a PIN the caregiver chose
    Broken, // a pin= value that is no hash written by us: no PIN opens it (see the README's way out)
};

[[nodiscard]] bool isValidPin(const QString &pin);
// A new hash of `pin`, with a new random salt.
[[nodiscard]] QString hash(const QString &pin);
// The same with a given salt (for the tests' known values).
[[nodiscard]] QString hash(const QString &pin, const QByteArray &salt, int rounds);
[[nodiscard]] State state(const QString &stored);
// Whether `pin` is the one `stored` was made from; false for a broken `stored`.
[[nodiscard]] bool matches(const QString &stored, const QString &pin);

// Wrong PINs in a row before the lock waits, and how long it waits.
constexpr int maxTries = 5;
constexpr int waitSeconds = 60;

} // namespace orvanel::caregiverlock
