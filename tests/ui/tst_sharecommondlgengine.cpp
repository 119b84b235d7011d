#include "ui/kcommonloadingwidget.h"
#include "ui/ksharecommondlg.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QStackedLayout>
#include <QtTest>

namespace {

QString testPage(const QString &name)
{
    return QDir(QStringLiteral(TEST_PAGES_DIR)).filePath(name);
}

class EngineDlg : public KShareCommonDlg
{
public:
    explicit EngineDlg(const QString &page)
        : KShareCommonDlg(nullptr, KShareFileInfo(), false), page(page)
    { }

    void init() override { }
    QString pageUrl() override { return page; }
    QString errorPagePath() override { return testPage(QStringLiteral("error.html")); }

    KCommonLoadingWidget *loading() const { return loadingWidget; }
    bool showsWebView() const { return stackedLayout->currentWidget() == container->getWebView(); }

    QString page;
};

} // namespace

// The dialog base with the real engine: loads and load errors as Chromium reports them.
class TestShareCommonDlgEngine : public QObject
{
    Q_OBJECT

private slots:
    void pageLoadsIntoDialog();
    void missingPageShowsErrorPage();
};

void TestShareCommonDlgEngine::pageLoadsIntoDialog()
{
    EngineDlg dlg(testPage(QStringLiteral("main.html")) + QStringLiteral("#/member"));
    QSignalSpy loads(dlg.webViewContainer(), &KxWebViewContainer::loadFinished);
    QCOMPARE(dlg.showDlg(), 0);
    QVERIFY(loads.wait(15000));
    QCOMPARE(loads.first().first().toBool(), true);
    QVERIFY(dlg.showsWebView());
    QVERIFY(!dlg.loading()->isTimeoutActive());
    QVERIFY(dlg.errorMsg().isEmpty());
    QCOMPARE(dlg.webViewContainer()->getMainFrameLoadedUrl().fragment(), QStringLiteral("/member"));
}

void TestShareCommonDlgEngine::missingPageShowsErrorPage()
{
    EngineDlg dlg(testPage(QStringLiteral("no-such-page.html")));
    QSignalSpy loads(dlg.webViewContainer(), &KxWebViewContainer::loadFinished);
    dlg.showDlg();
    QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 2, 15000);
    QCOMPARE(loads.at(0).first().toBool(), false);
    QCOMPARE(loads.at(1).first().toBool(), true);
    QCOMPARE(dlg.errorMsg(), QStringLiteral("service error"));
    QCOMPARE(dlg.webViewContainer()->getMainFrameLoadedUrl(),
        QUrl::fromLocalFile(testPage(QStringLiteral("error.html"))));
    QVERIFY(dlg.showsWebView());
    QTest::qWait(300);
    QCOMPARE(loads.count(), 2);
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestShareCommonDlgEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharecommondlgengine.moc"
