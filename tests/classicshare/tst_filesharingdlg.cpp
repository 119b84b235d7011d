#include "classicshare/kfilesharingdlg.h"
#include "classicshare/kfilesharingdlgui.h"
#include "classicshare/kfilesharinglogic.h"
#include "classicshare/ksettinglocalwidget.h"
#include "classicshare/ksettingoptionwidget.h"

#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "support/fakenubopeer.h"
#include "support/signedinhome.h"
#include "ui/kit/kcheckboxbtn.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kiconlinkbtn.h"
#include "ui/kit/kprogressring.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "win/hosthome.h"

#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include "nubo_types.h"

namespace {

using StringMap = QMap<QString, QString>;

const int shortCallTimeoutMs = 300;

// How the close-link request goes: answered, never sent, or answered only after its time-out.
enum class CloseRoad { Answered, NotSent, AnsweredLate };

StringMap openLink(const QString &period)
{
    return { { "code", "0" }, { "sid", "s700" }, { "status", "open" }, { "checkCode", "" },
        { "permission", "read" }, { "creatorId", "u-7" }, { "ranges", "company" },
        { "expire_period", period } };
}

} // namespace

Q_DECLARE_METATYPE(CloseRoad)

class TestFileSharingDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uploadProgress_data();
    void uploadProgress();
    void descriptionHtml_data();
    void descriptionHtml();
    void upgradeLinkParameters_data();
    void upgradeLinkParameters();
    void appTextAndFileInfo_data();
    void appTextAndFileInfo();
    void clickOnLinkCopiesOnlyWhenCopyIsOn();
    void closingUnderExec();
    void closeLinkReply_data();
    void closeLinkReply();
    void selectOptionByKey_data();
    void selectOptionByKey();
    void nativeSettingsPageSendsOnlyChoices();
    void webSettingsPageAddressAndCookie();

private:
    KFileSharingDlg *makeDialog(const QString &fileId, const QString &name, const QString &app,
        const QString &path = QString());

    std::unique_ptr<FakeNuboPeer> peer;
    QPointer<KFileSharingDlg> dialog;
};

void TestFileSharingDlg::init()
{
    QVERIFY(SignedInHome::reset(QStringLiteral("sess-1")));
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    peer.reset();
    peer = std::make_unique<FakeNuboPeer>();
    // The library is up, and answers: a row that timed out leaves it taken as not answering.
    QVERIFY(KNuboIpcClient::instance()->ipcEventObject());
    peer->emitEvent("SocketConnected");
    QCoreApplication::processEvents();
}

void TestFileSharingDlg::cleanup()
{
    delete dialog.data();
}

KFileSharingDlg *TestFileSharingDlg::makeDialog(
    const QString &fileId, const QString &name, const QString &app, const QString &path)
{
    dialog = new KFileSharingDlg(nullptr);
    dialog->init(fileId, name, path, app, 0, 0, false, 0, QString());
    return dialog;
}

void TestFileSharingDlg::uploadProgress_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ring");
    QTest::newRow("below zero") << -5 << "0%" << 0;
    QTest::newRow("99") << 99 << "99%" << 99;
    QTest::newRow("100") << 100 << "" << 100;
    QTest::newRow("150") << 150 << "" << 100;
}

void TestFileSharingDlg::uploadProgress()
{
    QFETCH(int, percent);
    QFETCH(QString, text);
    QFETCH(int, ring);
    makeDialog("200001", "plan.docx", "notepad");
    dialog->onUiShowUploadProgress(percent);
    QCOMPARE(dialog->form()->progressText->text(), text);
    QCOMPARE(dialog->form()->progressRing->value(), ring);
}

void TestFileSharingDlg::descriptionHtml_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("second");
    const QString link
        = R"(<a href = "%1" style="text-decoration:underline"><font color="#5087E5">%2</font></a>)";
    QTest::newRow("text only") << QStringList { "Copied" } << false
                               << R"(<span style="color:#999999">Copied</span>)"
                               << "";
    QTest::newRow("error, link, tail")
        << QStringList { "File size limit,", "please upgrade vip", "upgradevip", " then more." }
        << true
        << R"(<span style="color:#333333">File size limit,</span>)"
            + link.arg("upgradevip", "please upgrade vip")
            + R"(<span style="color:#333333"> then more.</span>)"
        << "";
    QTest::newRow("empty target, second link")
        << QStringList { "Failed,", "retry", "", "", "view", "viewFolder" } << true
        << R"(<span style="color:#333333">Failed,</span>)" + link.arg("#", "retry")
        << link.arg("viewFolder", "view");
}

