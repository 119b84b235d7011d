/*
 * Turns a share entry into a link query, a text into a QR picture and a finished share into a
 * command-line argument. The query builds on the entry code, which is found by testing the entry
 * against fixed groups in order, and ShareQueryRule carries the points where dialogs differ. The
 * only state is a set of constant lists, built on first use.
 */
#include "core/sharelinktexts.h"

#include "zeqlite/klitestyle.h"

#include <QPainter>
#include <QStringList>

#include <qrencode.h>

#include <memory>

namespace {

const QStringList &panelEntries(bool withTopRightShare)
{
    static const QStringList plain
        = QStringLiteral("FileStatePanel;RecentFilePanel;RecentFilePanelRClickMenu;TabRClickMenu;"
                         "FileTraditionMenu;StartMenu;TaskPanel;CTHome")
              .split(QLatin1Char(';'));
    static const QStringList withCorner = plain + QStringList { QStringLiteral("topRightShare") };
    return withTopRightShare ? withCorner : plain;
}

const QString &cloudDiskEntryText()
{
    static const QString text = QStringLiteral("cloudDiskRClick;cloudDiskTopBarClick");
    return text;
}

const QStringList &cloudDiskEntries()
{
    static const QStringList entries = cloudDiskEntryText().split(QLatin1Char(';'));
    return entries;
}

} // namespace

int shareEntryCode(const QString &entry, const ShareQueryRule &rule)
{
    if (panelEntries(rule.withTopRightShare).contains(entry))
        return 1;
    if (entry == QLatin1String("newFileClose"))
        return 2;
    if (entry == QLatin1String("orvixoffice"))
        return 3;
    if (entry == QLatin1String("fileRClick"))
        return 4;
    // The substring search accepts "RClick" and even an empty entry as code 5. The list search
    // needs a whole name, so both of those would go on to give 0.
    if (rule.cloudDiskBySubstring ? cloudDiskEntryText().contains(entry)
                                  : cloudDiskEntries().contains(entry))
        return 5;
    if (entry.startsWith(QLatin1String("orvixbox")))
        return 6;
    return 0;
}

QString shareSourceQuery(const QString &entry, const ShareQueryRule &rule)
{
    const int code = shareEntryCode(entry, rule);
    if (code == 0)
        return QStringLiteral("?f=101");
    // Code 3 with last digit 2 gives "?f=132".
    return QStringLiteral("?f=1%1%2").arg(code).arg(rule.lastDigit);
}

QPixmap shareQrPixmap(const QString &text, int designSide)
{
    const QByteArray bytes = text.toUtf8();
    // The 1 after the text is the lowest version to try; the encoder takes a larger one when the
    // text needs it. The pointer frees the symbol on every return.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 1, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return QPixmap();
    const int width = qMax(1, code->width);
    // Drawn at ten times the target size and then scaled down, which keeps module edges even. If
    // the scaled side is 100 and the symbol 25 modules wide, a module is 40 pixels and the drawing
    // 1000.
    const qreal module = KLiteStyle::dpiScaled(qreal(designSide)) / width * 10.0;
    const int side = int(width * module);
    QPixmap drawn(side, side);
    drawn.fill(Qt::white);
    {
        // The painter ends with this block, before the pixmap is scaled.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setBrush(Qt::black);
        painter.setPen(QPen(Qt::black, 1));
        for (int y = 0; y < code->width; ++y) {
            for (int x = 0; x < code->width; ++x) {
                // The symbol holds one byte per module, row by row, and the lowest bit marks a
                // black one.
                if (code->data[y * code->width + x] & 1)
                    painter.drawRect(QRectF(x * module, y * module, module, module));
            }
        }
    }
    const int target = int(KLiteStyle::dpiScaled(designSide));
    return drawn.scaled(target, target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString shareCreatedCommandLine(
    const QString &fileId, const QString &fileName, const QString &groupId, const QString &link)
{
    // All four texts are filled in with one call, so a "%1" inside a file name is not taken for a
    // placeholder.
    const QString text
        = QStringLiteral("%1@@@@%2@@@@%3@@@@%4").arg(fileId, fileName, groupId, link);
    // Base64 keeps spaces and quotes of the file name out of the command line.
    return QStringLiteral("/InsertLinkCreateDocMsg_NewShare=%1")
        .arg(QString::fromLatin1(text.toUtf8().toBase64()));
}
