#pragma once

#include "core/ksharefileinfo.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;

// Least form of the share dialogs: a frameless dialog that shows the record it was given and a
// Close button, with the operations their openers call; each full dialog replaces it.
class KLeastFormDlg : public QDialog
{
    Q_OBJECT
public:
    KLeastFormDlg(QWidget *parent, const KShareFileInfo &record, const QString &title);
    ~KLeastFormDlg() override;

    // Office host: runs the dialog modally and returns its result; else shows it and returns 0.
    virtual int showDlg();
    virtual void updateFileInfo(const KShareFileInfo &record);

    KShareFileInfo fileInfo() const { return record; }
    void setFileInfo(const KShareFileInfo &record);
    bool isFromVuviroHost() const;
    void setDlgVisible(bool visible);

    // The page address last given to loadPage and its window name.
    QString loadedUrl() const { return pageAddress; }
    QString loadedWindowName() const { return pageWindowName; }
    // The text the dialog shows.
    QString shownText() const;
    QPushButton *closeButton() const { return closeBtn; }

    // Centres the widget on the default screen.
    static void moveToScreenCenter(QWidget *widget);

signals:
    void sigCloseShareDialog();
    void sigBackToLastDialog();

public slots:
    void onChangeDlgSize(int width, int height);
    // Emits sigCloseShareDialog, then ends the dialog with 1.
    void onCloseShareDlg();
    void onHideDlg();

protected slots:
    // The Close button; the default is onCloseShareDlg.
    virtual void onCloseClicked();

protected:
    // Openers write fields after construction; the text follows them on every show.
    void showEvent(QShowEvent *event) override;
    // Lines shown under the record; subclasses add their own fields.
    virtual QStringList extraLines() const;
    // Rebuilds the shown text from the record and extraLines.
    void refreshText();
    // Writes the file fields of the record that every opener passes, then refreshes the text.
    void setRecordFields(const QString &fileId, const QString &fileName, const QString &filePath,
        const QString &appName, qint64 fileSize, qint64 lastModifyTime, qint64 tabId);
    void loadPage(const QString &url, const QString &windowName);
    void moveToPrimaryScreenCenter();
    QVBoxLayout *contentLayout() const { return layout; }

    KShareFileInfo record;

private:
    QLabel *label = nullptr;
    QPushButton *closeBtn = nullptr;
    QVBoxLayout *layout = nullptr;
    QString pageAddress;
    QString pageWindowName;
};
