/*
 * Draws a set of interface widgets in fixed states and writes the pictures as PNG files into one
 * folder. renderAll() runs the group methods in turn; they build and configure widgets, and most
 * pictures pass through save(), which renders onto transparency and hands the image to
 * saveImage(). There a picture ends either as a name in the list of written files or as a message
 * in the list of problems, and a problem does not stop the rest. Widgets whose call blocks until
 * they close are captured through whenExposed(), which has to be set up before that call. A
 * QApplication must exist first.
 */
#include "kitgallery.h"

#include "core/uihelpers.h"
#include "ui/kit/kactionwidget.h"
#include "ui/kit/kcheckactionwidget.h"
#include "ui/kit/kcheckboxbtn.h"
#include "ui/kit/kcommonmsgbox.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/keasyuiheadwidget.h"
#include "ui/kit/kextendbackgroundwidget.h"
#include "ui/kit/kfitclicklistwidget.h"
#include "ui/kit/kiconlinkbtn.h"
#include "ui/kit/kitfigures.h"
#include "ui/kit/kprocessline.h"
#include "ui/kit/kprogressring.h"
#include "ui/kit/kscrollbarstyle.h"
#include "ui/kit/kshareloadingwidget.h"
#include "ui/kit/ksharemenu.h"
#include "ui/kit/kshareshadowborder.h"
#include "ui/kit/ktoast.h"
#include "zeqlite/klitestyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWidgetAction>
#include <QWindow>

#include <functional>

namespace {

using S = KLiteStyle;

const QString blue = QLatin1String(KitFigures::linkBlue);
const QString hoverBlue = QLatin1String(KitFigures::hoverBlue);
const QString pressedBlue = QLatin1String(KitFigures::pressedBlue);
const QString disabledGrey = QLatin1String(KitFigures::disabledGrey);
const int pollMs = 10;

// State 1 is hover, 2 is pressed, 3 is disabled, and 0 matches none of the tests and gives the
// normal look. Hover is simulated by setting the attribute that underMouse() reads, so the real
// pointer plays no part. All three properties are written on each call, so the states exclude one
// another.
void putInState(QAbstractButton &button, int state)
{
    button.setAttribute(Qt::WA_UnderMouse, state == 1);
    button.setDown(state == 2);
    button.setEnabled(state != 3);
}

QIcon checkIcon(bool checked)
{
    const int side = S::dpiScaled(16);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(QColor(checked ? blue : QLatin1String(KitFigures::captionGrey)), S::dpiScaled(1.0)));
    painter.setBrush(checked ? QColor(blue) : QColor(Qt::white));
    // The inset of 1.5 keeps the outline inside the pixmap: with a side of 16 the box runs from
    // 1.5 to 14.5.
    painter.drawRoundedRect(QRectF(1.5, 1.5, side - 3, side - 3), 2, 2);
    if (checked) {
        painter.setPen(QPen(Qt::white, S::dpiScaled(1.6)));
        // The tick is given as fractions of the side so that it scales with the icon. With a side
        // of 16 it goes from about (4.3, 8.3) down to (7.0, 10.9) and up to (11.8, 5.4).
        painter.drawPolyline(QPolygonF({ QPointF(side * 0.27, side * 0.52),
            QPointF(side * 0.44, side * 0.68), QPointF(side * 0.74, side * 0.34) }));
    }
    return QIcon(pixmap);
}

// Without a window manager the X server refuses focus to a window not yet mapped.
void quietShow(QWidget &window)
{
    // Showing the window is when this attribute is read, so the call has to come before show() or
    // the call that opens the box.
    window.setAttribute(Qt::WA_ShowWithoutActivating);
}

// Runs the action once the window is on the screen, from within its own event loop; a window
// closed before it was mapped leaves a focus request to a window that is gone.
void whenExposed(QWidget &window, const std::function<void()> &action)
{
    // The timer is a child of the window and is destroyed with it, so it cannot fire on a window
    // that no longer exists.
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [poll, &window, action] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        // The timer stops before the action runs, so the action happens once even if it lets
        // events through. Deletion is put off because this code is running inside the timer's own
        // signal.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(pollMs);
}

// Nothing painted: every pixel fully transparent.
bool isBlank(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0)
                return false;
    // Reached only when no pixel has any alpha; a single faint pixel is enough to count as
    // painted.
    return true;
}

} // namespace

