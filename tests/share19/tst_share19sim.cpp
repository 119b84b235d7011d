/*
 * Drives KShare19Logic, and in one test its dialogs, against a single nubo-sim process that all
 * the tests share. initTestCase starts the process and waits for its user. The tests then build a
 * logic with makeRun, which records its signals as text events, and push one operation at a time
 * through finish, which waits for the outcome. What the cloud holds is read back by reread through
 * a second logic. Changes to a document stay in the process for later tests, so the declaration
 * order of the slots, which is the order Qt Test runs them in, matters.
 */
#include "share19/kcontactitemwidget.h"
#include "share19/kcontactlistwidget.h"
#include "share19/kshare19dlg.h"
#include "share19/kshare19frienddlg.h"
#include "share19/kshare19friendwebwidget.h"
#include "share19/kshare19logic.h"
#include "ui/kit/keasyflatbutton.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPointer>

#include "core/loginreaders.h"
#include "win/hosthome.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const int uploadWaitMs = 15000;
// The time-out of the frozen-cloud test, and how long past it the failure may take to show.
const int frozenReplyTimeoutMs = 1500;
const int failureSlackMs = 1000;

} // namespace

// The share logic against the stand-in cloud process: each operation changes the cloud's link,
// and a logic made afterwards reads the change back.
class TestShare19Sim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyOperationReachesTheCloud();
    void groupDocumentListsItsMembers();
    void seededLinks_data();
    void seededLinks();
    void localDocumentUploadedAndShared();
    void uploadErrorIsReported();
    void neverSavedDocumentUploadedAndShared();
    void friendPageAddsMembers();
    void frozenCloudFailsWithinOneTimeOut();

private:
    // A logic with the signals it sent since the last finish. It lives on the heap and stays at
    // one address, since the slots connected in makeRun hold a plain pointer to it.
    struct Run
    {
        std::unique_ptr<KShare19Logic> logic;
        QStringList events;
    };
    std::unique_ptr<Run> makeRun(const QString &fileId, const QString &path = QString(),
        const QString &app = QStringLiteral("orvix:TaskPanel"));
    // Runs the call and waits until the logic is idle again with a state shown, or asked to close.
    void finish(Run &run, const std::function<void()> &call, int timeoutMs = 5000);
    // Reads the link with a logic of its own, so a change seen here came from the cloud and not
    // from what the logic under test remembers.
    KShareLinkInfo reread(const QString &fileId);
    // A local document of that name and content in the test's folder; its path, or empty when it
    // could not be written.
    QString writeDocument(const QString &name, const QByteArray &content);

    QProcess sim;
    QTemporaryDir dir;
    KDomainMgr domains;
};

void TestShare19Sim::initTestCase()
{
    QVERIFY(dir.isValid());
    KCoreApplication::instance()->setDomainMgr(&domains);
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("nubo-sim")),
        { QStringLiteral("--command"), QStringLiteral("logintype:select") });
    QVERIFY(sim.waitForStarted(5000));
    // A started process does not yet have a user: the id is polled until it reads 1001, for up to
    // 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(currentUserId(), QStringLiteral("1001"), 10000);
}

