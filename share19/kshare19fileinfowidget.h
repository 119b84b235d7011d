#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// The document line: its icon, its name with a view/edit tag and the link's status line, whose
// links (upgrade offers) are reported.
class KShare19FileInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KShare19FileInfoWidget(QWidget *parent = nullptr);

    void setTag(bool show, bool viewOnly);

    QLabel *iconLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *tagLabel = nullptr;
    QLabel *statusLabel = nullptr;
    QWidget *statusRow = nullptr;
    QPixmap iconPixmap;

signals:
    void linkActivated(const QString &link);

private:
    void initUi();
};
