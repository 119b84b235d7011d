#include "ui/kit/kitnotices.h"

#include "hux/huxsafe.h"
#include "ui/kit/kcommonmsgbox.h"
#include "zeqlite/klitestyle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool openFileLocation(QWidget *parent, const QString &path)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    if (folder.exists()) {
        hux::ksafe::exploreTo(QDir::toNativeSeparators(folder.absolutePath()), file.isFile());
        return true;
    }
    KCommonMsgbox box(parent);
    box.setBoxType(2, KLiteStyle::dpiScaledSize(380, 174));
    box.setText(QStringLiteral("<span style=\"color:#616265;font-size:%1px;\">%2</span>")
                    .arg(KLiteStyle::dpiScaled(14))
                    .arg(QCoreApplication::translate(
                        "KCommonMsgbox", "The folder does not exist or has been deleted.")));
    box.setOkBtn(
        QCoreApplication::translate("KCommonMsgbox", "Ok"), KLiteStyle::dpiScaledSize(60, 30));
    box.execBox();
    return false;
}
