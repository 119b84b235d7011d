/*
 * Queues the thread object's deletion in the thread it lives in, once finished() arrives there.
 */
#include "services/modalchannel/kmodqthread.h"

KModQThread::KModQThread(QObject *parent)
    : QThread(parent)
{
    connect(this, &QThread::finished, this, &KModQThread::onClearThread);
}

void KModQThread::onClearThread()
{
    deleteLater();
}
