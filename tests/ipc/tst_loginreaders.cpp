#include "core/loginreaders.h"

#include "hux/korvixcloudsettings.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QtTest>

class TestLoginReaders : public QObject
{
    Q_OBJECT

private slots:
    void readers_data();
    void readers();
    void noRecordFile();
};

void TestLoginReaders::readers_data()
{
    QTest::addColumn<bool>("logined");
    QTest::addColumn<QString>("roamingMode");
    QTest::addColumn<QString>("userCacheRoot");
    QTest::addColumn<QString>("commonCacheRoot");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<bool>("autoRoaming");
    QTest::addColumn<bool>("hasFreeSpace");

    QTest::newRow("logged in, user's cache root") << true << "auto"
                                                  << "D:\\cloudcache" << QString() << "u-1"
                                                  << "s-1" << true << true;
    QTest::newRow("logged in, only the common cache root")
        << true << "AUTO" << QString() << "D:\\cloudcache"
        << "u-1"
        << "s-1" << true << false;
    QTest::newRow("logged in, unmapped drive") << true << "manual"
                                               << "Q:" << QString() << "u-1"
                                               << "s-1" << false << true;
    QTest::newRow("logged in, root that names no drive")
        << true << "auto "
        << "zz-no-such-folder" << QString() << "u-1"
        << "s-1" << false << false;
    QTest::newRow("logged out reads the common cache root")
        << false << "Auto"
        << "D:\\cloudcache"
        << "E:" << QString() << QString() << true << true;
    QTest::newRow("logged out, no common cache root")
        << false << QString() << "D:\\cloudcache" << QString() << QString() << QString() << false
        << false;
}

void TestLoginReaders::readers()
{
    QFETCH(bool, logined);
    QFETCH(QString, roamingMode);
    QFETCH(QString, userCacheRoot);
    QFETCH(QString, commonCacheRoot);
    QFETCH(QString, userId);
    QFETCH(QString, sessionId);
    QFETCH(bool, autoRoaming);
    QFETCH(bool, hasFreeSpace);

    QVERIFY(QDir().mkpath(win::hostHomeDir() + QStringLiteral("/drives/D")));
    KNuboIpcLoginCache cache;
    cache.isLogined = logined;
    cache.userId = QStringLiteral("u-1");
    cache.sessionId = QStringLiteral("s-1");
    cache.roamingMode = roamingMode;
    QVERIFY(saveLoginCache(cache));
    {
        hux::KOrvixCloudSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("usercenter/u-1/cacheFileRoot"), userCacheRoot);
        settings.setValue(QStringLiteral("usercenter/cacheFileRoot"), commonCacheRoot);
    }

    QCOMPARE(currentUserId(), userId);
    QCOMPARE(currentSessionId(), sessionId);
    QCOMPARE(isAutoRoamingMode(), autoRoaming);
    QCOMPARE(cacheDriveFreeSpace() > 0, hasFreeSpace);
}

void TestLoginReaders::noRecordFile()
{
    QFile::remove(loginCacheFile());
    QVERIFY(currentUserId().isEmpty());
    QVERIFY(currentSessionId().isEmpty());
    QVERIFY(!isAutoRoamingMode());
}

QTEST_GUILESS_MAIN(TestLoginReaders)
#include "tst_loginreaders.moc"
