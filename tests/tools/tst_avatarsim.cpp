/*
 * Runs two avatar checks over one cloud process and one IPC connection, both set up in
 * initTestCase. The first requests a picture and compares what the signal carries with the file in
 * the thumbnail cache. The second triggers a login, waits for the notification and then asks the
 * avatar manager for its cached copy.
 */
#include "ipc/knuboipcclient.h"
#include "ipc/kuseravatarmgr.h"
#include "nuboipc/nuboipc.h"
#include "support/nubosimprocess.h"
#include "win/hosthome.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

// Users' pictures from the stand-in cloud process, as a process: asked for, and pushed after
// the login.
class TestAvatarSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void askedPictureArrives();
    void loginPushesTheUsersPicture();

private:
    NuboSimProcess sim;
};

void TestAvatarSim::initTestCase()
{
    // Cleared before the process starts, so that 1002.png can only come from this run; a missing
    // folder counts as removed.
    QVERIFY(QDir(win::hostHomeDir()).removeRecursively());
    const QString error = sim.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(KNuboIpcClient::instance()->initIpc());
}

void TestAvatarSim::askedPictureArrives()
{
    KUserAvatarMgr *avatars = KNuboIpcClient::instance()->avatarMgr();
    // Attached before the request, or an early answer would go unrecorded.
    QSignalSpy arrived(avatars, &KUserAvatarMgr::sigUserAvatarArrive);
    const QString url = QStringLiteral("https://cloud.example/avatar/1002");
    avatars->requestAvatar(QStringLiteral("1002"), url);
    QVERIFY(arrived.wait(5000));
    QCOMPARE(arrived.first().at(0).toString(), QStringLiteral("1002"));
    const QImage shown = arrived.first().at(1).value<QPixmap>().toImage();
    const QImage written(win::hostHomeFile(QStringLiteral("nubo-cache/thumbnails/1002.png")));
    QVERIFY(!written.isNull());
    // One pixel stands for the whole picture; the null check above keeps a missing file from
    // reaching it.
    QCOMPARE(shown.pixel(4, 4), written.pixel(4, 4));
    QPixmap cached;
    QVERIFY(avatars->cachedAvatar(QStringLiteral("1002"), url, cached));
}

void TestAvatarSim::loginPushesTheUsersPicture()
{
    KUserAvatarMgr *avatars = KNuboIpcClient::instance()->avatarMgr();
    QSignalSpy pushed(
        NuboIpcEventObject(), SIGNAL(signal_notifyUserThumbnail(NotifyUserThumbnailArg)));
    // The push is expected from the login this command asks for.
    NuboIpcAsynCall(QStringLiteral("cmdNotify"),
        { QStringLiteral("zeqnubo://type=openWebsite&jsStr=logintype:select|appName:x") }, nullptr,
        QString());
    QVERIFY(pushed.wait(5000));
    QPixmap cached;
    QVERIFY(avatars->cachedAvatar(
        QStringLiteral("1001"), QStringLiteral("https://cloud.example/avatar/1001"), cached));
    QVERIFY(!cached.isNull());
}

QTEST_MAIN(TestAvatarSim)
#include "tst_avatarsim.moc"