void TestShare19Sim::cleanupTestCase()
{
    // Skips a process that never started or has ended. On Unix kill sends SIGKILL, which ends even
    // a process left stopped when frozenCloudFailsWithinOneTimeOut returns at a failed comparison
    // before its SIGCONT.
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

std::unique_ptr<TestShare19Sim::Run> TestShare19Sim::makeRun(
    const QString &fileId, const QString &path, const QString &app)
{
    auto run = std::make_unique<Run>();
    run->logic = std::make_unique<KShare19Logic>(
        nullptr, fileId, QFileInfo(path).fileName(), path, app, 0, 0, 3);
    Run *r = run.get();
    connect(r->logic.get(), &KShare19Logic::uiShowShareState, this,
        [r](int state) { r->events << QStringLiteral("state %1").arg(state); });
    connect(
        r->logic.get(), &KShare19Logic::uiShowError, this, [r](int code, const QString &message) {
            // With an empty message the text still ends in a space, so code 19 gives "error 19 ",
            // and the tests compare with exactly that.
            r->events << QStringLiteral("error %1 %2").arg(code).arg(message);
        });
    connect(r->logic.get(), &KShare19Logic::uiCloseDlg, this,
        [r] { r->events << QStringLiteral("close"); });
    return run;
}

void TestShare19Sim::finish(Run &run, const std::function<void()> &call, int timeoutMs)
{
    // Cleared before the call and not after it, because the logic may signal before the call
    // returns and those events count too.
    run.events.clear();
    call();
    // A request to close ends the wait even while the logic is busy. A time-out marks the test as
    // failed but returns from this function only, so the caller carries on with whatever events
    // there are.
    QTRY_VERIFY_WITH_TIMEOUT(
        !run.events.isEmpty() && (!run.logic->isBusy() || run.events.contains("close")), timeoutMs);
}

QString TestShare19Sim::writeDocument(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

KShareLinkInfo TestShare19Sim::reread(const QString &fileId)
{
    std::unique_ptr<Run> run = makeRun(fileId);
    finish(*run, [&run] { run->logic->getLinkInfo(); });
    // A logic that has no link info gives a default one. The result is a copy, since the logic
    // dies with the run.
    return run->logic->linkInfo() ? *run->logic->linkInfo() : KShareLinkInfo();
}

// One document goes through a chain of changes, each starting from what the step before left, so a
// step cannot be moved or dropped alone. Share types 1 and 2 are anyone with view or edit, 3 is a
// closed link, 4 and 5 are the company with view or edit.
void TestShare19Sim::everyOperationReachesTheCloud()
{
    const QString fileId = QStringLiteral("200001");
    std::unique_ptr<Run> run = makeRun(fileId);
    KShare19Logic &logic = *run->logic;
    finish(*run, [&] { logic.getLinkInfo(); });
    QCOMPARE(run->events, QStringList { "state 9" });
    QCOMPARE(logic.linkInfo()->checkCode, QStringLiteral("p4ss"));
    QCOMPARE(linkShareType(*logic.linkInfo()), 4);

    finish(*run, [&] { logic.changeShareType(2); });
    QCOMPARE(linkShareType(reread(fileId)), 2);

    finish(*run, [&] { logic.setLinkPeriod(5); });
    QCOMPARE(linkExpiresId(reread(fileId)), 5);

    finish(*run, [&] { logic.setLinkCheckCode(false); });
    QCOMPARE(reread(fileId).checkCode, QString());

    // Members in the third list get write permission, as 1004 shows. The false given for 1002
    // below also means write, which is what the one member left after the removal must have.
    finish(*run, [&] { logic.editLinkMembers({}, { "1002" }, { "1004" }); });
    KShareLinkInfo seen = reread(fileId);
    QCOMPARE(seen.members.size(), 2);
    QCOMPARE(seen.membersById.value("1002").name, QStringLiteral("Second User"));
    QCOMPARE(seen.membersById.value("1004").permission, QStringLiteral("write"));

    finish(*run, [&] { logic.setMemberPermission("1002", false); });
    finish(*run, [&] { logic.removeMember("1004"); });
    seen = reread(fileId);
    QCOMPARE(seen.members.size(), 1);
    QCOMPARE(seen.members.first().permission, QStringLiteral("write"));

    finish(*run, [&] { logic.changeShareType(3); });
    QCOMPARE(linkShareType(reread(fileId)), 3);
    // Kept as a copy, because the next operation changes the logic's link info. Opening a closed
    // link must give another sid, and this is the one to compare with.
    const QString closedSid = logic.linkInfo()->sid;
    finish(*run, [&] { logic.changeShareType(1); });
    seen = reread(fileId);
    QCOMPARE(linkShareType(seen), 1);
    QVERIFY2(seen.sid != closedSid, "a re-opened link has a new sid");

    finish(*run, [&] { logic.resetLink(); });
    QVERIFY(reread(fileId).sid != seen.sid);
    QCOMPARE(logic.linkInfo()->url, reread(fileId).url);

    finish(*run, [&] { logic.cancelFileShare(); });
    QCOMPARE(run->events, QStringList { "close" });
    QCOMPARE(linkResultState(reread(fileId)), 2);

    // A fresh logic stands for a dialog opened again: it first shows state 2, no link, and
    // creating one brings it to state 9.
    std::unique_ptr<Run> again = makeRun(fileId);
    finish(*again, [&] { again->logic->getLinkInfo(); });
    QCOMPARE(again->events, QStringList { "state 2" });
    finish(*again, [&] { again->logic->makeLink(1); });
    QCOMPARE(again->events, QStringList { "state 9" });
    QCOMPARE(linkShareType(reread(fileId)), 1);
}

void TestShare19Sim::groupDocumentListsItsMembers()
{
    const KShareLinkInfo info = reread(QStringLiteral("200006"));
    QVERIFY(isCompanyGroupLink(info));
    QCOMPARE(info.groupName, QStringLiteral("Company Team"));
    QCOMPARE(info.groupMembers.size(), 2);
    QCOMPARE(info.membersById.value("1003").name, QStringLiteral("Third User"));
}

void TestShare19Sim::seededLinks_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<int>("shareType");
    QTest::addColumn<int>("expiresId");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<int>("members");

    QTest::newRow("permanent with members and code") << "200003" << 2 << 7 << false << 2;
    QTest::newRow("closed") << "200004" << 3 << 7 << false << 0;
    QTest::newRow("expired") << "200005" << 1 << 5 << true << 0;
}

void TestShare19Sim::seededLinks()
{
    QFETCH(QString, fileId);
    const KShareLinkInfo info = reread(fileId);
    QTEST(linkShareType(info), "shareType");
    QTEST(linkExpiresId(info), "expiresId");
    QTEST(isLinkExpired(info), "expired");
    QTEST(int(info.members.size()), "members");
    QCOMPARE(info.url, QStringLiteral("https://pan.orvix.example/l/") + info.sid);
}

void TestShare19Sim::localDocumentUploadedAndShared()
{
    const QString path = writeDocument(QStringLiteral("notes.docx"), "notes");
    QVERIFY(!path.isEmpty());
    // No file id, only a path: the logic starts from a local document and has a file id only after
    // the upload.
    std::unique_ptr<Run> run = makeRun(QString(), path);
    QSignalSpy progress(run->logic.get(), &KShare19Logic::uiUpdateProgress);
    finish(*run, [&] { run->logic->getLinkInfo(); });
    QCOMPARE(run->events, QStringList { "state 2" });
    finish(
        *run, [&] { run->logic->uploadAndShare(2, true, {}, {}); }, uploadWaitMs);
    QCOMPARE(run->events, QStringList { "state 9" });
    QVERIFY(!progress.isEmpty());
    const KShareLinkInfo *info = run->logic->linkInfo();
    QVERIFY(!info->fileId.isEmpty());
    QCOMPARE(linkShareType(*info), 2);
    QCOMPARE(reread(info->fileId).sid, info->sid);
}

void TestShare19Sim::uploadErrorIsReported()
{
    const QString path = writeDocument(QStringLiteral("error19.docx"), "too big");
    QVERIFY(!path.isEmpty());
    std::unique_ptr<Run> run = makeRun(QString(), path);
    finish(
        *run, [&] { run->logic->uploadAndShare(1, true, {}, {}); }, uploadWaitMs);
    QCOMPARE(run->events, QStringList({ "state 10", "error 19 " }));
}

void TestShare19Sim::neverSavedDocumentUploadedAndShared()
{
    // A bare name with no folder or suffix stands for a document that was never saved. After the
    // upload documentPath names an existing file, Book1.xlsx.
    std::unique_ptr<Run> run = makeRun(QString(), QStringLiteral("Book1"), QStringLiteral("tabo"));
    QVERIFY(run->logic->localFileIsMissing());
    finish(
        *run, [&] { run->logic->testUpload(1, {}, {}); }, uploadWaitMs);
    QCOMPARE(run->events, QStringList { "state 9" });
    QVERIFY(QFile::exists(run->logic->documentPath()));
    QVERIFY(run->logic->documentPath().endsWith(QLatin1String("/Book1.xlsx")));
    QCOMPARE(linkShareType(reread(run->logic->linkInfo()->fileId)), 1);
}

void TestShare19Sim::friendPageAddsMembers()
{
    // Returns a QPointer because the dialog is deleted after it closes; the waits for a null
    // pointer below rely on that.
    const auto openDialog = [] {
        auto *dialog = new KShare19Dlg(nullptr);
        dialog->init(QStringLiteral("200002"), QStringLiteral("figures.xlsx"), QString(),
            QStringLiteral("notepad:TaskPanel"), 9216, 0, 1);
        dialog->show();
        return QPointer<KShare19Dlg>(dialog);
    };
    QPointer<KShare19Dlg> dialog = openDialog();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->shareState(), int(ShareStateLinkNotCreated), 5000);
    dialog->findChild<QListWidget *>(QStringLiteral("permissionList"))->setCurrentRow(2);
    dialog->findChild<KEasyFlatButton *>(QStringLiteral("createShareButton"))->click();

    QPointer<KShare19FriendDlg> picker;
    // The lambda runs anew at each poll. While no picker is visible it gives null, which the cast
    // passes on, so the wait goes on.
    QTRY_VERIFY(picker = qobject_cast<KShare19FriendDlg *>([] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("KShare19FriendDlg") && widget->isVisible())
                return widget;
        }
        return static_cast<QWidget *>(nullptr);
    }()));
    QVERIFY(!dialog->isVisible());
    KxFakeWebPage *page = picker->webWidget()->webViewContainer()->fakePage();
    // The test plays the page's part: it reports the load as done, then sends the chosen members
    // as a press of OK would.
    page->finishLoad(true);
    const QJsonArray chosen { QJsonObject { { "userid", "1002" }, { "permission", "read" } },
        QJsonObject { { "userid", "1003" }, { "permission", "write" } } };
    page->call(QStringLiteral("share2019"), QStringLiteral("okButtonClick"),
        QJsonObject { { QStringLiteral("link_members"), chosen } });
    QTRY_VERIFY(!picker);
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(dialog->shareState(), int(ShareStateLinkCreated), 5000);
    // Both the logic and the dialog must be idle, so that the close below does not meet an
    // operation in progress.
    QTRY_VERIFY(!dialog->logic()->isBusy() && !dialog->busy());
    dialog->close();
    QTRY_VERIFY(!dialog);

    QPointer<KShare19Dlg> again = openDialog();
    QTRY_COMPARE_WITH_TIMEOUT(again->shareState(), int(ShareStateLinkCreated), 5000);
    QTRY_VERIFY(!again->logic()->isBusy());
    QStringList rows;
    for (KContactItemWidget *row :
        again->findChild<KContactListWidget *>(QStringLiteral("contactList"))->contactRows())
        rows << row->userId() + QLatin1Char(' ') + row->shownName();
    QCOMPARE(rows, QStringList({ "1002 Second User", "1003 Third User" }));
    again->close();
    QTRY_VERIFY(!again);
}

