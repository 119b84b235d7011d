/*
 * Exercises the link functions end to end: reading a parameter, adding a business tag, signing a
 * launch command, and opening the result. Most tests are table-driven, with a _data slot filling
 * rows that the slot of the same base name fetches by column name. The signing tests depend on a
 * key that init puts into the settings before they run. A signature differs from one call to the
 * next, so it is not compared with fixed text: the token is decrypted with OpenSSL, using the
 * vector carried in the link, and the digest inside is compared. Opened addresses are observed
 * through a UrlOpenRecorder.
 */
#include "core/protocollinks.h"

#include "hux/kcc.h"
#include "support/urlopenrecorder.h"
#include "zeqlite/kaesencrypt.h"

#include <QCryptographicHash>
#include <QtTest>

#include <openssl/evp.h>

#include <memory>

namespace {

const QString keyName = QStringLiteral("zeqnubo/ZeqProtocolLocalKey");
// Sixteen ASCII characters, so sixteen bytes, the key size of AES-128. init stores the Base64
// form, while decryptToken takes these raw bytes.
const QByteArray testKey = QByteArrayLiteral("0123456789abcdef");

// Undoes Base64 and then AES-128-CBC, and reads the plaintext as UTF-8. Key and vector must each
// hold 16 bytes, because OpenSSL reads that many through bare pointers. A failed step gives a
// marker text, which cannot equal a Base64 digest because of its angle brackets and spaces, so the
// caller's comparison fails with a readable value.
QString decryptToken(const QString &token, const QByteArray &key, const QByteArray &iv)
{
    const QByteArray cipher = QByteArray::fromBase64(token.toLatin1());
    // The deleter frees the context on both the failure return and the normal one.
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // The spare 16 bytes are one AES block, since a decrypt update may need room for the input
    // length plus one block.
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    // The three calls must run in this order, and the short circuit stops at the first failure.
    // The final call checks and strips the padding and writes behind what the update already
    // produced, hence out + written.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
            reinterpret_cast<const unsigned char *>(key.constData()),
            reinterpret_cast<const unsigned char *>(iv.constData()))
            != 1
        || EVP_DecryptUpdate(context.get(), out, &written,
               reinterpret_cast<const unsigned char *>(cipher.constData()), cipher.size())
            != 1
        || EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) != 1)
        return QStringLiteral("<not decryptable>");
    // A 44-character digest is padded to 48 cipher bytes, so the buffer starts at 64 and is cut
    // back to 32 + 12 = 44 here. Without the cut, uninitialized bytes would end up in the text.
    plain.resize(written + finalWritten);
    return QString::fromUtf8(plain);
}

// Gives the plaintext a token is expected to carry: the 32 raw digest bytes in Base64, 44
// characters, and not the hexadecimal form.
QString digestOf(const QString &signedText)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

} // namespace

class TestProtocolLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void protocolLinkParam_data();
    void protocolLinkParam();
    void businessFrom_data();
    void businessFrom();
    void certTokenSigned_data();
    void certTokenSigned();
    void certTokenLeftUnsigned_data();
    void certTokenLeftUnsigned();
    void keyOfWrongLength_data();
    void keyOfWrongLength();
    void eachSigningDrawsANewVector();
    void cipherRefusesBadKeys();
    void openLink_data();
    void openLink();
};

// Qt Test calls this before each data row as well as before each plain test function, so the key
// that keyOfWrongLength overwrites is back for whatever runs next.
void TestProtocolLinks::init()
{
    hux::kcc::setForTest(keyName, QString::fromLatin1(testKey.toBase64()));
}

void TestProtocolLinks::protocolLinkParam_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    const QString launch = QStringLiteral("zeqnubo://type=zeqlaunch&cmd=open%20doc&x=");
    QTest::newRow("first") << launch << "type"
                           << "zeqlaunch";
    // The value comes back exactly as it stands in the link: "%20" is not turned into a space.
    QTest::newRow("kept encoded") << launch << "cmd"
                                  << "open%20doc";
    QTest::newRow("name in any case") << launch << "CMD"
                                      << "open%20doc";
    // An empty value and a missing parameter both read as empty text, so the result alone does not
    // tell them apart.
    QTest::newRow("empty value") << launch << "x"
                                 << "";
    QTest::newRow("missing") << launch << "page"
                             << "";
    QTest::newRow("empty name") << launch << ""
                                << "";
    // "cm" begins "cmd", so a lookup that matched only the start of a name would answer
    // "open%20doc" here.
    QTest::newRow("prefix of a name") << launch << "cm"
                                      << "";
    QTest::newRow("scheme in capitals") << "ZEQLINK://page=home"
                                        << "page"
                                        << "home";
    QTest::newRow("four slashes") << "zeqapp:////page=home&a=1"
                                  << "page"
                                  << "home";
    // The closing slash belongs to the link and not to its last value, so "home/" reads as "home".
    QTest::newRow("trailing slash") << "zeqapp://page=home/"
                                    << "page"
                                    << "home";
    QTest::newRow("empty parts") << "zeqlink://&&page=home"
                                 << "page"
                                 << "home";
    QTest::newRow("no scheme") << "page=home&a=1"
                               << "page"
                               << "home";
    // The text does contain page=home, but a foreign scheme yields nothing, while the row above
    // shows that text with no scheme is still read.
    QTest::newRow("other scheme") << "https://host/?page=home"
                                  << "page"
                                  << "";
}

