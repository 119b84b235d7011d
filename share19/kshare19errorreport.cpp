/*
 * Turns a numeric upload or link error into the words for the status line. forCode() picks the
 * text and, for the size and space limits, adds an upgrade link when the member type is low
 * enough; html() then joins the parts into one piece of rich text. Neither step keeps any state
 * between calls.
 */
#include "share19/kshare19errorreport.h"
#include "ui/kit/kitfigures.h"

#include <QCoreApplication>

namespace {

// Below this member type the upgrade is offered.
const int upgradableUserTypeLimit = 40;

// The context is part of the lookup key: the texts are filed under KShare19Logic in the
// translation files, and another name here would leave them untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("KShare19Logic", text);
}

// Escapes before adding markup, so a text such as "a<b" shows as typed instead of opening a tag.
QString span(const QString &text)
{
    return QStringLiteral("<span style=\"color:#FFA465\">%1</span>").arg(text.toHtmlEscaped());
}

} // namespace

KShare19ErrorReport KShare19ErrorReport::forCode(
    int code, const QString &message, int userType, const QString &driveName)
{
    KShare19ErrorReport report;
    // The limit itself is excluded: type 39 is offered the upgrade, type 40 is not.
    const bool upgradable = userType < upgradableUserTypeLimit;
    switch (code) {
    case 1000:
        report.text = tr("Parse error, please retry");
        break;
    case 1001:
    case 18:
        report.text = tr("Cannot upload 0Bytes file, please edit then retry");
        break;
    case 1002:
        report.text = tr("Upload error");
        break;
    case 1900:
        report.text = tr("Cache disk space full, please clean then retry");
        break;
    case 28:
        report.text = tr("Upload file name is too long");
        break;
    case 29:
    case 30:
        report.text = tr("Upload file name is wrongful");
        break;
    case -2:
        report.text = tr("Upload was canceled");
        break;
    case 19:
        // This break leaves the switch with linkKey still empty, so html() produces a single span
        // without a link.
        if (!upgradable) {
            report.text = tr("File size is too big");
            break;
        }
        report.text = tr("File size limit,");
        report.linkKey = QStringLiteral("vip_maxsize");
        report.linkText = tr("please upgrade vip");
        report.tail = tr(" then can upload bigger file.");
        break;
    case 32:
        if (!upgradable) {
            report.text
                = tr("%1 space not enough, please clean some file then retry").arg(driveName);
            break;
        }
        report.text = tr("%1 space not enough,").arg(driveName);
        report.linkKey = QStringLiteral("vip_space");
        report.linkText = tr("please upgrade vip");
        report.tail = tr(" to get more upload space.");
        break;
    default:
        // An unlisted code shows the caller's message unchanged; the network text is just the
        // fallback for an empty one.
        report.text = message.isEmpty() ? tr("Network error, please retry") : message;
        break;
    }
    return report;
}

QString KShare19ErrorReport::html() const
{
    QString result = span(text);
    if (!linkKey.isEmpty() && !linkText.isEmpty()) {
        // The colour is the third argument though it stands second in the markup. Passing the
        // three together fills the places in one pass, so a "%2" inside the link key is not
        // replaced in turn.
        result += QStringLiteral("<a href=\"%1\"><font color=\"%3\">%2</font></a>")
                      .arg(linkKey.toHtmlEscaped(), linkText.toHtmlEscaped(),
                          QLatin1String(KitFigures::linkBlue));
    }
    if (!tail.isEmpty())
        result += span(tail);
    return result;
}
