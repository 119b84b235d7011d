#pragma once

#include <QMultiHash>
#include <QObject>
#include <QStringList>

class QTranslator;

// The host application's translation manager: modules hand it their translation files.
class KAppTranslators : public QObject
{
    Q_OBJECT

public:
    explicit KAppTranslators(QObject *parent = nullptr);

    // Loads "<dir>/<name>_<locale>.qm" for each name (the default QLocale's UI languages, best
    // first) and installs it on the application under the tag; false when none was installed.
    static bool installTranslation(KAppTranslators *translator, const QString &dir,
        const QStringList &names, const QString &tag);

private:
    QMultiHash<QString, QTranslator *> installed;
};
