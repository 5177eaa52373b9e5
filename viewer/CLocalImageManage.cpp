/*
 * Works through a copy of the job list in order and emits one signal per job whose file exists,
 * skipping the others silently.
 */
#include "CLocalImageManage.h"

#include <QFileInfo>

CLocalImageManage::CLocalImageManage(QObject *parent)
    : QThread(parent)
{
}

CLocalImageManage::~CLocalImageManage()
{
    // The flag is seen before the next job; wait() then keeps the object alive until run() has
    // returned.
    requestInterruption();
    quit();
    wait();
}

void CLocalImageManage::run()
{
    const QList<Job> jobs = m_jobs;
    for (const Job &job : jobs) {
        if (isInterruptionRequested())
            return;
        if (QFileInfo(job.fileName).isFile())
            emit downloadTest(job.fileName, job.objId, job.type, job.strId);
    }
}
