/*
 * Shows one line of text beside an icon on a coloured bar. Each setTip call restyles the same two
 * labels, and the constructor makes the first one with an empty success tip, so the bar has its
 * icon and colour before a real tip arrives.
 */
#include "share19/kshare19tipwidget.h"

#include "core/uihelpers.h"
#include "share19/share19fonts.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Both icons are drawn on the first call and kept for the process, at the scale in force then.
// Being local to the function also delays them until the application object exists, which QPixmap
// needs.
const QPixmap &tipIcon(int type)
{
    static const QPixmap success
        = svgPixmap(QStringLiteral("res:/res/kshare19/svg/other/icon_check.svg"),
            KLiteStyle::dpiScaled(QSize(15, 15)));
    static const QPixmap warning
        = svgPixmap(QStringLiteral("res:/res/kshare19/svg/other/icon_caveat.svg"),
            KLiteStyle::dpiScaled(QSize(15, 15)));
    return type == 0 ? success : warning;
}

} // namespace

KShare19TipWidget::KShare19TipWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(KLiteStyle::dpiScaled(QSize(444, 28)));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    iconLabel = new QLabel(this);
    iconLabel->setFixedSize(KLiteStyle::dpiScaled(QSize(15, 15)));
    iconLabel->setScaledContents(true);
    textLabel = new QLabel(this);
    textLabel->setFont(share19Font(12));
    textLabel->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::bodyInk)));
    // Markup in a tip is shown as typed, not rendered.
    textLabel->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(16, 0, 16, 0)));
    layout->setSpacing(KLiteStyle::dpiScaled(10));
    layout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    layout->addWidget(textLabel, 1, Qt::AlignVCenter);
    setTip(0, QString());
}

void KShare19TipWidget::setTip(int type, const QString &text)
{
    // After a warning, setTip(5, text) would keep the yellow bar and the warning icon.
    if (type == 0 || type == 1) {
        iconLabel->setPixmap(tipIcon(type));
        setStyleSheet(QStringLiteral("background-color: %1;border-radius: %2px;")
                          .arg(QLatin1String(
                              type == 0 ? KitFigures::successGreen : KitFigures::warningYellow))
                          .arg(KLiteStyle::dpiScaled(4)));
    }
    textLabel->setText(text);
}

QString KShare19TipWidget::text() const
{
    return textLabel->text();
}
