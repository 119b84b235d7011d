/*
 * Shows a share dialog, ends it and checks the traces it leaves. One test is driven by a table
 * whose rows give a factory, a way to close, the signal to expect and the dialog result. The other
 * takes a single folder dialog through show, hide, show and close and reads the usage events
 * posted on the way.
 */
#include "foldershare/kfoldersharingdlg.h"
#include "zeqlite/kdcinfoc.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using DialogFactory = std::function<KLeastFormDlg *()>;
Q_DECLARE_METATYPE(DialogFactory)

// The least forms stand in for the share dialogs; the opener relies on how they end.
class TestLeastFormDialogs : public QObject
{
    Q_OBJECT

private slots:
    void closingEmitsWhatTheOpenerConnects_data();
    void closingEmitsWhatTheOpenerConnects();
    void folderFormReportsMaskOnceAndClose();
};

void TestLeastFormDialogs::closingEmitsWhatTheOpenerConnects_data()
{
    QTest::addColumn<DialogFactory>("make");
    QTest::addColumn<bool>("byWindowClose");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("result");

    KShareFileInfo record;
    record.appName = QStringLiteral("notepad");
    const DialogFactory folder = [] { return new KFolderSharingDlg(nullptr); };

    // The signal is stored as the text made by SIGNAL(), which lets a table column name it and
    // QSignalSpy connect to it.
    QTest::newRow("classic folder")
        << folder << false << QByteArray(SIGNAL(sigCloseShareDialog())) << 1;
}

void TestLeastFormDialogs::closingEmitsWhatTheOpenerConnects()
{
    QFETCH(DialogFactory, make);
    QFETCH(bool, byWindowClose);
    QFETCH(QByteArray, signal);
    QFETCH(int, result);

    QPointer<KLeastFormDlg> dialog = make();
    QSignalSpy spy(dialog.data(), signal.constData());
    // Both spies must exist before the dialog is closed, since a spy records only what is emitted
    // after it was made.
    QSignalSpy finished(dialog.data(), SIGNAL(finished(int)));
    dialog->show();
    QVERIFY(dialog->isVisible());
    if (byWindowClose)
        dialog->close();
    else
        dialog->closeButton()->click();
    QCOMPARE(spy.size(), 1);
    if (signal.contains("sigCloseDlg"))
        QCOMPARE(spy.first().first().toBool(), false);
    if (result >= 0) {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        QVERIFY(!dialog->isVisible());
    }
    // The guarded pointer is null if closing has already destroyed the dialog, and deleting null
    // does nothing.
    delete dialog.data();
}

void TestLeastFormDialogs::folderFormReportsMaskOnceAndClose()
{
    KDcInfoC dcInfo;
    // The event list belongs to the class, so events of dialogs shown earlier would otherwise join
    // the comparison.
    KDcInfoC::clearPostedEvents();
    QPointer<KFolderSharingDlg> dialog = new KFolderSharingDlg(nullptr);
    dialog->show();
    dialog->hide();
    dialog->show();
    dialog->closeButton()->click();
    QStringList seen;
    for (const KDcInfoC::Event &event : KDcInfoC::postedEvents())
        seen << event.name + QLatin1Char(' ') + event.fields.value(QStringLiteral("status"));
    // Two shows must give one show event. The close event has no status text, which leaves the
    // space at its end.
    QCOMPARE(seen,
        QStringList({ QStringLiteral("orvixshare_folder_show mask"),
            QStringLiteral("orvixshare_folder_close ") }));
    delete dialog;
}

QTEST_MAIN(TestLeastFormDialogs)
#include "tst_leastformdialogs.moc"
