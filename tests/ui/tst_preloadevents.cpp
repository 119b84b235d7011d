/*
 * Sends usage events and checks what reaches the data collection object. A table row holds a
 * closure that builds an event and sends it, along with the name and fields to expect. The test
 * installs a KDcInfoC in the application for the time of the send, then reads the posted events
 * from a list that belongs to the class and outlives the local object. That list is emptied before
 * each row. With no object installed, send must return false and post nothing.
 */
#include "ui/preload/keventloadurl.h"
#include "ui/preload/keventmanuload.h"
#include "ui/preload/keventpreloadtrigger.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Fields = QHash<QString, QString>;
using Sender = std::function<bool()>;

} // namespace

// Only the function type needs declaring. Qt registers a QHash of known types by itself, so the
// Fields column works without it.
Q_DECLARE_METATYPE(Sender)

class TestPreloadEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void events_data();
    void events();
    void fieldsAreRefilledOnEachSend();
    void nothingSentWithoutDataCollection();
};

void TestPreloadEvents::init()
{
    KDcInfoC::clearPostedEvents();
}

void TestPreloadEvents::events_data()
{
    // The events have different classes and constructor arguments, so a row stores the whole call
    // and not an event object.
    QTest::addColumn<Sender>("send");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Fields>("fields");

    // Must match the application name set in main, which the events report as "appname".
    const QString app = QStringLiteral("marlo-events");
    QTest::newRow("trigger") << Sender([] {
        return KEventPreloadTrigger("SharePage", 4012).send();
    }) << "cloud_cefpreload_trigger"
                             << Fields { { "appname", app }, { "key", "SharePage" },
                                    { "interval", "4012" } };
    QTest::newRow("manual load before the timer fired")
        << Sender([] { return KEventManuLoad("SharePage", 1500).send(); })
        << "cloud_cefpreload_manualload"
        << Fields { { "appname", app }, { "key", "SharePage" }, { "preloadtime", "1500" } };
    // The sign has to survive: -320 is reported as "-320", neither cut to 0 nor made positive.
    QTest::newRow("manual load after the timer fired")
        << Sender([] { return KEventManuLoad("SharePage", -320).send(); })
        << "cloud_cefpreload_manualload"
        << Fields { { "appname", app }, { "key", "SharePage" }, { "preloadtime", "-320" } };
    // The four flags follow the load time in the order succeed, preload, preloadcontainer,
    // firstload. Over the three load rows they take the values TFF, TFT, FFT and TTF. No two
    // patterns are alike, so swapping any two flags breaks at least one row.
    QTest::newRow("load by the timer")
        << Sender([] {
               return KEventLoadUrl("SharePage", 830, true, true, false, true, -1, 2).send();
           })
        << "cloud_cefpreload_loadurl"
        << Fields { { "appname", app }, { "key", "SharePage" }, { "loadtime", "830" },
               { "succeed", "true" }, { "preload", "true" }, { "preloadcontainer", "false" },
               { "firstload", "true" }, { "totaltime", "-1" }, { "urltype", "2" } };
    QTest::newRow("failed load on request")
        << Sender([] {
               return KEventLoadUrl("SharePage", 95, false, false, false, true, 140, 2).send();
           })
        << "cloud_cefpreload_loadurl"
        << Fields { { "appname", app }, { "key", "SharePage" }, { "loadtime", "95" },
               { "succeed", "false" }, { "preload", "false" }, { "preloadcontainer", "false" },
               { "firstload", "true" }, { "totaltime", "140" }, { "urltype", "2" } };
    // Each flag lands in its own field, whatever the constructor's order.
    QTest::newRow("flags kept apart")
        << Sender([] { return KEventLoadUrl("Other", 1, false, true, true, false, 7, 3).send(); })
        << "cloud_cefpreload_loadurl"
        << Fields { { "appname", app }, { "key", "Other" }, { "loadtime", "1" },
               { "succeed", "false" }, { "preload", "true" }, { "preloadcontainer", "true" },
               { "firstload", "false" }, { "totaltime", "7" }, { "urltype", "3" } };
}

void TestPreloadEvents::events()
{
    QFETCH(Sender, send);
    QFETCH(QString, name);
    QFETCH(Fields, fields);

    KDcInfoC dcInfo;
    KCoreApplication::instance()->setDcInfo(&dcInfo);
    QVERIFY(send());
    // Taken out before dcInfo goes out of scope, so the application is not left with a pointer to
    // a dead object.
    KCoreApplication::instance()->setDcInfo(nullptr);

    const QList<KDcInfoC::Event> posted = KDcInfoC::postedEvents();
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first().name, name);
    QCOMPARE(posted.first().fields, fields);
    // The rows do not vary these last values; they are the same for every event sent here.
    QCOMPARE(posted.first().arg1, 0);
    QCOMPARE(posted.first().arg2, 0);
    QCOMPARE(posted.first().probability, 1);
    QCOMPARE(posted.first().flag, true);
}

// Sends one event object twice. The second post must carry the same fields as the first, and the
// event must still hold just three: appname, key and preloadtime.
void TestPreloadEvents::fieldsAreRefilledOnEachSend()
{
    KDcInfoC dcInfo;
    KCoreApplication::instance()->setDcInfo(&dcInfo);
    KEventManuLoad event(QStringLiteral("SharePage"), 10);
    QCOMPARE(event.getEventName(), QStringLiteral("cloud_cefpreload_manualload"));
    QVERIFY(event.send());
    QVERIFY(event.send());
    KCoreApplication::instance()->setDcInfo(nullptr);

    const QList<KDcInfoC::Event> posted = KDcInfoC::postedEvents();
    QCOMPARE(posted.size(), 2);
    QCOMPARE(posted.at(1).fields, posted.at(0).fields);
    QCOMPARE(event.fields().size(), 3);
}

void TestPreloadEvents::nothingSentWithoutDataCollection()
{
    // Makes sure that the tests before this one took their object out; otherwise the sends below
    // would succeed.
    QVERIFY(!KCoreApplication::instance()->getDcInfo());
    QVERIFY(!KEventPreloadTrigger(QStringLiteral("SharePage"), 1).send());
    QVERIFY(!KEventManuLoad(QStringLiteral("SharePage"), 1).send());
    QVERIFY(!KEventLoadUrl(QStringLiteral("SharePage"), 1, true, true, false, true, -1, 2).send());
    QVERIFY(KDcInfoC::postedEvents().isEmpty());
}

int main(int argc, char **argv)
{
    KCoreApplication app(argc, argv);
    // Set before the tests run, because the expected fields contain this name.
    app.setApplicationName(QStringLiteral("marlo-events"));
    TestPreloadEvents test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preloadevents.moc"
