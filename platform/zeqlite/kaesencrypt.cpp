/*
 * Encrypts text through OpenSSL's EVP calls, which must run in the order init, update, final, and
 * draws random bytes for keys. An empty text still encrypts to one block of padding, so an empty
 * result means failure.
 */
#include "zeqlite/kaesencrypt.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const int aesBlockBytes = 16;

} // namespace

QString KAesEncrypt::aesEncryptCBCMode(
    const QByteArray &key, const QByteArray &iv, const QString &text)
{
    // EVP gets bare pointers without lengths and reads 16 bytes from each, so the sizes have to be
    // checked first.
    if (key.size() != aesBlockBytes || iv.size() != aesBlockBytes)
        return QString();
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        return QString();
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBytes, ivBytes) != 1)
        return QString();

    const QByteArray plain = text.toUtf8();
    // Padding adds 1 to 16 bytes, so one spare block is enough: 16 plain bytes give 32.
    QByteArray cipher(plain.size() + aesBlockBytes, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), out, &written,
            reinterpret_cast<const unsigned char *>(plain.constData()), plain.size())
        != 1)
        return QString();
    int finalWritten = 0;
    // Appends the padded last block: for 20 plain bytes, the update wrote 16 and this adds 16
    // more.
    if (EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) != 1)
        return QString();
    cipher.resize(written + finalWritten);
    return QString::fromLatin1(cipher.toBase64());
}

QByteArray KAesEncrypt::generateAesKey(int length)
{
    if (length <= 0)
        return QByteArray();
    QByteArray bytes(length, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), length) != 1)
        return QByteArray();
    return bytes;
}
