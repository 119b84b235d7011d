#pragma once

#include "win/hosthome.h"

#include <QSettings>

namespace hux {

// The add-on settings of the PDF-only edition, user scope.
class KPDFPluginsSettings : public QSettings
{
public:
    explicit KPDFPluginsSettings(QObject *parent = nullptr)
        : QSettings(win::hostHomeFile(QStringLiteral("settings/pdfplugins.ini")),
            QSettings::IniFormat, parent)
    { }
};

} // namespace hux
