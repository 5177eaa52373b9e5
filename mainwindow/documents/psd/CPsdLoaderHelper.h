#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class CPePsdParser;
class QImage;
class CVDMainWindow;
class CVDRootObject;
class IFramework;
class IVdPage;
struct PSDLayerRecord;

// Brings a layered file in, either as a new document with one object per layer or as its
// flattened picture inserted into the current page. One loader serves one file.
class CPsdLoaderHelper : public QObject
{
    Q_OBJECT
public:
    explicit CPsdLoaderHelper(CVDMainWindow *window);
    ~CPsdLoaderHelper() override;

    // Whether the file became a document: a read that fails or is cancelled leaves none.
    bool loadPsdFile(const QString &path);
    // Whether the file could be opened at all.
    bool importPsdImage(const QString &path);

private slots:
    void onPercentTimeout();

private:
    QString runReadDialog(bool full);
    bool finishLoad(const QString &path, const QString &modalResult);
    // The file read onto the new document by the engine's one open.
    void importLayers(CPePsdParser *parser);
    CVDRootObject *createTextLayerObject(PSDLayerRecord *record, CPePsdParser *parser, const QImage &layerImage);
    void showOpenFailed(const QString &defaultText, const QString &path, const QString &reason);

    CVDMainWindow *m_window = nullptr;
    IFramework *m_framework = nullptr;
    QTimer m_percentTimer;
    CPePsdParser *m_parser = nullptr;
    bool m_rasterizeText = true;
};
