/*
 * Answers format questions from two fixed sets, one for formats that exist as files and one for
 * cloud-only formats. The sets are built on first use and do not change afterwards.
 */
#include "zeqlite/kdocumentformatservice.h"

#include <QSet>

namespace {

const QSet<QString> &fileFormats()
{
    static const QSet<QString> formats = { QStringLiteral("doc"), QStringLiteral("docx"),
        QStringLiteral("rtf"), QStringLiteral("txt"), QStringLiteral("xls"), QStringLiteral("xlsx"),
        QStringLiteral("csv"), QStringLiteral("ppt"), QStringLiteral("pptx"),
        QStringLiteral("pdf") };
    return formats;
}

const QSet<QString> &cloudOnlyFormats()
{
    static const QSet<QString> formats
        = { QStringLiteral("clouddoc"), QStringLiteral("cloudsheet") };
    return formats;
}

} // namespace

KDocumentFormatService::KDocumentFormatService() = default;

KDocumentFormatService::~KDocumentFormatService() = default;

bool KDocumentFormatService::isKnownFormat(const QString &suffix) const
{
    // A cloud-only format counts as known too. The lookup is case-sensitive: "docx" is found,
    // "DOCX" and ".docx" are not.
    return fileFormats().contains(suffix) || cloudOnlyFormats().contains(suffix);
}

bool KDocumentFormatService::isCloudOnlyFormat(const QString &suffix) const
{
    return cloudOnlyFormats().contains(suffix);
}