void TestProtocolLinks::protocolLinkParam()
{
    QFETCH(QString, link);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(getProtocolLinkParam(link, name), value);
}

void TestProtocolLinks::businessFrom_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("tagged");

    QTest::newRow("at the end") << "zeqlink://page=home"
                                << "zeqlink://page=home&business_from=ent";
    // The tag goes in front of the "#", and everything behind it, the slash included, stays as it
    // was.
    QTest::newRow("before the fragment") << "zeqapp://page=home#top/"
                                         << "zeqapp://page=home&business_from=ent#top/";
    QTest::newRow("before a trailing slash") << "zeqnubo://type=zeqlaunch&cmd=a/"
                                             << "zeqnubo://type=zeqlaunch&cmd=a&business_from=ent/";
    // Words are separated by spaces. "/velmar" is passed over, the first link is tagged, and the
    // second link is left alone.
    QTest::newRow("first link word") << "/velmar zeqlink://a=1 zeqapp://b=2"
                                     << "/velmar zeqlink://a=1&business_from=ent zeqapp://b=2";
    // Two spaces enclose an empty word. It must survive, so the line cannot be rebuilt from its
    // non-empty words alone.
    QTest::newRow("empty words kept") << "x  zeqlink://a=1"
                                      << "x  zeqlink://a=1&business_from=ent";
    // An existing business_from blocks the new one even though its value differs, so "other" is
    // not replaced by "ent".
    QTest::newRow("already tagged") << "zeqlink://a=1&business_from=other"
                                    << "zeqlink://a=1&business_from=other";
    QTest::newRow("no link word") << "https://host/path"
                                  << "https://host/path";
    QTest::newRow("empty") << ""
                           << "";
}

void TestProtocolLinks::businessFrom()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, tagged);
    QCOMPARE(appendBusinessFrom(commandLine, QStringLiteral("ent")), tagged);
}

// The last column is the text that goes into the digest: the cmd value as it stands in the link,
// with its percent-encoding kept, followed by "&" and the expiry when there is one.
void TestProtocolLinks::certTokenSigned_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<qint64>("expireTime");
    // The link without its signature parameters, which must stand where the table says.
    QTest::addColumn<QString>("unsignedForm");
    QTest::addColumn<QString>("signedText");

    QTest::newRow("no expiry") << "zeqnubo://type=zeqlaunch&cmd=open%20doc" << qint64(0)
                               << "zeqnubo://type=zeqlaunch&cmd=open%20doc<sig>"
                               << "open%20doc";
    // A negative expiry acts like zero: -5 adds neither an expire_time parameter nor a second part
    // to the signed text.
    QTest::newRow("negative expiry")
        << "zeqnubo://type=zeqlaunch&cmd=c" << qint64(-5) << "zeqnubo://type=zeqlaunch&cmd=c<sig>"
        << "c";
    // The number goes into both the link and the digest text, so an expire_time changed afterwards
    // would no longer match the token.
    QTest::newRow("expiry") << "zeqnubo://type=zeqlaunch&cmd=c" << qint64(1700000000)
                            << "zeqnubo://type=zeqlaunch&cmd=c&expire_time=1700000000<sig>"
                            << "c&1700000000";
    QTest::newRow("type in capitals")
        << "zeqnubo://TYPE=ZEQLAUNCH&cmd=c" << qint64(0) << "zeqnubo://TYPE=ZEQLAUNCH&cmd=c<sig>"
        << "c";
    // Expiry and signature both go in front of the closing slash, the expiry first.
    QTest::newRow("trailing slash") << "zeqnubo://type=zeqlaunch&cmd=c/" << qint64(7)
                                    << "zeqnubo://type=zeqlaunch&cmd=c&expire_time=7<sig>/"
                                    << "c&7";
    QTest::newRow("fragment") << "zeqnubo://type=zeqlaunch&cmd=c#part" << qint64(0)
                              << "zeqnubo://type=zeqlaunch&cmd=c<sig>#part"
                              << "c";
    QTest::newRow("second word") << "/velmar zeqnubo://type=zeqlaunch&cmd=c" << qint64(0)
                                 << "/velmar zeqnubo://type=zeqlaunch&cmd=c<sig>"
                                 << "c";
}

