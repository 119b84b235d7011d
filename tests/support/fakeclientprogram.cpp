/*
 * Writes a shell script to run in place of another program and reads back the arguments it was
 * given.
 */
#include "support/fakeclientprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString FakeClientProgram::write(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile program(path);
    if (!program.open(QIODevice::WriteOnly))
        return QString();
    // In the script $0 is its own path, so the .args file lands beside it.
    program.write(
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n");
    // Closed so that the buffered script is written out before anything can start it.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray FakeClientProgram::arguments(const QString &path)
{
    QFile file(path + QStringLiteral(".args"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
