#pragma once

#include <QString>
#include <QThread>

class CVDMainWindow;

// Rasterises a PDF (or .ai) file and loads its page pictures off the GUI thread; the
// window builds the document from them in queued slots.
class PdfLoadingThread : public QThread
{
    Q_OBJECT

public:
    PdfLoadingThread(CVDMainWindow *window, const QString &path, bool asObject, const QString &objectType,
                     QObject *parent = nullptr);
    ~PdfLoadingThread() override;

protected:
    void run() override;

private:
    CVDMainWindow *m_window;
    QString m_path;
    bool m_asObject;
    QString m_objectType;
};
