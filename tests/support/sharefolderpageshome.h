#pragma once

#include <QString>

// Points the host home's plugin settings "marlo/shareFolderInviteUrl" and "marlo/mainFolderUrl"
// at the stand-in cloud pages of share-folder creation beside the module, so that the
// create-and-invite and template-subtype dialogs load them instead of the cloud's addresses.
class ShareFolderPagesHome
{
public:
    // The create-and-invite page and the template-subtype page (its index is appended).
    static QString inviteUrl();
    static QString subtypeUrl();
    // False when the settings could not be written.
    static bool write();
};
