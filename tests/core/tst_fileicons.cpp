/*
 * Compares icons as pixels: what `iconForFile` and `KFileTypeIconEngine` produce is rendered to an
 * image and matched against the style's standard icons or against the same resource added to a
 * plain QIcon. A recording provider lets the tests decide which icon file a suffix gets and see
 * what was asked. It is registered globally through a pointer to a local object, which is why
 * `cleanup` resets it after each test. Some engine tests also call the engine directly, past
 * QIcon.
 */
#include "core/fileicons.h"
#include "core/kfiletypeiconengine.h"

#include "zeqlite/kfileiconprovider.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Hands out one icon file for every suffix it was given, and remembers what it was asked.
class RecordingProvider : public KFileIconProvider
{
public:
    QString iconFilePath(const QString &suffix) const override
    {
        asked.append(suffix);
        // A suffix missing from the map gives an empty path, which makes `iconForFile` fall back.
        return files.value(suffix);
    }

    QMap<QString, QString> files;
    mutable QStringList asked;
};

// QImage comparison takes the format into account, so both sides are brought to ARGB32 first.
QImage imageOf(const QIcon &icon, const QSize &size = QSize(24, 24))
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage styleImage(QStyle::StandardPixmap kind)
{
    return imageOf(QApplication::style()->standardIcon(kind));
}

QImage resourceImage(const QString &file, const QSize &size = QSize(24, 24))
{
    QIcon icon;
    icon.addFile(file);
    return imageOf(icon, size);
}

// Asks the engine itself instead of going through QIcon; the list starts empty and the hook fills
// it.
QList<QSize> availableSizes(QIconEngine *engine)
{
    QIconEngine::AvailableSizesArgument argument;
    argument.mode = QIcon::Normal;
    argument.state = QIcon::Off;
    engine->virtual_hook(QIconEngine::AvailableSizesHook, &argument);
    return argument.sizes;
}

} // namespace

class TestFileIcons : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void providerIconWins();
    void providerAskedWithSuffixAsGiven();
    void fallbackIcons_data();
    void fallbackIcons();
    void engineLoadsSvgOnFirstUse();
    void engineMakesPlainPathsAbsolute();
    void enginePaintsStretchedSvg();
    void clonedEngineKeepsIconButNotSizes();
};

// Runs after each data row as well, even when a check failed, and drops the pointer to a provider
// that no longer exists.
void TestFileIcons::cleanup()
{
    KFileIconProvider::setApplicationProvider(nullptr);
}

void TestFileIcons::providerIconWins()
{
    RecordingProvider provider;
    provider.files.insert(QStringLiteral("docx"), QStringLiteral(":/res/fileicon/orvix.svg"));
    KFileIconProvider::setApplicationProvider(&provider);

    const QIcon icon = iconForFile(QStringLiteral("/docs/plan.docx"));
    QCOMPARE(icon.name(), QStringLiteral("orvix"));
    QCOMPARE(imageOf(icon), resourceImage(QStringLiteral(":/res/fileicon/orvix.svg")));

    // A suffix the provider does not know falls back to the generic document icon.
    QCOMPARE(
        imageOf(iconForFile(QStringLiteral("/docs/plan.xyz"))), styleImage(QStyle::SP_FileIcon));
}

void TestFileIcons::providerAskedWithSuffixAsGiven()
{
    RecordingProvider provider;
    KFileIconProvider::setApplicationProvider(&provider);
    iconForFile(QStringLiteral("/docs/Report.PDF"));
    iconForFile(QStringLiteral("/docs/archive.tar.gz"));
    QCOMPARE(provider.asked, QStringList({ "PDF", "gz" }));
}

// The expected results fit a case-sensitive substring search in a bar-separated text: "xe" is
// found inside "exe", an empty suffix is found in any text, and "EXE" isn't found.
void TestFileIcons::fallbackIcons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("installer");
    QTest::newRow("apk") << "/dl/app.apk" << true;
    QTest::newRow("part of the installer text") << "/dl/app.xe" << true;
    QTest::newRow("bar of the installer text") << "/dl/app.|" << true;
    QTest::newRow("no suffix") << "/dl/Makefile" << true;
    QTest::newRow("installer in capitals") << "/dl/setup.EXE" << false;
    QTest::newRow("document") << "/dl/plan.docx" << false;
}