// The folder is not created here. If it is missing, saving fails and the pictures are listed as
// not written.
KitGallery::KitGallery(const QDir &out)
    : folder(out)
{ }

QStringList KitGallery::problems() const
{
    return problemList;
}

// Bare file names, without the folder, in the order they were saved.
QStringList KitGallery::written() const
{
    return files;
}

// All groups run even after a problem, and the result is true only if none was recorded. The lists
// are not cleared here, so a second call would still count the problems of the first.
bool KitGallery::renderAll()
{
    buttons();
    frames();
    messageBox();
    menuAndList();
    progress();
    toasts();
    return problemList.isEmpty();
}

void KitGallery::save(QWidget &widget, const QString &className, const QString &state, bool blank)
{
    // Only what the widget paints, over transparency.
    QImage image(widget.size() * widget.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // The image has device pixels, while painting uses widget units. At a ratio of 1.5 a widget of
    // 100 by 40 gets an image of 150 by 60, and this setting makes the drawing fill it.
    image.setDevicePixelRatio(widget.devicePixelRatioF());
    image.fill(Qt::transparent);
    // The flags leave out DrawWindowBackground. With it the window background would be filled in,
    // and a widget that paints nothing could no longer be told apart by isBlank().
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    saveImage(image, className, state, blank);
}

// Records exactly one outcome per call, either a written name or a problem. A true blank flag
// permits a fully transparent picture but does not demand one. Class "KProgressRing" with state
// "-1" gives "KProgressRing--1.png".
void KitGallery::saveImage(
    const QImage &image, const QString &className, const QString &state, bool blank)
{
    const QString name = className + QLatin1Char('-') + state + QStringLiteral(".png");
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        problemList.append(name + QStringLiteral(": no picture"));
        return;
    }
    if (!blank && isBlank(image)) {
        problemList.append(name + QStringLiteral(": empty picture"));
        return;
    }
    if (!image.save(folder.filePath(name), "PNG")) {
        problemList.append(name + QStringLiteral(": not written"));
        return;
    }
    files.append(name);
}

