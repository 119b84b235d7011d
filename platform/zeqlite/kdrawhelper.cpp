/*
 * Looks up theme values in a process-wide table and does the drawing work for icons and rounded
 * rectangles. The theme getters share one lookup and fall back to the caller's default when the
 * value is missing or of an unsuitable type. The table has no lock, so setting and reading it
 * belong on one thread.
 */
#include "zeqlite/kdrawhelper.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

QHash<QString, QHash<QString, QVariant>> &theme()
{
    static QHash<QString, QHash<QString, QVariant>> values;
    return values;
}

QVariant themeValue(const QString &className, const QString &property)
{
    // value() returns an empty result for a missing class without inserting it, so a lookup never
    // makes hasThemeClass() true.
    return theme().value(className).value(property);
}

} // namespace

const QString KDrawHelper::Prop_Content = QStringLiteral("content");
const QString KDrawHelper::Prop_Shadow = QStringLiteral("shadow");
const QString KDrawHelper::Prop_Text = QStringLiteral("text");
const QString KDrawHelper::Prop_Background = QStringLiteral("background");
const QString KDrawHelper::Prop_BorderRadius = QStringLiteral("border-radius");

QIcon KDrawHelper::loadFileIconBySuffix(const QString &suffix, bool hover, bool highDpi)
{
    Q_UNUSED(suffix)
    Q_UNUSED(hover)
    Q_UNUSED(highDpi)
    return QIcon();
}

// The style belongs to QApplication, so with no application object, or one without widgets, every
// type gives an empty icon.
QIcon KDrawHelper::loadFileIconByType(const QString &type, bool hover, bool highDpi)
{
    Q_UNUSED(hover)
    Q_UNUSED(highDpi)
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QIcon();
    if (type == QLatin1String("msi"))
        return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    if (type == QLatin1String("other"))
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return QIcon();
}

void KDrawHelper::setThemeValue(
    const QString &className, const QString &property, const QVariant &value)
{
    // The first value set for a class also creates the class entry that hasThemeClass() looks for.
    theme()[className][property] = value;
}

void KDrawHelper::clearTheme()
{
    theme().clear();
}

bool KDrawHelper::hasThemeClass(const QString &className)
{
    return theme().contains(className);
}

QColor KDrawHelper::getColorFromTheme(
    const QString &className, const QString &property, const QColor &defaultColour, bool flag)
{
    Q_UNUSED(flag)
    const QVariant value = themeValue(className, property);
    // A text value such as "#ff0000" converts as well; a text that names no colour converts to an
    // invalid colour, and the default is used.
    return value.canConvert<QColor>() && value.value<QColor>().isValid() ? value.value<QColor>()
                                                                         : defaultColour;
}

QFont KDrawHelper::getFontFromTheme(const QString &className, const QString &property,
    const QFont &defaultFont, bool first, bool second, bool third)
{
    Q_UNUSED(first)
    Q_UNUSED(second)
    Q_UNUSED(third)
    const QVariant value = themeValue(className, property);
    // Stricter than the colour lookup: only a value stored as a QFont is taken, not a text that
    // could be converted to one.
    return value.type() == QVariant::Font ? value.value<QFont>() : defaultFont;
}

int KDrawHelper::getHintFromTheme(
    const QString &className, const QString &property, int defaultHint)
{
    bool ok = false;
    // A missing value fails the conversion too, so ok tells a stored 0 from no value.
    const int hint = themeValue(className, property).toInt(&ok);
    return ok ? hint : defaultHint;
}

void KDrawHelper::drawIcon(QPainter *painter, const QRect &rect, const QIcon &icon,
    const QStyleOption *option, bool flag, const QString &className)
{
    Q_UNUSED(flag)
    Q_UNUSED(className)
    QIcon::Mode mode = QIcon::Normal;
    // The order sets the priority: a disabled item stays disabled even while pressed or hovered,
    // and pressed wins over hovered. Without an option the mode is normal.
    if (option && !(option->state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (option && (option->state & QStyle::State_Sunken))
        mode = QIcon::Selected;
    else if (option && (option->state & QStyle::State_MouseOver))
        mode = QIcon::Active;
    icon.paint(painter, rect, Qt::AlignCenter, mode, QIcon::Off);
}

QPainterPath KDrawHelper::getBoundPath(const QRect &rect, int radius, int corners)
{
    // QRectF's right() and bottom() are left plus width and top plus height, without QRect's minus
    // one, so the path spans the full rectangle.
    const QRectF r(rect);
    // Limits the radius to half the shorter side so that neighbouring arcs cannot overlap. For a
    // 100 by 20 rectangle and radius 15 the radius becomes 10 and the arc box d is 20.
    const qreal d = 2.0 * qMin<qreal>(radius, qMin(r.width(), r.height()) / 2.0);
    QPainterPath path;
    // The outline runs clockwise from the left end of the top edge. Qt counts angles
    // counter-clockwise, hence the sweeps of -90.
    if (corners & 1) {
        path.moveTo(r.left(), r.top() + d / 2);
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.moveTo(r.topLeft());
    }
    // arcTo() first draws a line from the current point to the start of the arc, which supplies
    // the straight edge between corners.
    if (corners & 2)
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    else
        path.lineTo(r.topRight());
    // Bit 8 comes before bit 4 because the clockwise path reaches the bottom-right corner first.
    if (corners & 8)
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    else
        path.lineTo(r.bottomRight());
    if (corners & 4)
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    else
        path.lineTo(r.bottomLeft());
    // Draws the left edge back to the starting point.
    path.closeSubpath();
    return path;
}
