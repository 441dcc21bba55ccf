/*
 * Runs the speech host as a child process and turns its standard output into lines for the app.
 * Output collects in a buffer that is cut at each newline. Lines and the end of the process go
 * through the same event queue, so the end arrives after the lines read before it. Posted calls
 * belong to the process object, so destroying the connection discards those not yet delivered.
 */
#include "processspeechhostlauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QProcess>

namespace orvanel {

namespace {

// A line longer than any answer can be is not an answer.
constexpr qsizetype longestLine = 4 * 1024 * 1024;

class ProcessSpeechHost final : public SpeechHostConnection
{
public:
    ProcessSpeechHost(const QString &program, const QStringList &arguments, SpeechHostLauncher::Line line,
                      SpeechHostLauncher::Ended ended)
        : _line(std::move(line)), _ended(std::move(ended))
    {
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, &_process, [this] { _read(); });
        QObject::connect(&_process, &QProcess::finished, &_process,
                         [this](int code, QProcess::ExitStatus status) {
                             // Takes what the host wrote just before it ended, so that those lines
                             // are queued ahead of the report; a last piece without a newline
                             // stays undelivered.
                             _read();
                             _report(status == QProcess::CrashExit ? QStringLiteral("it crashed")
                                                                   : QStringLiteral("it ended with code %1").arg(code));
                         });
        // A process that fails to start never emits finished, so its end is reported here. A crash
        // emits both signals and is left to finished, which reads the remaining output first.
        QObject::connect(&_process, &QProcess::errorOccurred, &_process, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                _report(QStringLiteral("%1 could not be started: %2").arg(_process.program(), _process.errorString()));
        });
        _process.start(program, QStringList{QStringLiteral("--parent"),
                                            QString::number(QCoreApplication::applicationPid())} +
                                    arguments);
    }

    ~ProcessSpeechHost() override
    {
        // Otherwise the wait below would emit finished and run its handler on an object that is
        // being destroyed.
        _process.disconnect();
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000); // the kernel's clean-up only: the host has no say
        }
    }

    ProcessSpeechHost(const ProcessSpeechHost &) = delete;
    ProcessSpeechHost &operator=(const ProcessSpeechHost &) = delete;

    void send(const QByteArray &line) override { _process.write(line); }

    void kill() override { _process.kill(); }

private:
    void _read()
    {
        _buffer += _process.readAllStandardOutput();
        qsizetype end = 0;
        // One read can hold several lines or part of one: "a\nb\nc" posts "a" and "b" and keeps
        // "c" for the next read.
        while ((end = _buffer.indexOf('\n')) >= 0) {
            _post(_buffer.left(end));
            _buffer.remove(0, end + 1);
        }
        // Only an unfinished line is left here. Its first 80 bytes go out as a line, and whatever
        // follows is read as a new one.
        if (_buffer.size() > longestLine) {
            _post(_buffer.left(80));
            _buffer.clear();
        }
    }

    void _post(const QByteArray &line)
    {
        // Reported from the event loop, never from inside a call of the app or a signal of the
        // process, so that the receiver may destroy this connection.
        QMetaObject::invokeMethod(
            &_process, [this, line] { _line(line); }, Qt::QueuedConnection);
    }

    void _report(const QString &why)
    {
        if (_reported)
            return;
        _reported = true;
        QMetaObject::invokeMethod(
            &_process, [this, why] { _ended(why); }, Qt::QueuedConnection);
    }

    QProcess _process;
    QByteArray _buffer;
    bool _reported = false;
    SpeechHostLauncher::Line _line;
    SpeechHostLauncher::Ended _ended;
};

} // namespace

ProcessSpeechHostLauncher::ProcessSpeechHostLauncher(const QString &program, QStringList arguments)
    : _program(program), _arguments(std::move(arguments))
{
}

std::unique_ptr<SpeechHostConnection> ProcessSpeechHostLauncher::start(Line line, Ended ended)
{
    return std::make_unique<ProcessSpeechHost>(_program, _arguments, std::move(line), std::move(ended));
}

QString ProcessSpeechHostLauncher::besideTheApp()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvanel-speech" ORVANEL_EXECUTABLE_SUFFIX));
}

} // namespace orvanel
