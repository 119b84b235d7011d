/*
 * Drives KNetSwitch from a host lookup's answer to the download of a switch set and checks what it
 * leaves in the settings. The lookup is replaced by a function that queues a prepared answer,
 * while downloads go over TLS to a collector process with a certificate made at the start of the
 * run. Cases share the stored cache, the planned time and a delay flag common to the process, so
 * init() resets these before each row. Results are read from the stores, from the armed delay and
 * from the count of quit signals.
 */
#include "services/netswitch/knetswitch.h"
#include "support/collectsimprocess.h"

#include "core/settingsreaders.h"
#include "hux/kcmc.h"
#include "hux/kcommonsettings.h"
#include "hux/korvixcloudsettings.h"
#include "win/hosthome.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const qint64 day = 24 * 60 * 60;
// The space is on purpose: it stays as it is in the settings keys but has to appear as %20 in the
// request.
const QString language = QStringLiteral("zh CN");
// Under this prefix lie "version", the switch set under switchKey(), and its time under the same
// key with "stamp" added.
const QString group = QStringLiteral("netswitch/zh CN/");

QHostInfo answer(const QStringList &addresses, QHostInfo::HostInfoError error = QHostInfo::NoError)
{
    QHostInfo info;
    QList<QHostAddress> list;
    for (const QString &address : addresses)
        list << QHostAddress(address);
    info.setAddresses(list);
    info.setError(error);
    return info;
}

// The time of the next planned download in seconds since the epoch; 0 means that none is planned.
qint64 plannedTime()
{
    return readPluginSetting(QStringLiteral("netswitch_updatetime"), 0).toLongLong();
}

QVariant cached(const QString &key)
{
    hux::KOrvixCloudSettings store;
    return store.value(group + key);
}

struct LookupRow
{
    // The switch's mode: 1 looks up at once, 0 on its schedule.
    int mode;
    // The version lookup's answer: its error and addresses.
    int error;
    QStringList addresses;
    // A version 3 switch set was stored just now.
    bool fresh;
    // Whether the switch set is requested (a request ends with a quit), and whether a later
    // lookup is armed.
    bool downloaded;
    bool armed;
};

} // namespace

Q_DECLARE_METATYPE(LookupRow)

class TestNetSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void switchKey();
    void announcedVersion_data();
    void announcedVersion();
    void staleness_data();
    void staleness();
    void delayStep_data();
    void delayStep();
    void lookupRoads_data();
    void lookupRoads();
    void requestWithoutDownloadStillQuits();

    void untrustedCertificateKeepsTheCache();
    void downloads_data();
    void downloads();

private:
    // Runs one lookup answer through a scheduled or immediate switch; counts the quits.
    int quitsAfter(KNetSwitch &netSwitch, const QHostInfo &info);
    void startTlsCollector(const QByteArray &body);

    // Declared before the collector and so destroyed after it: the directory holds the
    // certificate, key and body files that the collector is started with.
    QTemporaryDir certificateDir;
    QSslCertificate certificate;
    CollectSimProcess collector;
    KDomainMgr domains;
    QNetworkAccessManager network;
};

// Runs once before the cases. Clearing the home directory keeps settings of an earlier run out of
// this one. If openssl cannot be started or fails, the checks here fail and Qt Test runs none of
// the cases.
void TestNetSwitch::initTestCase()
{
    QDir(win::hostHomeDir()).removeRecursively();
    KCoreApplication::instance()->setDomainMgr(&domains);
    // A certificate for 127.0.0.1, made here and trusted only where a case says so.
    QProcess openssl;
    openssl.setWorkingDirectory(certificateDir.path());
    // The certificate signs itself, so adding it as a CA is enough to trust it. The key is left
    // without a passphrase, and the address stands in subjectAltName because the collector is
    // reached by IP address and not by a host name.
    openssl.start(QStringLiteral("openssl"),
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
            "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" });
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    const QList<QSslCertificate> made
        = QSslCertificate::fromPath(certificateDir.filePath(QStringLiteral("cert.pem")));
    QCOMPARE(made.size(), 1);
    certificate = made.first();
}

