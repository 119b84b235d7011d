/*
 * Checks that loadSystemLibrary finds a library by its bare name and looks up one function in it,
 * reporting the two results separately as module and function. A second, data-driven test covers
 * names that must yield neither.
 */
#include "core/systemlibrary.h"

#include <QtTest>

#include <cstring>

class TestSystemLibrary : public QObject
{
    Q_OBJECT

private slots:
    void systemLibraryAndFunction();
    void refusedOrMissing_data();
    void refusedOrMissing();
};

void TestSystemLibrary::systemLibraryAndFunction()
{
    const SystemLibraryHandle handle = loadSystemLibrary("libc.so.6", "strlen");
    QVERIFY(handle.module);
    QVERIFY(handle.function);
    using Strlen = size_t (*)(const char *);
    // The function comes back without its real type, so it is cast to strlen's signature before
    // the call; "marlo" has 5 characters.
    QCOMPARE(reinterpret_cast<Strlen>(handle.function)("marlo"), size_t(5));

    const SystemLibraryHandle noFunction = loadSystemLibrary("libc.so.6", "noSuchFunction_x");
    // An unknown function leaves the module set, so callers have to check both fields.
    QVERIFY(noFunction.module);
    QVERIFY(!noFunction.function);

    QVERIFY(!loadSystemLibrary(nullptr, "strlen").module);
    QVERIFY(!loadSystemLibrary("libc.so.6", nullptr).function);
}

void TestSystemLibrary::refusedOrMissing_data()
{
    QTest::addColumn<QByteArray>("library");
    QTest::newRow("missing library") << QByteArray("libdoesnotexist_marlo.so");
    QTest::newRow("windows library absent here") << QByteArray("shlwapi.dll");
    QTest::newRow("absolute path") << QByteArray("/usr/lib/x86_64-linux-gnu/libc.so.6");
    QTest::newRow("relative path") << QByteArray("../lib/libc.so.6");
    QTest::newRow("backslash path") << QByteArray("sub\\libc.so.6");
    // An empty QByteArray still hands over a valid pointer to "", which makes this a different
    // case from the nullptr above.
    QTest::newRow("empty name") << QByteArray("");
    QTest::newRow("parent folder") << QByteArray("..");
}

void TestSystemLibrary::refusedOrMissing()
{
    QFETCH(QByteArray, library);
    const SystemLibraryHandle handle = loadSystemLibrary(library.constData(), "strlen");
    QVERIFY(!handle.module);
    QVERIFY(!handle.function);
}

QTEST_GUILESS_MAIN(TestSystemLibrary)
#include "tst_systemlibrary.moc"
