/*
 * Signs a link with three wrongly sized keys in one process, expects it back unchanged each time,
 * and then searches the host log for a single complaint and for traces of the keys.
 */
#include "core/protocollinks.h"

#include "hux/kcc.h"
#include "win/hosthome.h"

#include <QFile>
#include <QtTest>

// A signing key of the wrong size is logged once per process, so this case has its own
// executable.
class TestProtocolLinksKey : public QObject
{
    Q_OBJECT

private slots:
    void wrongKeyIsLoggedOnceWithoutTheKey();
};

void TestProtocolLinksKey::wrongKeyIsLoggedOnceWithoutTheKey()
{
    const QByteArray shortKey("secretkey-15byt");
    const QByteArray longKey("secretkey-17bytes");
    const QString link = QStringLiteral("zeqnubo://type=zeqlaunch&cmd=Yw");
    // The sizes run 15, 17, 15, so neither a different bad key nor a return to the first may log
    // again.
    for (const QByteArray &key : { shortKey, longKey, shortKey }) {
        hux::kcc::setForTest(
            QStringLiteral("zeqnubo/ZeqProtocolLocalKey"), QString::fromLatin1(key.toBase64()));
        QCOMPARE(appendCertToken(link, 0), link);
    }

    QFile log(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The whole file is counted, so it must hold no such line from an earlier run.
    QCOMPARE(text.count("the signing key is not 16 bytes long"), 1);
    for (const QByteArray &key : { shortKey, longKey }) {
        // Both forms are searched, because the setting holds Base64 and the cipher uses raw bytes.
        QVERIFY(!text.contains(key));
        QVERIFY(!text.contains(key.toBase64()));
    }
}

QTEST_GUILESS_MAIN(TestProtocolLinksKey)
#include "tst_protocollinkskey.moc"
