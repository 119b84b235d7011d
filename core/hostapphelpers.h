#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Questions about the calling application, file suffixes and cloud paths.

// "orvix", "tabo", "dekk" or "pdf" in any case, also as the part before the first ':'.
bool isVuviroHostApp(const QString &appName);
// The same without "pdf".
bool isVuviroEditorApp(const QString &appName);
bool isNotFileRightClickEntry(const QString &appName);
// reportedAppName of the application's name, computed once per process.
QString currentAppName();
// "nubo" when the cloud service runs in split mode and the host counts the name as the
// application that stands for every office application; else the name itself.
QString reportedAppName(const QString &applicationName);

QString appTypeFromSuffix(const QString &suffix);
bool appSupportsSuffix(const QString &appName, const QString &suffix);
bool isDocumentSuffix(const QString &suffix);
bool supportsEditPermission(const QString &suffix);
bool isProcessonFile(const QFileInfo &file);
bool isPictureSuffix(const QString &suffix);

// Read once per process.
QStringList writerOpenSuffixes();
QStringList spreadsheetOpenSuffixes();
QStringList presentationOpenSuffixes();
QStringList pdfOpenSuffixes();

QString fileSuffix(const QString &name);
QString defaultSuffixForApp(const QString &appName);

bool isInCloudRoot(const QString &path);
bool isRoamingCloudDocsPath(const QString &path);
bool isCloudFile(const QString &appName, const QString &path);

int uploadStateFromFileStatus(int status);
QString formatRelativeTime(const QDateTime &dateTime);
