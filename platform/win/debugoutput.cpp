/*
 * Writes a UTF-16 message to standard error as UTF-8, adding a newline only when it lacks one.
 */
#include "win/debugoutput.h"

#include <QString>

#include <cstdio>

void OutputDebugStringW(LPCWSTR outputString)
{
    if (!outputString)
        return;
    QByteArray line = QString::fromUtf16(outputString).toUtf8();
    if (!line.endsWith('\n'))
        line.append('\n');
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
