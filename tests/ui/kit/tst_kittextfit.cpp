#include "tools/marlo-host/textfitcheck.h"
#include "ui/kit/kcommonmsgbox.h"
#include "ui/kit/keasyuiheadwidget.h"
#include "ui/kit/kitnotices.h"
#include "ui/kit/ktoast.h"

#include "zeqlite/klitestyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// The kit's own windows show their whole texts at scale 1 and 2, found so by the same walk as
// the stand-in host's text check: the head bar's feedback link, a message box with a long
// message and button text, and a toast placed at the screen's edge.
class TestKitTextFit : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void headBar_data() { scales(); }
    void headBar();
    void messageBox_data() { scales(); }
    void messageBox();
    void toastAtScreenEdge_data() { scales(); }
    void toastAtScreenEdge();
    void textOutOfSightStillHasItsPlace();

private:
    static void scales();
    static QString clipsOf(QWidget *window);
};

namespace {

const int windowShownMs = 5000;
const int pollMs = 20;

} // namespace

void TestKitTextFit::scales()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("scale 1") << 1.0;
    QTest::newRow("scale 2") << 2.0;
}

void TestKitTextFit::cleanup()
{
    KLiteStyle::setDpiScaleForTest(0);
    qDeleteAll(QApplication::topLevelWidgets());
}

QString TestKitTextFit::clipsOf(QWidget *window)
{
    QStringList lines;
    for (const TextFitCheck::Clip &clip : TextFitCheck::walk(window))
        lines << TextFitCheck::line(clip);
    return lines.join(QLatin1Char('\n'));
}

void TestKitTextFit::headBar()
{
    QFETCH(qreal, scale);
    KLiteStyle::setDpiScaleForTest(scale);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *head = new KEasyUiHeadWidget(&window);
    head->setTitle(QStringLiteral("Orvix document sharing"));
    layout->addWidget(head);
    layout->addStretch();
    // As wide as the native dialog's head, as far as the screen has room.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(
        QRect(screen.topLeft(), KLiteStyle::dpiScaledSize(460, 120).boundedTo(screen.size())));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(clipsOf(&window), QString());
}

void TestKitTextFit::messageBox()
{
    QFETCH(qreal, scale);
    KLiteStyle::setDpiScaleForTest(scale);
    KCommonMsgbox box;
    box.setBoxType(0, KLiteStyle::dpiScaledSize(300, 140));
    box.setText(QStringLiteral("The folder of this document is no longer there. It may have been "
                               "moved, renamed or deleted; open the document from its new place "
                               "and try again."));
    box.setOkBtn(QStringLiteral("Open the folder anyway"), KLiteStyle::dpiScaledSize(80, 30));
    QString clips = QStringLiteral("not walked");
    // Walked inside the box's own event loop, once it is on the screen.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &box, [&] {
        if (!box.isVisible())
            return;
        clips = clipsOf(&box);
        box.accept();
    });
    poll.start(pollMs);
    QTimer::singleShot(windowShownMs, &box, &QDialog::reject);
    box.execBox();
    QCOMPARE(clips, QString());
}

void TestKitTextFit::toastAtScreenEdge()
{
    QFETCH(qreal, scale);
    KLiteStyle::setDpiScaleForTest(scale);
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QApplication::setActiveWindow(&owner);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A caller that puts the toast at the right and bottom edge, as the dialogs' corners may.
    showToast(0, QStringLiteral("Link and password copied. You can send them now."),
        screen.right() - 20, screen.height() - 10);
    KToast *toast = nullptr;
    QTRY_VERIFY((toast = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<KToast *>(widget))
                return shown;
        return static_cast<KToast *>(nullptr);
    }()));
    QCOMPARE(clipsOf(toast), QString());
    QVERIFY(screen.contains(toast->geometry()));
}

// The check counts a cut text once it stands still between two walks. A text that slides in
// from outside its window is cut to nothing on the way; its place must still follow it.
void TestKitTextFit::textOutOfSightStillHasItsPlace()
{
    QWidget window;
    window.resize(200, 100);
    auto *label = new QLabel(QStringLiteral("A tip that slides in from the side"), &window);
    label->adjustSize();
    label->move(260, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QList<TextFitCheck::Clip> before = TextFitCheck::walk(&window);
    label->move(230, 10);
    const QList<TextFitCheck::Clip> after = TextFitCheck::walk(&window);
    QCOMPARE(before.size(), 1);
    QCOMPARE(after.size(), 1);
    QCOMPARE(before.first().hasPx, 0);
    QCOMPARE(after.first().hasPx, 0);
    QCOMPARE(after.first().place.topLeft() - before.first().place.topLeft(), QPoint(-30, 0));
}

QTEST_MAIN(TestKitTextFit)
#include "tst_kittextfit.moc"
