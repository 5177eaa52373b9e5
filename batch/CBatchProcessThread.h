#pragma once

#include <QThread>

#include <atomic>

// Runs the controller's stored command once.
class CBatchProcessThread : public QThread
{
public:
    CBatchProcessThread() = default;
    ~CBatchProcessThread() override;

    std::atomic<bool> running{false};

protected:
    void run() override;
};
