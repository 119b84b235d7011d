#pragma once

#include <QThread>

// The thread of one channel handler; it deletes itself once it has finished.
class KModQThread : public QThread
{
    Q_OBJECT
public:
    explicit KModQThread(QObject *parent = nullptr);

public slots:
    void onClearThread();
};
