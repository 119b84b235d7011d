/*
 * Lays out a title label and a combo box as one right-aligned row of fixed size. The items are
 * inserted in the order given, so a combo index is also an index into the caller's list. Label and
 * combo are children of the row and are deleted with it.
 */
#include "classicshare/ksettingoptionwidget.h"

#include "classicshare/ksettingitemdelegate.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Label, gap and combo need 110 + 5 + 190 = 305 of the 320 units; the leading stretch takes the
// other 15.
const QSize rowDesignSize(320, 36);
const QSize labelDesignSize(110, 30);
const QSize comboDesignSize(190, 30);
const int labelFontPx = 12;
const int labelFontWeight = 20;
const int rowSpacingPx = 5;
const int visibleItems = 3;

} // namespace

KSettingOptionWidget::KSettingOptionWidget(
    const QString &title, const QStringList &items, QWidget *parent)
    : QWidget(parent)
{
    const QSize rowSize = KLiteStyle::dpiScaledSize(rowDesignSize);
    setMinimumSize(rowSize);
    setMaximumSize(rowSize);

    label = new QLabel(title, this);
    label->setFixedSize(KLiteStyle::dpiScaledSize(labelDesignSize));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(int(KLiteStyle::dpiScaled(labelFontPx)));
    font.setWeight(int(KLiteStyle::dpiScaled(labelFontWeight)));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel { qproperty-alignment: AlignLeft; color: %1; }")
                             .arg(QLatin1String(KitFigures::labelGrey)));

    combo = new KSettingCombox(this);
    combo->setFixedSize(KLiteStyle::dpiScaledSize(comboDesignSize));
    combo->addItems(items);
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(visibleItems);
    // QComboBox does not take ownership of a delegate, so the combo is made its parent to have it
    // deleted.
    combo->setItemDelegate(new KSettingItemDelegate(combo));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(KLiteStyle::dpiScaled(rowSpacingPx)));
    layout->addStretch();
    layout->addWidget(label);
    layout->addWidget(combo);
}
