/*
 * Checks the widget kit's pictures in two ways: the images built into the resources must decode,
 * and the kit-gallery program must draw a known set of PNG files. expectedPictures() is that set,
 * and both gallery tests compare the output folder with it. Each of them runs the program in a
 * prepared environment with fresh temporary folders, because its error output and exit code are
 * checked too and a stray Qt warning would change them.
 */
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Applies to one gallery run, which draws all the pictures.
const int galleryTimeoutMs = 60000;

// Every picture the gallery must write, one per widget state.
QStringList expectedPictures()
{
    // The list comes to 34 names: 12 for three buttons in four states, 11 single ones, 8 for two
    // progress widgets at four values, and 3 toasts. A picture added to the gallery must be added
    // here too, since the tests compare the number of files.
    QStringList names;
    for (const char *button : { "KIconLinkBtn", "KEasyFlatButton", "KEasyFlatIconButton" })
        for (int state = 0; state <= 3; ++state)
            names << QStringLiteral("%1-%2").arg(QLatin1String(button)).arg(state);
    names << QStringLiteral("KCheckBoxBtn-unchecked") << QStringLiteral("KCheckBoxBtn-checked")
          << QStringLiteral("KEasyUiHeadWidget-back") << QStringLiteral("KCommonMsgbox-default")
          << QStringLiteral("KShareShadowBorder-frame")
          << QStringLiteral("KShareShadowBorder-split")
          << QStringLiteral("KExtendBackGroundWidget-default")
          << QStringLiteral("KShareLoadingWidget-default") << QStringLiteral("KShareMenu-rows")
          << QStringLiteral("KFitClickListWidget-scrollbar")
          << QStringLiteral("KProcessLine-99wide-1");
    for (const char *value : { "-1", "0", "50", "100" })
        names << QStringLiteral("KProcessLine-%1").arg(QLatin1String(value))
              << QStringLiteral("KProgressRing-%1").arg(QLatin1String(value));
    for (int type = 0; type <= 2; ++type)
        names << QStringLiteral("KToast-%1").arg(type);
    return names;
}

} // namespace

class TestKitGallery : public QObject
{
    Q_OBJECT

private slots:
    void namedPicturesLoad();
    void gallery_data();
    void gallery();
    void runtimeFolder_data();
    void runtimeFolder();
};

void TestKitGallery::namedPicturesLoad()
{
    // Counted because the loop alone would also pass on an empty resource folder.
    int pictures = 0;
    QDirIterator files(QStringLiteral(":/res"), QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The iterator returns folders as well as files, and a folder cannot be read as an image.
        if (files.fileInfo().isDir())
            continue;
        QImageReader reader(file);
        // canRead() only recognises the format; the read() after it decodes the picture and finds
        // damaged data.
        QVERIFY2(reader.canRead(), qPrintable(file));
        QVERIFY2(!reader.read().isNull(), qPrintable(file));
        ++pictures;
    }
    QCOMPARE(pictures, 9);
    // More than one frame is needed for the picture to move; reading it above proves only the
    // first.
    QVERIFY(QImageReader(QStringLiteral(":/res/kshare19/gif/loading32.gif")).imageCount() > 1);
}

void TestKitGallery::gallery_data()
{
    QTest::addColumn<QString>("scale");
    QTest::newRow("scale 1") << "1";
    QTest::newRow("scale 2") << "2";
}

void TestKitGallery::gallery()
{
    QFETCH(QString, scale);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("The gallery draws on an X display (run under xvfb-run).");

    QTemporaryDir out;
    QTemporaryDir runtime;
    // Qt warns about a runtime folder that others can enter, and any text on the error channel
    // fails this test, so access is cut to the owner.
    QFile::setPermissions(
        runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess gallery;
    gallery.setProcessEnvironment(environment);
    gallery.start(qEnvironmentVariable("MARLO_BIN_DIR") + QStringLiteral("/kit-gallery"),
        { QStringLiteral("--out"), out.path(), QStringLiteral("--scale"), scale });
    QVERIFY(gallery.waitForFinished(galleryTimeoutMs));
    const QByteArray errors = gallery.readAllStandardError();
    QVERIFY2(gallery.exitCode() == 0, errors.constData());
    // Stricter than the exit code: a message that does not stop the gallery fails here as well.
    QVERIFY2(errors.isEmpty(), errors.constData());

    const int factor = scale.toInt();
    // Looks up each name first so that a failure says which picture is missing. Together with the
    // count below, this makes the folder hold exactly the expected files.
    for (const QString &name : expectedPictures()) {
        const QImage picture(out.filePath(name + QStringLiteral(".png")));
        QVERIFY2(!picture.isNull(), qPrintable(name));
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), expectedPictures().size());
    QCOMPARE(QImage(out.filePath(QStringLiteral("KProgressRing-50.png"))).size(),
        QSize(48, 48) * factor);
    QCOMPARE(QImage(out.filePath(QStringLiteral("KProcessLine-50.png"))).width(), 100 * factor);
}

void TestKitGallery::runtimeFolder_data()
{
    QTest::addColumn<bool>("given");
    // Has an effect only when given is true, since otherwise the folder is never named to the
    // gallery.
    QTest::addColumn<bool>("openToOthers");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    // As root from a plain shell: no session, so no runtime folder, and no warning either.
    QTest::newRow("none set") << false << false << 0 << QString();
    // Qt's warning about a runtime folder others can enter is a real one and still fails.
    QTest::newRow("open to others")
        << true << true << 1
        << "kit-gallery: Qt warning: QStandardPaths: wrong permissions on runtime directory";
}

void TestKitGallery::runtimeFolder()
{
    QFETCH(bool, given);
    QFETCH(bool, openToOthers);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("The gallery draws on an X display (run under xvfb-run).");

    QTemporaryDir out;
    QTemporaryDir runtime;
    QFile::Permissions permissions
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Adds read and enter rights for others, which is what Qt's warning is about.
    if (openToOthers)
        permissions |= QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(runtime.path(), permissions));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Removed first, so that a folder set in the tester's own session does not reach the "none
    // set" row.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (given)
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess gallery;
    gallery.setProcessEnvironment(environment);
    gallery.start(qEnvironmentVariable("MARLO_BIN_DIR") + QStringLiteral("/kit-gallery"),
        { QStringLiteral("--out"), out.path() });
    QVERIFY(gallery.waitForFinished(galleryTimeoutMs));
    const QString errors = QString::fromUtf8(gallery.readAllStandardError());
    QCOMPARE(gallery.exitCode(), exitCode);
    // An empty expected text means no output at all. It needs its own branch because contains()
    // with an empty string is true for any output.
    if (error.isEmpty())
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    else
        QVERIFY2(errors.contains(error), qPrintable(errors));
    // The pictures are all there either way: only the warning decides the exit code.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), expectedPictures().size());
}

QTEST_MAIN(TestKitGallery)
#include "tst_kitgallery.moc"
