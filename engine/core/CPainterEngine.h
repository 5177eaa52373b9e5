#pragma once

#include "IVdControllerApi.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QVector>

class CVDRootObject;
class QGraphicsItem;

// The painter engine. A stroke (press to release) keeps, for each 64 × 64 tile it
// touches, the pixels from before it and a coverage mask; each dab adds tip × flow to the
// coverage and recomposes its rectangle from the before-pixels with the colour at
// coverage × opacity through the composite mode, so opacity caps a stroke and flow builds
// it. The stroke's undo step holds the touched tiles only.
class CPainterEngine : public IVdControllerApi {
public:
    static constexpr int TileSide = 64;

    CPainterEngine(const QString &painterPath, const QString &appPath);
    ~CPainterEngine() override;

    void setOption(int id, bool on) override;
    bool loadResources() override;
    void setParams(const QVariantMap &params, int flag, const QString &reserved) override;
    QVariantMap getParams() override;
    bool isBusy() override { return m_stroking; }
    bool keyEvent(QKeyEvent *event) override;
    bool statusQuery() override;
    void onFocusLost(int reason) override;
    void recognisedShape(const QVariant &docValue, bool flag, int kind, const QVector<QPointF> &shape, double score,
        int reserved) override;
    void shutdown() override;
    void release() override;
    void onDocumentClosed(IDocument *document) override;
    void onViewRemoved(QGraphicsView *view) override;
    void refresh() override { }
    bool isEmpty() override { return true; }
    bool renderImage(QGraphicsView *view, int layer, QImageEx &out, QRect rect, bool b1, bool b2, double zoom) override;
    bool isPainting() override { return m_stroking; }
    bool isPaintingOn(const IVdPage *page) override;
    // A stroke starts on the document's painter object; without one that has pixels the
    // window is asked for a layer first.
    bool beginStroke(const QPointF &scenePos, double pressure) override;
    bool strokeTo(const QPointF &scenePos, double pressure) override;
    void endStroke() override;

    QStringList presetNames() const { return m_presets; }
    // Dabs laid and tiles kept by the current or last stroke.
    int dabCount() const { return m_dabCount; }
    int tileCount() const { return m_tileCount; }

private:
    struct Tile {
        QRect rect;
        QImage before;
        QVector<float> coverage;
    };
    struct Brush; // the settings of one dab, read once a stroke

    CVDRootObject *liveObject();
    void closeLayerGroup();
    CVDRootObject *target() const;
    QPointF toPixels(const QPointF &scenePos) const;
    void loadPreset(const QString &path);
    void refreshPictures();
    void dab(const QPointF &pixelPos, double pressure);
    void stamp(const Brush &brush, const QPointF &centre, double size, double flow);
    void smudge(const Brush &brush, const QPointF &centre, double size);
    void filter(const Brush &brush, const QPointF &centre, double size);
    Tile &tileAt(int tx, int ty);
    void keepTiles(const QRect &rect);
    void recompose(const Brush &brush, const QRect &rect);
    // The page's selection in the layer's pixels (Alpha8), null without one.
    QImage selectionClip() const;
    void clipToSelection(const QRect &rect);
    float tipValue(const Brush &brush, double dx, double dy, double size) const;
    float grainValue(int x, int y) const;
    float noise(int x, int y, quint32 salt) const;

    QString m_painterPath;
    QString m_sharePath;
    QVariantMap m_params;
    QStringList m_presets;
    QSet<QString> m_warnedPresets;
    QMap<int, bool> m_options;
    QImage m_tip;
    QImage m_grain;
    QImage m_clip; // a stroke paints only inside the selection it began with
    bool m_stroking = false;
    bool m_erasing = false;
    CVDRootObject *m_object = nullptr;
    QPointer<QObject> m_objectGuard; // a stroke spans events: the object may go meanwhile
    // The document whose undo group holds the layer made for this stroke, until the stroke ends.
    QPointer<QObject> m_groupDocument;
    QHash<quint32, Tile> m_tiles;
    QRect m_dirty;
    QPointF m_last;
    QPointF m_lastDab;
    double m_lastPressure = 1.0;
    double m_carry = 0.0;
    quint32 m_seed = 1;
    int m_dabCount = 0;
    int m_tileCount = 0;
    bool m_haveSmudge = false;
    QRgb m_smudgeColour = 0;
    QSet<quint64> m_gridCells;
};
