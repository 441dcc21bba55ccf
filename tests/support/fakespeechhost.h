#pragma once

// A scripted speech host for the app's side of the speech host protocol: what each host was
// sent, and what it says back, with the launcher that starts them.
#include "speechhostconnection.h"
#include "speechhostlauncher.h"
#include "speechprotocol.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace orvanel::test {

// One host as the test sees it: what it was sent, and what it says.
struct FakeHost
{
    SpeechHostLauncher::Line line;
    SpeechHostLauncher::Ended ended;
    QList<SpeechRequest> received;
    QList<quint64> withdrawn;
    bool running = true; // its connection exists
    bool killed = false;

    void ready() const { line(speechprotocol::readyLine()); }
    void answer(const SpeechAnswer &answer = {}) const
    {
        line(speechprotocol::encodeReply({received.last().id, answer}));
    }
    [[nodiscard]] QStringList operations() const
    {
        QStringList ops;
        for (const SpeechRequest &r : received)
            ops.append(r.operation + (r.text.isEmpty() ? QString() : QLatin1Char(' ') + r.text));
        return ops;
    }
};

struct Hosts
{
    std::vector<std::shared_ptr<FakeHost>> started;
    int running = 0;
    int mostAtOnce = 0;
    [[nodiscard]] FakeHost &last() const { return *started.back(); }
};

class FakeConnection final : public SpeechHostConnection
{
public:
    FakeConnection(std::shared_ptr<Hosts> hosts, std::shared_ptr<FakeHost> host)
        : _hosts(std::move(hosts)), _host(std::move(host))
    {
    }
    ~FakeConnection() override
    {
        _host->running = false;
        --_hosts->running;
    }
    FakeConnection(const FakeConnection &) = delete;
    FakeConnection &operator=(const FakeConnection &) = delete;

    void send(const QByteArray &line) override
    {
        QVERIFY(line.endsWith('\n'));
        if (const std::optional<quint64> id = speechprotocol::decodeWithdrawal(line)) {
            _host->withdrawn.append(*id);
            return;
        }
        const std::optional<SpeechRequest> request = speechprotocol::decodeRequest(line);
        QVERIFY(request);
        _host->received.append(*request);
    }
    // As a process: the end is reported later, from the event loop.
    void kill() override
    {
        _host->killed = true;
        QMetaObject::invokeMethod(
            &_events, [host = _host] { host->ended(QStringLiteral("it was killed")); }, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Hosts> _hosts;
    std::shared_ptr<FakeHost> _host;
    QObject _events;
};

class FakeLauncher final : public SpeechHostLauncher
{
public:
    explicit FakeLauncher(std::shared_ptr<Hosts> hosts) : _hosts(std::move(hosts)) {}
    std::unique_ptr<SpeechHostConnection> start(Line line, Ended ended) override
    {
        auto host = std::make_shared<FakeHost>();
        host->line = std::move(line);
        host->ended = std::move(ended);
        _hosts->started.push_back(host);
        _hosts->mostAtOnce = std::max(_hosts->mostAtOnce, ++_hosts->running);
        return std::make_unique<FakeConnection>(_hosts, host);
    }

private:
    std::shared_ptr<Hosts> _hosts;
};

} // namespace orvanel::test