// Document 200002 already has the link friendPageAddsMembers made, as that test is declared
// earlier.
void TestShare19Sim::frozenCloudFailsWithinOneTimeOut()
{
    std::unique_ptr<Run> run = makeRun(QStringLiteral("200002"));
    KShare19Logic &logic = *run->logic;
    logic.setReplyTimeoutMs(frozenReplyTimeoutMs);
    finish(*run, [&] { logic.getLinkInfo(); });
    QCOMPARE(run->events.size(), 1);
    // The link as last read stays on show, with the error under it.
    const QStringList failed { run->events.first(), "error 0 " };
    // A stopped process stays alive but answers nothing, so only the logic's own time-out can end
    // the operation.
    QVERIFY(::kill(pid_t(sim.processId()), SIGSTOP) == 0);
    QElapsedTimer clock;
    clock.start();
    // The limit is 1500 + 1000 = 2500 ms, so an operation that sat through two time-outs, 3000 ms,
    // would fail here.
    finish(
        *run, [&] { logic.makeLink(1); }, frozenReplyTimeoutMs + failureSlackMs);
    QCOMPARE(run->events, failed);
    QVERIFY(clock.elapsed() >= frozenReplyTimeoutMs);
    // The cloud does not answer: the next operation fails without waiting again.
    clock.restart();
    finish(*run, [&] { logic.getLinkInfo(); });
    const qint64 secondFailureMs = clock.elapsed();
    // Thawed before the comparisons, since a failing one returns from the test. The time was taken
    // first, so it holds only the failed operation.
    QVERIFY(::kill(pid_t(sim.processId()), SIGCONT) == 0);
    QCOMPARE(run->events, failed);
    QVERIFY2(secondFailureMs < failureSlackMs, qPrintable(QString::number(secondFailureMs)));

    // Thawed, it answers again and the link shows.
    QDeadlineTimer deadline(5000);
    // The first tries after the thaw may still report the error, so the read is repeated until it
    // gives state 9 alone or 5 s have passed; the comparison below decides.
    do {
        finish(*run, [&] { logic.getLinkInfo(); });
    } while (run->events != QStringList { "state 9" } && !deadline.hasExpired());
    QCOMPARE(run->events, QStringList { "state 9" });
}

// Written out instead of QTEST_MAIN because initTestCase needs a KCoreApplication as the
// application instance.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestShare19Sim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_share19sim.moc"
