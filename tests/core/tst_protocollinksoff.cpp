/*
 * Runs the link functions with the signing switch stored as off, and expects no tag, expiry or
 * signature on links that are otherwise eligible.
 */
#include "core/protocollinks.h"

#include "hux/kcc.h"
#include "support/urlopenrecorder.h"

#include <QtTest>

// The signing switch is read once per process, so the switched-off host gets this executable.
class TestProtocolLinksOff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linksStayAsGiven();
};

// Runs ahead of the tests, so the switch is stored before its first read. The key is a valid 16
// bytes, which leaves the switch as the reason for an unsigned link.
void TestProtocolLinksOff::initTestCase()
{
    hux::kcc::setForTest(
        QStringLiteral("orvixoffice/plugins/cloudModule/check_zeqnubo_certtoken_enable"), false);
    hux::kcc::setForTest(QStringLiteral("zeqnubo/ZeqProtocolLocalKey"),
        QString::fromLatin1(QByteArray(16, 'k').toBase64()));
}

void TestProtocolLinksOff::linksStayAsGiven()
{
    QVERIFY(!isCertTokenCheckEnabled());
    const QString link = QStringLiteral("zeqnubo://type=zeqlaunch&cmd=c/");
    QCOMPARE(appendBusinessFrom(link, QStringLiteral("ent")), link);
    QCOMPARE(appendCertToken(link, 5), link);

    UrlOpenRecorder recorder;
    // Opening still succeeds; just the "ent" tag is missing from the recorded address.
    QVERIFY(openProtocolLink(QStringLiteral("zeqlink:////page=home"), QStringLiteral("ent")));
    QCOMPARE(recorder.opened(), QStringList { QStringLiteral("zeqlink:////page=home") });
}

QTEST_GUILESS_MAIN(TestProtocolLinksOff)
#include "tst_protocollinksoff.moc"
