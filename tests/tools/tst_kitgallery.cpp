#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int galleryTimeoutMs = 60000;

// Every picture the gallery must write, one per widget state.
QStringList expectedPictures()
{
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
};

void TestKitGallery::namedPicturesLoad()
{
    int pictures = 0;
    QDirIterator files(QStringLiteral(":/res"), QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (files.fileInfo().isDir())
            continue;
        QImageReader reader(file);
        QVERIFY2(reader.canRead(), qPrintable(file));
        QVERIFY2(!reader.read().isNull(), qPrintable(file));
        ++pictures;
    }
    QCOMPARE(pictures, 9);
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
    QVERIFY2(errors.isEmpty(), errors.constData());

    const int factor = scale.toInt();
    for (const QString &name : expectedPictures()) {
        const QImage picture(out.filePath(name + QStringLiteral(".png")));
        QVERIFY2(!picture.isNull(), qPrintable(name));
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), expectedPictures().size());
    QCOMPARE(QImage(out.filePath(QStringLiteral("KProgressRing-50.png"))).size(),
        QSize(48, 48) * factor);
    QCOMPARE(QImage(out.filePath(QStringLiteral("KProcessLine-50.png"))).width(), 100 * factor);
}

QTEST_MAIN(TestKitGallery)
#include "tst_kitgallery.moc"
