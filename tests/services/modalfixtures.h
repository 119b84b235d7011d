#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QWidget>

// The receiver of a modal pair's result, as the owner's caller would be.
class ResultReceiver : public QObject
{
    Q_OBJECT
public:
    QStringList results;

public slots:
    void onResult(QString result) { results.append(result); }
};

// The transparent blocker the pairing service puts over the owner while the pair runs.
inline QWidget *blockerOf(QWidget *owner)
{
    const QList<QWidget *> children = owner->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->property("NuboModalWidgetHost").toBool())
            return child;
    }
    return nullptr;
}
