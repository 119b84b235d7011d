/*
 * Two independent notices: one opens a folder or reports in a message box that it is gone, the
 * other places a toast. Both scale their measures by the dpi and take the message of failure or
 * the toast's text as it comes, without keeping any state between calls.
 */
#include "ui/kit/kitnotices.h"

#include "hux/huxsafe.h"
#include "core/uihelpers.h"
#include "ui/kit/kcommonmsgbox.h"
#include "ui/kit/kitfigures.h"
#include "ui/kit/ktoast.h"
#include "zeqlite/klitestyle.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QScreen>

bool openFileLocation(QWidget *parent, const QString &path)
{
    const QFileInfo file(path);
    // For a path that names a folder this is the parent folder, and as isFile() is then false,
    // nothing is asked to be selected.
    const QDir folder = file.absoluteDir();
    if (folder.exists()) {
        hux::ksafe::exploreTo(QDir::toNativeSeparators(folder.absolutePath()), file.isFile());
        return true;
    }
    KCommonMsgbox box(parent);
    box.setBoxType(2, KLiteStyle::dpiScaledSize(380, 174));
    box.setText(QStringLiteral("<span style=\"color:%1;font-size:%2px;\">%3</span>")
                    .arg(QLatin1String(KitFigures::messageInk))
                    .arg(KLiteStyle::dpiScaled(14))
                    .arg(QCoreApplication::translate(
                        "KCommonMsgbox", "The folder does not exist or has been deleted.")));
    box.setOkBtn(
        QCoreApplication::translate("KCommonMsgbox", "Ok"), KLiteStyle::dpiScaledSize(60, 30));
    box.execBox();
    return false;
}

void showToast(int kind, const QString &text, int x, int y)
{
    auto *toast = new KToast(nullptr, text, kind);
    // Shown before it is placed, as the lines below read the width and size it has by then.
    toast->show();
    raiseWindow(toast);

    const QWidget *active = QApplication::activeWindow();
    const QPoint anchor = active ? active->geometry().center() : QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    // Without a screen at the anchor the toast stays visible where show() put it.
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Zero must stay zero here, since it marks the vertical middle further down. On a screen whose
    // top is at 1080, a y of 20 becomes 1100.
    if (y != 0)
        y += area.y();
    // On a screen that starts at 1920 and is 1920 wide, a toast of 300 goes to 1920 + 810 = 2730.
    // Any other x is used as a desktop coordinate, without the screen's left edge added.
    if (x == 0)
        x = area.x() + (area.width() - toast->width()) / 2;
    if (y == 0)
        y = int(area.y() + area.height() / 2 + KLiteStyle::dpiScaled(5.0));
    // Kept whole on the screen, however near its edge the caller placed it.
    toast->move(keepOnScreens(QRect(QPoint(x, y), toast->size())));
}
