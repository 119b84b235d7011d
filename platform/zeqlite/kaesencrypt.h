#pragma once

#include <QByteArray>
#include <QString>

// The host's encryption helper, on OpenSSL: AES-128 in CBC mode with PKCS#7 padding.
class KAesEncrypt
{
public:
    // The cipher text of the text's UTF-8 bytes in base64; empty when the key or the vector is
    // not 16 bytes long or the cipher fails.
    [[nodiscard]] static QString aesEncryptCBCMode(
        const QByteArray &key, const QByteArray &iv, const QString &text);
    // Bytes of the system's random generator; empty when it fails or length is not positive.
    [[nodiscard]] static QByteArray generateAesKey(int length);
};
