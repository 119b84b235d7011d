/*
 * Starts the module once and answers the host's messages. A message passes from acceptHostMessage,
 * which looks at whom it addresses, to handleHostMessage, which runs the start-up before it judges
 * the text. The start-up finds its resource package and translation through the module's folder,
 * so a handle has to be set before the first folder lookup to have an effect.
 */
#include "core/marlomodule.h"

#include "core/khostcommandline.h"
#include "core/khostmessagecallback.h"
#include "hux/kapptranslators.h"
#include "win/hosthome.h"
#include "zeqlite/kcoreapplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QSettings>

#include <dlfcn.h>

namespace {

enum HostMessageAnswer { Answered = 99, Refused = 100 };

// Its address lies inside this library, which lets dladdr find the library's file when no handle
// was set.
void moduleAnchor() { }

QString moduleFile(HMODULE handle)
{
    Dl_info info = {};
    const void *address = handle ? handle : reinterpret_cast<const void *>(&moduleAnchor);
    if (!dladdr(address, &info) || !info.dli_fname)
        return QString();
    return QFile::decodeName(info.dli_fname);
}

// The whole text has to match, case included; a known message with an argument behind it is not
// one of these.
bool isLifecycleMessage(const QString &text)
{
    static const QStringList messages = {
        QStringLiteral("OrvixHost:DoStateTransfer"),
        QStringLiteral("OrvixHost:DoUpgrade"),
        QStringLiteral("OrvixHost:QueryStateTransfer"),
        QStringLiteral("OrvixHost:QueryUpgrade"),
        QStringLiteral("OrvixHost:QueryProcessExit"),
    };
    return messages.contains(text);
}

} // namespace

MarloModule *MarloModule::instance()
{
    static MarloModule module;
    return &module;
}

void MarloModule::setModuleHandle(HMODULE handle)
{
    moduleHandle = handle;
}

QString MarloModule::moduleDir()
{
    // Only a found folder is kept. A failed lookup is tried again at the next call, while a handle
    // set after a successful one no longer changes the answer.
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    const QString file = moduleFile(moduleHandle);
    if (file.isEmpty())
        return QString();
    cached = QFileInfo(file).absoluteDir().absolutePath();
    return cached;
}

void MarloModule::installTranslation()
{
    // Without an application object or translator this does nothing and reports nothing. init()
    // does not come back to it, so a caller that creates the application later has to call this
    // again itself.
    if (!QCoreApplication::instance())
        return;
    KCoreApplication *application = KCoreApplication::instance();
    if (!application || !application->translator())
        return;
    KAppTranslators::installTranslation(application->translator(),
        QStringLiteral("%1/mui/").arg(moduleDir()), { QStringLiteral("marlo") },
        QStringLiteral("marlo"));
}

bool MarloModule::init()
{
    if (initialized)
        return true;
    // Set before the work, so that a nested call returns at once and the steps below run one time,
    // whatever their outcome.
    initialized = true;

    QResource::registerResource(QStringLiteral("%1/mui/default/marlo.data").arg(moduleDir()));
    installTranslation();

    // The user scope of "Corvane"/"OrvixCloud" lives under the host home like the other stores.
    QSettings settings(win::hostHomeFile(QStringLiteral("settings/user/Corvane/OrvixCloud.ini")),
        QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("usercenter"));
    settings.setValue(QStringLiteral("overFileSizeUpload_newshare"), true);
    settings.endGroup();
    return true;
}

int MarloModule::acceptHostMessage(const WCHAR *message, KHostMessageCallback *callback)
{
    if (!message)
        return Refused;
    KHostCommandLine commandLine;
    if (!commandLine.parse(QString::fromUtf16(message), true))
        return Refused;
    // The message "OrvixHost:DoUpgrade" has no blank, so the whole of it is the program token and
    // passes. A text that starts with an option has an empty program and is answered here without
    // starting the module.
    if (!commandLine.program().contains(QLatin1String("OrvixHost")))
        return Answered;
    return handleHostMessage(message, callback);
}

int MarloModule::handleHostMessage(const WCHAR *message, KHostMessageCallback *callback)
{
    const QString text = message ? QString::fromUtf16(message) : QString();
    if (text.isEmpty())
        return Refused;
    // Start-up comes before the check of the text, so even a message that is refused below leaves
    // the module initialized.
    init();
    if (!isLifecycleMessage(text))
        return Refused;
    if (callback)
        callback->notify();
    return Answered;
}
