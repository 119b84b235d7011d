#pragma once

#include "ui/kit/keasyuidragtitledlg.h"

// The native share dialog's frameless base: dragged by its 48-px top strip and kept on the
// screens by the kit's drag-title dialog, whose one clamping rule both share.
class KShare19DragTitleDlg : public KEasyUiDragTitleDlg
{
    Q_OBJECT
public:
    explicit KShare19DragTitleDlg(QWidget *parent = nullptr);
    ~KShare19DragTitleDlg() override;
};
