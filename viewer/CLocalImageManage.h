#pragma once

#include <QList>
#include <QThread>

// Hands local picture files to the objects waiting for them, off the GUI thread.
class CLocalImageManage : public QThread
{
    Q_OBJECT
public:
    struct Job
    {
        QString fileName;
        QString objId;
        QString type;
        QString strId;
    };

    explicit CLocalImageManage(QObject *parent = nullptr);
    ~CLocalImageManage() override;

    void setJobs(const QList<Job> &jobs) { m_jobs = jobs; }

signals:
    void downloadTest(const QString &fileName, const QString &objId, const QString &type,
                      const QString &strId = QString());

protected:
    void run() override;

private:
    QList<Job> m_jobs;
};
