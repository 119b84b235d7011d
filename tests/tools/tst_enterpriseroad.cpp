#include "support/boundedwait.h"
#include "support/hostprocess.h"
#include "support/nubosimprocess.h"

#include "hux/kcommonsettings.h"
#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// On the real page in the stand-in host: the share page lists the cloud process's devices and
// sends the document to one of them, then creates an enterprise and enters it; the suite's launch
// link of the enterprise edition is opened once and every share window closes.
class TestEnterpriseRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void devicesThenEnterprise();

private:
    NuboSimProcess sim;
};

namespace {

const QString launchToken = QStringLiteral("5a1e0c3d9b7f42e6a8c1d0e2f3b4a596");

// The same script runs on every page once it has loaded: the share page sends to the first other
// device and asks for the creation page; the creation page creates; the success page enters.
const QString pageScript = QStringLiteral(R"((function step() {
    var s = window.sharePageState;
    if (!s || !s.ready) return setTimeout(step, 100);
    if (location.hash.indexOf('page_container') >= 0) {
        var button = document.querySelector('#enterprisePage button:not([hidden])');
        if (button) button.click();
        return;
    }
    if (!s.asked) { s.asked = true; document.getElementById('refreshDevices').click(); }
    if (!s.devices || !s.fileData) return setTimeout(step, 100);
    var send = document.querySelector('#devices button');
    if (send) send.click();
    document.getElementById('createEnterprise').click();
})();)");

} // namespace

void TestEnterpriseRoad::initTestCase()
{
    hux::KCommonSettings common;
    common.setValue(QStringLiteral("EnterpriseLaunchToken"), launchToken);
    common.sync();
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("/logintype:select") },
            NuboSimProcess::Log::Kept);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestEnterpriseRoad::devicesThenEnterprise()
{
    const HostProcess::Result host = HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlg"),
            QStringLiteral("--file"), QStringLiteral("/home/user/Documents/report.docx"),
            QStringLiteral("--app"), QStringLiteral("notepad"), QStringLiteral("--page-script"),
            pageScript, QStringLiteral("--quit-after"), QStringLiteral("40000") },
        60000);
    QVERIFY2(host.finished, qPrintable(host.error));
    const QString &output = host.output;
    QCOMPARE(host.exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral("shown KNewFileShareDlg")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown KCreateEnterpriseDlg")), qPrintable(output));
    QVERIFY2(
        output.contains(QStringLiteral("shown KCreateEnterpriseSuccessDlg")), qPrintable(output));

    QFile opened(win::hostHomeFile(QStringLiteral("logs/opened-urls.log")));
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QStringList links;
    // The link's authority is no host name, so it is opened in its four-slash form.
    const QByteArray openedText = opened.readAll();
    for (const QByteArray &line : openedText.split('\n')) {
        if (line.startsWith("zeqnubo:////type=zeqlaunch&cmd="))
            links << QString::fromUtf8(line);
    }
    QCOMPARE(links.size(), 1);
    const QString ext
        = links.first().section(QStringLiteral("&ext="), 1).section(QLatin1Char('&'), 0, 0);
    QCOMPARE(QByteArray::fromBase64(ext.toLatin1()),
        QByteArray(R"({"enterpriseId":"ent-1001","groupId":"grp-1001"})"));

    // The road's last request may reach the cloud process's log after the host has gone.
    QString log;
    MARLO_TRY_VERIFY2((log += sim.takeLog()).contains(QStringLiteral("metadata updated:")),
        qPrintable(log), BoundedWait::defaultTimeoutMs);
    QVERIFY2(log.contains(QStringLiteral("device list: 3 devices")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("sendFileByTransferHelper: ")), qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("metadata updated:")), 1);
    QFile hostLog(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    QVERIFY(hostLog.open(QIODevice::ReadOnly));
    QVERIFY(!hostLog.readAll().contains(launchToken.toLatin1()));
    // The stand-in launcher writes the link down without the installation's token.
    QVERIFY(!openedText.contains(launchToken.toLatin1()));
    QVERIFY(!output.contains(launchToken));
    QVERIFY2(links.first().contains(QStringLiteral("&token=<hidden>")), qPrintable(links.first()));
}

QTEST_GUILESS_MAIN(TestEnterpriseRoad)
#include "tst_enterpriseroad.moc"