// Widgets are created afresh for each state, so nothing carries over from one picture to the next.
// They are never shown, since render() also works on hidden widgets.
void KitGallery::buttons()
{
    const QIcon linkIcon = makeSvgIcon(QStringLiteral("res:/res/kshare19/svg/16x16/logo.svg"));
    for (int state = 0; state <= 3; ++state) {
        const QString stateName = QString::number(state);

        KIconLinkBtn link;
        link.setText(QStringLiteral("Copy link"));
        link.setIcon(linkIcon);
        link.setIconSize(S::dpiScaledSize(16, 16));
        link.setIconMargin(S::dpiScaled(8));
        link.setIconSpacing(S::dpiScaled(6));
        link.setRadius(S::dpiScaled(4));
        link.setTextColor(QColor(blue), QColor(hoverBlue), QColor(pressedBlue), QColor(0xB2B2B2));
        link.setBackgroundColor(QColor(Qt::white), QColor(0xF0F5FE), QColor(0xE1EAFB));
        link.resize(S::dpiScaledSize(120, 32));
        // The state goes in after the other settings and just before the picture is taken.
        putInState(link, state);
        save(link, QStringLiteral("KIconLinkBtn"), stateName);

        KEasyFlatButton flat;
        flat.setText(QStringLiteral("Share"));
        flat.setIcon(linkIcon);
        flat.setIconSize(S::dpiScaledSize(16, 16));
        flat.setRightIcon(
            makeSvgIcon(QStringLiteral("res:/res/kshare19/svg/24x24/back_normal.svg")));
        flat.setRightIconSize(S::dpiScaledSize(12, 12));
        flat.setRightIconSpacing(S::dpiScaled(4));
        flat.setRadius(S::dpiScaled(4));
        flat.setBorderType(KEasyFlatButton::RoundedFrame);
        flat.setBorderColor(
            QColor(blue), QColor(hoverBlue), QColor(pressedBlue), QColor(disabledGrey));
        flat.setBackgroundColor(
            QColor(Qt::white), QColor(0xF0F5FE), QColor(0xE1EAFB), QColor(0xF7F7F7));
        flat.setTextColor(QColor(blue), QColor(hoverBlue), QColor(pressedBlue), QColor(0xB2B2B2));
        flat.resize(S::dpiScaledSize(120, 32));
        putInState(flat, state);
        save(flat, QStringLiteral("KEasyFlatButton"), stateName);

        const QSize iconSize = S::dpiScaledSize(24, 24);
        KEasyFlatIconButton iconButton;
        iconButton.setIcons(
            svgPixmap(QStringLiteral("res:/res/kshare19/svg/24x24/back_normal.svg"), iconSize),
            svgPixmap(QStringLiteral("res:/res/kshare19/svg/24x24/back_hover.svg"), iconSize),
            svgPixmap(QStringLiteral("res:/res/kshare19/svg/24x24/back_normal.svg"), iconSize));
        iconButton.resize(iconSize);
        putInState(iconButton, state);
        save(iconButton, QStringLiteral("KEasyFlatIconButton"), stateName);
    }

    for (const bool checked : { false, true }) {
        KCheckBoxBtn box;
        box.setText(QStringLiteral("Allow download"));
        box.setIconSize(S::dpiScaledSize(16, 16));
        box.setIconSpacing(S::dpiScaled(6));
        box.setTextColor(QColor(0x36425A));
        box.setIcons(checkIcon(false), checkIcon(true));
        box.setChecked(checked);
        box.resize(S::dpiScaledSize(140, 24));
        save(box, QStringLiteral("KCheckBoxBtn"),
            checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    }
}

void KitGallery::frames()
{
    KEasyUiHeadWidget head;
    head.setTitle(QStringLiteral("Share"));
    head.setBackBtnVisible(true);
    head.resize(S::dpiScaled(480), head.height());
    quietShow(head);
    head.show();
    // The size is set again because showing the window may have changed it; the picture should
    // have the scaled width of 480.
    head.resize(S::dpiScaled(480), head.height());
    save(head, QStringLiteral("KEasyUiHeadWidget"), QStringLiteral("back"));
    head.close();

    // Declared before the shadow, which gets a pointer to it, so the host is destroyed last.
    QWidget host;
    host.resize(S::dpiScaledSize(240, 140));
    const int width = S::dpiScaled(10);
    KShareShadowBorder shadow(nullptr, &host, false, width);
    // The shadow needs a band of the given width on each side of the host. At a scale of 1 that is
    // 240 + 2 * 10 by 140 + 2 * 10, or 260 by 160.
    shadow.resize(host.size() + QSize(2 * width, 2 * width));
    KStyleOptionShadowBorder values;
    values.frame = true;
    shadow.setOptionValues(values);
    save(shadow, QStringLiteral("KShareShadowBorder"), QStringLiteral("frame"));
    // The same widget serves for the second picture, so the plain frame is switched off before the
    // split one is turned on, and the values are handed over again.
    values.frame = false;
    values.splitFrame = true;
    values.splitHeight = S::dpiScaled(48);
    shadow.setOptionValues(values);
    save(shadow, QStringLiteral("KShareShadowBorder"), QStringLiteral("split"));

    KExtendBackGroundWidget panel;
    panel.resize(S::dpiScaledSize(240, 80));
    save(panel, QStringLiteral("KExtendBackGroundWidget"), QStringLiteral("default"));

    KShareLoadingWidget loading;
    loading.resize(S::dpiScaledSize(240, 140));
    quietShow(loading);
    loading.show();
    save(loading, QStringLiteral("KShareLoadingWidget"), QStringLiteral("default"));
    loading.close();
}

void KitGallery::messageBox()
{
    KCommonMsgbox box;
    box.setBoxType(2, S::dpiScaledSize(380, 174));
    quietShow(box);
    // The first arg() fills %1 with the font size and the second fills %2 with the text; at a
    // scale of 1 the style reads "font-size:14px".
    box.setText(QStringLiteral("<span style=\"color:#616265;font-size:%1px;\">%2</span>")
                    .arg(S::dpiScaled(14))
                    .arg(QStringLiteral("The folder does not exist or has been deleted.")));
    box.setOkBtn(QStringLiteral("Ok"), S::dpiScaledSize(60, 30));
    // Must be set up before execBox(), which holds this method until the box is closed. Accepting
    // the box after the picture is what lets it return; the captured reference stays valid because
    // the box lives until then.
    whenExposed(box, [this, &box] {
        save(box, QStringLiteral("KCommonMsgbox"), QStringLiteral("default"));
        box.accept();
    });
    box.execBox();
}

void KitGallery::menuAndList()
{
    KShareMenu menu;
    const QStringList rows = { QStringLiteral("Anyone with the link"),
        QStringLiteral("Company members"), QStringLiteral("Chosen contacts") };
    for (int row = 0; row < rows.size(); ++row) {
        auto *check = new KCheckActionWidget(&menu);
        check->setText(rows.at(row));
        check->setCheckIcons(QIcon(), checkIcon(true));
        check->setChecked(row == 0);
        auto *action = new QWidgetAction(&menu);
        // The action takes ownership of the widget, and the action itself belongs to the menu, so
        // the rows go away with the menu.
        action->setDefaultWidget(check);
        menu.addAction(action);
    }
    menu.addSeparatorAction();
    auto *plain = new KActionWidget(&menu);
    plain->setText(QStringLiteral("Close the link"));
    plain->setTextColor(QColor(0xE0312E));
    auto *closeAction = new QWidgetAction(&menu);
    closeAction->setDefaultWidget(plain);
    menu.addAction(closeAction);
    // The height is asked for after the last row is added, so that it covers them all.
    menu.resize(S::dpiScaled(200), menu.sizeHint().height());
    // Works as in messageBox(): set up before the blocking call, with hide() ending it once the
    // picture is taken.
    whenExposed(menu, [this, &menu] {
        save(menu, QStringLiteral("KShareMenu"), QStringLiteral("rows"));
        menu.hide();
    });
    menu.execAt(QPoint(100, 100));

    KFitClickListWidget list;
    KScrollBarStyle style(nullptr, 6);
    list.verticalScrollBar()->setStyle(&style);
    list.setFrameShape(QFrame::NoFrame);
    for (int row = 1; row <= 30; ++row)
        list.addItem(QStringLiteral("Member %1").arg(row));
    list.resize(S::dpiScaledSize(200, 160));
    quietShow(list);
    list.show();
    // The scroll bar gets its range from the item layout, which may otherwise wait for the event
    // loop. Forcing it here makes maximum() below meaningful.
    list.doItemsLayout();
    // Places the slider a third of the way down; a maximum of 24, for example, gives 8.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 3);
    save(list, QStringLiteral("KFitClickListWidget"), QStringLiteral("scrollbar"));
    list.close();
}

void KitGallery::progress()
{
    // The value -1 stands for a widget whose setValue() was never called, and only there may the
    // picture be blank. At 0 something must still be painted, or a problem is recorded.
    for (const int value : { -1, 0, 50, 100 }) {
        const QString state = QString::number(value);
        KProcessLine line;
        line.resize(S::dpiScaledSize(100, 4));
        if (value >= 0)
            line.setValue(value);
        save(line, QStringLiteral("KProcessLine"), state, value < 0);

        KProgressRing ring;
        ring.resize(S::dpiScaledSize(48, 48));
        if (value >= 0)
            ring.setValue(value);
        save(ring, QStringLiteral("KProgressRing"), state, value < 0);
    }
    KProcessLine narrow;
    narrow.resize(S::dpiScaled(99), S::dpiScaled(4));
    narrow.setValue(1);
    // The state text keeps this file, "KProcessLine-99wide-1.png", apart from those of the loop
    // above.
    save(narrow, QStringLiteral("KProcessLine"), QStringLiteral("99wide-1"));
}

void KitGallery::toasts()
{
    const QStringList texts = { QStringLiteral("The link was copied"),
        QStringLiteral("Network error, please try again"), QStringLiteral("Saved") };
    // The position in the list is also the toast type, so reordering the texts changes which type
    // each is shown with.
    for (int type = 0; type < texts.size(); ++type) {
        auto *toast = new KToast(nullptr, texts.at(type), type);
        quietShow(*toast);
        toast->show();
        // Set after show() so that this value replaces any opacity applied while showing.
        toast->setWindowOpacity(1.0);
        // The card with its drop shadow, as the screen shows it.
        saveImage(toast->grab().toImage(), QStringLiteral("KToast"), QString::number(type), false);
        delete toast;
    }
}
