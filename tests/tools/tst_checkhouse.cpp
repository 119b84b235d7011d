#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int checkLimitMs = 60000;

struct HouseRow
{
    QString file;
    QByteArray text;
    int exitCode;
    QString fault; // a text the check prints for the file, empty when it holds
};

} // namespace

// Lets a row travel through QVariant, as addColumn and QFETCH need; the macro has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(HouseRow)

// The house check of the test command, on a scratch tree of one file: it names an include that
// reaches up a floor and a file that is not formatted, and lets the rest through.
class TestCheckHouse : public QObject
{
    Q_OBJECT

private slots:
    void scratchTree_data();
    void scratchTree();
};

void TestCheckHouse::scratchTree_data()
{
    QTest::addColumn<HouseRow>("row");
    // Starts with a newline, so a blank line separates it from the include put in front.
    const QByteArray tail = "\nint answer()\n{\n    return 42;\n}\n";
    QTest::newRow("same floor and below") << HouseRow { "webshare/kone.cpp",
        "#include \"classicshare/kfilesharingdlg.h\"\n#include \"core/jsonhelpers.h\"\n"
        "#include \"zeqlite/kxloggerlite.h\"\n"
            + tail,
        0, {} };
    // ipc is on floor 1 and webshare on floor 2, so the include climbs by one and exit code 1 is
    // expected.
    QTest::newRow("a middle floor reaching up")
        << HouseRow { "ipc/kone.cpp", "#include \"webshare/marlojshandler.h\"\n" + tail, 1,
               "ipc/kone.cpp:1: includes upward, floor 1 -> 2: webshare/marlojshandler.h" };
    QTest::newRow("the ground reaching the top")
        << HouseRow { "core/kone.cpp", "#include \"entry/marlosetup.h\"\n" + tail, 1,
               "core/kone.cpp:1: includes upward, floor 0 -> 3" };
    QTest::newRow("a named exception")
        << HouseRow { "core/pageurls.cpp", "#include \"ipc/knuboipcclient.h\"\n" + tail, 0, {} };
    QTest::newRow("the exception is for its file only") << HouseRow { "core/other.cpp",
        "#include \"ipc/knuboipcclient.h\"\n" + tail, 1, "core/other.cpp:1: includes upward" };
    QTest::newRow("a stand-in reaching into the add-on")
        << HouseRow { "platform/zeqlite/kone.cpp", "#include \"core/jsonhelpers.h\"\n" + tail, 1,
               "the stand-ins include no folder of the add-on" };
    QTest::newRow("tests include anything")
        << HouseRow { "tests/core/tst_one.cpp", "#include \"entry/marlosetup.h\"\n" + tail, 0, {} };
    // Has no include, so only the formatting can make the check fail.
    QTest::newRow("not formatted") << HouseRow { "core/kone.cpp", "int answer(){return 42;}\n", 1,
        "core/kone.cpp: not formatted" };
}

void TestCheckHouse::scratchTree()
{
    QFETCH(HouseRow, row);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/.clang-format"),
        tree.filePath(QStringLiteral(".clang-format"))));
    QVERIFY(QDir(tree.path()).mkpath(QFileInfo(row.file).path()));
    QFile file(tree.filePath(row.file));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(row.text);
    // Flushes the text before the other process reads the file.
    file.close();

    QProcess check;
    check.start(QStringLiteral(MARLO_SOURCE_DIR "/scripts/check-house"), { tree.path() });
    QVERIFY(check.waitForFinished(checkLimitMs));
    const QString output = QString::fromUtf8(check.readAllStandardOutput());
    QVERIFY2(check.exitCode() == row.exitCode, qPrintable(output));
    // A fault may be just part of the message: "floor 0 -> 3" matches without the included
    // header's name.
    if (!row.fault.isEmpty())
        QVERIFY2(output.contains(row.fault), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestCheckHouse)
#include "tst_checkhouse.moc"
