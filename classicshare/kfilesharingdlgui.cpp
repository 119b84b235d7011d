/*
 * Builds the share dialog's whole widget tree in code, then sizes it and fills in its texts. The
 * link page, the settings page and the loading page share one stack, while the title bar, tip bar,
 * code bubble and upload mask are direct children of the dialog, placed by absolute geometry and
 * stacked by raise order. Building comes first, because sizing and text setting dereference the
 * members it fills. Sizing takes a scale function and writes design numbers passed through it, so
 * it can run again with another scale without the factors multiplying up.
 */
#include "classicshare/kfilesharingdlgui.h"

#include "ui/kit/kcheckboxbtn.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kiconlinkbtn.h"
#include "ui/kit/kitfigures.h"
#include "ui/kit/kprogressring.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands back the same pointer with its own type, so that creating, naming
// and assigning fit in one expression. It works for layouts as well as widgets, since both are
// QObjects. The names matter beyond debugging: the # selectors in the style sheets below match on
// them. Ownership is untouched; the parent comes from the constructor or from a later addWidget or
// addLayout.
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *label(QWidget *parent, const char *name)
{
    return named(new QLabel(parent), name);
}

KIconLinkBtn *linkButton(QWidget *parent, const char *name)
{
    return named(new KIconLinkBtn(parent), name);
}

// Sets only the sides given as zero or more. With a scale of 1.5, the arguments 32, 42, 0, -1 give
// 48, 63 and 0, and the bottom margin stays as it was, unscaled. The kept side is written back as
// a fixed number, so a later call reads that same number again. The layout must not be null.
void setMargins(
    QLayout *layout, const std::function<int(int)> &scale, int left, int top, int right, int bottom)
{
    // -1 keeps the layout's default for that side.
    const QMargins current = layout->contentsMargins();
    layout->setContentsMargins(left < 0 ? current.left() : scale(left),
        top < 0 ? current.top() : scale(top), right < 0 ? current.right() : scale(right),
        bottom < 0 ? current.bottom() : scale(bottom));
}

QRect rect(const std::function<int(int)> &scale, int x, int y, int w, int h)
{
    return QRect(scale(x), scale(y), scale(w), scale(h));
}

QSize size(const std::function<int(int)> &scale, int w, int h)
{
    return QSize(scale(w), scale(h));
}

// Passing the same size twice fixes the widget at that size. Passing a larger maximum lets its
// layout stretch it between the two.
void setMinMax(QWidget *widget, const QSize &minimum, const QSize &maximum)
{
    widget->setMinimumSize(minimum);
    widget->setMaximumSize(maximum);
}

} // namespace