void TestFileSharingDlg::descriptionHtml()
{
    QFETCH(QStringList, parts);
    QFETCH(bool, isError);
    QFETCH(QString, html);
    QFETCH(QString, second);
    makeDialog("200001", "plan.docx", "notepad");
    dialog->show();
    dialog->onUiShowUrlDescription(true, "old", "a", "", "", "b", "c");
    while (parts.size() < 6)
        parts << QString();
    dialog->onUiShowUrlDescription(
        isError, parts.at(0), parts.at(1), parts.at(2), parts.at(3), parts.at(4), parts.at(5));
    QCOMPARE(dialog->form()->urlDescription->text(), html);
    QCOMPARE(dialog->form()->urlDescRetry->isVisible(), !second.isEmpty());
    if (!second.isEmpty())
        QCOMPARE(dialog->form()->urlDescRetry->text(), second);
    QCOMPARE(dialog->shownDescription(), parts.at(0));
    QCOMPARE(dialog->shownDescriptionHref(), parts.at(2));
}

void TestFileSharingDlg::upgradeLinkParameters_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("params");
    QTest::newRow("space")
        << "Orvix Drive space not enough,"
        << "cloud_space_disk&position=upgrade_svip&component=public&payconfig=pc_svip";
    QTest::newRow("anything else")
        << "File size limit,"
        << "cloud_accessory_disk&position=upgrade_svip&component=public&payconfig=pc_svip";
}

void TestFileSharingDlg::upgradeLinkParameters()
{
    QFETCH(QString, description);
    QFETCH(QString, params);
    makeDialog("200001", "plan.docx", "notepad");
    dialog->onUiShowUrlDescription(true, description, "please upgrade vip", "upgradevip");
    peer->clear();
    dialog->onUrlDescriptionLinkActivated("UpgradeVip");
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(peer->requests().first().method, QStringLiteral("showUpgradeVip"));
    QCOMPARE(peer->requests().first().args.first(), params);
}

void TestFileSharingDlg::appTextAndFileInfo_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("shownStart");
    QTest::newRow("entry after colon") << "orvix:fileRClick"
                                       << "plan.docx" << true << "plan";
    QTest::newRow("flow chart: view only") << "notepad"
                                           << "chart.pof" << false << "chart";
    QTest::newRow("right to left name") << "notepad" << QStringLiteral("\u05d3\u05d5\u05d7.docx")
                                        << true << QStringLiteral("\u200e");
}

void TestFileSharingDlg::appTextAndFileInfo()
{
    QFETCH(QString, app);
    QFETCH(QString, name);
    QFETCH(bool, editable);
    QFETCH(QString, shownStart);
    makeDialog("200001", name, app);
    QCOMPARE(dialog->isModal(), app.startsWith("orvix"));
    dialog->show();
    QCOMPARE(dialog->form()->accessCheckBox->isVisible(), editable);
    QCOMPARE(dialog->form()->enEditable->isVisible(), !editable);
    QVERIFY2(dialog->form()->fileName->text().startsWith(shownStart),
        qPrintable(dialog->form()->fileName->text()));
    QCOMPARE(dialog->form()->fileModify->text(), QString());
}

void TestFileSharingDlg::clickOnLinkCopiesOnlyWhenCopyIsOn()
{
    makeDialog("200001", "plan.docx", "notepad");
    dialog->show();
    QSignalSpy tips(dialog->sharingLogic(), &KFileSharingLogic::uiShowTips);
    dialog->onUiShowLightLink(QString());
    QVERIFY(!dialog->form()->copyBtn->isEnabled());
    QTest::mouseClick(dialog->form()->fileUrl, Qt::LeftButton);
    QCOMPARE(tips.size(), 0);
    dialog->onUiShowLightLink("https://pan.orvix.example/l/s1");
    QTest::mouseClick(dialog->form()->fileUrl, Qt::LeftButton);
    QCOMPARE(tips.size(), 1);
}

void TestFileSharingDlg::closingUnderExec()
{
    makeDialog("200001", "plan.docx", "orvix");
    QSignalSpy closing(dialog.data(), &KFileSharingDlg::sigCloseShareDialog);
    QTimer::singleShot(200, dialog.data(), [this] { dialog->form()->closeBtn->click(); });
    dialog->exec();
    QCOMPARE(closing.size(), 1);
    QTRY_VERIFY(dialog.isNull());
}

void TestFileSharingDlg::closeLinkReply_data()
{
    QTest::addColumn<CloseRoad>("road");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("closes");
    QTest::newRow("closed") << CloseRoad::Answered << true << "0" << true;
    QTest::newRow("refused") << CloseRoad::Answered << true << "2" << false;
    QTest::newRow("ipc failed") << CloseRoad::Answered << false << "" << false;
    QTest::newRow("not sent") << CloseRoad::NotSent << true << "0" << false;
    QTest::newRow("closed, but after the time-out")
        << CloseRoad::AnsweredLate << true << "0" << false;
}

