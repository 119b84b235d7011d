/*
 * Checks the functions that turn cloud replies into a KShareLinkInfo and answer questions about
 * one, without a cloud process. Replies are filled by hand and passed through linkInfoFromReply,
 * and for groups addGroupMembers, then the result is compared; the tests of share type, period,
 * result state and group kind set the info's fields directly. Where a slot has a partner ending in
 * _data, that partner gives a table of inputs with expected values, and the slot runs once for
 * each row.
 */
#include "share19/ksharelinkinfo.h"

#include "nuboipc/nuboipcrecords.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"

#include <QtTest>

namespace {

LinkMemberItem linkMember(const char *id, const char *name, const char *permission)
{
    LinkMemberItem item;
    item.id = id;
    item.name = name;
    item.avatarUrl = std::string("https://avatar.example/") + id;
    item.permission = permission;
    return item;
}

GroupMemberItem groupMember(const char *id, const char *name)
{
    GroupMemberItem item;
    item.id = id;
    item.name = name;
    return item;
}

// One case of shareTypeAndValidity: the first four fields go into a KShareLinkInfo, the last two
// are the answers expected from it.
struct ValidityRow
{
    // The link: open or closed, for anyone or the company only, view only, its period.
    bool open;
    bool anyone;
    bool viewOnly;
    // In seconds; 0 is a permanent link.
    qint64 period;
    int shareType;
    // The listed period the link's period matches; 0: none.
    int expiresId;
};

} // namespace

// Lets a test table column hold the struct; the macro must stand outside any namespace.
Q_DECLARE_METATYPE(ValidityRow)

class TestShareLinkInfo : public QObject
{
    Q_OBJECT
private slots:
    void fillsFromReply_data();
    void fillsFromReply();
    void fillsFieldsAndMembers();
    void groupMembersJoinTheMap();
    void shareTypeAndValidity_data();
    void shareTypeAndValidity();
    void resultAndGroupQueries_data();
    void resultAndGroupQueries();
    void expiryUsesTheGivenClock_data();
    void expiryUsesTheGivenClock();
};

void TestShareLinkInfo::fillsFromReply_data()
{
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("serverUrls");
    QTest::addColumn<QString>("resultState");
    QTest::addColumn<QString>("url");

    const QString pan = QStringLiteral("https://pan.orvix.example/l/s9");
    QTest::newRow("server url allowed") << "s9"
                                        << "ok****https://srv.example/l/s9" << true << "ok"
                                        << "https://srv.example/l/s9";
    QTest::newRow("server url not allowed")
        << "s9"
        << "ok****https://srv.example/l/s9" << false << "ok" << pan;
    QTest::newRow("empty server url") << "s9"
                                      << "ok****" << true << "ok" << pan;
    QTest::newRow("no separator") << "s9"
                                  << "ok" << true << "ok" << pan;
    // Only a single separator splits the text; with two, the whole text stays the state and the
    // url falls back to the sid.
    QTest::newRow("two separators is all state") << "s9"
                                                 << "ok****a****b" << true << "ok****a****b" << pan;
    QTest::newRow("no link yet") << ""
                                 << "lightLinkNotExist" << true << "lightLinkNotExist"
                                 << "";
    QTest::newRow("no sid gives no url") << ""
                                         << "ok" << false << "ok"
                                         << "";
}

void TestShareLinkInfo::fillsFromReply()
{
    QFETCH(QString, sid);
    QFETCH(QString, state);
    QFETCH(bool, serverUrls);
    GetLinkInfoResult reply;
    reply.sid = sid.toStdString();
    reply.state = state.toStdString();
    const KShareLinkInfo info = linkInfoFromReply(reply, serverUrls);
    QTEST(info.resultState, "resultState");
    QTEST(info.url, "url");
}

