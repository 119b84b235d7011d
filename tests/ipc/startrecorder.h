#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Makes the IPC library's cloud-process start observable: while it lives, the library finds a
// stand-in "nubo-sim" program (through MARLO_BIN_DIR) that only writes down the command line it
// was started with. The test executable must not have a real nubo-sim beside it.
class StartRecorder
{
public:
    StartRecorder()
        : previousBinDir(qgetenv("MARLO_BIN_DIR"))
        , logPath(folder.filePath(QStringLiteral("started.txt")))
    {
        QFile program(folder.filePath(QStringLiteral("nubo-sim")));
        if (program.open(QIODevice::WriteOnly)) {
            program.write("#!/bin/sh\n[ \"$1\" = --command ] && printf '%s\\n' \"$2\" >> '"
                + QFile::encodeName(logPath) + "'\n");
            program.close();
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("MARLO_BIN_DIR", QFile::encodeName(folder.path()));
    }

    ~StartRecorder() { qputenv("MARLO_BIN_DIR", previousBinDir); }

    // The command lines of the starts so far; a start that was asked for shows up within a
    // moment, since the program runs detached.
    QStringList commandLines(int expected = 0, int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        QStringList lines = read();
        while (lines.size() < expected && !deadline.hasExpired()) {
            QTest::qWait(20);
            lines = read();
        }
        return lines;
    }

private:
    QStringList read() const
    {
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }

    QTemporaryDir folder;
    QByteArray previousBinDir;
    QString logPath;
};
