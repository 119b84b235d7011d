#pragma once

#include "hux/korvixcloudsettings.h"
#include "support/fakenubopeer.h"
#include "win/namedmutex.h"
#include "zeqlite/knuboipclogincache.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

// The exports of the add-on, compiled into the test from core/exports.cpp.
extern "C" {
bool getFeature(QString feature);
int setName(const QString &name);
int setNseExtraParam(const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd);
int showFileSharingDlg(QWidget *parent, QString fileId, QString fileName, QString filePath,
    QString appName, qint64 fileSize, qint64 lastModifyTime, bool firstShowSetting, qint64 tabId,
    QString defaultSuffix);
int showFileSharingDlgCommon(QWidget *parent, const QMap<QString, QString> &params);
int showFolderSharingDlg(QWidget *parent, QString groupId, QString fileId, QString folderName,
    QString folderPath, QString appName, qint64 fileSize, qint64 lastModifyTime,
    bool firstShowSetting, qint64 tabId);
int showFolderSharingDlg20Plus(QWidget *parent, QString fileId, QString groupId,
    QString linkGroupId, QString folderName, QString folderPath, QString appName, QString source,
    QString type);
int showCancelSharingFolderDlg(
    QWidget *parent, QString fileId, QString groupId, QString folderName, QString appName);
int showTransferShareFolderOwnerDlg(QWidget *parent, QString fileId, QString linkGroupId,
    QString folderName, bool flag, QString source, QString appName);
int showCreateSharingFolderDlg(QWidget *parent, QString parentId, QString source);
int showShareFolderCreateAndInviteDlg(QWidget *parent, QString first, QString second, int width,
    int height, QString third, QString fourth);
int showHasBeenSentToShareFolderDlg(const QString &fileId, const QString &linkGroupId,
    const QString &fileName, const QString &title);
}

// What every set-up test needs: the in-process cloud peer, the cloud process's mutex held (so a
// login request reaches the peer instead of starting a process) and a way to log in and out.
class SetUpFixture
{
public:
    static constexpr const char *appName = "marlo-test";
    static constexpr int closeTimeoutMs = 2000;

    SetUpFixture() { cloudProcess.acquire(QStringLiteral("__#_NUBO_MUTEX_KEY_#__")); }

    FakeNuboPeer peer;

    static void logIn(const QString &userId = QStringLiteral("u1"))
    {
        KNuboIpcLoginCache cache;
        cache.isLogined = true;
        cache.userId = userId;
        saveLoginCache(cache);
    }

    static void logOut() { saveLoginCache(KNuboIpcLoginCache()); }

    QList<FakeNuboPeer::Request> requestsOf(const QString &ipcMethod) const
    {
        return peer.requestsOf(ipcMethod);
    }

    bool waitForMethod(const QString &ipcMethod, int count = 1, int timeoutMs = 2000)
    {
        return peer.waitForMethod(ipcMethod, count, timeoutMs);
    }

    // The login requests handed to the running cloud process.
    int loginRequests() const { return requestsOf(QStringLiteral("cmdNotify")).size(); }

    template <class Dialog> static QList<Dialog *> visibleDialogs()
    {
        QList<Dialog *> found;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<Dialog *>(widget)) {
                if (dialog->isVisible())
                    found.append(dialog);
            }
        }
        return found;
    }

    // Closes every window a case left open and waits for the work the closing queued: the set-up
    // object lets go of a closed dialog on a later turn and deletes it then.
    static void closeAll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                widget->close();
        }
        auto turned = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [turned] { *turned = true; }, Qt::QueuedConnection);
        QVERIFY(QTest::qWaitFor([turned] { return *turned; }, closeTimeoutMs));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void writeCloudSetting(const QString &group, const QString &key, const QVariant &value)
    {
        hux::KOrvixCloudSettings store;
        store.beginGroup(group);
        if (value.isValid())
            store.setValue(key, value);
        else
            store.remove(key);
    }

private:
    win::NamedMutexOwner cloudProcess;
};
