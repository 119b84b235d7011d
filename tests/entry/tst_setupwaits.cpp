#include "setupfixture.h"
#include "support/ipclibrary.h"

#include "entry/marlosetup.h"
#include "ipc/knuboipcclient.h"
#include "nuboipc/nuboipcrecords.h"
#include "share19/kshare19dlg.h"
#include "webshare/knewfilesharedlg.h"
#include "win/hosthome.h"

#include "nubo_types.h"

#include <QtTest>

// The document road's requests to the cloud process when no reply comes: each one that could
// not be sent or timed out still opens the dialog its failed reply opens, and a reply that
// comes late changes nothing.
class TestSetUpWaits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stepWithoutReply_data();
    void stepWithoutReply();

private:
    // Answers the request of the step as the cloud process would have.
    void answer(const FakeNuboPeer::Request &request);

    SetUpFixture *fixture = nullptr;
};

namespace {

// Short, so that a row that waits for the time-out ends soon.
const int callTimeoutMs = 300;

enum class Failure { NotSent, TimedOut };

} // namespace

Q_DECLARE_METATYPE(Failure)

void TestSetUpWaits::initTestCase()
{
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), callTimeoutMs);
    fixture = new SetUpFixture;
    SetUpFixture::logIn();
    // Initialised once for the process: before any row turns the library away.
    QVERIFY(KNuboIpcClient::instance()->initIpc());
    // The version every request asks is answered, so the cloud process counts as answering.
    fixture->peer.onMethod(QStringLiteral("getNuboVersion"),
        [](FakeNuboPeer &peer, const FakeNuboPeer::Request &request) {
            peer.reply(request, true, NuboIpcResult());
        });
}

void TestSetUpWaits::init()
{
    // The requests of the row before (its dialog's own too) time out within one time-out, and
    // the cloud process then counts as not answering for one more.
    QTest::qWait(2 * callTimeoutMs + 100);
}

void TestSetUpWaits::cleanup()
{
    setIpcLibraryAbsent(false);
    SetUpFixture::closeAll();
    fixture->peer.clear();
}

void TestSetUpWaits::answer(const FakeNuboPeer::Request &request)
{
    if (request.ipcMethod() == QLatin1String("getMethodList")) {
        NuboIpcResult methods;
        methods.values.push_back("getRoamingFileStateEx(fileId)");
        fixture->peer.reply(request, true, methods);
    } else if (request.method == QLatin1String("getFileIdByFilePath")) {
        GetFileIdByFilePathResult result;
        result.fileId = "late-id";
        fixture->peer.reply(request, true, result);
    } else {
        GetLinkInfoResult result;
        result.fileId = "late-id";
        fixture->peer.reply(request, true, result);
    }
}

void TestSetUpWaits::stepWithoutReply_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QString>("step");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("dialogFileId");

    // No method list is no support: the native dialog, which then tells of the network.
    QTest::newRow("method list not sent") << "w1"
                                          << "getMethodList" << Failure::NotSent << "KShare19Dlg"
                                          << "w1";
    QTest::newRow("method list timed out") << "w2"
                                           << "getMethodList" << Failure::TimedOut << "KShare19Dlg"
                                           << "w2";
    // No file id: the uploader, which opens the dialog for the local document.
    QTest::newRow("file id not sent")
        << ""
        << "getFileIdByFilePath" << Failure::NotSent << "KNewFileShareDlg"
        << "";
    QTest::newRow("file id timed out")
        << ""
        << "getFileIdByFilePath" << Failure::TimedOut << "KNewFileShareDlg"
        << "";
    // No link information: the dialog in its default size.
    QTest::newRow("link not sent") << "w5"
                                   << "getLinkInfo" << Failure::NotSent << "KNewFileShareDlg"
                                   << "w5";
    QTest::newRow("link timed out") << "w6"
                                    << "getLinkInfo" << Failure::TimedOut << "KNewFileShareDlg"
                                    << "w6";
}

void TestSetUpWaits::stepWithoutReply()
{
    QFETCH(QString, fileId);
    QFETCH(QString, step);
    QFETCH(Failure, failure);
    QFETCH(QString, dialogClass);
    QFETCH(QString, dialogFileId);

    const QString path = QStringLiteral("/tmp/waits-%1.docx").arg(QTest::currentDataTag());
    const bool failsFirst = step == QLatin1String("getMethodList");
    setIpcLibraryAbsent(failure == Failure::NotSent && failsFirst);
    showFileSharingDlg(nullptr, fileId, QFileInfo(path).fileName(), path,
        QString::fromLatin1(SetUpFixture::appName), 99, 0, false, 0, QString());
    if (!failsFirst) {
        QVERIFY(fixture->waitForMethod(QStringLiteral("getMethodList")));
        // The step's request is sent while the method list's reply is handled.
        setIpcLibraryAbsent(failure == Failure::NotSent);
        answer(fixture->requestsOf(QStringLiteral("getMethodList")).first());
    }

    QTRY_VERIFY(!SetUpFixture::visibleDialogs<QDialog>().isEmpty());
    setIpcLibraryAbsent(false);
    const QList<QDialog *> shown = SetUpFixture::visibleDialogs<QDialog>();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(QString::fromLatin1(shown.first()->metaObject()->className()), dialogClass);
    if (auto *web = qobject_cast<KNewFileShareDlg *>(shown.first())) {
        QCOMPARE(web->fileInfo().fileId, dialogFileId);
        QVERIFY(!web->isSharedFile());
    }
    QCOMPARE(fixture->requestsOf(step).size(), failure == Failure::NotSent ? 0 : 1);

    // The reply that comes after the time-out opens nothing more and asks nothing more.
    if (failure == Failure::TimedOut) {
        const int linkRequests = fixture->requestsOf(QStringLiteral("getLinkInfo")).size();
        answer(fixture->requestsOf(step).first());
        QVERIFY(fixture->peer.waitForDelivery());
        QCOMPARE(SetUpFixture::visibleDialogs<QDialog>(), shown);
        if (auto *web = qobject_cast<KNewFileShareDlg *>(shown.first()))
            QVERIFY(!web->isSharedFile());
        QCOMPARE(fixture->requestsOf(QStringLiteral("getLinkInfo")).size(), linkRequests);
    }
}

QTEST_MAIN(TestSetUpWaits)
#include "tst_setupwaits.moc"
