/*
 * Holds the window and head bar of a contact picker, while a subclass supplies the web area and
 * its page. The constructor only stores the names; the first setVisible(true) runs buildUi, which
 * has to wait until then because it calls pure virtual methods of the subclass. Clicks in the head
 * leave as the dialog's own signals, and nothing here closes or hides the window in answer.
 */
#include "share19/kshare19pickerdlg.h"

#include "core/uihelpers.h"
#include "hux/kcmc.h"
#include "ui/kit/keasyuiheadwidget.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/kliteshadowborder.h"
#include "zeqlite/klitestyle.h"

#include <QIcon>
#include <QVBoxLayout>

namespace { } // namespace

KShare19PickerDlg::KShare19PickerDlg(QWidget *parent, const QString &name, const QString &title)
    : KEasyUiDragTitleDlg(parent)
    , name(name)
    , title(title)
{ }

KShare19PickerDlg::~KShare19PickerDlg()
{
    // The style is detached before it is deleted, so that the shadow border keeps no pointer to a
    // freed object. Both are null if the dialog was never shown.
    if (shadow)
        shadow->setStyle(nullptr);
    delete style;
}

QSize KShare19PickerDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(624, 480);
}

void KShare19PickerDlg::setBackBtnVisible(bool visible)
{
    // Stored as well as applied, since the head does not exist before the first show; buildUi
    // hands it over then.
    backBtnVisible = visible;
    if (head)
        head->setBackBtnVisible(visible);
}

void KShare19PickerDlg::placeOver(const QRect &reference)
{
    const QSize size = sizeHint();
    // At scale 1 a reference at x 100 with width 1000 gives a left edge of 100 + 500 - 312 = 288.
    const QPoint topLeft(reference.x() + reference.width() / 2 - size.width() / 2, reference.y());
    move(keepOnScreens(QRect(topLeft, size)));
}

void KShare19PickerDlg::setVisible(bool visible)
{
    if (visible && !uiBuilt)
        buildUi();
    KEasyUiDragTitleDlg::setVisible(visible);
}

void KShare19PickerDlg::buildUi()
{
    uiBuilt = true;
    shadow = new KLiteShadowBorder(
        this, this, false, KLiteStyle::dpiScaled(KitFigures::shadowWidthPx));
    style = new KLiteStyle;
    shadow->setStyle(style);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Closing deletes the dialog, so a plain pointer held elsewhere dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(title);
    setWindowIcon(QIcon(hux::kcmc::support(QStringLiteral("UseResourcePDFOnly"))
            ? QStringLiteral(":/icons/pdf_format.ico")
            : QStringLiteral(":/icons/orvix_logo.ico")));
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(name);
    // The selector matches the object name set above, which keeps the background off the child
    // widgets.
    setStyleSheet(QStringLiteral("#%1 {background-color: %2;}")
                      .arg(name, QLatin1String(KitFigures::paperWhite)));
    setFixedSize(sizeHint());

    head = new KEasyUiHeadWidget(this);
    head->setTitle(title);
    head->setBackBtnVisible(backBtnVisible);
    connect(head, &KEasyUiHeadWidget::closeBtnClicked, this, &KShare19PickerDlg::closeBtnClicked);
    connect(head, &KEasyUiHeadWidget::backBtnClicked, this, &KShare19PickerDlg::backBtnClicked);
    connect(
        head, &KEasyUiHeadWidget::feedBackBtnClicked, this, &KShare19PickerDlg::feedBackBtnClicked);

    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(createWebWidget());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(head, 0, Qt::AlignTop);
    layout->addWidget(content, 1);
    loadWebPage();
}
