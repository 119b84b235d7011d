#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainterPath>
#include <QString>
#include <QVariant>

class QPainter;
class QStyleOption;

// The host's drawing helpers: its built-in file-type icons, theme values per class name and
// property (with the caller's default when the theme has none), icon drawing and corner paths.
class KDrawHelper
{
public:
    static const QString Prop_Content;
    static const QString Prop_Shadow;
    static const QString Prop_Text;
    static const QString Prop_Background;
    static const QString Prop_BorderRadius;

    // The host's own icon for a suffix; this host has none, so the icon is empty.
    static QIcon loadFileIconBySuffix(const QString &suffix, bool hover, bool highDpi);
    // The generic icons "msi" (installers) and "other"; empty for any other type name.
    static QIcon loadFileIconByType(const QString &type, bool hover, bool highDpi);

    // The theme of this host is empty until a value is set (tests and the gallery set some).
    static void setThemeValue(
        const QString &className, const QString &property, const QVariant &value);
    static void clearTheme();
    static bool hasThemeClass(const QString &className);
    // The flags choose the host's theme variants; this host has one theme and ignores them.
    static QColor getColorFromTheme(
        const QString &className, const QString &property, const QColor &defaultColour, bool flag);
    static QFont getFontFromTheme(const QString &className, const QString &property,
        const QFont &defaultFont, bool first, bool second, bool third);
    static int getHintFromTheme(const QString &className, const QString &property, int defaultHint);

    // The icon centred in the rectangle, in the mode of the option's state (disabled, pressed,
    // hovered or normal, state Off); the flag and the class text are recorded only.
    static void drawIcon(QPainter *painter, const QRect &rect, const QIcon &icon,
        const QStyleOption *option, bool flag, const QString &className);
    // The rectangle with the chosen corners rounded: top-left 1, top-right 2, bottom-left 4,
    // bottom-right 8.
    static QPainterPath getBoundPath(const QRect &rect, int radius, int corners);
};
