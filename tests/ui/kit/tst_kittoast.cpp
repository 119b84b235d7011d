/*
 * Follows toasts through their life in real time: fade-in, stay, fade-out and their own deletion,
 * also when they are shown again on the way. Other tests measure a toast's size and contents from
 * a grabbed image and check where showToast() puts it. Toasts are created on the heap and delete
 * themselves, so the timing tests hold them in a QPointer and wait for it to become null. Those
 * that outlast their test are deleted in cleanup().
 */
#include "ui/kit/kitnotices.h"
#include "ui/kit/ktoast.h"

#include "zeqlite/klitestyle.h"

#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QtTest>

namespace {

// A toast stays 2000 ms and fades out over 1000 ms.
const int lifeMs = 3000;
const QColor normalIcon(QStringLiteral("#3BB46A"));

KToast *shownToast()
{
    // Returns the first toast found, which is clear only while no toast of an earlier test is
    // left; cleanup() sees to that.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *toast = qobject_cast<KToast *>(widget))
            return toast;
    return nullptr;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12
        && qAbs(a.blue() - b.blue()) < 12;
}

int leftmostDark(const QImage &image, int from)
{
    // Goes column by column, so the first hit is the leftmost one; -1 means that there is none.
    for (int x = from; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The icon's green has a green part of 180, so it doesn't count as dark and can't be
            // taken for text.
            if (c.alpha() > 200 && c.red() < 120 && c.green() < 120)
                return x;
        }
    return -1;
}

} // namespace

class TestKitToast : public QObject
{
    Q_OBJECT

private slots:
    void init() { KLiteStyle::setDpiScaleForTest(1.0); }
    void cleanup()
    {
        KLiteStyle::setDpiScaleForTest(0);
        qDeleteAll(QApplication::topLevelWidgets());
    }

    void life();
    void reshow();
    void reshowWhileFadingOut();
    void geometry_data();
    void geometry();
    void placement_data();
    void placement();
};

void TestKitToast::life()
{
    // Started before the toast exists, so the time measured covers its whole life.
    QElapsedTimer clock;
    clock.start();
    QPointer<KToast> toast = new KToast(nullptr, QStringLiteral("Network error"), 1);
    // The property appears only with the first show, and is already false when show() returns.
    QVERIFY(!toast->property("_initializing_").isValid());
    toast->show();
    QCOMPARE(toast->property("_initializing_"), QVariant(false));
    QVERIFY(toast->windowOpacity() < 1.0);
    QTRY_COMPARE(toast->windowOpacity(), 1.0);

    QTRY_VERIFY_WITH_TIMEOUT(toast->windowOpacity() < 1.0, lifeMs);
    // Fading out: the toast holds its two animations, no more.
    QCOMPARE(toast->findChildren<QPropertyAnimation *>().size(), 2);
    // The toast deletes itself after the fade-out; twice its life leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 2 * lifeMs);
    QVERIFY2(clock.elapsed() >= lifeMs, qPrintable(QString::number(clock.elapsed())));
}

void TestKitToast::reshow()
{
    QPointer<KToast> toast = new KToast(nullptr, QStringLiteral("Copied"), 0);
    toast->show();
    // Kept to compare after the second show: the same pointer means that the effect was not built
    // anew.
    QGraphicsEffect *effect = toast->graphicsEffect();
    QVERIFY(effect);
    const QSize size = toast->size();
    QTRY_COMPARE(toast->windowOpacity(), 1.0);

    // Shown again: no second build, but a fresh fade-in on the same animation.
    toast->hide();
    toast->show();
    QVERIFY(toast->windowOpacity() < 1.0);
    QCOMPARE(toast->graphicsEffect(), effect);
    QCOMPARE(toast->size(), size);
    // The fade-out animation is not there yet, as the toast was hidden before its stay was over;
    // life() finds two once it fades out.
    QCOMPARE(toast->findChildren<QPropertyAnimation *>().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 3 * lifeMs);
}

