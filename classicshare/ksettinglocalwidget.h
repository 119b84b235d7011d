#pragma once

#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

class KFileSharingLogic;
class KSettingOptionWidget;

// The native link settings page of intranet builds: who may open the link and how long it
// stays valid, each choice sent at once through the logic, and closing the link.
class KSettingLocalWidget : public QWidget
{
    Q_OBJECT
public:
    using OptionTable = QVector<QPair<QString, QString>>;

    explicit KSettingLocalWidget(QWidget *parent);

    // Selects the logic's current range and period; sends nothing.
    void selectCurrentOptions();
    // The first row whose key is key (the last row when none is), set on the row's combo.
    static void selectOptionByKey(
        KSettingOptionWidget *row, const OptionTable &table, const QString &key);

    KSettingOptionWidget *rangeRow() const { return rangeOption; }
    KSettingOptionWidget *periodRow() const { return periodOption; }

    KFileSharingLogic *logic = nullptr;

signals:
    void closeShareLinkDlg();

public slots:
    void onCloseLinkClicked();
    void onRangeOptionClicked(int index);
    void onPeriodOptionClicked(int index);

private:
    void initUi();
    static QStringList optionTexts(const OptionTable &table);

    KSettingOptionWidget *rangeOption = nullptr;
    KSettingOptionWidget *periodOption = nullptr;
    OptionTable rangeOptions;
    OptionTable periodOptions;
};