// Runs before each case and each row. Support is off here and is turned on by startTlsCollector(),
// so the cases that do not call it need neither a collector nor a network manager.
void TestNetSwitch::init()
{
    QFile::remove(hux::KOrvixCloudSettings().fileName());
    writePluginSetting(QStringLiteral("netswitch_updatetime"), 0);
    hux::kcmc::setForTest(QStringLiteral("NetSwitch"), QStringLiteral("support"), false);
    hux::kcmc::setForTest(QStringLiteral("CloudDocs"), QStringLiteral("enable"), true);
    KNetSwitch::clearDelayFlagForTest();
}

void TestNetSwitch::switchKey()
{
    QCOMPARE(KNetSwitch::switchKey(), QStringLiteral("8.1.0_8.1.0.X"));
    hux::KCommonSettings common;
    common.setValue(QStringLiteral("DistSrc"), QStringLiteral("77"));
    common.sync();
    QCOMPARE(KNetSwitch::switchKey(), QStringLiteral("8.1.0_8.1.0.X_77"));
    // Taken out again, so that the cases after this one see the key without the suffix.
    common.remove(QStringLiteral("DistSrc"));
}

void TestNetSwitch::announcedVersion_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<quint32>("version");
    QTest::newRow("second address") << QStringList { "10.1.2.3", "239.7.0.1" } << 7u;
    QTest::newRow("first one wins") << QStringList { "239.4.0.1", "239.5.0.1" } << 4u;
    QTest::newRow("no 239") << QStringList { "10.1.2.3" } << KNetSwitch::noVersion;
    QTest::newRow("IPv6 only") << QStringList { "::1" } << KNetSwitch::noVersion;
    QTest::newRow("none") << QStringList() << KNetSwitch::noVersion;
}

void TestNetSwitch::announcedVersion()
{
    QFETCH(QStringList, addresses);
    QFETCH(quint32, version);
    QCOMPARE(KNetSwitch::announcedVersionOf(answer(addresses).addresses()), version);
}

// Each row is held against announced version 3. An invalid QVariant means that the value is not
// stored at all. The stamp offset is in seconds from now, and a stamp seven days ahead counts as
// stale just like one seven days old.
void TestNetSwitch::staleness_data()
{
    QTest::addColumn<QVariant>("storedVersion");
    QTest::addColumn<QVariant>("stampOffset");
    QTest::addColumn<bool>("stale");
    QTest::newRow("other version") << QVariant(2) << QVariant(-day) << true;
    QTest::newRow("default version 1, no stamp") << QVariant() << QVariant() << true;
    QTest::newRow("seven days old") << QVariant(3) << QVariant(-7 * day) << true;
    // Six and a half days, 561600 s, lie under the seven days of 604800 s with room for the time
    // the test itself takes.
    QTest::newRow("six days old") << QVariant(3) << QVariant(-6 * day - day / 2) << false;
    QTest::newRow("seven days ahead") << QVariant(3) << QVariant(7 * day) << true;
}

void TestNetSwitch::staleness()
{
    QFETCH(QVariant, storedVersion);
    QFETCH(QVariant, stampOffset);
    QFETCH(bool, stale);
    hux::KOrvixCloudSettings store;
    if (storedVersion.isValid())
        store.setValue(group + QStringLiteral("version"), storedVersion);
    if (stampOffset.isValid())
        store.setValue(group + KNetSwitch::switchKey() + QStringLiteral("stamp"),
            QDateTime::currentSecsSinceEpoch() + stampOffset.toLongLong());
    store.sync();
    KNetSwitch netSwitch;
    netSwitch.setLanguage(language);
    QCOMPARE(netSwitch.isStale(3), stale);
}

// The replaced lookup has the shape of QHostInfo::lookupHost() and, like it, delivers the answer
// later through the event loop. It must be in place before onTimer(), which starts the lookup. The
// spy lives just for this call, so the result counts the quits of this one answer.
int TestNetSwitch::quitsAfter(KNetSwitch &netSwitch, const QHostInfo &info)
{
    QSignalSpy quits(&netSwitch, &KNetSwitch::_signalQuit);
    netSwitch.setLookupHost(QStringLiteral("switch.orvix.example"));
    netSwitch.setHostLookup([info](const QString &, QObject *receiver, const char *) {
        QMetaObject::invokeMethod(
            receiver, "on_lookedupfinished", Qt::QueuedConnection, Q_ARG(QHostInfo, info));
        return 1;
    });
    netSwitch.onTimer();
    // The answer is queued; a request's quit is queued after it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return quits.size();
}

