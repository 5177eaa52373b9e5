/*
 * Holds the source images, layout settings, placement records and painted picture of one stamped
 * canvas object. Settings can come in as an attribute map, a binary stream, JSON or a saved byte
 * state, and the private helpers share them through the members at the end of the class.
 * LayoutParams is a comparable snapshot of the settings, so the set used last can be held against
 * the current one. Images are handed out by value, which Qt's implicit sharing keeps cheap.
 */
#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"
#include "StampRecord.h"

#include <QBitArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QVector>

class QGraphicsSceneMouseEvent;

// Stamps of one or more small images laid out at random or in a grid over the object,
// rendered into one cache image.
class CScribbleStampObj : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::StampStroke;
    static constexpr int kMaxCacheSide = 33000;

    CScribbleStampObj(int createArg, bool flag, QGraphicsItem *parent, IVdPage *page);
    ~CScribbleStampObj() override;

    QString getObjName() const { return QStringLiteral("Scribble Stamp Object"); }
    void setScribbleSubType(int subType);

    void SetImages(const QList<QImage> &images);
    QList<QImage> stampImages() const { return m_stampImages; }
    // Returns a reference into the object, so it must not outlive the object, and the contents
    // change when the records do. Copy the vector to keep a layout.
    const QVector<StampRecord> &stampRecords() const { return m_stampRecords; }
    QImage cacheImage() const { return m_cacheImage; }
    QString actionMode() const { return m_actionMode; }
    int stampNum() const { return m_stampNum; }
    int stampRatio() const { return m_stampRatio; }
    int rowSpacing() const { return m_rowSpacing; }
    int columnSpacing() const { return m_columnSpacing; }
    bool isStampRandom() const { return m_isStampRandom; }
    double stampScale() const { return m_scale; }
    bool isDynamicRatio() const { return m_isDynamicRatio; }
    bool isDynamicBright() const { return m_isDynamicBright; }
    bool isDynamicAngle() const { return m_isDynamicAngle; }
    bool isAllowCrossborder() const { return m_isAllowCrossborder; }
    quint16 dynamicsBitsetFlag() const { return m_dynamicsBitsetFlag; }
    // Counts entries in the hash, not bytes.
    int imageCacheSize() const { return m_imageCache.size(); }

    // Applies a parameter map (the keys of the stamp settings panel) and lays out anew.
    void applyAttributes(const QVariantMap &map);
    // The layout parameters (images, mode, counts, spacings, ratio, scale) and back.
    QByteArray parameterState() const;
    void restoreParameterState(const QByteArray &state);
    void regenerate();

    // Graphics item
    QRectF boundingRect() const override;
    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // Qt reserves item types below UserType for its own items, so the offset keeps this one from
    // clashing with them.
    int type() const override { return UserType + kType; }

    // Root side
    void paintContent(QPainter *painter);
    void onCreateFinished(bool byUser) override;
    bool canDo(int op) const override;
    void destroy() override;
    void setSize(QSizeF size, bool withUndo, bool scaleContent) override;
    bool GetSpecialProperty(int code, QDataStream &stream) override;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    using CBaseObject::SetSpecialProperty;
    bool getAllAttributes(QVariantMap &attributes) override;
    QVariantMap getAllAttributes() override;
    bool setAllAttributes(const QVariantMap &attributes, bool withUndo) override;
    void mouseDoubleClickEvent_root(QGraphicsSceneMouseEvent *event);
    void mousePressEvent_root(QGraphicsSceneMouseEvent *event);
    void mouseMoveEvent_root(QGraphicsSceneMouseEvent *event);
    void mouseReleaseEvent_root(QGraphicsSceneMouseEvent *event);
    bool contains_root(const QPointF &point) const;
    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;
    bool getImageCache(QImage &out, QRectF rect, double zoom, bool b1, bool b2, double scale) override;

signals:
    void notifyPreviewImage();

private slots:
    void onNotifyPreviewImage();

private:
    struct LayoutParams
    {
        QString actionMode;
        qint32 stampNum = 0;
        quint8 stampRatio = 0;
        qint32 rowSpacing = 0;
        qint32 columnSpacing = 0;
        bool isStampRandom = true;
        bool isDynamicRatio = false;
        bool isDynamicBright = false;
        bool isDynamicAngle = false;
        bool isAllowCrossborder = false;
        // A field added to this struct must also be filled by currentParams and compared here, or
        // a change to it goes unnoticed.
        bool operator==(const LayoutParams &other) const;
    };

    LayoutParams currentParams() const;
    bool sizeChanged() const;
    void paintScreen(QPainter *painter, bool allowRegenerate);
    void layoutStamps(int cacheWidth, int cacheHeight);
    StampRecord makeStamp(int imageIndex, int boundW, int boundH);
    void randomCentre(int boundW, int boundH, int w, int h, double &x, double &y);
    void paintRecords();
    QImage stampImage(const StampRecord &record);
    void setDynamicsFlag(quint32 value);
    // A QDataStream carries no field names, so this and readParameters must handle the same fields
    // in the same order and widths.
    void writeParameters(QDataStream &stream) const;
    bool readParameters(QDataStream &stream);
    void writeParamEntries();
    void readParamEntries();
    void readStampList(const QString &text);
    void pushAdjustCommand(const QVariantMap &map);
    // Draws from the full 32-bit range, so callers have to reduce the value themselves.
    quint32 nextRandom() { return m_random.generate(); }

    QHash<QString, QImage> m_imageCache;
    QList<QImage> m_stampImages;
    QString m_actionMode = QStringLiteral("random");
    qint32 m_stampNum = 20;
    // Holds 0 to 255, so a wider value needs bounding before it is stored: 300 would become 44.
    quint8 m_stampRatio = 100;
    qint32 m_rowSpacing = 0;
    qint32 m_columnSpacing = 0;
    // Separate from m_actionMode: a new object starts with the mode "random" and this flag off.
    bool m_isStampRandom = false;
    double m_scale = 1.0;
    QVector<StampRecord> m_stampRecords;
    bool m_isDynamicRatio = true;
    bool m_isDynamicBright = true;
    bool m_isDynamicAngle = true;
    bool m_isAllowCrossborder = false;
    // Starts with no bits at all, so it must be given a size before a bit is set by index.
    QBitArray m_dynamicsBits;
    // 15 is binary 1111: the four lowest bits start set.
    quint16 m_dynamicsBitsetFlag = 15;
    QRectF m_lastPaintRect;
    QImage m_cacheImage;
    // Starts with the struct's own defaults, which differ from the members above (0 stamps against
    // 20, for instance), so a fresh object's settings do not match it.
    LayoutParams m_lastLayoutParams;
    double m_cacheScale = 1.0;
    bool m_recordsLoaded = false;
    // Qt seeds a default-constructed generator with 1, so objects draw the same sequence until
    // this is seeded otherwise.
    QRandomGenerator m_random;
};
