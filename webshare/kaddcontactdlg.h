#pragma once

#include "ui/ksharecommondlg.h"

#include <QSize>
#include <QString>

class KAddContactJsHandler;

// The add-contact page of the share web application, opened from the select-contacts dialog in
// its place. The page adds the contact itself against the cloud service.
class KAddContactDlg : public KShareCommonDlg
{
    Q_OBJECT

public:
    KAddContactDlg(QWidget *parent, const KShareFileInfo &fileInfo);
    ~KAddContactDlg() override;

    QSize sizeHint() const override;
    void init() override;
    QString pageUrl() override;

    KAddContactJsHandler *bridge() const { return jsHandler; }

private:
    KAddContactJsHandler *jsHandler = nullptr;
};
