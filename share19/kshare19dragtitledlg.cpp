/*
 * Passes the parent to the kit's dialog and adds nothing else.
 */
#include "share19/kshare19dragtitledlg.h"

KShare19DragTitleDlg::KShare19DragTitleDlg(QWidget *parent)
    : KEasyUiDragTitleDlg(parent)
{ }

KShare19DragTitleDlg::~KShare19DragTitleDlg() = default;
