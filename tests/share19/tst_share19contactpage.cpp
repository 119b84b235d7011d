/*
 * Loads the contact page into the friend picker's web view and drives it with script, from the
 * data it shows to the signal that carries the choice out. The picker gets its link record, button
 * text and file name before it is shown, and the page is touched only after its load has finished.
 */
#include "share19/kshare19frienddlg.h"
#include "share19/kshare19friendwebwidget.h"
#include "share19/ksharelinkinfo.h"
#include "support/boundedwait.h"

#include "support/pagefixtures.h"
#include "support/signedinhome.h"

#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

// The shipped contact page in the real web engine: it reads what the friend picker gives it
// and hands the user's choice back.
class TestShare19ContactPage : public QObject
{
    Q_OBJECT
private slots:
    void pageReadsAndReports();
};

void TestShare19ContactPage::pageReadsAndReports()
{
    QVERIFY(SignedInHome::reset());
    KShareLinkInfo record;
    // Gives the page one existing member, whom the script later unticks.
    record.members = { { "1002", "Second User", "", "read" } };
    KShare19FriendDlg picker(nullptr);
    // The picker lives on the stack, so closing it must not delete it.
    picker.setAttribute(Qt::WA_DeleteOnClose, false);
    picker.setLinkInfo(&record);
    picker.setOkText(QStringLiteral("Create share"));
    picker.setFileInfo(QStringLiteral("figures"), QStringLiteral("no share yet"), QString());
    QSignalSpy ok(&picker, &KShare19FriendDlg::okBtnClick);
    picker.show();
    // Out of the way of the dialogs other tests show in the middle of the shared display.
    picker.move(1500, 1100);
    KxWebViewContainer *container = picker.webWidget()->webViewContainer();
    QSignalSpy finished(container, &KxWebViewContainer::loadFinished);
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.last().at(0).toBool());
    auto *view = qobject_cast<QWebEngineView *>(container->getWebView()->contentWidget());
    QVERIFY(view);
    QWebEnginePage *page = view->page();

    // The script's result comes back as JSON text, hence the quotes inside the expected string.
    // The title is retried because the page may fill it after loading.
    MARLO_TRY_COMPARE(PageFixtures::evaluate(page, "document.getElementById('title').textContent"),
        QStringLiteral("\"figures\""), 10000);
    QCOMPARE(PageFixtures::evaluate(page, "document.getElementById('ok').textContent"),
        QStringLiteral("\"Create share\""));
    // Adds 1004 with write permission and drops 1002, so one click covers both an addition and a
    // removal.
    PageFixtures::evaluate(page,
        "window.chooseContacts(['1004'], 'write'); "
        "document.querySelector('#contacts input[data-id=\"1002\"]').checked = false; "
        "document.getElementById('ok').click()");
    MARLO_TRY_COMPARE(ok.count(), 1, 10000);
    // The unticked member arrives in the first list and the new writer in the third; the second
    // stays empty.
    QCOMPARE(ok.at(0).at(0).toStringList(), QStringList { "1002" });
    QCOMPARE(ok.at(0).at(1).toStringList(), QStringList());
    QCOMPARE(ok.at(0).at(2).toStringList(), QStringList { "1004" });
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestShare19ContactPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_share19contactpage.moc"
