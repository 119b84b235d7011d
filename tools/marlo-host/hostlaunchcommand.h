#pragma once

#include <QString>
#include <QStringList>

// The command lines that the add-on starts the suite's launcher with, which this host stands
// in for: "/velmar" and a page ("plugin://pageBrowser?<Base64 address>",
// "plugin://pageCloudDocs?url=<percent-encoded address>", "plugin://pageStartPage?<Base64
// request>") with "/:" switches after it, or "/nubodesk" and its switches. They come as separate
// arguments or as one text of blank-separated words.
namespace hostlaunch {

// Whether the arguments (without the program name) are a launcher command line.
[[nodiscard]] bool isLaunchCommand(const QStringList &arguments);

struct Result
{
    // The address or page asked for; empty when the command line is refused.
    QString opened;
    QString error;
};

[[nodiscard]] Result read(const QStringList &arguments);

} // namespace hostlaunch
