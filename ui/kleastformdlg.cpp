/*
 * Shows a file record as plain text lines in a frameless dialog with a Close button. The record
 * and the page address are the only sources of the text: refreshText rebuilds the label from them
 * and from the subclass's extraLines, and the setters and each show call it. Closing goes through
 * onCloseClicked to onCloseShareDlg, which signals and then ends the dialog. showDlg blocks or
 * returns at once depending on the application named in the record.
 */
#include "ui/kleastformdlg.h"

#include "core/hostapphelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Adds the area's own origin, so it also works for a screen that does not start at 0, 0. A 400
// pixel widget in a 1920 pixel area lands 760 from its left edge.
void centerIn(QWidget *widget, const QRect &area)
{
    widget->move(area.x() + (area.width() - widget->width()) / 2,
        area.y() + (area.height() - widget->height()) / 2);
}

} // namespace

KLeastFormDlg::KLeastFormDlg(QWidget *parent, const KShareFileInfo &record, const QString &title)
    : QDialog(parent)
    , record(record)
{
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(title);
    layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(heading);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("recordLabel"));
    // File names and paths can hold markup characters; as plain text they are shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    closeBtn = new QPushButton(tr("Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(closeBtn, 0, Qt::AlignRight);
    connect(closeBtn, &QPushButton::clicked, this, &KLeastFormDlg::onCloseClicked);
    // The subclass's extraLines is not there yet; it refreshes once it is built.
    refreshText();
}

KLeastFormDlg::~KLeastFormDlg() = default;

// In the host, exec returns 1 after onCloseShareDlg and 0 when the dialog was merely hidden.
// Elsewhere the 0 comes back while the dialog is still open, so it says nothing about how it
// ended.
int KLeastFormDlg::showDlg()
{
    refreshText();
    if (isFromVuviroHost()) {
        setModal(true);
        return exec();
    }
    show();
    return 0;
}

// Leaves the stored record as it is; setFileInfo is the call that replaces it.
void KLeastFormDlg::updateFileInfo(const KShareFileInfo &)
{
    refreshText();
}

void KLeastFormDlg::setFileInfo(const KShareFileInfo &newRecord)
{
    record = newRecord;
    refreshText();
}

bool KLeastFormDlg::isFromVuviroHost() const
{
    return isVuviroHostApp(record.appName);
}

// Hiding also ends a running exec(). The opacity left at 0 is set back only by a call with true.
void KLeastFormDlg::setDlgVisible(bool visible)
{
    setVisible(visible);
    setWindowOpacity(visible ? 1.0 : 0.0);
}

QString KLeastFormDlg::shownText() const
{
    return label->text();
}

void KLeastFormDlg::moveToScreenCenter(QWidget *widget)
{
    if (!widget)
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size must be settled first, because the centre is computed from it.
    widget->adjustSize();
    centerIn(widget, screen->geometry());
}

// Sizes are taken as plain pixels; a zero or negative one leaves the dialog unchanged.
void KLeastFormDlg::onChangeDlgSize(int width, int height)
{
    if (width > 0 && height > 0)
        setFixedSize(width, height);
}

void KLeastFormDlg::onCloseShareDlg()
{
    // Signalled before done, so directly connected receivers run while the dialog is still open
    // and before exec() returns.
    emit sigCloseShareDialog();
    done(1);
}

void KLeastFormDlg::onHideDlg()
{
    setDlgVisible(false);
}

void KLeastFormDlg::onCloseClicked()
{
    onCloseShareDlg();
}

void KLeastFormDlg::showEvent(QShowEvent *event)
{
    refreshText();
    QDialog::showEvent(event);
}

QStringList KLeastFormDlg::extraLines() const
{
    return QStringList();
}

void KLeastFormDlg::refreshText()
{
    QStringList lines;
    auto add = [&lines](const QString &key, const QString &value) {
        // Empty fields get no line. Both values go into one arg call, which replaces the markers
        // in a single pass, so a file name containing "%1" stays intact.
        if (!value.isEmpty())
            lines << QStringLiteral("%1: %2").arg(key, value);
    };
    add(QStringLiteral("Name"), record.fileName);
    add(QStringLiteral("File id"), record.fileId);
    add(QStringLiteral("Group id"), record.groupId);
    add(QStringLiteral("Link group id"), record.linkGroupId);
    add(QStringLiteral("Path"), record.filePath);
    add(QStringLiteral("App"), record.appName);
    add(QStringLiteral("Source"), record.source);
    add(QStringLiteral("Page type"), record.sharePageType);
    if (record.fileSize > 0)
        add(QStringLiteral("Size"), QString::number(record.fileSize));
    lines << extraLines();
    if (!pageAddress.isEmpty())
        lines << QStringLiteral("Page: %1").arg(pageAddress);
    label->setText(lines.join(QLatin1Char('\n')));
}

// Fields not passed here, such as the group ids and the source, keep their values. The modify time
// and tab id are stored but not shown.
void KLeastFormDlg::setRecordFields(const QString &fileId, const QString &fileName,
    const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
    qint64 tabId)
{
    record.fileId = fileId;
    record.fileName = fileName;
    record.filePath = filePath;
    record.appName = appName;
    record.fileSize = fileSize;
    record.lastModifyTime = lastModifyTime;
    record.tabId = QString::number(tabId);
    refreshText();
}

// Only remembers the address and window name; the address appears as the last line of the text and
// no page is opened.
void KLeastFormDlg::loadPage(const QString &url, const QString &windowName)
{
    pageAddress = url;
    pageWindowName = windowName;
    refreshText();
}

// Unlike moveToScreenCenter, this keeps the current size and centres in the area that taskbars and
// docks leave free.
void KLeastFormDlg::moveToPrimaryScreenCenter()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        centerIn(this, screen->availableGeometry());
}