// The planned time is given in seconds from now. An armedSeconds of -1 means that this switch arms
// nothing, and -2 that it picks a delay of its own. With 1700 s to go it arms 1700 and keeps the
// plan; with 1801 s to go, or with the time passed, it requests at once and sets the plan to 0.
void TestNetSwitch::delayStep_data()
{
    QTest::addColumn<QVariant>("plannedOffset");
    QTest::addColumn<bool>("flagSet");
    QTest::addColumn<int>("armedSeconds");
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<QString>("planned");
    QTest::newRow("1700 s ahead") << QVariant(1700) << false << 1700 << false << "kept";
    QTest::newRow("1700 s ahead, armed before") << QVariant(1700) << true << -1 << false << "kept";
    QTest::newRow("1801 s ahead") << QVariant(1801) << false << -1 << true << "zero";
    QTest::newRow("passed") << QVariant(-5) << false << -1 << true << "zero";
    QTest::newRow("none planned") << QVariant() << false << -2 << false << "new";
    QTest::newRow("none planned, armed before") << QVariant() << true << -1 << false << "zero";
}

void TestNetSwitch::delayStep()
{
    QFETCH(QVariant, plannedOffset);
    QFETCH(bool, flagSet);
    QFETCH(int, armedSeconds);
    QFETCH(bool, downloaded);
    QFETCH(QString, planned);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (plannedOffset.isValid())
        writePluginSetting(
            QStringLiteral("netswitch_updatetime"), now + plannedOffset.toLongLong());
    if (flagSet) {
        // Another switch of the process armed the one delay timer.
        KNetSwitch other;
        other.setLanguage(language);
        // The other switch arms its timer on the road where nothing is planned, so the row's time
        // is set aside and 0 put in its place. Writing it back afterwards also removes the time
        // the other switch planned for itself.
        const QVariant kept = readPluginSetting(QStringLiteral("netswitch_updatetime"), 0);
        writePluginSetting(QStringLiteral("netswitch_updatetime"), 0);
        (void)quitsAfter(other, answer({ "239.3.0.1" }));
        QVERIFY(other.armedDelaySeconds() >= 0);
        writePluginSetting(QStringLiteral("netswitch_updatetime"), kept);
    }
    KNetSwitch netSwitch;
    netSwitch.setLanguage(language);
    // Read after the step above has put the row's time back, so that "kept" is compared with what
    // the switch under test really finds.
    const qint64 before = plannedTime();
    // Version 3 against the stored default 1: stale, so the delay step runs.
    QCOMPARE(quitsAfter(netSwitch, answer({ "239.3.0.1" })), downloaded ? 1 : 0);
    if (armedSeconds == -2)
        QVERIFY(netSwitch.armedDelaySeconds() >= 6 && netSwitch.armedDelaySeconds() <= 1805);
    else
        QCOMPARE(netSwitch.armedDelaySeconds(), armedSeconds);
    if (planned == QLatin1String("kept"))
        QCOMPARE(plannedTime(), before);
    else if (planned == QLatin1String("zero"))
        QCOMPARE(plannedTime(), 0);
    else
        QVERIFY(plannedTime() > now && plannedTime() <= now + 1800 + 1);
}

// In immediate mode each answer but a fresh version leads to a request. On schedule, just an error
// other than "not found" arms a later lookup. The scheduled switch with a stale version is left to
// delayStep().
void TestNetSwitch::lookupRoads_data()
{
    QTest::addColumn<LookupRow>("row");
    const int none = QHostInfo::NoError;
    QTest::newRow("immediate, not found")
        << LookupRow { 1, int(QHostInfo::HostNotFound), QStringList(), false, true, false };
    QTest::newRow("immediate, no version")
        << LookupRow { 1, none, QStringList { "10.0.0.1" }, false, true, false };
    QTest::newRow("immediate, fresh")
        << LookupRow { 1, none, QStringList { "239.3.0.1" }, true, false, false };
    QTest::newRow("immediate, stale")
        << LookupRow { 1, none, QStringList { "239.3.0.1" }, false, true, false };
    QTest::newRow("scheduled, not found")
        << LookupRow { 0, int(QHostInfo::HostNotFound), QStringList(), false, false, false };
    QTest::newRow("scheduled, other error")
        << LookupRow { 0, int(QHostInfo::UnknownError), QStringList(), false, false, true };
    QTest::newRow("scheduled, no version")
        << LookupRow { 0, none, QStringList { "10.0.0.1" }, false, false, false };
    QTest::newRow("scheduled, fresh")
        << LookupRow { 0, none, QStringList { "239.3.0.1" }, true, false, false };
}

