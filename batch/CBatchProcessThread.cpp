/*
 * Runs the controller's command on a worker thread; destruction blocks until run() has returned.
 */
#include "CBatchProcessThread.h"

#include "CBatchProcess.h"

CBatchProcessThread::~CBatchProcessThread()
{
    running = false;
    requestInterruption();
    quit();
    wait();
}

void CBatchProcessThread::run()
{
    CBatchProcess::GetInstance()->runCommand();
    running = false;
}
