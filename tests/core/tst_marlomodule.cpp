/*
 * Exercises the module inside a real shared library: load it, check the entry routine's record,
 * then run init() and look at its effects. The slots form a chain, since initTestCase() finds the
 * load address, moduleDirIsTheLibraryFolder() hands it to the singleton, and the init tests build
 * on that state. Running them in another order would break the checks made before start-up.
 */
#include "core/marlomodule.h"
#include "win/hosthome.h"
#include "zeq/xdllmaininit.h"
#include "zeqlite/kcoreapplication.h"

#include <QtTest>

#include <dlfcn.h>

namespace {

QString userSettingsFile()
{
    return win::hostHomeDir() + QStringLiteral("/settings/user/Corvane/OrvixCloud.ini");
}

} // namespace

// Loads the built libmarlo.so into the process and points the module object at it, so that
// init() finds the real resource package and translation beside the library.
class TestMarloModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entryRoutineRunsOnLoad();
    void moduleDirIsTheLibraryFolder();
    void initRegistersPackageTranslationAndSetting();
    void initRunsOnce();

private:
    QString libraryDir;
    void *library = nullptr;
    // Load address of the library, which is also what the module object takes as its handle.
    void *libraryBase = nullptr;
};

void TestMarloModule::initTestCase()
{
    libraryDir = QDir(qEnvironmentVariable("MARLO_LIB_DIR")).absolutePath();
    const QByteArray path = QFile::encodeName(libraryDir + QStringLiteral("/libmarlo.so"));
    // Proves that the single call seen later comes from the dlopen() below.
    QCOMPARE(zeq::dllMainInitRecord().calls, 0);
    library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    // The symbol is looked up for its address: dladdr() maps an address inside the library back to
    // the library's base.
    void *symbol = dlsym(library, "AcceptHostMessage");
    QVERIFY(symbol);
    Dl_info info = {};
    QVERIFY(dladdr(symbol, &info));
    libraryBase = info.dli_fbase;
}

void TestMarloModule::entryRoutineRunsOnLoad()
{
    const zeq::DllMainInitRecord record = zeq::dllMainInitRecord();
    QCOMPARE(record.calls, 1);
    QCOMPARE(record.reason, DWORD(DLL_PROCESS_ATTACH));
    QCOMPARE(record.instance, libraryBase);
}

void TestMarloModule::moduleDirIsTheLibraryFolder()
{
    MarloModule *module = MarloModule::instance();
    module->setModuleHandle(libraryBase);
    QCOMPARE(module->moduleDir(), libraryDir);
}

void TestMarloModule::initRegistersPackageTranslationAndSetting()
{
    MarloModule *module = MarloModule::instance();
    // The image must be absent first, otherwise finding it after init() would prove nothing.
    QVERIFY(!QFile::exists(QStringLiteral(":/images/marlo.svg")));
    QVERIFY(!module->isInitialized());

    QVERIFY(module->init());
    QVERIFY(module->isInitialized());

    QFile image(QStringLiteral(":/images/marlo.svg"));
    QVERIFY(image.open(QIODevice::ReadOnly));
    QVERIFY(image.readAll().startsWith("<svg"));
    QCOMPARE(QCoreApplication::translate("KCommomHeadWidget", "Share File"),
        QString::fromUtf8("分享文件"));
    QSettings settings(userSettingsFile(), QSettings::IniFormat);
    QCOMPARE(
        settings.value(QStringLiteral("usercenter/overFileSizeUpload_newshare")).toBool(), true);
}

void TestMarloModule::initRunsOnce()
{
    {
        // The inner scope destroys this QSettings and so writes false to disk before init() runs
        // again. A second start-up would set the value back to true.
        QSettings settings(userSettingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("usercenter/overFileSizeUpload_newshare"), false);
    }
    QVERIFY(MarloModule::instance()->init());
    QSettings settings(userSettingsFile(), QSettings::IniFormat);
    QCOMPARE(
        settings.value(QStringLiteral("usercenter/overFileSizeUpload_newshare")).toBool(), false);
}

int main(int argc, char **argv)
{
    // Set before the application and the module start, because the init test expects the Chinese
    // text for "Share File".
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    KCoreApplication app(argc, argv);
    TestMarloModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_marlomodule.moc"