void TestNetSwitch::lookupRoads()
{
    QFETCH(LookupRow, row);
    // Version 3 with a stamp of this moment makes isStale(3) false, which is the fresh case.
    if (row.fresh) {
        hux::KOrvixCloudSettings store;
        store.setValue(group + QStringLiteral("version"), 3);
        store.setValue(group + KNetSwitch::switchKey() + QStringLiteral("stamp"),
            QDateTime::currentSecsSinceEpoch());
    }
    KNetSwitch netSwitch;
    netSwitch.setMode(row.mode);
    netSwitch.setLanguage(language);
    QCOMPARE(quitsAfter(netSwitch, answer(row.addresses, QHostInfo::HostInfoError(row.error))),
        row.downloaded ? 1 : 0);
    QCOMPARE(netSwitch.armedDelaySeconds() >= 0, row.armed);
}

// Refused requests return false: first for want of a language, then because the switch is stopped.
// The spy is there from the start, so a count of 1 also shows that neither of them sent a quit.
void TestNetSwitch::requestWithoutDownloadStillQuits()
{
    KNetSwitch netSwitch;
    QSignalSpy quits(&netSwitch, &KNetSwitch::_signalQuit);
    QVERIFY(!netSwitch.request());
    netSwitch.setLanguage(language);
    netSwitch.setStopped(true);
    QVERIFY(!netSwitch.request());
    netSwitch.setStopped(false);
    QVERIFY(netSwitch.request());
    // request() returns before the quit is sent, so the event loop has to run for it to arrive.
    QVERIFY(quits.wait(1000));
    QCOMPARE(quits.size(), 1);
}

// Replaces any running collector by one that serves the body. The body file is closed before the
// start so that its content is on disk by then, and the domain is written after the start, when
// the collector's address can be asked for.
void TestNetSwitch::startTlsCollector(const QByteArray &body)
{
    collector.stop();
    QFile bodyFile(certificateDir.filePath(QStringLiteral("body.json")));
    QVERIFY(bodyFile.open(QIODevice::WriteOnly));
    bodyFile.write(body);
    bodyFile.close();
    QVERIFY(collector
                .start({ "--tls-cert", certificateDir.filePath(QStringLiteral("cert.pem")),
                    "--tls-key", certificateDir.filePath(QStringLiteral("key.pem")),
                    "--switch-body", bodyFile.fileName() })
                .isEmpty());
    QSettings domainStore(
        win::hostHomeFile(QStringLiteral("settings/domains.ini")), QSettings::IniFormat);
    // The path is there to be dropped: downloads() expects the request at /update, with nothing of
    // this path left.
    domainStore.setValue(QStringLiteral("domains/nubo"),
        QStringLiteral("https://%1/ignored/path").arg(collector.hostText()));
    hux::kcmc::setForTest(QStringLiteral("NetSwitch"), QStringLiteral("support"), true);
}

// The body is an object that downloads() would see taken, so it is the certificate that keeps it
// out. The failed request must still end in a quit and leave the cached text alone.
void TestNetSwitch::untrustedCertificateKeepsTheCache()
{
    startTlsCollector(R"({"A":"1"})");
    hux::KOrvixCloudSettings store;
    store.setValue(group + KNetSwitch::switchKey(), QStringLiteral("b2xk"));
    store.sync();
    KNetSwitch netSwitch;
    netSwitch.setMode(KNetSwitch::Immediate);
    netSwitch.setLanguage(language);
    netSwitch.setNetworkManager(&network);
    QSignalSpy quits(&netSwitch, &KNetSwitch::_signalQuit);
    QVERIFY(netSwitch.request());
    QVERIFY(quits.wait(5000));
    QCOMPARE(cached(KNetSwitch::switchKey()).toString(), QStringLiteral("b2xk"));
    QVERIFY(netSwitch.switchSet().isEmpty());
}

