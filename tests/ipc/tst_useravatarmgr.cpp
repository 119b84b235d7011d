#include "ipc/knuboipcclient.h"
#include "ipc/kuseravatarmgr.h"
#include "nuboipc/nuboipcpeer.h"
#include "support/fakenubopeer.h"
#include "support/signedinhome.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "nubo_types.h"

namespace {

UserThumbnailItem item(const QString &userId, const QString &url, const QString &path)
{
    UserThumbnailItem entry;
    entry.userId = userId.toStdString();
    entry.url = url.toStdString();
    entry.localPath = path.toStdString();
    return entry;
}

GetUserThumbnailResult reply(const QList<UserThumbnailItem> &items)
{
    GetUserThumbnailResult result;
    result.items.assign(items.begin(), items.end());
    return result;
}

void push(const UserThumbnailItem &entry)
{
    NotifyUserThumbnailArg arg;
    arg.items.push_back(entry);
    NuboIpcDeliverEvent(QStringLiteral("signal_notifyUserThumbnail"), nuboipc::toBytes(arg));
}

QRgb centre(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

class TestUserAvatarMgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestCarriesTheLoggedInUser();
    void cacheThroughTheArrivalRules();

private:
    QString picture(const QString &name, const QColor &colour);
    KUserAvatarMgr *avatars() { return KNuboIpcClient::instance()->avatarMgr(); }

    QTemporaryDir files;
};

void TestUserAvatarMgr::initTestCase()
{
    QVERIFY(SignedInHome::reset());
    QVERIFY(KNuboIpcClient::instance()->initIpc());
    QVERIFY(!KUserAvatarMgr::defaultAvatar().isNull());
}

QString TestUserAvatarMgr::picture(const QString &name, const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = files.filePath(name);
    if (!image.save(path, "PNG"))
        return QString();
    return path;
}

void TestUserAvatarMgr::requestCarriesTheLoggedInUser()
{
    FakeNuboPeer peer;
    avatars()->requestAvatar(QString(), QStringLiteral("https://pic/1"));
    avatars()->requestAvatar(QStringLiteral("u2"), QString());
    avatars()->requestAvatar(QStringLiteral("u2"), QStringLiteral("https://pic/1"));
    QVERIFY(peer.waitForRequests(1));
    QCOMPARE(peer.requests().size(), 1);
    const FakeNuboPeer::Request &request = peer.requests().first();
    QCOMPARE(request.method, QStringLiteral("getUserThumbnail"));
    QCOMPARE(request.replySlot, QStringLiteral("onGetUserThumbnail"));
    const auto arg = peer.decode<orvix::nubo::GetUserThumbnailArg>(request);
    QCOMPARE(arg.userId, std::string("u-7"));
    QCOMPARE(arg.thumbnailItems.size(), size_t(1));
    QCOMPARE(arg.thumbnailItems.at(0).userId, std::string("u2"));
    QCOMPARE(arg.thumbnailItems.at(0).url, std::string("https://pic/1"));
    QCOMPARE(arg.thumbnailItems.at(0).size, 0);
    QCOMPARE(arg.thumbnailItems.at(0).checkCache, false);
    // Answered so that the user leaves the pending list before the next case.
    peer.reply(request, true, reply({ item("u2", "https://pic/1", QString()) }));
    QSignalSpy arrived(avatars(), &KUserAvatarMgr::sigUserAvatarArrive);
    QVERIFY(arrived.wait());
}

// One run through the cache's rules, each step building on the state the previous one left.
void TestUserAvatarMgr::cacheThroughTheArrivalRules()
{
    FakeNuboPeer peer;
    QSignalSpy arrived(avatars(), &KUserAvatarMgr::sigUserAvatarArrive);
    const QString red = picture(QStringLiteral("red.png"), Qt::red);
    const QString blue = picture(QStringLiteral("blue.png"), Qt::blue);
    QVERIFY(!red.isEmpty() && !blue.isEmpty());
    const QString notAPicture = files.filePath(QStringLiteral("broken.png"));
    QFile broken(notAPicture);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    QPixmap out;

    // Two requests before the reply: one announcement, and the user leaves the pending list.
    avatars()->requestAvatar(QStringLiteral("a"), QStringLiteral("https://pic/A.png"));
    avatars()->requestAvatar(QStringLiteral("a"), QStringLiteral("https://pic/A.png"));
    QVERIFY(peer.waitForRequests(2));
    peer.reply(peer.requests().at(0), true, reply({ item("a", "https://pic/A.png", red) }));
    QVERIFY(arrived.wait());
    QCOMPARE(arrived.takeFirst().at(0).toString(), QStringLiteral("a"));
    peer.reply(peer.requests().at(1), true, reply({ item("a", "https://pic/A.png", red) }));
    QVERIFY(!arrived.wait(300));

    // The same address in other letters is the same picture; another address is no hit.
    QVERIFY(avatars()->cachedAvatar(QStringLiteral("a"), QStringLiteral("HTTPS://PIC/a.PNG"), out));
    QCOMPARE(centre(out), QColor(Qt::red).rgb());
    QVERIFY(
        !avatars()->cachedAvatar(QStringLiteral("a"), QStringLiteral("https://pic/B.png"), out));

    // A push for a user nobody asked for fills the cache and announces nothing.
    push(item("b", "https://pic/b", blue));
    QTRY_VERIFY(avatars()->cachedAvatar(QStringLiteral("b"), QStringLiteral("https://pic/b"), out));
    QCOMPARE(centre(out), QColor(Qt::blue).rgb());
    QCOMPARE(arrived.size(), 0);

    // A missing file: the default avatar is announced, the cache keeps nothing for the user;
    // a file that is no picture is kept as a null picture, the default avatar announced.
    avatars()->requestAvatar(QStringLiteral("c"), QStringLiteral("https://pic/c"));
    avatars()->requestAvatar(QStringLiteral("d"), QStringLiteral("https://pic/d"));
    QVERIFY(peer.waitForRequests(4));
    peer.reply(peer.requests().at(2), true,
        reply({ item("c", "https://pic/c", files.filePath(QStringLiteral("gone.png"))),
            item("d", "https://pic/d", notAPicture) }));
    QTRY_COMPARE(arrived.size(), 2);
    const QRgb defaultCentre = centre(KUserAvatarMgr::defaultAvatar());
    QCOMPARE(arrived.at(0).at(0).toString(), QStringLiteral("c"));
    QCOMPARE(centre(arrived.at(0).at(1).value<QPixmap>()), defaultCentre);
    QCOMPARE(centre(arrived.at(1).at(1).value<QPixmap>()), defaultCentre);
    arrived.clear();
    QVERIFY(!avatars()->cachedAvatar(QStringLiteral("c"), QStringLiteral("https://pic/c"), out));
    QVERIFY(avatars()->cachedAvatar(QStringLiteral("d"), QStringLiteral("https://pic/d"), out));
    QVERIFY(out.isNull());

    // A failed reply announces nothing; the user waits for a later picture, here a push.
    avatars()->requestAvatar(QStringLiteral("e"), QStringLiteral("https://pic/e"));
    QVERIFY(peer.waitForRequests(5));
    peer.reply(peer.requests().at(4), false, reply({ item("e", "https://pic/e", red) }));
    QVERIFY(!arrived.wait(300));
    push(item("e", "https://pic/e", blue));
    QTRY_COMPARE(arrived.size(), 1);
    QCOMPARE(centre(arrived.takeFirst().at(1).value<QPixmap>()), QColor(Qt::blue).rgb());

    // A cached address is not loaded again: the file now holds another picture.
    QVERIFY(QFile::remove(red));
    QCOMPARE(picture(QStringLiteral("red.png"), Qt::green), red);
    avatars()->requestAvatar(QStringLiteral("a"), QStringLiteral("https://pic/a.png"));
    QVERIFY(peer.waitForRequests(6));
    peer.reply(peer.requests().at(5), true, reply({ item("a", "https://pic/a.png", red) }));
    QVERIFY(arrived.wait());
    QCOMPARE(centre(arrived.takeFirst().at(1).value<QPixmap>()), QColor(Qt::red).rgb());

    // A picture from another address replaces the user's entry.
    push(item("a", "https://pic/new", blue));
    QTRY_VERIFY(
        avatars()->cachedAvatar(QStringLiteral("a"), QStringLiteral("https://pic/new"), out));
    QCOMPARE(centre(out), QColor(Qt::blue).rgb());
    QVERIFY(
        !avatars()->cachedAvatar(QStringLiteral("a"), QStringLiteral("https://pic/A.png"), out));
}

QTEST_MAIN(TestUserAvatarMgr)
#include "tst_useravatarmgr.moc"
