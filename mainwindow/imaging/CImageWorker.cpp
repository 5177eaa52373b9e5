#include "CImageWorker.h"

CImageWorker::~CImageWorker()
{
    stop();
}

void CImageWorker::stop()
{
    requestInterruption();
    quit();
    wait();
}

void CImageWorker::run()
{
    exec();
}
