#pragma once

#include <QString>

// The host's table of document formats, by suffix (lower case, without the dot).
class KDocumentFormatService
{
public:
    KDocumentFormatService();
    virtual ~KDocumentFormatService();

    // Whether the suite knows the format.
    virtual bool isKnownFormat(const QString &suffix) const;
    // Whether a document of the format lives only in the cloud service, so it cannot travel as
    // a file of its own.
    virtual bool isCloudOnlyFormat(const QString &suffix) const;
};
