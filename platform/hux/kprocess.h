#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QUrl;

// The host runtime's process starter and its safety checks.
namespace hux {
namespace ksafe {

class KProcess
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    // Starts the program without waiting for it. This stand-in records every call and starts
    // only programs that checkApplicationSafe accepts; false when nothing was started.
    static bool StartDetach(const QString &program, const QStringList &arguments,
        const QString &workingDirectory = QString());

    // True for a program of this installation (beside the running program or the host's
    // libraries) that exists and may be executed.
    [[nodiscard]] static bool checkApplicationSafe(const QString &program);

    // True for an address the host lets the suite open: an https address on the default port on
    // a cloud domain, or a link of the suite's own schemes ("zeqnubo://", "zeqlink://",
    // "zeqapp://") made of named parameters that carry no address of their own, a launcher link
    // only of the types the add-on opens. Addresses with user information, an encoded or hidden
    // authority, blanks or control characters are refused.
    [[nodiscard]] static bool checkUrl(const QString &url);

    // The cloud-domain rule belongs to the domain manager of the UI library above this one; it
    // installs the rule when it is loaded. Without a rule no https address is accepted.
    using CloudUrlRule = bool (*)(const QUrl &url);
    static void setCloudUrlRule(CloudUrlRule rule);

    static QList<Start> startsForTest();
    static void clearStartsForTest();
};

} // namespace ksafe
} // namespace hux