// Checks placement and content separately. The signature is found by pattern and swapped for
// "<sig>" to compare the rest of the line, then its token is decrypted and compared with the
// digest of the signed text.
void TestProtocolLinks::certTokenSigned()
{
    QFETCH(QString, commandLine);
    QFETCH(qint64, expireTime);
    QFETCH(QString, unsignedForm);
    QFETCH(QString, signedText);

    const QString result = appendCertToken(commandLine, expireTime);
    // Token and vector are Base64 percent-encoded: no "+", "/" or "=" of their own in the link.
    const QRegularExpression signature(QStringLiteral(
        "&cert_token=([A-Za-z0-9%]+)&cert_type=local&iv=([A-Za-z0-9]|%2B|%2F){22}%3D%3D"));
    // The pattern also fixes the length of the vector: 16 bytes make 22 Base64 characters and two
    // "=", so it takes 22 units, counting "%2B" or "%2F" as one, and then "%3D%3D".
    const QRegularExpressionMatch match = signature.match(result);
    // Must come before the replacement below, because capturedStart is -1 when nothing matched.
    QVERIFY2(match.hasMatch(), qPrintable(result));
    QString rest = result;
    rest.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("<sig>"));
    QCOMPARE(rest, unsignedForm);

    // Percent-encoding is the outer layer and has to come off before Base64. Left in place,
    // fromBase64 would skip the "%" of "%2B" and take "2B" as data.
    const auto decoded
        = [](const QString &value) { return QByteArray::fromPercentEncoding(value.toLatin1()); };
    // The second group repeats and keeps just its last unit, so the vector is cut out of the whole
    // match instead.
    const QString ivText = match.captured(0).section(QStringLiteral("&iv="), 1);
    const QByteArray iv = QByteArray::fromBase64(decoded(ivText));
    // Guards the call below, which hands the vector to OpenSSL as a bare pointer.
    QCOMPARE(iv.size(), 16);
    QCOMPARE(decryptToken(QString::fromLatin1(decoded(match.captured(1))), testKey, iv),
        digestOf(signedText));

    // The receiver reads the signed command from the signed link.
    const QString link = result.split(QLatin1Char(' ')).last();
    // Without a "#" indexOf gives -1, and left(-1) returns the whole link. Of a signed text such
    // as "c&1700000000" only the part before the "&" is the command.
    QCOMPARE(getProtocolLinkParam(link.left(link.indexOf(QLatin1Char('#'))), "cmd"),
        signedText.section(QLatin1Char('&'), 0, 0));
}

// Each row runs with an expiry of 9, so an unchanged link shows that the expiry was withheld along
// with the signature.
void TestProtocolLinks::certTokenLeftUnsigned_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("result");

    QTest::newRow("suite link") << "zeqlink://page=home&cmd=c"
                                << "zeqlink://page=home&cmd=c";
    QTest::newRow("no launch type") << "zeqnubo://type=open&cmd=c"
                                    << "zeqnubo://type=open&cmd=c";
    // An existing cert_token stops the whole step, so no expire_time is added behind a signature
    // that does not cover it.
    QTest::newRow("already signed") << "zeqnubo://type=zeqlaunch&cmd=c&cert_token=x"
                                    << "zeqnubo://type=zeqlaunch&cmd=c&cert_token=x";
    // The launch type is enough for the expiry to be added; the missing cmd stops just the
    // signature, as there is nothing to sign.
    QTest::newRow("no cmd, expiry kept") << "zeqnubo://type=zeqlaunch"
                                         << "zeqnubo://type=zeqlaunch&expire_time=9";
    QTest::newRow("no scheme") << "type=zeqlaunch&cmd=c"
                               << "type=zeqlaunch&cmd=c";
}

void TestProtocolLinks::certTokenLeftUnsigned()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, result);
    QCOMPARE(appendCertToken(commandLine, 9), result);
}

