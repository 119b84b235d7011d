/*
 * Runs collect-sim as a child process and turns its standard output into lines. start takes the
 * port from the first line; after that the request queries call readLines themselves, as nothing
 * is gathered in the background between calls.
 */
#include "support/collectsimprocess.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

const int startTimeoutMs = 5000;
const QString recordMark = QStringLiteral(" record=");

} // namespace

CollectSimProcess::CollectSimProcess() = default;

CollectSimProcess::~CollectSimProcess()
{
    stop();
}

QString CollectSimProcess::start(const QStringList &arguments)
{
    const QString program = QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath("collect-sim");
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pending.clear();
    lines.clear();
    process.start(program, arguments);
    if (!process.waitForStarted(startTimeoutMs))
        return program;
    static const QRegularExpression listening(
        QStringLiteral("^collect-sim: listening on 127\\.0\\.0\\.1:(\\d+)$"));
    // Ends at the first line or when the process exits, so a server that dies at once does not
    // cost the full time-out.
    if (!QTest::qWaitFor(
            [this] {
                readLines();
                return !lines.isEmpty() || process.state() == QProcess::NotRunning;
            },
            startTimeoutMs)
        || lines.isEmpty())
        return QStringLiteral("collect-sim did not start");
    // Taken out of the list so that it is not counted as a request.
    const QRegularExpressionMatch match = listening.match(lines.takeFirst());
    if (!match.hasMatch())
        return QStringLiteral("collect-sim: no port");
    listenPort = quint16(match.captured(1).toUInt());
    return QString();
}

void CollectSimProcess::stop()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(startTimeoutMs);
    }
}

QString CollectSimProcess::hostText() const
{
    return QStringLiteral("127.0.0.1:%1").arg(listenPort);
}

void CollectSimProcess::readLines()
{
    // A read can end in the middle of a line. The rest waits in pending until its newline comes,
    // and only whole lines are decoded, so no UTF-8 character is cut.
    pending += process.readAllStandardOutput();
    int end = pending.indexOf('\n');
    while (end >= 0) {
        lines << QString::fromUtf8(pending.left(end));
        pending.remove(0, end + 1);
        end = pending.indexOf('\n');
    }
}

QStringList CollectSimProcess::requests()
{
    readLines();
    return lines;
}

QStringList CollectSimProcess::records()
{
    QStringList found;
    for (const QString &line : requests()) {
        const int mark = line.indexOf(recordMark);
        if (mark >= 0)
            found << line.mid(mark + recordMark.size());
    }
    return found;
}

bool CollectSimProcess::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([this, count] { return requests().size() >= count; }, timeoutMs);
}

void CollectSimProcess::clear()
{
    // Reads first, or requests already in the pipe would show up after the clear.
    readLines();
    lines.clear();
}
