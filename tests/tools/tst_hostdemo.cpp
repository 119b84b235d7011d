/*
 * Starts marlo-host once with --demo, waits for it to end and compares its standard output with a
 * fixed list of lines, so order and count matter as well as wording. The settings check comes last
 * because the host writes that file while it runs.
 */
#include <QtTest>

// Runs the stand-in host as its own process against the built libmarlo.so.
class TestHostDemo : public QObject
{
    Q_OBJECT

private slots:
    void demoSendsTheHostMessages();
};

void TestHostDemo::demoSendsTheHostMessages()
{
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(qEnvironmentVariable("MARLO_BIN_DIR") + QStringLiteral("/marlo-host"),
        { QStringLiteral("--demo") });
    // This is also false when the program could not be started, and errorString() then tells why.
    QVERIFY2(host.waitForFinished(60000), qPrintable(host.errorString()));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);

    // Skipping empty parts drops the piece after the last newline, which would otherwise be an
    // extra line.
    const QStringList lines = QString::fromUtf8(host.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected = {
        "AcceptHostMessage \"OrvixHost:DoStateTransfer\" -> 99 callbacks=1",
        "AcceptHostMessage \"OrvixHost:DoUpgrade\" -> 99 callbacks=1",
        "AcceptHostMessage \"OrvixHost:QueryStateTransfer\" -> 99 callbacks=1",
        "AcceptHostMessage \"OrvixHost:QueryUpgrade\" -> 99 callbacks=1",
        "AcceptHostMessage \"OrvixHost:QueryProcessExit\" -> 99 callbacks=1",
        "AcceptHostMessage \"OrvixHost:Restart\" -> 100 callbacks=0",
        "AcceptHostMessage \"OtherHost:QueryUpgrade\" -> 99 callbacks=0",
    };
    QCOMPARE(lines, expected);

    // The module started up inside the host and wrote its user setting.
    QSettings settings(qEnvironmentVariable("MARLO_HOST_HOME")
            + QStringLiteral("/settings/user/Corvane/OrvixCloud.ini"),
        QSettings::IniFormat);
    // A missing file or key reads as false and fails here.
    QCOMPARE(
        settings.value(QStringLiteral("usercenter/overFileSizeUpload_newshare")).toBool(), true);
}

QTEST_GUILESS_MAIN(TestHostDemo)
#include "tst_hostdemo.moc"
