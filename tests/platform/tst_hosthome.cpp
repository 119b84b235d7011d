/*
 * Checks which permission bits the host home folder ends up with, on real folders below a
 * temporary one. A test points MARLO_HOST_HOME at a path of its own, asks win::hostHomeDir or
 * win::hostHomeFile for a path, and reads the mode back with stat. The variable has to be set
 * before the call, and the rows only work because a changed value is picked up within the same
 * process.
 */
#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Gives -1 when stat fails, which equals no expected mode, so a missing folder fails the
// comparison too.
int modeOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

} // namespace

// The host home holds the login record, the signing key and the logs.
class TestHostHome : public QObject
{
    Q_OBJECT

private slots:
    void createdForItsOwnerAlone_data();
    void createdForItsOwnerAlone();
    void existingHomeKeepsItsMode();
};

void TestHostHome::createdForItsOwnerAlone_data()
{
    QTest::addColumn<bool>("throughAFile");
    QTest::addColumn<bool>("removedWhileRunning");
    QTest::newRow("asked for the folder") << false << false;
    QTest::newRow("asked for a file below it") << true << false;
    QTest::newRow("folder asked again after it was removed") << false << true;
    QTest::newRow("file asked again after the home was removed") << true << true;
}

void TestHostHome::createdForItsOwnerAlone()
{
    QFETCH(bool, throughAFile);
    QFETCH(bool, removedWhileRunning);
    QTemporaryDir parent;
    // None of the three levels exists yet, so the call under test has to make the whole chain.
    const QString home = parent.filePath(QStringLiteral("users/me/home"));
    qputenv("MARLO_HOST_HOME", QFile::encodeName(home));
    if (removedWhileRunning) {
        QVERIFY(
            QFileInfo(win::hostHomeFile(QStringLiteral("login/logincache.ini"))).dir().exists());
        QVERIFY(QDir(home).removeRecursively());
    }
    // Whatever the process's mask would let others have.
    const mode_t mask = ::umask(0);
    if (throughAFile) {
        const QString file = win::hostHomeFile(QStringLiteral("login/logincache.ini"));
        QCOMPARE(file, home + QStringLiteral("/login/logincache.ini"));
        QVERIFY(QFileInfo(file).dir().exists());
    } else {
        QCOMPARE(win::hostHomeDir(), home);
    }
    ::umask(mask);
    QCOMPARE(modeOf(home), 0700);
}

void TestHostHome::existingHomeKeepsItsMode()
{
    QTemporaryDir parent;
    const QString home = parent.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    // Set explicitly because the mode mkpath gives depends on the mask; 0750 differs from 0700, so
    // any tightening would show.
    QVERIFY(::chmod(QFile::encodeName(home).constData(), 0750) == 0);
    qputenv("MARLO_HOST_HOME", QFile::encodeName(home));
    win::hostHomeFile(QStringLiteral("settings/domains.ini"));
    QCOMPARE(modeOf(home), 0750);
}

QTEST_GUILESS_MAIN(TestHostHome)
#include "tst_hosthome.moc"