// Only a complete JSON object is taken, though a comment inside it does no harm. An array is
// refused even when it holds such an object.
void TestNetSwitch::downloads_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("taken");
    QTest::newRow("object") << QByteArray(R"({"Alpha":"on", /* note */ "beta":2})") << true;
    QTest::newRow("not JSON") << QByteArray("<html>") << false;
    QTest::newRow("array") << QByteArray(R"([{"Alpha":"on"}])") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut") << QByteArray(R"({"Alpha":"o)") << false;
}

void TestNetSwitch::downloads()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, taken);
    // The switch gets no TLS settings of its own here, so trust is given through the default
    // configuration. The copy is made before the certificate is added, to be put back later.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    const QSslConfiguration original = trusting;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    startTlsCollector(body);
    const QString key = KNetSwitch::switchKey();
    hux::KOrvixCloudSettings store;
    store.setValue(group + key, QStringLiteral("b2xk"));
    // Old values that are easy to tell apart: a stamp of 5 is below any current time, and version
    // 2 differs from the announced 9. A refused body must leave them all as they are.
    store.setValue(group + key + QStringLiteral("stamp"), 5);
    store.setValue(group + QStringLiteral("version"), 2);
    store.sync();
    const qint64 planned = QDateTime::currentSecsSinceEpoch() + 100;
    writePluginSetting(QStringLiteral("netswitch_updatetime"), planned);

    KNetSwitch netSwitch;
    netSwitch.setLanguage(language);
    netSwitch.setNetworkManager(&network);
    // The lookup announced version 9 and the switch is scheduled, so the planned time stays
    // until a download is taken.
    netSwitch.setHostLookup([](const QString &, QObject *receiver, const char *) {
        QMetaObject::invokeMethod(receiver, "on_lookedupfinished", Qt::QueuedConnection,
            Q_ARG(QHostInfo, answer({ "239.9.0.1" })));
        return 1;
    });
    QSignalSpy changed(&netSwitch, &KNetSwitch::signalSwitchChanged);
    QSignalSpy quits(&netSwitch, &KNetSwitch::_signalQuit);
    netSwitch.setLookupHost(QStringLiteral("switch.orvix.example"));
    netSwitch.onTimer();
    // The armed delay shows that the queued answer has been handled and version 9 is known.
    // Requesting earlier would not test that the announced version is stored.
    QTRY_COMPARE(netSwitch.armedDelaySeconds() >= 0, true);
    QVERIFY(netSwitch.request());
    QVERIFY(quits.wait(5000));
    // Put back before the comparisons, since a failing one leaves the function at once.
    QSslConfiguration::setDefaultConfiguration(original);

    QCOMPARE(collector.requests(),
        QStringList { QStringLiteral("GET /update?type=switch&orvixver=%1&channel=&nubover=%1"
                                     "&language=zh%20CN")
                          .arg(productVersion()) });
    store.sync();
    if (taken) {
        QCOMPARE(changed.size(), 1);
        // The cache keeps the body as received, comment included, in base64.
        QCOMPARE(cached(key).toString(), QString::fromLatin1(body.toBase64()));
        QCOMPARE(cached(QStringLiteral("version")).toInt(), 9);
        QVERIFY(cached(key + QStringLiteral("stamp")).toLongLong() > 5);
        QCOMPARE(plannedTime(), 0);
        // Keys are lowered and values become text: "Alpha" is found as "alpha", and the number 2
        // as "2".
        const QMap<QString, QString> expected { { "alpha", "on" }, { "beta", "2" } };
        QCOMPARE(netSwitch.switchSet(), expected);
    } else {
        QCOMPARE(changed.size(), 0);
        QCOMPARE(cached(key).toString(), QStringLiteral("b2xk"));
        QCOMPARE(cached(QStringLiteral("version")).toInt(), 2);
        QCOMPARE(cached(key + QStringLiteral("stamp")).toLongLong(), 5);
        QCOMPARE(plannedTime(), planned);
        QVERIFY(netSwitch.switchSet().isEmpty());
    }
}

// Written out instead of using a Qt Test macro because initTestCase() needs a KCoreApplication. It
// is created before the test object, whose network manager needs an application to exist.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestNetSwitch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_netswitch.moc"
