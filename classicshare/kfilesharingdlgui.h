/*
 * Declares the form as a plain class of widget, layout and spacer pointers, with no state beyond
 * them. setupUi builds the form inside the dialog it is given, retranslateUi deals with the texts,
 * and applySizes can be run again with another scale function when the pixel density changes. The
 * pointers are public, so the dialog's code reaches the widgets directly once setupUi has run.
 */
#pragma once

#include <QCoreApplication>

#include <functional>

class KCheckBoxBtn;
class KEasyFlatIconButton;
class KIconLinkBtn;
class KProgressRing;
class QDialog;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The form of the classic file-share dialog: every widget with its object name and place at
// design size; the dialog scales the sizes and fills in pictures, colours and fonts.
class KFileSharingDlgUi
{
    // Gives this class tr() although it is no QObject. The translation context is the name written
    // here, so changing it detaches the form's existing translations.
    Q_DECLARE_TR_FUNCTIONS(KFileSharingDlgUi)

public:
    // Must come before the other two methods and before any use of the pointers below, which are
    // null until they are assigned.
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
    // Every size, margin, spacing, spacer and geometry of the form, each passed through scale
    // (design pixels to device pixels); setupUi applies them unscaled.
    void applySizes(QDialog *dialog, const std::function<int(int)> &scale);

    // The pointers carry no ownership: Qt deletes a child widget with its parent, so they dangle
    // once the dialog is gone.
    QStackedWidget *stackedWidget = nullptr;
    QWidget *indexPage = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QVBoxLayout *bodyLeft = nullptr;
    QHBoxLayout *fileInfoLayout = nullptr;
    QLabel *fileIcon = nullptr;
    QVBoxLayout *fileInfoRight = nullptr;
    QLabel *fileName = nullptr;
    QLabel *fileModify = nullptr;
    QVBoxLayout *urlLayout = nullptr;
    QWidget *urlWidget = nullptr;
    QHBoxLayout *horizontalLayout_8 = nullptr;
    QWidget *fileUrlWidget = nullptr;
    QLabel *fileUrl = nullptr;
    KIconLinkBtn *copyBtn = nullptr;
    QWidget *descriptionWidget = nullptr;
    QLabel *urlDescription = nullptr;
    QLabel *urlDescRetry = nullptr;
    QVBoxLayout *accessLayout = nullptr;
    QWidget *moreTipWidget = nullptr;
    QHBoxLayout *accessbottomLayout = nullptr;
    QHBoxLayout *accessEditLayout = nullptr;
    KCheckBoxBtn *accessCheckBox = nullptr;
    QLabel *enEditable = nullptr;
    // A spacer item is no QObject; the layout it is added to owns and deletes it.
    QSpacerItem *accessSpacer = nullptr;
    QHBoxLayout *accessMoreLayout = nullptr;
    KIconLinkBtn *passwordLink = nullptr;
    KIconLinkBtn *resetLink = nullptr;
    KIconLinkBtn *moreLink = nullptr;
    QWidget *separatorWidget = nullptr;
    QWidget *separator = nullptr;
    QWidget *bodyRightWidget = nullptr;
    QVBoxLayout *bodyRight = nullptr;
    QLabel *qrCode = nullptr;
    QLabel *qrCodeInfo = nullptr;
    KIconLinkBtn *sqqBtn = nullptr;
    KIconLinkBtn *sddBtn = nullptr;
    KIconLinkBtn *sqwxBtn = nullptr;
    KIconLinkBtn *smailBtn = nullptr;
    QWidget *settingPage = nullptr;
    QWidget *webViewWidget = nullptr;
    QWidget *settingLoadingPage = nullptr;
    QLabel *settingLoading = nullptr;
    QWidget *tipMsgWidget = nullptr;
    QLabel *tipIcon = nullptr;
    QLabel *tipMsg = nullptr;
    QWidget *titileWidget = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *titleLogo = nullptr;
    QLabel *title = nullptr;
    KIconLinkBtn *backIndexBtn = nullptr;
    QSpacerItem *titleSpacer = nullptr;
    KIconLinkBtn *feedBack = nullptr;
    QWidget *closeBtnWidget = nullptr;
    KEasyFlatIconButton *closeBtn = nullptr;
    QWidget *maskWidget = nullptr;
    QWidget *maskInner = nullptr;
    QWidget *progressRingWidget = nullptr;
    KProgressRing *progressRing = nullptr;
    QLabel *progressText = nullptr;
    QLabel *progressTips = nullptr;
    QWidget *checkCodeTip = nullptr;
    QLabel *checkCode = nullptr;
    KIconLinkBtn *cancelCheckCode = nullptr;
};