void TestShareLinkInfo::fillsFieldsAndMembers()
{
    GetLinkInfoResult reply;
    reply.sid = "s1";
    reply.fileId = "f1";
    reply.groupId = "g1";
    reply.creatorId = "1001";
    reply.creatorName = "Zoë";
    reply.createTime = 1700000000;
    reply.expireTime = 0;
    reply.period = 0;
    // The upper-case READ and the capital in Open must still be understood: letter case does not
    // count here.
    reply.permission = "READ";
    reply.status = "Open";
    reply.range = "company";
    reply.fileName = "plan.docx";
    reply.checkCode = "k3x9";
    reply.msg = "no error";
    // The id "a" comes twice. The list keeps all three entries in order, while the map has two
    // keys and the later entry, "Ann again", wins.
    reply.members = { linkMember("a", "Ann", "read"), linkMember("b", "Bob", "write"),
        linkMember("a", "Ann again", "write") };
    const KShareLinkInfo info = linkInfoFromReply(reply, true);
    QCOMPARE(info.creatorName, QStringLiteral("Zoë"));
    QCOMPARE(info.createTime, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    QVERIFY2(!info.expireTime.isValid(), "0 is no expiry time");
    QVERIFY(info.viewOnly);
    QVERIFY(info.open);
    QVERIFY(!info.anyone);
    QCOMPARE(info.checkCode, QStringLiteral("k3x9"));
    QCOMPARE(info.errorMessage, QStringLiteral("no error"));
    QCOMPARE(info.members.size(), 3);
    QCOMPARE(info.membersById.size(), 2);
    QCOMPARE(info.membersById.value(QStringLiteral("a")).name, QStringLiteral("Ann again"));
    QCOMPARE(info.members.at(0).avatarUrl, QStringLiteral("https://avatar.example/a"));
}

void TestShareLinkInfo::groupMembersJoinTheMap()
{
    GetLinkInfoResult reply;
    reply.members = { linkMember("a", "Ann", "write") };
    KShareLinkInfo info = linkInfoFromReply(reply, true);
    GetGroupMembersResult group;
    group.members = { groupMember("a", "Ann in group"), groupMember("c", "Cy") };

    // With false the group reply must add no group members, so this call goes before the one that
    // does add them.
    addGroupMembers(&info, false, group);
    QVERIFY(info.groupMembers.isEmpty());

    addGroupMembers(&info, true, group);
    QCOMPARE(info.groupMembers.size(), 2);
    // The map entry for "a" is replaced whole by the group member, so its permission turns empty,
    // while the list of link members keeps "write".
    QCOMPARE(info.members.at(0).permission, QStringLiteral("write"));
    QCOMPARE(info.membersById.value(QStringLiteral("a")).permission, QString());
    QCOMPARE(info.membersById.value(QStringLiteral("a")).name, QStringLiteral("Ann in group"));
    QVERIFY(info.membersById.contains(QStringLiteral("c")));
}

void TestShareLinkInfo::shareTypeAndValidity_data()
{
    QTest::addColumn<ValidityRow>("row");

    QTest::newRow("anyone view, 1 hour") << ValidityRow { true, true, true, qint64(3600), 1, 1 };
    QTest::newRow("anyone edit, 6 hours") << ValidityRow { true, true, false, qint64(21600), 2, 2 };
    QTest::newRow("company view, 1 day") << ValidityRow { true, false, true, qint64(86400), 4, 3 };
    QTest::newRow("company edit, 3 days")
        << ValidityRow { true, false, false, qint64(259200), 5, 4 };
    // A closed link is type 3 both for anyone and for the company, with view or edit; its period
    // id is still worked out.
    QTest::newRow("closed, 7 days") << ValidityRow { false, true, true, qint64(604800), 3, 5 };
    QTest::newRow("closed company, 30 days")
        << ValidityRow { false, false, false, qint64(2592000), 3, 6 };
    QTest::newRow("permanent") << ValidityRow { true, true, true, qint64(0), 1, 7 };
    // 43200 seconds lies between the listed 21600 and 86400 and is not rounded to either: the id
    // is 0.
    QTest::newRow("12 hours is no listed period")
        << ValidityRow { true, true, true, qint64(43200), 1, 0 };
}

void TestShareLinkInfo::shareTypeAndValidity()
{
    QFETCH(ValidityRow, row);
    KShareLinkInfo info;
    info.open = row.open;
    info.anyone = row.anyone;
    info.viewOnly = row.viewOnly;
    info.period = row.period;
    QCOMPARE(linkShareType(info), row.shareType);
    QCOMPARE(linkExpiresId(info), row.expiresId);
    // Checks the way back too, such as id 4 to 259200 seconds. Id 0 is left out because it names
    // no period.
    if (row.expiresId != 0)
        QCOMPARE(linkPeriodSeconds(row.expiresId), row.period);
}

// Empty and "OK" give 0, a missing link 2, and the unknown "17" gives -1. Letter case does not
// count in the result state but does in the group status: "normal" is a group, "Normal" is not.
void TestShareLinkInfo::resultAndGroupQueries_data()
{
    QTest::addColumn<QString>("resultState");
    QTest::addColumn<QString>("groupStatus");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("company");

    QTest::newRow("empty, private") << ""
                                    << "private" << 0 << false << false;
    QTest::newRow("OK, normal") << "OK"
                                << "normal" << 0 << true << false;
    QTest::newRow("no link, corpnormal") << "LIGHTLINKNOTEXIST"
                                         << "corpnormal" << 2 << true << true;
    QTest::newRow("error code, Normal") << "17"
                                        << "Normal" << -1 << false << false;
}

void TestShareLinkInfo::resultAndGroupQueries()
{
    KShareLinkInfo info;
    QFETCH(QString, resultState);
    QFETCH(QString, groupStatus);
    info.resultState = resultState;
    info.groupStatus = groupStatus;
    QTEST(linkResultState(info), "result");
    QTEST(isGroupLink(info), "group");
    QTEST(isCompanyGroupLink(info), "company");
}

// The test's clock stands at 1000. A link expires only once its time is strictly past, so 999 is
// expired and 1000 not yet; a period of 0 or an expire time of 0 means it does not expire.
void TestShareLinkInfo::expiryUsesTheGivenClock_data()
{
    QTest::addColumn<qint64>("period");
    QTest::addColumn<qint64>("expireTime");
    QTest::addColumn<bool>("expired");

    QTest::newRow("past") << qint64(604800) << qint64(999) << true;
    QTest::newRow("now is not yet") << qint64(604800) << qint64(1000) << false;
    QTest::newRow("permanent never") << qint64(0) << qint64(999) << false;
    QTest::newRow("no expiry time") << qint64(604800) << qint64(0) << false;
}

void TestShareLinkInfo::expiryUsesTheGivenClock()
{
    QFETCH(qint64, period);
    QFETCH(qint64, expireTime);
    // The info goes through linkInfoFromReply rather than being set by hand, so that an expire
    // time of 0 becomes an invalid date and not 1970.
    GetLinkInfoResult reply;
    reply.period = period;
    reply.expireTime = expireTime;
    const KShareLinkInfo info = linkInfoFromReply(reply, true);
    QTEST(isLinkExpired(info, QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)), "expired");
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestShareLinkInfo test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sharelinkinfo.moc"
