/*
 * Frames and enlarges the picture of a QR code, saves the result beside the original and has the
 * zbarimg tool read it, for up to twenty seconds.
 */
#include "support/qrpicture.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace qrpicture {
namespace {

const int quietZonePx = 20;
const int enlargement = 4;
const int decodeTimeoutMs = 20000;

} // namespace

QString decode(const QString &file)
{
    const QString decoder = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    const QImage code(file);
    if (decoder.isEmpty() || code.isNull())
        return QString();
    // A code of 100 by 100 pixels gives a page of 140 by 140, saved at 560 by 560.
    QImage page(
        code.width() + 2 * quietZonePx, code.height() + 2 * quietZonePx, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The temporary painter ends with this statement, before the page is scaled.
    QPainter(&page).drawImage(quietZonePx, quietZonePx, code);
    const QString framed = file + QStringLiteral(".framed.png");
    page.scaled(page.size() * enlargement).save(framed);
    QProcess zbar;
    zbar.start(decoder, { QStringLiteral("--raw"), QStringLiteral("-q"), framed });
    zbar.waitForFinished(decodeTimeoutMs);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace qrpicture