void TestProtocolLinks::keyOfWrongLength_data()
{
    QTest::addColumn<QString>("keyText");

    QTest::newRow("missing") << QString();
    QTest::newRow("15 bytes") << QString::fromLatin1(QByteArray(15, 'k').toBase64());
    QTest::newRow("17 bytes") << QString::fromLatin1(QByteArray(17, 'k').toBase64());
    // fromBase64 skips characters outside its alphabet, so this text decodes to an empty key.
    QTest::newRow("not base64") << "%%%%";
}

// A key that is not 16 bytes long does not cost the user the link: it comes back with its expiry
// but without cert_token, cert_type and iv.
void TestProtocolLinks::keyOfWrongLength()
{
    QFETCH(QString, keyText);
    hux::kcc::setForTest(keyName, keyText);
    QCOMPARE(appendCertToken(QStringLiteral("zeqnubo://type=zeqlaunch&cmd=c"), 3),
        QStringLiteral("zeqnubo://type=zeqlaunch&cmd=c&expire_time=3"));
    // The vector has the right size here, so the empty token is due to the key.
    QCOMPARE(makeCertToken(QStringLiteral("c"), QString(), QByteArray(16, 'v')), QString());
}

// Signs the same command twice with the same key. With CBC a repeated vector would produce the
// same token again.
void TestProtocolLinks::eachSigningDrawsANewVector()
{
    const QString link = QStringLiteral("zeqnubo://type=zeqlaunch&cmd=c");
    const QString first = getProtocolLinkParam(appendCertToken(link, 0), QStringLiteral("iv"));
    const QString second = getProtocolLinkParam(appendCertToken(link, 0), QStringLiteral("iv"));
    // Rules out a first link that came back unsigned, since an empty value followed by a real
    // vector would also differ.
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
}

// Key and vector are each tried one byte off 16 and must give an empty result. The valid pair
// comes first, because refusals would prove nothing if the cipher failed on good input too.
void TestProtocolLinks::cipherRefusesBadKeys()
{
    const QByteArray good(16, 'k');
    QVERIFY(!KAesEncrypt::aesEncryptCBCMode(good, good, QStringLiteral("t")).isEmpty());
    QCOMPARE(
        KAesEncrypt::aesEncryptCBCMode(QByteArray(15, 'k'), good, QStringLiteral("t")), QString());
    QCOMPARE(
        KAesEncrypt::aesEncryptCBCMode(good, QByteArray(17, 'v'), QStringLiteral("t")), QString());
    QCOMPARE(KAesEncrypt::generateAesKey(0), QByteArray());
    QCOMPARE(KAesEncrypt::generateAesKey(16).size(), 16);
}

void TestProtocolLinks::openLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("opened");

    // A suite link does not parse as an address with "://"; its ":////" form is tried once.
    QTest::newRow("suite link, retried")
        << "zeqlink://page=home"
        << "ent" << QStringList { "zeqlink:////page=home&business_from=ent" };
    QTest::newRow("four slashes at once")
        << "zeqapp:////page=home/"
        << "ent" << QStringList { "zeqapp:////page=home&business_from=ent/" };
    // A web address is opened as given: no business_from is added although a tag is passed.
    QTest::newRow("cloud page") << "https://account.orvix.example/v1/a?b=1"
                                << "ent"
                                << QStringList { "https://account.orvix.example/v1/a?b=1" };
    // This is the link of the first row. Without a tag nothing is opened and the call reports
    // false.
    QTest::newRow("empty tag") << "zeqlink://page=home"
                               << "" << QStringList();
    QTest::newRow("refused by the check") << "https://elsewhere.example/"
                                          << "ent" << QStringList();
    QTest::newRow("plain http") << "http://account.orvix.example/"
                                << "ent" << QStringList();
    QTest::newRow("bare path") << "/tmp/page.html"
                               << "ent" << QStringList();
    QTest::newRow("no scheme") << "page=home&cmd=c"
                               << "ent" << QStringList();
    QTest::newRow("empty") << ""
                           << "ent" << QStringList();
}

// The expected return value is derived from the list, so a row with an empty list demands both a
// false result and no opened address.
void TestProtocolLinks::openLink()
{
    QFETCH(QString, link);
    QFETCH(QString, tag);
    QFETCH(QStringList, opened);
    // Has to stand before the call under test, so that it is in place when an address is opened.
    UrlOpenRecorder recorder;
    QCOMPARE(openProtocolLink(link, tag), !opened.isEmpty());
    QCOMPARE(recorder.opened(), opened);
}

// Runs on QCoreApplication, so no display is needed. The include below brings in the meta-object
// code for a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(TestProtocolLinks)
#include "tst_protocollinks.moc"
