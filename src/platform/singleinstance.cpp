#include "singleinstance.h"

#include "clock.h"
#include "console.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStringDecoder>

#include <chrono>

namespace orvanel {

namespace {
using namespace std::chrono_literals;

// A request: "orvanel-start 1 <bytes>\n", then each argument in UTF-8 followed by a NUL (no
// argument can hold one). The answer: "ok\n" once the request was taken.
constexpr char header[] = "orvanel-start 1 ";
constexpr qsizetype maxHeaderBytes = 64;
const QByteArray answer = QByteArrayLiteral("ok\n");
constexpr int connectMs = 2000;
constexpr int answerMs = 5000;
constexpr int lockMs = 5000;
// A later start writes its request at once; a connection still incomplete after this is dropped.
constexpr std::chrono::milliseconds requestTime = 10s;
// Later starts come one at a time; more at once than this are not Orvanel's.
constexpr qsizetype maxConnections = 8;

QByteArray encode(const QStringList &request)
{
    QByteArray payload;
    for (const QString &argument : request)
        payload += argument.toUtf8() + '\0';
    return header + QByteArray::number(payload.size()) + '\n' + payload;
}
} // namespace

struct SingleInstance::Connection
{
    QLocalSocket *socket = nullptr;
    QByteArray bytes;
    std::unique_ptr<Timer> deadline;
};

SingleInstance::SingleInstance(Place place, Clock &clock, Console &console, QObject *parent)
    : QObject(parent), _place(std::move(place)), _clock(clock), _console(console)
{
}

SingleInstance::~SingleInstance()
{
    for (Connection *c : std::as_const(_connections)) {
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
        delete c;
    }
    // Closing the server removes its socket file, so the next start need not find it stale.
    if (_server)
        _server->close();
}

SingleInstance::Claim SingleInstance::claim(const QStringList &request)
{
    if (_place.serverName.isEmpty()) {
        _console.writeLine(QStringLiteral("Orvanel has no private folder to meet later starts in; opening a board "
                                          "file while it runs will start a second Orvanel."));
        return Claim::Alone;
    }
    // Two starts at the same moment (a double click) must not both find nobody and both listen.
    // Without the lock (no place to put it) the worst case is two apps, as before.
    QLockFile lock(_place.lockFile);
    if (!_place.lockFile.isEmpty())
        (void)lock.tryLock(lockMs);

    QLocalSocket socket;
    socket.connectToServer(_place.serverName);
    if (socket.waitForConnected(connectMs)) {
        if (_handOver(socket, request))
            return Claim::HandedOver;
        _console.writeLine(QStringLiteral("Orvanel is already running but did not take this start's request "
                                          "within %1 s; this start ends.")
                               .arg(answerMs / 1000));
        return Claim::NoAnswer;
    }
    const QLocalSocket::LocalSocketError error = socket.error();
    // Nobody listens: a socket left by an Orvanel that crashed is removed, never a live one.
    if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
        QLocalServer::removeServer(_place.serverName);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(int(maxConnections));
    if (!server->listen(_place.serverName)) {
        _console.writeLine(QStringLiteral("Orvanel cannot listen for later starts at %1 (%2); opening a board file "
                                          "while it runs will start a second Orvanel.")
                               .arg(_place.serverName, server->errorString()));
        return Claim::Alone;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::_accept);
    _server = std::move(server);
    return Claim::First;
}

bool SingleInstance::_handOver(QLocalSocket &socket, const QStringList &request)
{
    const QByteArray bytes = encode(request);
    if (socket.write(bytes) != bytes.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(answerMs))
            return false;
    }
    QByteArray got;
    while (got.size() < answer.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(answerMs))
            return false;
        got += socket.read(answer.size() - got.size());
    }
    return got == answer;
}

void SingleInstance::_accept()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        if (_connections.size() >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *c = new Connection;
        c->socket = socket;
        _connections.append(c);
        c->deadline = _clock.startSingleShot(requestTime, [this, c] { _drop(c); });
        connect(socket, &QLocalSocket::readyRead, this, [this, c] { _read(c); });
        connect(socket, &QLocalSocket::disconnected, this, [this, c] { _drop(c); });
        _read(c);
    }
}

void SingleInstance::_read(Connection *c)
{
    // Never more than a header and the largest request.
    const qsizetype room = maxHeaderBytes + maxRequestBytes - c->bytes.size();
    if (room > 0)
        c->bytes += c->socket->read(room);
    const qsizetype newline = c->bytes.indexOf('\n');
    const bool headerTooLong = newline < 0 && c->bytes.size() > maxHeaderBytes;
    if (newline < 0 && !headerTooLong)
        return;
    const QByteArray first = c->bytes.left(newline);
    bool sizeOk = false;
    const qsizetype size = first.startsWith(header) ? first.mid(int(sizeof header) - 1).toLongLong(&sizeOk) : -1;
    if (headerTooLong || newline > maxHeaderBytes || !sizeOk || size < 0 || size > maxRequestBytes) {
        _console.writeLine(QStringLiteral("A request on Orvanel's start socket was not one of a later start; it is ignored."));
        _drop(c);
        return;
    }
    const QByteArray payload = c->bytes.mid(newline + 1);
    if (payload.size() < size)
        return;
    QStringList request;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QList<QByteArray> parts = payload.left(size).split('\0');
    // Every argument ends with a NUL, so the last part is empty.
    const bool wellFormed = size == 0 || (payload.at(size - 1) == '\0');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        request.append(decoder.decode(parts[i]));
    if (!wellFormed || decoder.hasError() || payload.size() > size) {
        _console.writeLine(QStringLiteral("A request on Orvanel's start socket was not one of a later start; it is ignored."));
        _drop(c);
        return;
    }
    // Answered before acting on it, so the later start ends at once; the connection goes once the
    // answer is out (or with the deadline).
    c->socket->write(answer);
    c->socket->disconnectFromServer();
    emit requested(request);
}

void SingleInstance::_drop(Connection *c)
{
    if (!_connections.removeOne(c))
        return;
    c->deadline.reset();
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    delete c;
}

} // namespace orvanel
