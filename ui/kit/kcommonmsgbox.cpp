/*
 * Collects a message, a button text and sizes through setters, then turns them into widgets when
 * execBox runs and blocks until the user answers. The setters only store values or set window
 * properties, so they have to be called before execBox; a later setText does not reach the label.
 * The title row and the OK button each report through a slot that emits the box's own signal and
 * then ends the dialog. The first show places the box over its parent's window.
 */
#include "ui/kit/kcommonmsgbox.h"

#include "ui/kit/kcommomheadwidget.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/kliteshadowborder.h"
#include "zeqlite/klitestyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScreen>

KCommonMsgbox::KCommonMsgbox(QWidget *parent)
    : QDialog(parent)
    , style(new KLiteStyle())
    , shadow(new KLiteShadowBorder(this, this, false, KitFigures::shadowWidthPx, nullptr))
{
    shadow->setStyle(style);
}

KCommonMsgbox::~KCommonMsgbox()
{
    // The style belongs to this box. It is taken off the shadow before the delete, so that the
    // shadow is not left with a pointer to a dead object.
    shadow->setStyle(nullptr);
    delete style;
}

void KCommonMsgbox::setBoxType(int type, const QSize &size)
{
    boxType = type;
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(
        QStringLiteral("background-color: %1;").arg(QLatin1String(KitFigures::paperWhite)));
    // Changing window flags hides a window that is already showing, so the type is set before the
    // box is shown.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(size);
    if (type == 1 || type == 2)
        setModal(true);
}

void KCommonMsgbox::setText(const QString &message)
{
    text = message;
}

void KCommonMsgbox::setOkBtn(const QString &textOfButton, const QSize &size)
{
    okText = textOfButton;
    okSize = size;
}

int KCommonMsgbox::execBox()
{
    build();
    return exec();
}

void KCommonMsgbox::build()
{
    QFont normalFont = font();
    normalFont.setPixelSize(KLiteStyle::dpiScaled(14));

    head = new KCommomHeadWidget(this);
    connect(head, SIGNAL(closeBtnClicked()), this, SLOT(onCloseBtnClicked()));

    auto *content = new QWidget(this);
    auto *message = new QLabel(content);
    message->setWordWrap(true);
    message->setText(text);
    message->setFont(normalFont);
    QPalette palette = message->palette();
    // The text colour goes through the palette of the label, which needs no style sheet of its
    // own.
    palette.setColor(QPalette::WindowText, QColor(KitFigures::messageInk));
    message->setPalette(palette);

    auto *buttonRow = new QWidget(content);
    auto *okButton = new KEasyFlatButton(buttonRow);
    okButton->setFont(normalFont);
    okButton->setText(okText);
    okButton->setPrimaryLook();
    okButton->setBorderWidth(KLiteStyle::dpiScaled(1));
    okButton->setRadius(KLiteStyle::dpiScaled(4));
    // Without setOkBtn the button is empty: Qt takes no negative fixed size.
    // The size is the least the button takes: it grows to its text.
    okButton->setMinimumSize(okSize.isValid() ? okSize : QSize(0, 0));
    okButton->setMaximumHeight(okSize.isValid() ? okSize.height() : 0);
    connect(okButton, SIGNAL(clicked()), this, SLOT(onOkBtnClicked()));

    auto *rowLayout = new QHBoxLayout(buttonRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(KLiteStyle::dpiScaled(10));
    rowLayout->addStretch();
    rowLayout->addWidget(okButton, 0, Qt::AlignVCenter);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 24)));
    contentLayout->setSpacing(0);
    contentLayout->addWidget(message);
    contentLayout->addStretch();
    contentLayout->addWidget(buttonRow, 0, Qt::AlignBottom);

    auto *boxLayout = new QVBoxLayout(this);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    boxLayout->addWidget(head);
    boxLayout->addWidget(content);
    // A fixed size is the least the box takes: a longer message or button makes it larger.
    if (minimumSize() != maximumSize())
        return;
    // The wrapped message makes the height depend on the width, so the width is settled first. A
    // box of 300 x 160 whose layout needs at least 280 across stays 300 wide; if the content then
    // needs 190 in height, the box becomes 300 x 190.
    const int width = qMax(this->width(), boxLayout->totalMinimumSize().width());
    const int height = qMax(this->height(),
        boxLayout->hasHeightForWidth() ? boxLayout->totalHeightForWidth(width)
                                       : boxLayout->totalMinimumSize().height());
    setFixedSize(width, height);
}

void KCommonMsgbox::onCloseBtnClicked()
{
    // The signal goes out while the dialog is still open; only then does close end exec with the
    // rejected result.
    emit closeBtnClicked();
    close();
}

void KCommonMsgbox::onOkBtnClicked()
{
    emit okBtnClicked();
    accept();
}

void KCommonMsgbox::showEvent(QShowEvent *event)
{
    // Placed on the first show only, so a box that is hidden and shown again keeps the position it
    // has by then.
    if (!positioned && parentWidget()) {
        positioned = true;
        placeOverParent();
    }
    QDialog::showEvent(event);
}

void KCommonMsgbox::placeOverParent()
{
    const QWidget *parentWindow = parentWidget()->window();
    const QScreen *screen = parentWindow->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QPoint centre = parentWindow->mapToGlobal(QPoint(0, 0))
        + QPoint(parentWindow->width() / 2, parentWindow->height() / 2);
    // Centred on the parent's window, then pushed back inside the screen's available area. On an
    // area from 0 to 1920, a box 400 wide around x 1900 starts at 1700, would end at 2100 and so
    // moves to 1520.
    int x = centre.x() - width() / 2;
    int y = centre.y() - height() / 2;
    if (x + width() > available.x() + available.width())
        x = available.x() + available.width() - width();
    // The left edge is tested after the right one, so a box wider than the area keeps its left
    // side in view. The top edge gets the same preference below.
    if (x < available.x())
        x = available.x();
    if (y + height() > available.y() + available.height())
        y = available.y() + available.height() - height();
    if (y < available.y())
        y = available.y();
    move(x, y);
}
