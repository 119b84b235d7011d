/*
 * Builds a fixed-size page with two combo rows over a close button, and translates between combo
 * positions and setting keys. Two tables of text and key pairs, filled before the widgets are
 * built, drive both directions: their texts fill the combos, a key from the logic is looked up to
 * select a row, and a clicked index is turned back into a key. The logic pointer starts null and
 * is set from outside; until then, selecting and changing options do nothing. Closing the link is
 * confirmed here but only signalled, not carried out.
 */
#include "classicshare/ksettinglocalwidget.h"

#include "classicshare/kfilesharinglogic.h"
#include "classicshare/ksettingoptionwidget.h"
#include "quill/kmessagebox.h"
#include "quill/kxapplication.h"
#include "ui/kit/kiconlinkbtn.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The two areas are stacked to fill the page exactly: 220 plus 40 gives the height of 260. Change
// one height and the others have to follow.
const QRect pageDesignGeometry(0, 48, 450, 260);
const QRect upperDesignGeometry(0, 0, 450, 220);
const QRect lowerDesignGeometry(0, 220, 450, 40);
const int upperSpacingPx = 10;
const int upperMarginPx = 65;
const QSize closeButtonDesignSize(70, 36);

QRect scaledRect(const QRect &rect)
{
    // Each number is scaled and cut to an integer by itself, so fractions are dropped separately
    // for position and size.
    return QRect(int(KLiteStyle::dpiScaled(rect.x())), int(KLiteStyle::dpiScaled(rect.y())),
        int(KLiteStyle::dpiScaled(rect.width())), int(KLiteStyle::dpiScaled(rect.height())));
}

} // namespace

KSettingLocalWidget::KSettingLocalWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingLocalWidget"));
    // The position in these tables is also the combo index, so a row may be moved or inserted only
    // in the table, never in the combo alone. The texts are translated while the keys stay fixed.
    rangeOptions = { { tr("anyone"), QStringLiteral("anyone") },
        { tr("company"), QStringLiteral("company") } };
    // The keys are seconds as text, for example 6 hours is 6 * 3600 = 21600; "0" stands for no
    // limit. That row is last, which makes it the fallback of selectOptionByKey.
    periodOptions = { { tr("1 hour"), QStringLiteral("3600") },
        { tr("6 hours"), QStringLiteral("21600") }, { tr("1 day"), QStringLiteral("86400") },
        { tr("3 days"), QStringLiteral("259200") }, { tr("7 days"), QStringLiteral("604800") },
        { tr("30 days"), QStringLiteral("2592000") }, { tr("no limit"), QStringLiteral("0") } };
    initUi();
}

// Copies the first half of each pair in table order, which keeps combo indexes and table indexes
// equal.
QStringList KSettingLocalWidget::optionTexts(const OptionTable &table)
{
    QStringList texts;
    for (const auto &row : table)
        texts << row.first;
    return texts;
}

