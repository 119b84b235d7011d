#pragma once

#include <QString>
#include <QVariant>

// Readers of the host's settings stores, feature switches and device identity. Each call opens
// its store for that read only; the values documented as cached are read once per process.
// Paths are groups and a key separated by slashes or backslashes ("usercenter/share/key").

QString readCloudSetting(const QString &path, const QVariant &defaultValue = QVariant());
QString readCloudSettingValue(
    const QString &groupPath, const QString &key, const QVariant &defaultValue = QVariant());
// Falls back to the machine-wide common settings when the user's store has no text.
QString readCommonSetting(const QString &path, const QVariant &defaultValue = QVariant());
// Below group "officespace" of the plugin settings, falling back to the machine-wide ones.
QString readPluginSetting(const QString &path, const QVariant &defaultValue = QVariant());
void writePluginSetting(const QString &path, const QVariant &value);

// Cached for the process.
bool showSharingCanceledDlg();
bool openFileLocationOnOriginalWindow();

int preloadDlgMaxNum();
QString cloudUserType();
bool isDefaultShareEditable();
bool isShareCreateMsgSupported();
bool isServerShareLinkUrlSupported();
bool isSentToShareFolderShowEnabled();

QString distSource();
QString deviceGuid();
QString productVersion();
QString productVersionText();
QString deviceHdid();
QString deviceUuid();

// Cached for the process.
bool isDebugLogEnabled();
void writeDebugLog(const QString &text);
