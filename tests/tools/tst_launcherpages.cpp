#include "webshare/marlojshandler.h"

#include "support/pagefixtures.h"

#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QFile>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const QString bridgeName = QStringLiteral("clientAPI");
// The launchers start detached and may be slow to come up on a busy machine.
const int launcherWaitMs = 20000;

class CloudServiceProxy : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
};

QStringList openedLines()
{
    QFile log(win::hostHomeFile(QStringLiteral("logs/opened-urls.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

} // namespace

// The share page opens pages through the suite's launcher, which the stand-in host plays as a
// real process beside this test: each address it was started with reaches its log whole.
class TestLauncherPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachPageMethodReachesTheLauncher();

private:
    CloudServiceProxy cloudService;
    KDomainMgr domains;
};

void TestLauncherPages::initTestCase()
{
    // As the host sets its application object up.
    KCoreApplication::instance()->setAccountSDK(&cloudService);
    KCoreApplication::instance()->setDomainMgr(&domains);
    QFile::remove(win::hostHomeFile(QStringLiteral("logs/opened-urls.log")));
}

void TestLauncherPages::eachPageMethodReachesTheLauncher()
{
    KxWebViewContainer container;
    auto *handler = new MarloJsHandler(&container);
    container.setJavaScriptObject(bridgeName, handler);
    container.createBrowser(PageFixtures::sharePage());
    container.fakePage()->finishLoad(true);

    // Characters that each road encodes: the launcher must hand back the address as given.
    const QString browsed = QStringLiteral("https://docs.orvix.example/a?b=1&c=%C3%BC#top");
    const QString cloudDoc = QStringLiteral("https://drive.orvix.example/d/7?from=share&x=%20");
    container.fakePage()->call(
        bridgeName, QStringLiteral("innerOpenUrl"), QJsonObject { { "url", browsed } });
    container.fakePage()->call(
        bridgeName, QStringLiteral("openCloudDocUrl"), QJsonObject { { "url", cloudDoc } });
    container.fakePage()->call(bridgeName, QStringLiteral("jumpFeedbackPage"), QJsonObject());

    QTRY_COMPARE_WITH_TIMEOUT(openedLines().size(), 3, launcherWaitMs);
    // The launchers run side by side, so the lines come in any order.
    const QStringList lines = openedLines();
    QVERIFY2(lines.contains(browsed), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(cloudDoc), qPrintable(lines.join(QLatin1Char('\n'))));
    const QString feedback = QStringLiteral(
        "https://get.orvix.example/feedback/pc?app_type=client&app_name=marlo&product_id=1000060&");
    QCOMPARE(lines.filter(feedback).size(), 1);
    QVERIFY(lines.filter(feedback).first().startsWith(feedback));
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestLauncherPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_launcherpages.moc"
