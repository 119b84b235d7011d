#pragma once

#include "ui/kleastformdlg.h"

#include "nuboipc/nuboipcrecords.h"

// Least form: shows the folder and the page it would load; the full web dialog replaces it.
// finished(int) is emitted when it ends, also when its window is closed.
class KFolderShareDlg20 : public KLeastFormDlg
{
    Q_OBJECT
public:
    KFolderShareDlg20(QWidget *parent, const KShareFileInfo &folder);
    ~KFolderShareDlg20() override;

    void setNseInfo(const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd);
    void setPageType(int pageType);
    int pageType() const { return page; }
    void setDlgSize(int width, int height);
    QSize dlgSize() const { return QSize(fixedWidth, fixedHeight); }
    void queryCloudFileInfo();
    void setCancelShareInfo(const QString &text, bool showCanceledDlg);
    QString buildPageUrl() const;

    // The host web widget's loads: the first one and later ones.
    void init(const QString &url, const QString &windowName, bool showLoading, int jsApiFlag = 0);
    void reload(const QString &url, const QString &windowName);

    // Written directly by the opener.
    QString source;
    QString name;
    // The page parameters, in order: process, type, template id, group id, source.
    QString reportProcess;
    QString reportType;
    QString reportMobanId;
    QString reportGroupId;
    QString reportSource;
    void setReportParams(const QString &process, const QString &type, const QString &mobanId,
        const QString &groupId, const QString &reportSourceText);

    QString nseParentId() const { return nseParent; }
    QString cancelShareText() const { return cancelSharePositionName; }
    bool showSharingCanceledDlg() const { return showCanceled; }
    QString cloudPath() const { return folderCloudPath; }

public slots:
    void moveWindowToScreenCenter();

private slots:
    void onGetCloudFileInfoFinished(bool ok, QString callId, GetCloudFileInfoResult result);

protected:
    QStringList extraLines() const override;

private:
    int page = 2;
    QString nseParent;
    QString nseGroup;
    QString nseWindow;
    int fixedWidth = 0;
    int fixedHeight = 0;
    QString cancelSharePositionName;
    bool showCanceled = false;
    QString cloudInfoCallId;
    QString folderCloudPath;
};