void TestFileIcons::fallbackIcons()
{
    QFETCH(QString, path);
    QFETCH(bool, installer);
    const QImage image = imageOf(iconForFile(path));
    QCOMPARE(image, styleImage(installer ? QStyle::SP_ComputerIcon : QStyle::SP_FileIcon));
}

void TestFileIcons::engineLoadsSvgOnFirstUse()
{
    auto *engine = new KFileTypeIconEngine(QStringLiteral(":/res/fileicon/pdf.svg"));
    // QIcon takes ownership of the engine, so the raw pointer stays valid for as long as `icon`
    // lives.
    QIcon icon(engine);
    QCOMPARE(engine->key(), QStringLiteral("KFileTypeIconEngine"));
    QCOMPARE(availableSizes(engine), QList<QSize>({ QSize(24, 24) }));
    // The full request comes back, even though its ratio differs from the listed 24 by 24.
    QCOMPARE(icon.actualSize(QSize(64, 32)), QSize(64, 32));
    QCOMPARE(imageOf(icon, QSize(48, 48)),
        resourceImage(QStringLiteral(":/res/fileicon/pdf.svg"), QSize(48, 48)));

    QString name;
    engine->virtual_hook(QIconEngine::IconNameHook, &name);
    QCOMPARE(name, QStringLiteral("pdf"));
}

void TestFileIcons::engineMakesPlainPathsAbsolute()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage picture(10, 6, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(QDir(folder.path()).filePath(QStringLiteral("red.png"))));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    auto *engine = new KFileTypeIconEngine(QStringLiteral("red.png"));
    QIcon icon(engine);
    // Loaded while the relative name still resolves, then drawn from elsewhere.
    QCOMPARE(availableSizes(engine), QList<QSize>({ QSize(10, 6) }));
    QVERIFY(QDir::setCurrent(previous));
    const QImage image = imageOf(icon, QSize(10, 6));
    QCOMPARE(image.pixelColor(5, 3), QColor(Qt::red));

    // A file that can't be loaded gives a null pixmap, not a blank one of the requested size.
    auto *missing = new KFileTypeIconEngine(QStringLiteral("/nowhere/none.png"));
    QIcon missingIcon(missing);
    QVERIFY(missingIcon.pixmap(QSize(16, 16)).isNull());
}

void TestFileIcons::enginePaintsStretchedSvg()
{
    QIcon icon(new KFileTypeIconEngine(QStringLiteral(":/res/fileicon/tabo.svg")));
    QImage canvas(40, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter painter(&canvas);
        icon.paint(&painter, QRect(0, 0, 40, 20));
    }
    // Stretched over the whole rectangle, the document shape reaches near both side edges.
    QVERIFY(qAlpha(canvas.pixel(10, 10)) > 0);
    // Kept at its ratio and centred, a square drawing would be 20 wide and cover x 10 to 29, so a
    // visible pixel at x 31 shows the stretching.
    QVERIFY(qAlpha(canvas.pixel(31, 15)) > 0);
}

void TestFileIcons::clonedEngineKeepsIconButNotSizes()
{
    KFileTypeIconEngine engine(QStringLiteral(":/res/fileicon/zip.svg"));
    QCOMPARE(availableSizes(&engine).size(), 1);
    QIconEngine *copy = engine.clone();
    QIcon copied(copy);
    // The original has already listed one size; the copy lists none, yet draws the same picture
    // below.
    QVERIFY(availableSizes(copy).isEmpty());
    QCOMPARE(imageOf(copied), resourceImage(QStringLiteral(":/res/fileicon/zip.svg")));
}

// The style lookups need a QApplication, which QTEST_MAIN creates when built with Qt Widgets.
QTEST_MAIN(TestFileIcons)
#include "tst_fileicons.moc"
