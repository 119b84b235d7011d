/*
 * Drives the common message box and openFileLocation() at scale 1 and checks what the user would
 * see and what the caller gets back. A box blocks in its own modal loop, so a test first arms
 * whenBoxShown() and only then runs the box. The armed timer finds the box from inside that loop,
 * stores what it reads in the test's locals and ends the loop by a click or accept(). The
 * comparisons follow once the loop has returned. The file location tests also read the list of
 * explored paths, which they clear beforehand.
 */
#include "ui/kit/kcommomheadwidget.h"
#include "ui/kit/kcommonmsgbox.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kitnotices.h"

#include "hux/huxsafe.h"
#include "zeqlite/klitestyle.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Both sides are even, so half the box is exactly 190 x 87 and the expected positions need no
// rounding.
const QSize boxSize(380, 174);

// Runs the action on the box once it is shown, from within its modal loop.
void whenBoxShown(const std::function<void(KCommonMsgbox *)> &action)
{
    // Has no parent and lives until it finds a visible box, so arm it only where a box will
    // appear.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<KCommonMsgbox *>(widget);
            if (box && box->isVisible()) {
                // deleteLater() only queues the deletion, so the captured action is still alive
                // when it is called below. Stopping first keeps a later tick from running the
                // action a second time.
                poll->deleteLater();
                poll->stop();
                action(box);
                return;
            }
        }
    });
    poll->start(10);
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestKitMsgbox : public QObject
{
    Q_OBJECT

private slots:
    void init() { KLiteStyle::setDpiScaleForTest(1.0); }
    void cleanup() { KLiteStyle::setDpiScaleForTest(0); }

    void results_data();
    void results();
    void placement_data();
    void placement();
    void withoutOkButton();
    void openFileLocation_data();
    void openFileLocation();
};

void TestKitMsgbox::results_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    QTest::newRow("OK gives 1") << true << 1;
    QTest::newRow("close gives 0") << false << 0;
}

