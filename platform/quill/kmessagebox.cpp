/*
 * Gives the standard buttons of a message box fixed object names, reapplied each time the set of
 * buttons is changed.
 */
#include "quill/kmessagebox.h"

#include <QAbstractButton>

namespace {

QString buttonName(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return QStringLiteral("okButton");
    case QMessageBox::Cancel:
        return QStringLiteral("cancelButton");
    case QMessageBox::Yes:
        return QStringLiteral("yesButton");
    case QMessageBox::No:
        return QStringLiteral("noButton");
    case QMessageBox::Close:
        return QStringLiteral("closeButton");
    // Other buttons get an empty object name.
    default:
        return QString();
    }
}

} // namespace

KMessageBox::KMessageBox(QWidget *parent)
    : QMessageBox(parent)
{
    setObjectName(QStringLiteral("KMessageBox"));
}

void KMessageBox::setStandardButtons(QMessageBox::StandardButtons buttons)
{
    // The base call creates the buttons, so it must come before the naming loop.
    QMessageBox::setStandardButtons(buttons);
    // Qualified because the parameter hides the member function of that name.
    for (QAbstractButton *button : QMessageBox::buttons())
        button->setObjectName(buttonName(standardButton(button)));
}
