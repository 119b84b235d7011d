#pragma once

#include <QObject>
#include <QString>

// The native side of the bare share page, as a Qt developer exposes it through a web channel:
// one invokable call that answers at once with a JSON text.
class BareShareBridge : public QObject
{
    Q_OBJECT
public:
    explicit BareShareBridge(QObject *parent = nullptr);

    bool preloadReported() const { return preloaded; }

    Q_INVOKABLE QString call(const QString &method, const QString &arguments);

signals:
    void pushed(const QString &name, const QString &payload);

private:
    bool preloaded = false;
};
