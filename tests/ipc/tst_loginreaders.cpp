/*
 * Checks the functions that read the current user, session, roaming mode and free cache space from
 * the stored login record and cloud settings. Each data row is saved through saveLoginCache and
 * KOrvixCloudSettings and then read back through the functions under test, so both stores are
 * shared between rows and rewritten by each one. The last test removes the login record and
 * expects the logged-out answers.
 */
#include "core/loginreaders.h"

#include "hux/korvixcloudsettings.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QtTest>

namespace {

struct ReaderRow
{
    bool logined;
    // The login record's roaming mode.
    QString roamingMode;
    // The cloud settings' cache roots, the user's own and the common one.
    QString userCacheRoot;
    QString commonCacheRoot;
    // From here on the fields are expected answers. The saved record holds u-1 and s-1 in each
    // row, so the logged-out rows show that stored ids are withheld.
    QString userId;
    QString sessionId;
    bool autoRoaming;
    // Whether the cache drive shows free space.
    bool hasFreeSpace;
};

} // namespace

Q_DECLARE_METATYPE(ReaderRow)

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
    QTest::addColumn<ReaderRow>("row");

    QTest::newRow("logged in, user's cache root")
        << ReaderRow { true, "auto", "D:\\cloudcache", QString(), "u-1", "s-1", true, true };
    QTest::newRow("logged in, only the common cache root")
        << ReaderRow { true, "AUTO", QString(), "D:\\cloudcache", "u-1", "s-1", true, false };
    QTest::newRow("logged in, unmapped drive")
        << ReaderRow { true, "manual", "Q:", QString(), "u-1", "s-1", false, true };
    // The trailing space in "auto " makes the mode no match, while "AUTO" and "Auto" in other rows
    // do match.
    QTest::newRow("logged in, root that names no drive")
        << ReaderRow { true, "auto ", "zz-no-such-folder", QString(), "u-1", "s-1", false, false };
    QTest::newRow("logged out reads the common cache root")
        << ReaderRow { false, "Auto", "D:\\cloudcache", "E:", QString(), QString(), true, true };
    QTest::newRow("logged out, no common cache root") << ReaderRow { false, QString(),
        "D:\\cloudcache", QString(), QString(), QString(), false, false };
}

void TestLoginReaders::readers()
{
    QFETCH(ReaderRow, row);

    QVERIFY(QDir().mkpath(win::hostHomeDir() + QStringLiteral("/drives/D")));
    KNuboIpcLoginCache cache;
    cache.isLogined = row.logined;
    cache.userId = QStringLiteral("u-1");
    cache.sessionId = QStringLiteral("s-1");
    cache.roamingMode = row.roamingMode;
    QVERIFY(saveLoginCache(cache));
    {
        hux::KOrvixCloudSettings settings;
        settings.clear();
        // A root that the row leaves out is written as a null string, so its key exists without a
        // usable value.
        settings.setValue(QStringLiteral("usercenter/u-1/cacheFileRoot"), row.userCacheRoot);
        settings.setValue(QStringLiteral("usercenter/cacheFileRoot"), row.commonCacheRoot);
    }

    QCOMPARE(currentUserId(), row.userId);
    QCOMPARE(currentSessionId(), row.sessionId);
    QCOMPARE(isAutoRoamingMode(), row.autoRoaming);
    QCOMPARE(cacheDriveFreeSpace() > 0, row.hasFreeSpace);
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
