/*
 * Small helpers that let tests push the event loop on, build a sample document, and find dialogs,
 * their pages and posted events.
 */
#include "support/dialogfixtures.h"

#include "ui/ksharecommondlg.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QScreen>

namespace {

const int settleRounds = 3;

} // namespace

void DialogFixtures::settle()
{
    // Handling an event can queue more, so the loop is run several times; work behind a longer
    // timer is not waited for.
    for (int round = 0; round < settleRounds; ++round)
        QCoreApplication::processEvents();
}

void DialogFixtures::runDeferredDeletes()
{
    // processEvents alone need not carry out deleteLater outside a running event loop, so the
    // delete events are sent directly, for all objects since the receiver is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

KShareFileInfo DialogFixtures::planDocument(const QString &appName)
{
    KShareFileInfo record;
    record.fileName = QStringLiteral("Plan 2024.docx");
    record.fileId = QStringLiteral("f-1");
    record.groupId = QStringLiteral("g-1");
    record.appName = appName;
    record.sharePageType = QStringLiteral("share");
    return record;
}

bool DialogFixtures::isOnAScreen(const QWidget *window)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        // The frame includes the title bar, so a window with just its border on a screen counts.
        if (screen->geometry().intersects(window->frameGeometry()))
            return true;
    }
    return false;
}

KxFakeWebPage *DialogFixtures::pageOf(KShareCommonDlg *dialog)
{
    return dialog->webViewContainer()->fakePage();
}

QList<KShareCommonDlg *> DialogFixtures::topLevelDialogsNamed(const QString &name)
{
    QList<KShareCommonDlg *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<KShareCommonDlg *>(widget);
        if (dialog && dialog->objectName() == name)
            found.append(dialog);
    }
    return found;
}

QList<KDcInfoC::Event> DialogFixtures::eventsNamed(const QString &name)
{
    QList<KDcInfoC::Event> found;
    for (const KDcInfoC::Event &event : KDcInfoC::postedEvents()) {
        if (event.name == name)
            found.append(event);
    }
    return found;
}
