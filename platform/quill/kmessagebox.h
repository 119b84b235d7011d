#pragma once

#include <QMessageBox>

// The shell's message box: a QMessageBox whose standard buttons carry object names
// ("okButton", "cancelButton", ...) so that a driver can find them.
class KMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    explicit KMessageBox(QWidget *parent = nullptr);

    void setStandardButtons(QMessageBox::StandardButtons buttons);
};
