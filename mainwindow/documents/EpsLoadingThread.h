#pragma once

#include <QString>
#include <QThread>

class CVDMainWindow;

// Reads an EPS picture with the options the user chose, off the GUI thread.
class EpsLoadingThread : public QThread
{
    Q_OBJECT

public:
    EpsLoadingThread(CVDMainWindow *window, const QString &width, const QString &height, const QString &resolution,
                     int model, int antiAliasing, QObject *parent = nullptr);
    ~EpsLoadingThread() override;

protected:
    void run() override;

private:
    CVDMainWindow *m_window;
    QString m_width;
    QString m_height;
    QString m_resolution;
    int m_model;
    int m_antiAliasing;
};
