/*
 * Passes the application name on to the feedback page's opener.
 */
#include "foldershare/folderhelpers.h"

#include "core/pageurls.h"

void feedbackUrl(const QString &appName)
{
    openFeedbackPage(appName);
}
