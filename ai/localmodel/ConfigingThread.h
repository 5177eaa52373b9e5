#pragma once

#include <QString>
#include <QThread>

// Digests the downloaded package off the GUI thread: configProcess(0) when its MD5 is the
// expected one, configProcess(1) otherwise.
class ConfigingThread : public QThread
{
    Q_OBJECT

public:
    ConfigingThread(const QString &filePath, const QString &expectedMd5, QObject *parent = nullptr);
    ~ConfigingThread() override;

signals:
    void configProcess(int retCode);

protected:
    void run() override;

private:
    const QString filePath;
    const QString expectedMd5;
};
