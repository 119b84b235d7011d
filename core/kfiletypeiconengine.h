#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>
#include <QString>

// An icon for one icon file that reads the file only when the icon is first drawn or measured.
class KFileTypeIconEngine : public QIconEngine
{
public:
    explicit KFileTypeIconEngine(const QString &filePath);
    ~KFileTypeIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addFile(
        const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    void virtual_hook(int id, void *data) override;

private:
    void ensureLoaded();

    QIcon innerIcon;
    bool loaded = false;
    bool svg = false;
    QString filePath;
    QList<QSize> sizes;
};