void TestFileSharingDlg::closeLinkReply()
{
    QFETCH(CloseRoad, road);
    QFETCH(bool, ok);
    QFETCH(QString, code);
    QFETCH(bool, closes);
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), shortCallTimeoutMs);
    if (road == CloseRoad::Answered) {
        peer->onMethod("closeLinkV3", [ok, code](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.replyRpc(r, ok, { { "code", code } });
        });
    }
    makeDialog("200001", "plan.docx", "notepad");
    dialog->show();
    QSignalSpy closing(dialog.data(), &KFileSharingDlg::sigCloseShareDialog);
    peer->clear();
    if (road == CloseRoad::NotSent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    dialog->onCloseShareBtnClicked();
    if (road != CloseRoad::NotSent) {
        QVERIFY(peer->waitForRequests(1));
        QCOMPARE(peer->requests().first().method, QStringLiteral("closeLinkV3"));
        QCOMPARE(peer->requests().first().args, QStringList { "200001" });
    }
    if (closes) {
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(closing.size(), 1);
        return;
    }
    QTRY_COMPARE(dialog->form()->tipMsg->text(),
        QStringLiteral("Close the share link failed, please retry."));
    if (road == CloseRoad::AnsweredLate) {
        // The user was told it failed; a reply after that changes nothing.
        peer->replyRpc(peer->requests().first(), ok, { { "code", code } });
        QTest::qWait(shortCallTimeoutMs);
    }
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->form()->closeBtn->isEnabled());
    QCOMPARE(closing.size(), 0);
}

void TestFileSharingDlg::selectOptionByKey_data()
{
    QTest::addColumn<bool>("period");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one day") << true << "86400"
                             << "1 day";
    QTest::newRow("unknown period") << true << "12345"
                                    << "no limit";
    QTest::newRow("empty period") << true << ""
                                  << "no limit";
    QTest::newRow("company") << false << "company"
                             << "company";
    QTest::newRow("unknown range: last row") << false << "Anyone"
                                             << "company";
}

void TestFileSharingDlg::selectOptionByKey()
{
    QFETCH(bool, period);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    KSettingLocalWidget page(nullptr);
    const KSettingLocalWidget::OptionTable ranges { { "anyone", "anyone" },
        { "company", "company" } };
    const KSettingLocalWidget::OptionTable periods { { "1 hour", "3600" }, { "6 hours", "21600" },
        { "1 day", "86400" }, { "3 days", "259200" }, { "7 days", "604800" },
        { "30 days", "2592000" }, { "no limit", "0" } };
    KSettingOptionWidget *row = period ? page.periodRow() : page.rangeRow();
    KSettingLocalWidget::selectOptionByKey(row, period ? periods : ranges, key);
    QCOMPARE(row->combo->currentText(), shown);
}

void TestFileSharingDlg::nativeSettingsPageSendsOnlyChoices()
{
    hux::kcmc::setForTest("IntranetVersion", "support", true);
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, openLink("12345"));
    });
    makeDialog("200001", "plan.docx", "notepad");
    QCOMPARE(dialog->size(), QSize(450, 308));
    dialog->show();
    QTRY_COMPARE(dialog->form()->fileUrl->text(),
        QStringLiteral("https://drive.orvix.example/view/l/s700?f=101"));
    QVERIFY(!dialog->form()->feedBack->isVisible());
    peer->clear();
    dialog->onMoreClicked();
    KSettingLocalWidget *page = dialog->localSettingPage();
    QVERIFY(page);
    QCOMPARE(dialog->form()->stackedWidget->currentWidget(), page);
    QCOMPARE(page->periodRow()->combo->currentText(), QStringLiteral("no limit"));
    QCoreApplication::processEvents();
    QCOMPARE(peer->requests().size(), 0);

    page->periodRow()->combo->setCurrentIndex(2);
    QVERIFY(peer->waitForRequests(1));
    const auto change = peer->decode<orvix::nubo::ChangeLinkSettingArg>(peer->requests().first());
    QCOMPARE(change.linkSid, std::string("s700"));
    QCOMPARE(change.period, std::string("86400"));
    QCOMPARE(change.range, std::string());
    dialog->onBackIndexBtnClicked();
    QCOMPARE(dialog->form()->stackedWidget->currentWidget(), dialog->form()->indexPage);
    QVERIFY(!dialog->form()->feedBack->isVisible());
}

void TestFileSharingDlg::webSettingsPageAddressAndCookie()
{
    makeDialog("1&x=2", "plan.docx", "notepad");
    dialog->show();
    dialog->onMoreClicked();
    auto *container = dialog->findChild<KxWebViewContainer *>();
    QVERIFY(container);
    QCOMPARE(dialog->form()->stackedWidget->currentWidget(), dialog->form()->settingLoadingPage);
    QCOMPARE(container->loadedUrl().toString(),
        QStringLiteral("https://cache.orvix.example/orvix_assets/app/orvix_webviews/"
                       "orvix_cloud_disk/share_setting/v2/index.html?fileId=1%26x%3D2"));
    QTRY_VERIFY(container->fakePage()->cookies().size() >= 2);
    for (const QNetworkCookie &cookie : container->fakePage()->cookies()) {
        if (cookie.name() != "orvix_sid")
            continue;
        QCOMPARE(cookie.value(), QByteArray("sess-1"));
        QVERIFY(cookie.isHttpOnly());
        QVERIFY(cookie.isSecure());
    }
    QCOMPARE(container->fakePage()->cookies().first().domain(), QStringLiteral(".orvix.example"));
    QCOMPARE(
        container->fakePage()->cookies().last().domain(), QStringLiteral("drive.orvix.example"));
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestFileSharingDlg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filesharingdlg.moc"
