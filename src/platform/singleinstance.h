#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace orvanel {

class Clock;
class Console;
class Timer;

// One Orvanel per user session. The first start listens on a local socket private to the user;
// a later start hands its request (the start arguments) to it and ends, so there is never a
// second scan, a second speech host or a second set-up that a later Save would overwrite.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    struct Place
    {
        // A local socket name (a path on Linux, a pipe name on Windows); empty: none can be had.
        QString serverName;
        // A lock file that keeps two starts at the same moment from both deciding to listen.
        QString lockFile;
    };
    enum class Claim {
        First,      // no Orvanel was running: this one listens for later starts
        HandedOver, // the running Orvanel took the request: this start should end
        NoAnswer,   // an Orvanel runs but did not take the request (one console line): end too
        Alone,      // neither could be done (one console line said why): run without it
    };

    SingleInstance(Place place, Clock &clock, Console &console, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `request` to the running Orvanel if there is one, else starts listening. Blocks for at
    // most a few seconds, before the app is built.
    [[nodiscard]] Claim claim(const QStringList &request);

    // The largest request taken; start arguments are a few paths.
    static constexpr qsizetype maxRequestBytes = 64 * 1024;

signals:
    // A later start's request, as it gave it to claim().
    void requested(const QStringList &request);

private:
    struct Connection;
    [[nodiscard]] bool _handOver(QLocalSocket &socket, const QStringList &request);
    void _accept();
    void _read(Connection *connection);
    void _drop(Connection *connection);

    Place _place;
    Clock &_clock;
    Console &_console;
    std::unique_ptr<QLocalServer> _server;
    QList<Connection *> _connections;
};

} // namespace orvanel