void KSettingLocalWidget::initUi()
{
    setGeometry(scaledRect(pageDesignGeometry));
    // Equal minimum and maximum sizes keep a surrounding layout from stretching or shrinking the
    // page.
    setMinimumSize(scaledRect(pageDesignGeometry).size());
    setMaximumSize(scaledRect(pageDesignGeometry).size());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *upper = new QWidget(this);
    upper->setGeometry(scaledRect(upperDesignGeometry));
    auto *upperLayout = new QVBoxLayout(upper);
    const int margin = int(KLiteStyle::dpiScaled(upperMarginPx));
    upperLayout->setContentsMargins(margin, margin, margin, margin);
    upperLayout->setSpacing(int(KLiteStyle::dpiScaled(upperSpacingPx)));
    rangeOption
        = new KSettingOptionWidget(tr("Share Link Range:"), optionTexts(rangeOptions), this);
    periodOption = new KSettingOptionWidget(tr("Link Period:"), optionTexts(periodOptions), this);
    rangeOption->combo->setObjectName(QStringLiteral("rangeCombo"));
    periodOption->combo->setObjectName(QStringLiteral("periodCombo"));
    upperLayout->addWidget(rangeOption);
    upperLayout->addWidget(periodOption);

    auto *lower = new QWidget(this);
    lower->setGeometry(scaledRect(lowerDesignGeometry));
    auto *lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    // The stretch takes up the free width and pushes the button to the right edge.
    lowerLayout->addStretch();
    auto *closeLink = new KIconLinkBtn(lower);
    closeLink->setObjectName(QStringLiteral("closeLinkBtn"));
    closeLink->setText(tr("closeLink"));
    closeLink->setBackgroundColor(QColor(KitFigures::paperWhite), QColor(KitFigures::paperWhite),
        QColor(KitFigures::paperWhite), QColor(KitFigures::paperWhite));
    closeLink->setTextColor(QColor(KitFigures::labelGrey), QColor(KitFigures::linkBlue),
        QColor(KitFigures::pressedBlue), QColor(KitFigures::borderGrey));
    const QSize closeSize = KLiteStyle::dpiScaledSize(closeButtonDesignSize);
    closeLink->setMinimumSize(closeSize);
    closeLink->setMaximumSize(closeSize);
    connect(closeLink, &QAbstractButton::clicked, this, &KSettingLocalWidget::onCloseLinkClicked);
    lowerLayout->addWidget(closeLink);

    layout->addWidget(upper);
    layout->addWidget(lower);
}

void KSettingLocalWidget::selectCurrentOptions()
{
    if (!logic)
        return;
    // Showing the page changes no setting: only the user's own choice reaches the logic.
    const QSignalBlocker blockRange(rangeOption ? rangeOption->combo : nullptr);
    // Both blockers live until the function returns, so they cover both selections below; a null
    // pointer is accepted and blocks nothing.
    const QSignalBlocker blockPeriod(periodOption ? periodOption->combo : nullptr);
    selectOptionByKey(rangeOption, rangeOptions, logic->ranges());
    selectOptionByKey(periodOption, periodOptions, logic->expirePeriod());
}

void KSettingLocalWidget::selectOptionByKey(
    KSettingOptionWidget *row, const OptionTable &table, const QString &key)
{
    if (!row || !row->combo)
        return;
    // Starts at the last row, so an unknown key needs no special case. With the period table,
    // "86400" stops at index 2, while an unlisted "100" leaves index 6.
    int index = table.size() - 1;
    for (int i = 0; i < table.size(); ++i) {
        if (table.at(i).second == key) {
            index = i;
            break;
        }
    }
    // Covers an empty table (index -1) or a combo shorter than its table. An empty combo gives -1,
    // which QComboBox takes as no selection.
    if (index < 0 || index >= row->combo->count())
        index = row->combo->count() - 1;
    row->combo->setCurrentIndex(index);
}

void KSettingLocalWidget::onCloseLinkClicked()
{
    KMessageBox box(this);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowIcon(QApplication::windowIcon());
    QWidget *mainWindow = KxApplication::currentMainWindow();
    box.setWindowTitle(mainWindow ? mainWindow->windowTitle() : QString());
    box.setText(tr("Are you sure close the share link?"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    // Cancel is the default button, so pressing Enter at once leaves the link open.
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() == QMessageBox::Ok)
        emit closeShareLinkDlg();
}

void KSettingLocalWidget::onRangeOptionClicked(int index)
{
    if (index < 0 || index >= rangeOptions.size() || !logic)
        return;
    // Only the first argument, the range key, is filled; index 1 sends "company". The period slot
    // below fills only the third.
    logic->changeLinkSetting(rangeOptions.at(index).second, QString(), QString());
}

void KSettingLocalWidget::onPeriodOptionClicked(int index)
{
    if (index < 0 || index >= periodOptions.size() || !logic)
        return;
    logic->changeLinkSetting(QString(), QString(), periodOptions.at(index).second);
}
