#pragma once

#include <QByteArray>
#include <QString>

// Links of the suite's own schemes ("zeqnubo://", "zeqlink://", "zeqapp://") that the host's
// launcher receives: reading, tagging with the calling feature, signing launch commands for the
// launcher's certificate-token check, and opening. A caller signs first, then opens.

[[nodiscard]] bool isAppProtocolLink(const QString &text);
[[nodiscard]] QString stripProtocolScheme(const QString &link);
// The value as it stands (no percent-decoding); empty when the link has no such parameter.
[[nodiscard]] QString getProtocolLinkParam(const QString &link, const QString &name);
// Read once per process.
[[nodiscard]] bool isCertTokenCheckEnabled();

// Both insert their parameters into the first link word of the command line, before its
// fragment or its trailing "/".
[[nodiscard]] QString appendBusinessFrom(const QString &commandLine, const QString &tag);
// The signing key is read from the host configuration on each call; a missing key, or one that
// is not 16 bytes long, leaves the link unsigned (the second is logged once per process, without
// the key).
[[nodiscard]] QString makeCertToken(
    const QString &command, const QString &extra, const QByteArray &initVector);
// The token and the initialisation vector go into the link percent-encoded.
[[nodiscard]] QString appendCertToken(const QString &commandLine, qint64 expireTime);

// Tags the link and opens it once the host's URL check accepts it; true when it was opened.
bool openProtocolLink(const QString &link, const QString &tag);