// Call this before any other method here, and once per dialog, since each call would create a
// second set of children. It ends with a pass at design size, the texts and the first page, so the
// dialog is complete even before a real scale is applied.
void KFileSharingDlgUi::setupUi(QDialog *dialog)
{
    // A name the caller has already set is kept. The name must be settled before the next
    // statement, which puts it into the style sheet's selector; renaming the dialog afterwards
    // would stop the rule from matching.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("KFileSharingDlgUi"));
    // The selector limits the background to the dialog itself. A bare background rule would also
    // reach its child widgets.
    dialog->setStyleSheet(QStringLiteral("QDialog#%1 { background-color: %2; }")
                              .arg(dialog->objectName(), QLatin1String(KitFigures::paperWhite)));
    dialog->setAutoFillBackground(true);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(palette);

    // The stack is not in a layout of the dialog, so its place comes only from the geometry set in
    // applySizes. The order of the addWidget calls below fixes the page numbers: 0 is the link
    // page, 1 the settings page, 2 the loading page.
    stackedWidget = named(new QStackedWidget(dialog), "stackedWidget");

    // Created without a parent; the stack becomes its parent, and so its owner, when the finished
    // page is added.
    indexPage = named(new QWidget, "indexPage");
    horizontalLayout_2 = named(new QHBoxLayout(indexPage), "horizontalLayout_2");
    bodyLeft = named(new QVBoxLayout, "bodyLeft");

    fileInfoLayout = named(new QHBoxLayout, "fileInfoLayout");
    fileIcon = label(indexPage, "fileIcon");
    fileInfoRight = named(new QVBoxLayout, "fileInfoRight");
    fileName = label(indexPage, "fileName");
    fileModify = label(indexPage, "fileModify");
    fileModify->setStyleSheet(
        QStringLiteral("color: %1;").arg(QLatin1String(KitFigures::hintGrey)));
    fileInfoRight->addWidget(fileName);
    fileInfoRight->addWidget(fileModify);
    fileInfoLayout->addWidget(fileIcon);
    fileInfoLayout->addLayout(fileInfoRight);
    bodyLeft->addLayout(fileInfoLayout);

    urlLayout = named(new QVBoxLayout, "urlLayout");
    urlWidget = named(new QWidget(indexPage), "urlWidget");
    horizontalLayout_8 = named(new QHBoxLayout(urlWidget), "horizontalLayout_8");
    fileUrlWidget = named(new QWidget(urlWidget), "fileUrlWidget");
    // The # selector keeps the border on the frame alone, so the address label inside does not
    // draw one of its own.
    fileUrlWidget->setStyleSheet(
        QStringLiteral("#fileUrlWidget { border: 1px solid %1; border-radius: 4px; }")
            .arg(QLatin1String(KitFigures::borderGrey)));
    auto *fileUrlLayout = new QHBoxLayout(fileUrlWidget);
    fileUrl = label(fileUrlWidget, "fileUrl");
    // Changing a copy of the label's present font keeps its family and weight. Point sizes set
    // here are not touched by applySizes.
    QFont urlFont = fileUrl->font();
    urlFont.setPointSize(13);
    fileUrl->setFont(urlFont);
    fileUrlLayout->addWidget(fileUrl);
    copyBtn = linkButton(urlWidget, "copyBtn");
    QFont copyFont = copyBtn->font();
    copyFont.setPointSize(10);
    copyBtn->setFont(copyFont);
    horizontalLayout_8->addWidget(fileUrlWidget);
    horizontalLayout_8->addWidget(copyBtn);
    urlLayout->addWidget(urlWidget);
    descriptionWidget = named(new QWidget(indexPage), "descriptionWidget");
    auto *descriptionLayout = new QHBoxLayout(descriptionWidget);
    urlDescription = label(descriptionWidget, "urlDescription");
    urlDescRetry = label(descriptionWidget, "urlDescRetry");
    urlDescription->setStyleSheet(
        QStringLiteral("color: %1;").arg(QLatin1String(KitFigures::hintGrey)));
    urlDescRetry->setStyleSheet(
        QStringLiteral("color: %1;").arg(QLatin1String(KitFigures::hintGrey)));
    descriptionLayout->addWidget(urlDescription);
    descriptionLayout->addWidget(urlDescRetry);
    // The stretch takes the spare width, so the two description labels stay together at the left.
    descriptionLayout->addStretch();
    urlLayout->addWidget(descriptionWidget);
    bodyLeft->addLayout(urlLayout);

    accessLayout = named(new QVBoxLayout, "accessLayout");
    moreTipWidget = named(new QWidget(indexPage), "moreTipWidget");
    accessLayout->addWidget(moreTipWidget);
    accessbottomLayout = named(new QHBoxLayout, "accessbottomLayout");
    accessEditLayout = named(new QHBoxLayout, "accessEditLayout");
    accessCheckBox = named(new KCheckBoxBtn(indexPage), "accessCheckBox");
    enEditable = label(indexPage, "enEditable");
    accessEditLayout->addWidget(accessCheckBox);
    accessEditLayout->addWidget(enEditable);
    accessbottomLayout->addLayout(accessEditLayout);
    // Takes the spare width of the row and so pushes the three links to its right end. The layout
    // owns the item once it is added.
    accessSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    accessbottomLayout->addItem(accessSpacer);
    accessMoreLayout = named(new QHBoxLayout, "accessMoreLayout");
    passwordLink = linkButton(indexPage, "passwordLink");
    resetLink = linkButton(indexPage, "resetLink");
    moreLink = linkButton(indexPage, "moreLink");
    accessMoreLayout->addWidget(passwordLink);
    accessMoreLayout->addWidget(resetLink);
    accessMoreLayout->addWidget(moreLink);
    accessbottomLayout->addLayout(accessMoreLayout);
    accessLayout->addLayout(accessbottomLayout);
    bodyLeft->addLayout(accessLayout);
    horizontalLayout_2->addLayout(bodyLeft);

    separatorWidget = named(new QWidget(indexPage), "separatorWidget");
    auto *separatorLayout = new QVBoxLayout(separatorWidget);
    separatorLayout->setContentsMargins(0, 0, 0, 0);
    separator = named(new QWidget(separatorWidget), "separator");
    separator->setStyleSheet(QStringLiteral("background-color: rgb(238, 238, 238);"));
    // Makes the plain widget paint the background that its style sheet names.
    separator->setAttribute(Qt::WA_StyledBackground);
    separatorLayout->addWidget(separator, 0, Qt::AlignVCenter);
    horizontalLayout_2->addWidget(separatorWidget);

    bodyRightWidget = named(new QWidget(indexPage), "bodyRightWidget");
    bodyRight = named(new QVBoxLayout(bodyRightWidget), "bodyRight");
    qrCode = label(bodyRightWidget, "qrCode");
    qrCode->setAlignment(Qt::AlignCenter);
    qrCodeInfo = label(bodyRightWidget, "qrCodeInfo");
    qrCodeInfo->setAlignment(Qt::AlignCenter);
    qrCodeInfo->setStyleSheet(
        QStringLiteral("color: %1;").arg(QLatin1String(KitFigures::hintGrey)));
    sqqBtn = linkButton(bodyRightWidget, "sqqBtn");
    sddBtn = linkButton(bodyRightWidget, "sddBtn");
    sqwxBtn = linkButton(bodyRightWidget, "sqwxBtn");
    smailBtn = linkButton(bodyRightWidget, "smailBtn");
    bodyRight->addWidget(qrCode, 0, Qt::AlignHCenter);
    bodyRight->addWidget(qrCodeInfo, 0, Qt::AlignHCenter);
    // Centred alignment lets each button keep its own width instead of being stretched across the
    // column.
    for (KIconLinkBtn *button : { sqqBtn, sddBtn, sqwxBtn, smailBtn })
        bodyRight->addWidget(button, 0, Qt::AlignHCenter);
    bodyRight->addStretch();
    horizontalLayout_2->addWidget(bodyRightWidget);
    stackedWidget->addWidget(indexPage);

    settingPage = named(new QWidget, "settingPage");
    auto *settingLayout = new QVBoxLayout(settingPage);
    settingLayout->setContentsMargins(0, 0, 0, 0);
    webViewWidget = named(new QWidget(settingPage), "webViewWidget");
    auto *webViewLayout = new QVBoxLayout(webViewWidget);
    webViewLayout->setContentsMargins(0, 0, 0, 0);
    settingLayout->addWidget(webViewWidget);
    stackedWidget->addWidget(settingPage);

    settingLoadingPage = named(new QWidget, "settingLoadingPage");
    auto *loadingLayout = new QVBoxLayout(settingLoadingPage);
    settingLoading = label(settingLoadingPage, "settingLoading");
    // Equal stretches above and below centre the animation's label in whatever height the margins
    // leave.
    loadingLayout->addStretch();
    loadingLayout->addWidget(settingLoading, 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    stackedWidget->addWidget(settingLoadingPage);

    // A child of the dialog and not of a page, so it lies over whichever page is showing and can
    // be moved without disturbing a layout.
    tipMsgWidget = named(new QWidget(dialog), "tipMsgWidget");
    tipMsgWidget->setAttribute(Qt::WA_StyledBackground);
    auto *tipLayout = new QHBoxLayout(tipMsgWidget);
    tipIcon = label(tipMsgWidget, "tipIcon");
    tipMsg = label(tipMsgWidget, "tipMsg");
    tipMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tipLayout->addWidget(tipIcon);
    // The stretch factor gives the text all the width that the icon leaves.
    tipLayout->addWidget(tipMsg, 1);

    titileWidget = named(new QWidget(dialog), "titileWidget");
    titileWidget->setAttribute(Qt::WA_StyledBackground);
    titileWidget->setStyleSheet(QStringLiteral("#titileWidget { background-color: %1; }")
                                    .arg(QLatin1String(KitFigures::paperWhite)));
    horizontalLayout_3 = named(new QHBoxLayout(titileWidget), "horizontalLayout_3");
    titleLogo = label(titileWidget, "titleLogo");
    title = label(titileWidget, "title");
    backIndexBtn = linkButton(titileWidget, "backIndexBtn");
    // The width of 387 holds only until applySizes runs at the end of this method and sets it to
    // 0. The pointer is kept as a member for that change, while the layout owns the item.
    titleSpacer = new QSpacerItem(387, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    feedBack = linkButton(titileWidget, "feedBack");
    closeBtnWidget = named(new QWidget(titileWidget), "closeBtnWidget");
    auto *closeLayout = new QHBoxLayout(closeBtnWidget);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    closeBtn = named(new KEasyFlatIconButton(closeBtnWidget), "closeBtn");
    closeLayout->addWidget(closeBtn);
    horizontalLayout_3->addWidget(titleLogo);
    horizontalLayout_3->addWidget(title);
    horizontalLayout_3->addWidget(backIndexBtn);
    horizontalLayout_3->addItem(titleSpacer);
    horizontalLayout_3->addWidget(feedBack);
    horizontalLayout_3->addWidget(closeBtnWidget);

    checkCodeTip = named(new QWidget(dialog), "checkCodeTip");
    checkCodeTip->setAttribute(Qt::WA_StyledBackground);
    auto *checkLayout = new QHBoxLayout(checkCodeTip);
    checkCode = label(checkCodeTip, "checkCode");
    checkCode->setAlignment(Qt::AlignCenter);
    cancelCheckCode = linkButton(checkCodeTip, "cancelCheckCode");
    checkLayout->addWidget(checkCode);
    checkLayout->addWidget(cancelCheckCode);
    // The bubble starts hidden. The mask below does not, so it covers the pages of a fresh dialog
    // until it is hidden, which agrees with the dialog's maskShown starting as true.
    checkCodeTip->hide();

    maskWidget = named(new QWidget(dialog), "maskWidget");
    maskWidget->setAttribute(Qt::WA_StyledBackground);
    maskWidget->setStyleSheet(QStringLiteral("#maskWidget { background-color: %1; }")
                                  .arg(QLatin1String(KitFigures::busyVeil)));
    auto *maskLayout = new QVBoxLayout(maskWidget);
    // The object name is "widget", unlike the member's name; a selector or a findChild call has to
    // use "widget".
    maskInner = named(new QWidget(maskWidget), "widget");
    auto *innerLayout = new QVBoxLayout(maskInner);
    progressRingWidget = named(new QWidget(maskInner), "progressRingWidget");
    auto *ringLayout = new QVBoxLayout(progressRingWidget);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    progressRing = named(new KProgressRing(progressRingWidget), "progressRing");
    // A layout inside the ring keeps the percentage centred on it, whatever size the ring is
    // given.
    auto *ringInner = new QVBoxLayout(progressRing);
    ringInner->setContentsMargins(0, 0, 0, 0);
    progressText = label(progressRing, "progressText");
    progressText->setAlignment(Qt::AlignCenter);
    ringInner->addWidget(progressText);
    ringLayout->addWidget(progressRing, 0, Qt::AlignHCenter);
    progressTips = label(maskInner, "progressTips");
    progressTips->setAlignment(Qt::AlignCenter);
    innerLayout->addStretch();
    innerLayout->addWidget(progressRingWidget, 0, Qt::AlignHCenter);
    innerLayout->addWidget(progressTips);
    innerLayout->addStretch();
    maskLayout->addWidget(maskInner);

    // Bottom to top.
    stackedWidget->lower();
    // Each raise puts its widget above all its siblings, so the order of these calls is the
    // stacking order. The title bar covers any part of the tip bar that moves up behind it, and
    // the mask, raised last, also covers the code bubble.
    tipMsgWidget->raise();
    titileWidget->raise();
    checkCodeTip->raise();
    maskWidget->raise();

    // The identity function gives the plain design sizes, which a later call with a real scale
    // replaces.
    applySizes(dialog, [](int value) { return value; });
    retranslateUi(dialog);
    stackedWidget->setCurrentIndex(0);
}

// Needs the tree from setupUi. Numbers are design pixels, each scaled on its own, and they have to
// add up: the title's 48 and the pages' 300 make the dialog's 348. With a scale of 1.5 that is 72
// + 450 = 522. Change one of them and the others must follow, since no layout ties these parts
// together.
void KFileSharingDlgUi::applySizes(QDialog *dialog, const std::function<int(int)> &scale)
{
    // Equal minimum and maximum stop the user from resizing the dialog, which the absolute
    // geometry below relies on.
    setMinMax(dialog, size(scale, 600, 348), size(scale, 600, 348));
    dialog->resize(size(scale, 600, 348));
    stackedWidget->setGeometry(rect(scale, 0, 48, 600, 300));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    bodyLeft->setSpacing(0);
    fileInfoLayout->setSpacing(scale(12));
    setMargins(fileInfoLayout, scale, 32, 42, 0, -1);
    fileIcon->setFixedSize(size(scale, 44, 44));
    fileInfoRight->setSpacing(0);
    setMargins(urlLayout, scale, 24, 24, 20, -1);
    horizontalLayout_8->setSpacing(scale(8));
    horizontalLayout_8->setContentsMargins(0, 0, 0, 0);
    // At design size the address row needs 24 + 300 + 8 + 96 + 20 = 448. With the separator's 1
    // and the right column's 12 + 100 + 12 that makes 573 of the 600 available, so 27 are left for
    // longer texts on the right.
    fileUrlWidget->setFixedSize(size(scale, 300, 40));
    copyBtn->setFixedSize(size(scale, 96, 40));
    setMargins(descriptionWidget->layout(), scale, 0, -1, -1, -1);
    setMargins(accessbottomLayout, scale, 24, -1, 24, 24);
    setMinMax(accessCheckBox, size(scale, 94, 24), size(scale, 400, 24));
    setMinMax(enEditable, size(scale, 200, 24), size(scale, 400, 24));
    accessMoreLayout->setSpacing(scale(9));
    // Each link is at least its design width and grows to its text.
    setMinMax(passwordLink, size(scale, 48, 20), QSize(QWIDGETSIZE_MAX, scale(20)));
    // QWIDGETSIZE_MAX is passed unscaled because it is Qt's value for "no limit", not a length.
    setMinMax(resetLink, size(scale, 48, 20), QSize(QWIDGETSIZE_MAX, scale(20)));
    setMinMax(moreLink, size(scale, 24, 20), QSize(QWIDGETSIZE_MAX, scale(20)));
    // Centred in the page's 300, the line's 238 leave 31 free above and below.
    separator->setFixedSize(size(scale, 1, 238));
    bodyRight->setSpacing(scale(8));
    // Narrow side margins leave the column room for its longest text.
    setMargins(bodyRight, scale, 12, 32, 12, 24);
    qrCode->setFixedSize(size(scale, 100, 100));
    setMinMax(qrCodeInfo, size(scale, 100, 20), QSize(QWIDGETSIZE_MAX, scale(20)));
    for (KIconLinkBtn *button : { sqqBtn, sddBtn, sqwxBtn, smailBtn })
        setMinMax(button, size(scale, 100, 20), QSize(QWIDGETSIZE_MAX, scale(20)));
    // The larger bottom margin lifts the label above the middle: (55 - 9) / 2 = 23 at design size.
    setMargins(settingLoadingPage->layout(), scale, 9, 9, 9, 55);
    settingLoading->setFixedSize(size(scale, 60, 60));
    // Directly under the title bar, with 8 free on each side: 8 + 584 + 8 = 600.
    tipMsgWidget->setGeometry(rect(scale, 8, 48, 584, 32));
    // No room above and below: the bar is as high as its line of text needs.
    setMargins(tipMsgWidget->layout(), scale, 16, 0, -1, 0);
    tipIcon->setFixedSize(size(scale, 15, 15));
    titileWidget->setGeometry(rect(scale, 0, 0, 600, 48));
    horizontalLayout_3->setSpacing(scale(6));
    setMargins(horizontalLayout_3, scale, 24, 0, 24, 0);
    titleLogo->setFixedSize(size(scale, 16, 16));
    // Only the height is fixed, so the title's width follows its text.
    title->setFixedHeight(scale(36));
    backIndexBtn->setFixedSize(size(scale, 100, 40));
    // The spacer only fills what the title and the links leave: it takes none of their room.
    titleSpacer->changeSize(0, scale(20), QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinMax(feedBack, size(scale, 32, 16), QSize(QWIDGETSIZE_MAX, scale(16)));
    closeBtn->setFixedSize(size(scale, 16, 16));
    // The same area as the page stack, so the title bar with its close button stays uncovered
    // while the mask is up.
    maskWidget->setGeometry(rect(scale, 0, 48, 600, 300));
    // As on the loading page, the uneven margins lift the content, here by (35 - 9) / 2 = 13.
    setMargins(maskInner->layout(), scale, 9, 9, 9, 35);
    progressRing->setFixedSize(size(scale, 48, 48));
    checkCodeTip->setGeometry(rect(scale, 270, 240, 125, 58));
    // The cast checks nothing at run time, so setupUi must go on giving the bubble a QHBoxLayout.
    auto *checkLayout = static_cast<QHBoxLayout *>(checkCodeTip->layout());
    checkLayout->setSpacing(scale(1));
    setMargins(checkLayout, scale, 12, 12, 12, 14);
    checkCode->setFixedHeight(scale(20));
    cancelCheckCode->setMinimumSize(size(scale, 35, 20));
    // The bubble is at least its design size and as wide as the code and its link need.
    checkCodeTip->setMinimumSize(size(scale, 125, 58));
}

// Overwrites the text of the labels and buttons, whatever they show at that moment. Run on a
// dialog already in use, it would replace the real file name, address and percentage with these
// placeholders, so they would have to be set again afterwards.
void KFileSharingDlgUi::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(tr("KFileSharingDlg"));
    // Setting text on a QLabel drops the pixmap it holds. An icon therefore has to be set after
    // this method; the same goes for tipIcon and titleLogo.
    fileIcon->setText(tr("fileIcon"));
    fileName->setText(tr("fileName"));
    fileModify->setText(tr("fileModify"));
    fileUrl->setText(tr("https://"));
    copyBtn->setText(tr("copy"));
    urlDescription->setText(tr("urlDescription"));
    urlDescRetry->setText(tr("urlDescription2"));
    accessCheckBox->setText(tr("Access friend to edit"));
    enEditable->setText(tr("Shared links only support viewing"));
    passwordLink->setText(tr("make password"));
    resetLink->setText(tr("reset"));
    moreLink->setText(tr("more"));
    qrCodeInfo->setText(tr("QRCode Share"));
    sqqBtn->setText(tr("Share With QQ"));
    sddBtn->setText(tr("Share With DingDing"));
    sqwxBtn->setText(tr("Share With QWeChat"));
    smailBtn->setText(tr("Share With Mail"));
    tipIcon->setText(tr("tipIcon"));
    tipMsg->setText(tr("tipMsg"));
    titleLogo->setText(tr("logo"));
    title->setText(tr("Orvix CloudDisk - File Sharing"));
    backIndexBtn->setText(tr("Go Back"));
    feedBack->setText(tr("feedback"));
    closeBtn->setText(tr("closeBtn"));
    progressText->setText(tr("99%"));
    progressTips->setText(tr("Now is uploading"));
    checkCode->setText(tr("password"));
    cancelCheckCode->setText(tr("cancel chk"));
}
