/*
 * Builds the two page addresses with localPagePath and stores them in the host's plugin settings.
 */
#include "support/sharefolderpageshome.h"

#include "core/pageurls.h"
#include "hux/kpluginssettings.h"

QString ShareFolderPagesHome::inviteUrl()
{
    return localPagePath(QStringLiteral("mui/default/res/sharefolderv2/invite.html"));
}

QString ShareFolderPagesHome::subtypeUrl()
{
    // Ends in an open parameter, so that appending 3 gives "idx=3".
    return localPagePath(QStringLiteral("mui/default/res/sharefolderv2/moban.html?idx="));
}

bool ShareFolderPagesHome::write()
{
    hux::KPluginsSettings settings;
    settings.setValue(QStringLiteral("marlo/shareFolderInviteUrl"), inviteUrl());
    settings.setValue(QStringLiteral("marlo/mainFolderUrl"), subtypeUrl());
    // Writes the values out now, so that status tells of a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