void TestKitMsgbox::results()
{
    QFETCH(bool, ok);
    QFETCH(int, result);

    KCommonMsgbox box;
    box.setBoxType(2, boxSize);
    box.setText(QStringLiteral("The folder is gone."));
    box.setOkBtn(QStringLiteral("Ok"), QSize(60, 30));
    QSignalSpy okSpy(&box, &KCommonMsgbox::okBtnClicked);
    QSignalSpy closeSpy(&box, &KCommonMsgbox::closeBtnClicked);
    QString shownText;
    whenBoxShown([&](KCommonMsgbox *shown) {
        const auto labels = shown->findChildren<QLabel *>();
        for (const QLabel *label : labels)
            if (label->wordWrap())
                shownText = label->text();
        // The cast gives both branches of the conditional one common type. The close button is
        // looked up inside the head bar, the OK button in the whole box.
        QAbstractButton *button = ok
            ? static_cast<QAbstractButton *>(shown->findChild<KEasyFlatButton *>())
            : shown->findChild<KCommomHeadWidget *>()->findChild<KEasyFlatIconButton *>();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(box.execBox(), result);
    // Exactly one of the two signals comes, and it comes once; the other must stay silent.
    QCOMPARE(okSpy.count(), ok ? 1 : 0);
    QCOMPARE(closeSpy.count(), ok ? 0 : 1);
    QCOMPARE(shownText, QStringLiteral("The folder is gone."));
    // Type 2 leaves the box modal even after its loop has ended, while withoutOkButton() finds
    // type 0 not modal before its loop.
    QVERIFY(box.isModal());
    QCOMPARE(box.size(), boxSize);
    QCOMPARE(box.findChild<KEasyFlatButton *>()->size(), QSize(60, 30));
}

void TestKitMsgbox::placement_data()
{
    // The parent window is 400 x 300; the box centres on it, kept inside the available area.
    QTest::addColumn<QPoint>("parentAt");
    QTest::addColumn<QPoint>("expected");

    const QRect a = available();
    const QPoint half(boxSize.width() / 2, boxSize.height() / 2);
    // The parent's centre is 100 + 200 and 100 + 150 from the area's corner; less half the box,
    // the box lands at (110, 163).
    QTest::newRow("centred") << a.topLeft() + QPoint(100, 100)
                             << a.topLeft() + QPoint(300, 250) - half;
    // The centre lies at x = 50, so the box would begin at 50 - 190 = -140 and is moved to the
    // area's left edge. Its y is not affected.
    QTest::newRow("off the left") << a.topLeft() + QPoint(-350, 100)
                                  << QPoint(a.x(), a.y() + 250 - half.y());
    // QRect::right() is x + width - 1, so the expected corner is worked out from x and width to
    // avoid being one pixel off.
    QTest::newRow("off the right and the bottom")
        << QPoint(a.right() - 50, a.bottom() - 20)
        << QPoint(a.x() + a.width() - boxSize.width(), a.y() + a.height() - boxSize.height());
    QTest::newRow("off the top") << QPoint(a.x() + 100, a.y() - 290)
                                 << QPoint(a.x() + 300 - half.x(), a.y());
}

void TestKitMsgbox::placement()
{
    QFETCH(QPoint, parentAt);
    QFETCH(QPoint, expected);

    QWidget parent;
    parent.setGeometry(QRect(parentAt, QSize(400, 300)));
    // The box gets a child widget as its parent, left at its default place and size. The expected
    // positions hold only if the box centres on the window around it.
    auto *inner = new QWidget(&parent);
    KCommonMsgbox box(inner);
    box.setBoxType(2, boxSize);
    QPoint first;
    whenBoxShown([&](KCommonMsgbox *shown) {
        first = shown->pos();
        shown->accept();
    });
    box.execBox();
    QCOMPARE(first, expected);

    // A second show leaves the box where it is.
    box.move(first + QPoint(7, 7));
    // The shift by 7 tells the two outcomes apart: centring again would bring the box back to its
    // first position.
    QPoint second;
    whenBoxShown([&](KCommonMsgbox *shown) {
        second = shown->pos();
        shown->accept();
    });
    box.exec();
    QCOMPARE(second, first + QPoint(7, 7));
}

void TestKitMsgbox::withoutOkButton()
{
    KCommonMsgbox box;
    box.setBoxType(0, boxSize);
    QVERIFY(!box.isModal());
    QSize okSize;
    whenBoxShown([&](KCommonMsgbox *shown) {
        // The button exists even though setOkBtn() was not called, but it takes up no room.
        okSize = shown->findChild<KEasyFlatButton *>()->size();
        shown->accept();
    });
    box.execBox();
    QVERIFY(okSize.isEmpty());
}

void TestKitMsgbox::openFileLocation_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("select");
    QTest::newRow("an existing file is selected") << "doc.txt" << true << true;
    QTest::newRow("a missing file opens its folder") << "gone.txt" << true << false;
    QTest::newRow("a missing folder shows the box") << "gone/doc.txt" << false << false;
}

void TestKitMsgbox::openFileLocation()
{
    QFETCH(QString, relative);
    QFETCH(bool, result);
    QFETCH(bool, select);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The list outlives a single call, so entries of an earlier row would spoil the count of 1
    // below.
    hux::ksafe::clearExploredPaths();
    QWidget parent;
    QString message;
    // Armed only for the row that expects a box. Otherwise the timer would go on polling after
    // this row, holding a reference to a message that no longer exists.
    if (!result) {
        whenBoxShown([&](KCommonMsgbox *shown) {
            for (const QLabel *label : shown->findChildren<QLabel *>())
                if (label->wordWrap())
                    message = label->text();
            shown->accept();
        });
    }

    // The leading :: is needed, as the test slot of the same name hides the free function here.
    QCOMPARE(::openFileLocation(&parent, dir.filePath(relative)), result);
    const auto explored = hux::ksafe::exploredPaths();
    if (result) {
        QCOMPARE(explored.size(), 1);
        // The recorded path is the folder in both successful rows; only the select flag tells
        // whether the file itself was there.
        QCOMPARE(explored.at(0).path, QDir::toNativeSeparators(dir.path()));
        QCOMPARE(explored.at(0).select, select);
    } else {
        QVERIFY(explored.isEmpty());
        QCOMPARE(message,
            QStringLiteral("<span style=\"color:#616265;font-size:14px;\">The folder does not "
                           "exist or has been deleted.</span>"));
    }
}

QTEST_MAIN(TestKitMsgbox)
#include "tst_kitmsgbox.moc"