void TestKitToast::reshowWhileFadingOut()
{
    QPointer<KToast> toast = new KToast(nullptr, QStringLiteral("Copied"), 0);
    toast->show();
    QTRY_COMPARE(toast->windowOpacity(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(toast->windowOpacity() < 1.0, lifeMs);

    // Shown again while it fades out: the fade-out stops, so the toast stays for its new stay.
    toast->hide();
    toast->show();
    for (const QPropertyAnimation *fade : toast->findChildren<QPropertyAnimation *>()) {
        // The two animations are told apart by their end value: the one that ends at 0 is the
        // fade-out.
        const bool fadingOut = fade->endValue().toReal() == 0.0;
        QCOMPARE(
            fade->state(), fadingOut ? QAbstractAnimation::Stopped : QAbstractAnimation::Running);
    }
    QTRY_COMPARE(toast->windowOpacity(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 2 * lifeMs);
}

void TestKitToast::geometry_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("type");
    QTest::newRow("scale 1, normal") << 1.0 << 0;
    QTest::newRow("scale 2, normal") << 2.0 << 0;
    QTest::newRow("scale 2, no icon for type 2") << 2.0 << 2;
}

void TestKitToast::geometry()
{
    QFETCH(qreal, scale);
    QFETCH(int, type);

    KLiteStyle::setDpiScaleForTest(scale);
    const QString text = QStringLiteral("The link was copied");
    auto *toast = new KToast(nullptr, text, type);
    toast->show();

    QFont font = toast->font();
    // Set to the size the toast's text should have, so that the metrics below give its true width
    // and height.
    font.setPixelSize(int(12 * scale));
    const QFontMetrics metrics(font);
    const int s = int(scale);
    const int margin = 20 * s;
    // From left to right: the icon's 16, 12 on either side of the contents, 9 between icon and
    // text, then the text and the outer margins. At scale 2 that is 98 plus the text plus 80. Type
    // 2 must give the same width although it shows no icon.
    QCOMPARE(toast->size(),
        QSize(16 * s + 12 * s + 12 * s + 9 * s + metrics.horizontalAdvance(text) + 2 * margin,
            8 * s + 8 * s + metrics.height() + 2 * margin));

    // The icon sits 12 after the margin; the text 9 after the icon, with or without one.
    const QImage image = toast->grab().toImage();
    const int iconLeft = margin + 12 * s;
    // Inside the icon's circle, away from its check mark.
    const QPoint inIcon(iconLeft + 5 * s, toast->height() / 2 - 8 * s + 5 * s);
    // The sampled point is 5 in and 5 down from the icon's corner, about 4.2 from the centre of a
    // circle of radius 8.
    QCOMPARE(near(image.pixelColor(inIcon), normalIcon), type == 0);
    QVERIFY(near(image.pixelColor(margin + 2, margin + 2), Qt::white));
    // At scale 1 the icon begins at 32, the search at 48, and the text may begin from 57 to 60.
    // The slack of 3 takes up the blank space beside the first letter and its faint edge.
    const int textLeft = leftmostDark(image, iconLeft + 16 * s);
    QVERIFY2(textLeft >= iconLeft + 16 * s + 9 * s, qPrintable(QString::number(textLeft)));
    QVERIFY(textLeft <= iconLeft + 16 * s + 9 * s + 3 * s);
}

void TestKitToast::placement_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<int>("top");

    const QRect g = QGuiApplication::primaryScreen()->geometry();
    // Zero stands for "not given": x = 0 centres the toast, y = 0 puts it 5 below the middle.
    // Another y counts from the screen's top.
    QTest::newRow("centred, 5 below the middle") << 0 << 0 << true << g.y() + g.height() / 2 + 5;
    QTest::newRow("100 below the screen's top") << 0 << 100 << true << g.y() + 100;
    QTest::newRow("a given x is kept") << 30 << 100 << false << g.y() + 100;
}

void TestKitToast::placement()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, centred);
    QFETCH(int, top);

    // The toast is not handed back here, so it has to be found among the top-level widgets.
    showToast(0, QStringLiteral("Saved"), x, y);
    KToast *toast = shownToast();
    QVERIFY(toast);
    QVERIFY(toast->isVisible());
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(toast->pos(), QPoint(centred ? g.x() + (g.width() - toast->width()) / 2 : x, top));
}

QTEST_MAIN(TestKitToast)
#include "tst_kittoast.moc"
