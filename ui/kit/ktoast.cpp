/*
 * Shows one line of text on a rounded card that fades in, waits, fades out and closes. init sets
 * up the window, the shadow effect and the fixed layout; paintEvent only draws into the rectangles
 * computed there. Each show starts the fade-in and a timer, the timer's timeout starts the
 * fade-out, and the end of that animation closes the widget, which deletes it.
 */
#include "ui/kit/ktoast.h"

#include "core/uihelpers.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/kdrawhelper.h"
#include "zeqlite/klitestyle.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

const QString themeClass = QStringLiteral("KToast");
const int fadeMs = 1000;
// How long the card stays in full view, and the clear band around it that its shadow fills.
const int holdMs = 2000;
const int marginPx = 20;
const qreal shadowBlurRadius = 20.0;

using S = KLiteStyle;

} // namespace

KToast::KToast(QWidget *parent, const QString &text, int type)
    : KLiteUiDelayInit<QWidget>(parent)
    , message(text)
    , toastType(type)
{
    // The toast deletes itself on close, so it must be created with new, and a pointer kept to it
    // is dead afterwards. Set here as well as in init so that it holds before init has run.
    setAttribute(Qt::WA_DeleteOnClose);
}

QString KToast::text() const
{
    return message;
}

int KToast::type() const
{
    return toastType;
}

// init measures the message with this font and paintEvent draws with it. If the two differed, the
// text would no longer fit textRect.
QFont KToast::toastFont() const
{
    QFont toast = font();
    toast.setPixelSize(S::dpiScaled(12));
    return KDrawHelper::getFontFromTheme(
        themeClass, KDrawHelper::Prop_Text, toast, false, false, false);
}

void KToast::init()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);

    // Looked up under the run-time class name, while the card and text use the fixed themeClass.
    shadowColor = KDrawHelper::getColorFromTheme(QString::fromLatin1(metaObject()->className()),
        KDrawHelper::Prop_Shadow, QColor(0, 0, 0, 77), true);
    auto *effect = new QGraphicsDropShadowEffect(this);
    effect->setBlurRadius(shadowBlurRadius);
    effect->setColor(shadowColor);
    effect->setOffset(0, 0);
    setGraphicsEffect(effect);

    const QFontMetrics metrics(toastFont());
    const int textWidth = metrics.horizontalAdvance(message);
    const int textHeight = metrics.height();
    const QSize iconSize = S::dpiScaledSize(16, 16);
    const qreal m = S::dpiScaled(qreal(marginPx));
    // Unscaled, a text of 100 by 16 gives 16 + 12 + 12 + 9 + 100 + 40 = 189 wide and 8 + 8 + 16 +
    // 40 = 72 high. The icon then starts at 32 and the text at 57, ending 32 before the right
    // edge.
    setFixedSize(int(iconSize.width() + S::dpiScaled(12) + S::dpiScaled(12) + S::dpiScaled(9)
                     + textWidth + 2 * m),
        int(S::dpiScaled(8) + S::dpiScaled(8) + textHeight + 2 * m));

    iconRect = QRect(QPoint(), iconSize);
    // moveCenter settles the vertical place; moveLeft then replaces only the horizontal one.
    iconRect.moveCenter(rect().center());
    iconRect.moveLeft(int(m + S::dpiScaled(12)));
    textRect = QRect(QPoint(), QSize(textWidth, textHeight));
    textRect.moveCenter(rect().center());
    textRect.moveLeft(iconRect.x() + iconRect.width() + S::dpiScaled(9));
}

// Takes the member pointer by reference, so the first call fills it and later calls restart the
// same animation. The toast is its parent and frees it.
QPropertyAnimation *KToast::fade(QPropertyAnimation *&animation, qreal from, qreal to)
{
    if (!animation)
        animation = new QPropertyAnimation(this, QByteArrayLiteral("windowOpacity"), this);
    animation->stop();
    animation->setDuration(fadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
    return animation;
}

void KToast::showEvent(QShowEvent *event)
{
    if (fadeOut)
        fadeOut->stop();
    fade(fadeIn, 0.0, 1.0);
    // The hold counts from the show, not from the end of the fade-in: 1000 ms fading in, about
    // 1000 ms in full view, then 1000 ms fading out.
    QTimer::singleShot(holdMs, Qt::PreciseTimer, this, &KToast::timeout);
    KLiteUiDelayInit<QWidget>::showEvent(event);
}

void KToast::timeout()
{
    // The animation is reused, so it is connected only when first made; another connection would
    // call close again. Stopping it in showEvent emits no finished signal, so a toast shown again
    // stays open.
    const bool first = !fadeOut;
    QPropertyAnimation *animation = fade(fadeOut, 1.0, 0.0);
    if (first)
        connect(animation, SIGNAL(finished()), this, SLOT(onAnimationFinished()));
}

void KToast::onAnimationFinished()
{
    close();
}

void KToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    const int themeRadius
        = KDrawHelper::getHintFromTheme(themeClass, KDrawHelper::Prop_BorderRadius, 2);
    const int radius = S::dpiScaled(S::dpiScaled(themeRadius));
    painter.setBrush(KDrawHelper::getColorFromTheme(
        themeClass, KDrawHelper::Prop_Background, QColor(KitFigures::paperWhite), true));
    // Must be the same margin as in init, or the card would no longer lie evenly around the icon
    // and text.
    const int inset = S::dpiScaled(marginPx);
    painter.drawRoundedRect(rect().adjusted(inset, inset, -inset, -inset), radius, radius);

    // Stays null for other types; init still keeps the icon's space free.
    QIcon icon;
    if (toastType == 0)
        icon = makeSvgIcon(QStringLiteral("res:/res/fileicon/toast_normal.svg"));
    else if (toastType == 1)
        icon = makeSvgIcon(QStringLiteral("res:/res/fileicon/toast_error.svg"));
    if (iconRect.isValid() && !icon.isNull())
        icon.paint(&painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    if (textRect.isValid()) {
        painter.setFont(toastFont());
        painter.setPen(KDrawHelper::getColorFromTheme(
            themeClass, KDrawHelper::Prop_Text, QColor(KitFigures::titleInk), true));
        painter.drawText(textRect, Qt::AlignCenter, message);
    }
}
