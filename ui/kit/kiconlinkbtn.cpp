#include "ui/kit/kiconlinkbtn.h"

#include <QPainter>

namespace {

const QString kitFontFamily = QStringLiteral("Microsoft YaHei UI");

} // namespace

KIconLinkBtn::KIconLinkBtn(QWidget *parent)
    : QAbstractButton(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover);
}

void KIconLinkBtn::setTextColor(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    stateColors.setText(normal, hover, pressed, disabled);
    update();
}

void KIconLinkBtn::setBackgroundColor(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    stateColors.setBackground(normal, hover, pressed, disabled);
    update();
}

void KIconLinkBtn::setRadius(int value)
{
    radius = value;
}

void KIconLinkBtn::setIconMargin(int margin)
{
    iconMargin = margin;
}

void KIconLinkBtn::setIconSpacing(int spacing)
{
    iconSpacing = spacing;
}

QSize KIconLinkBtn::sizeHint() const
{
    int width = fontMetrics().horizontalAdvance(text());
    if (!icon().isNull())
        width += iconMargin + iconSize().width() + iconSpacing;
    return QSize(width, -1);
}

void KIconLinkBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect textRect = rect();
    QRect iconRect;
    if (!icon().isNull()) {
        QRect work = rect();
        work.setLeft(work.left() + iconMargin);
        const QRect column(work.left(), work.top(), iconSize().width(), work.height());
        iconRect = QRect(QPoint(), iconSize());
        iconRect.moveCenter(column.center());
        work.setLeft(column.right() + 1 + iconSpacing);
        textRect = work;
    }

    const KButtonStateColors::Entry entry = stateColors.entry(KButtonStateColors::stateOf(this));
    if (entry.background.isValid()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, radius != 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.background);
        painter.drawRoundedRect(rect(), radius, radius);
        painter.restore();
    }

    if (!textRect.isNull() && !text().isEmpty()) {
        QFont textFont = font();
        textFont.setFamily(kitFontFamily);
        painter.setFont(textFont);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(entry.text.isValid() ? entry.text : QColor(Qt::white));
        const int alignment
            = icon().isNull() ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
        painter.drawText(textRect, alignment, text());
    }

    if (!iconRect.isNull() && !icon().isNull()) {
        QIcon::Mode mode = KButtonStateColors::iconModeOf(this);
        if (mode != QIcon::Disabled && icon().availableSizes(mode, QIcon::Off).isEmpty())
            mode = QIcon::Normal;
        icon().paint(&painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
    }
}
