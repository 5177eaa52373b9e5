/*
 * Compares a file's MD5 with an expected value on its own thread, ignoring case. An empty digest
 * counts as a mismatch, and the destructor waits until run ends.
 */
#include "ConfigingThread.h"

#include "CJsonUtil.h"

ConfigingThread::ConfigingThread(const QString &filePath, const QString &expectedMd5, QObject *parent)
    : QThread(parent)
    , filePath(filePath)
    , expectedMd5(expectedMd5)
{
}

ConfigingThread::~ConfigingThread()
{
    requestInterruption();
    quit();
    wait();
}

void ConfigingThread::run()
{
    const QString digest = GetJsonUtil()->fileMd5(filePath);
    const bool same = !digest.isEmpty() && digest.toUpper() == expectedMd5.toUpper();
    emit configProcess(same ? 0 : 1);
}
