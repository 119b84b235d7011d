#pragma once

#include "win/hosthome.h"

#include <QSettings>

namespace hux {

// The installation facts of the PDF-only edition, user scope.
class KPDFCommonSettings : public QSettings
{
public:
    explicit KPDFCommonSettings(QObject *parent = nullptr)
        : QSettings(win::hostHomeFile(QStringLiteral("settings/pdfcommon.ini")),
            QSettings::IniFormat, parent)
    { }
};

} // namespace hux
