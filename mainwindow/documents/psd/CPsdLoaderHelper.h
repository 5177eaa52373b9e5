#pragma once

#include "QImageEx.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

class CPePsdParser;
class QImage;
class QImageEx;
class CVDMainWindow;
class CVDRootObject;
class IFramework;
class IVdPage;
struct PSDLayerRecord;
struct PsdLayerEntry;

// Brings a layered file in, either as a new document with one object per layer or as its
// flattened picture inserted into the current page. One loader serves one file.
class CPsdLoaderHelper : public QObject
{
    Q_OBJECT
public:
    explicit CPsdLoaderHelper(CVDMainWindow *window);
    ~CPsdLoaderHelper() override;

    // Each answers whether the file could be opened at all.
    bool loadPsdFile(const QString &path);
    bool importPsdImage(const QString &path);

    // The flattened picture other readers show: the stored one, or the layers' render where
    // the file marks the stored one as a placeholder. Null when the file cannot be read.
    static QImageEx flattenedPicture(const QString &path, QString *error = nullptr);
    // The parser's layers (read in full) rendered on a page of their own, as a page render
    // draws them.
    static QImage renderLayers(CPePsdParser *parser);

private slots:
    void onPercentTimeout();

private:
    QString runReadDialog(bool full);
    void finishLoad(const QString &path, const QString &modalResult);
    void importLayers(CPePsdParser *parser);
    // The records as page objects on `page`, groups nested, masks and clipping set.
    void populatePage(IVdPage *page, CPePsdParser *parser);
    void importGroups(IVdPage *page, CPePsdParser *parser, QList<PsdLayerEntry> &groupEntries,
                      QMap<int, CVDRootObject *> &groupMap);
    void importLayerMask(CVDRootObject *object, PSDLayerRecord *record, CPePsdParser *parser);
    // One record's object, added to the page; null for a record that makes none.
    CVDRootObject *importLayer(IVdPage *page, PSDLayerRecord *record, CPePsdParser *parser);
    CVDRootObject *addLayerPicture(IVdPage *page, PSDLayerRecord *record, CPePsdParser *parser,
                                   const QImageEx &image);
    CVDRootObject *createTextLayerObject(PSDLayerRecord *record, CPePsdParser *parser, const QImage &layerImage);
    void showOpenFailed(const QString &defaultText, const QString &path, const QString &reason);

    CVDMainWindow *m_window = nullptr;
    IFramework *m_framework = nullptr;
    QTimer m_percentTimer;
    CPePsdParser *m_parser = nullptr;
    bool m_rasterizeText = true;
};
