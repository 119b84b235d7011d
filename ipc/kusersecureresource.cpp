#include "ipc/kusersecureresource.h"

#include "core/marlomodule.h"

KUserSecureResource *KUserSecureResource::instance()
{
    static KUserSecureResource resource;
    return &resource;
}

QString KUserSecureResource::errorPagePath() const
{
    // Joined as the page folder and the page name are given, the doubled "/" kept.
    return QStringLiteral("%1/mui/default/res/usersecurecenter/")
               .arg(MarloModule::instance()->moduleDir())
        + QStringLiteral("/errPage_auto.html");
}
