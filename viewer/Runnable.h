#pragma once

#include <QRunnable>
#include <QString>

class ImageWrapper;

// One load of one wrapper on the global thread pool.
class Runnable : public QRunnable
{
public:
    Runnable(ImageWrapper *wrapper, const QString &path);
    void run() override;

private:
    ImageWrapper *wrapper;
    QString path;
};
