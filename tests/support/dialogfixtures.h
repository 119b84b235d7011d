#pragma once

#include "core/ksharefileinfo.h"
#include "zeqlite/kdcinfoc.h"

#include <QList>
#include <QString>

class KShareCommonDlg;
class QWidget;
class KxFakeWebPage;

// Helpers for tests of the web dialogs on the fake back end.
class DialogFixtures
{
public:
    // Lets queued work of the dialog and its page run.
    static void settle();
    // Deletes what was handed to deleteLater, then lets the work that follows run.
    static void runDeferredDeletes();
    // The cloud document most share cases open: "Plan 2024.docx", f-1 in group g-1, on the share
    // page, from the application named.
    static KShareFileInfo planDocument(const QString &appName);
    // The page of a dialog's container.
    static KxFakeWebPage *pageOf(KShareCommonDlg *dialog);
    // The top-level web dialogs with that object name.
    static QList<KShareCommonDlg *> topLevelDialogsNamed(const QString &name);
    // Whether any part of the window's frame lies on a screen.
    static bool isOnAScreen(const QWidget *window);
    // The telemetry events posted so far with that name.
    static QList<KDcInfoC::Event> eventsNamed(const QString &name);
};
