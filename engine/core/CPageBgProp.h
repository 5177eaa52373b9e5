/*
 * Keeps the settings of one fill as plain values behind getters and setters, and declares how they
 * become a QBrush, a byte stream or JSON. The inline setters only store: none checks its argument,
 * adjusts another field or notifies the page. Choosing a type and enabling the fill are therefore
 * separate steps. The record holds pixmaps, so Qt needs a QGuiApplication before one is
 * constructed.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QJsonObject>
#include <QMetaType>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QVariantList>

class IDocument;
class IVdPage;
class QDataStream;

// Fill record of a page background or an object: colour, gradient, texture or picture.
class CPageBgProp
{
public:
    enum FillType { FillNone = 0, FillColor = 1, FillGradient = 2, FillTexture = 3, FillPicture = 4, FillPictureAlt = 5 };

    explicit CPageBgProp(IVdPage *page = nullptr);

    void CopyData(const CPageBgProp *other);
    IVdPage *page() const { return m_page; }

    int fillType() const { return m_fillType; }
    // Takes a plain int, so a number outside FillType is stored as it is. m_enable is not touched:
    // after setFillType(FillColor) on a new record, isFillEnable() still returns false.
    void setFillType(int type) { m_fillType = type; }
    bool isFillEnable() const { return m_enable; }
    void setFillEnable(bool enable) { m_enable = enable; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    int alpha() const { return m_alpha; }
    void setAlpha(int alpha) { m_alpha = alpha; }

    QVariantList gradientStops() const { return m_stops; }
    void setGradientStops(const QVariantList &stops) { m_stops = stops; }
    int gradientKind() const { return m_kind; }
    void setGradientKind(int kind) { m_kind = kind; }
    QPointF gradientStart() const { return m_start; }
    void setGradientStart(const QPointF &start) { m_start = start; }
    QPointF gradientEnd() const { return m_end; }
    void setGradientEnd(const QPointF &end) { m_end = end; }

    QPixmap picture() const { return m_picture; }
    // Leaves m_picturePath alone, so a caller replacing the picture sets the path separately.
    void setPicture(const QPixmap &picture) { m_picture = picture; }
    QString picturePath() const { return m_picturePath; }
    void setPicturePath(const QString &path) { m_picturePath = path; }

    bool useTransparentImage() const { return m_transparent; }
    void setUseTransparentImage(bool on) { m_transparent = on; }
    bool isForPage() const { return m_forPage; }
    void setForPage(bool on) { m_forPage = on; }
    bool isForPageBackground() const { return m_forPageBackground; }
    void setForPageBackground(bool on) { m_forPageBackground = on; }
    bool scaleToFit() const { return m_scaleToFit; }
    void setScaleToFit(bool on) { m_scaleToFit = on; }
    int visible() const { return m_visible; }
    void setVisible(int visible) { m_visible = visible; }

    QBrush createBrushByProp(const QRectF &target, bool forPainting = true) const;

    void save(QDataStream &stream) const;
    // A picture larger than pictureLimit (when valid) is refused before it is decoded.
    bool load(QDataStream &stream, const QSize &pictureLimit = QSize());
    QByteArray toBytes() const;
    // The default QSize() is -1 by -1 and not valid, whereas QSize(0, 0) counts as valid.
    bool fromBytes(const QByteArray &bytes, const QSize &pictureLimit = QSize());
    QJsonObject toJson(IDocument *document) const;
    bool fromJson(const QJsonObject &json, IDocument *document = nullptr);

    bool operator==(const CPageBgProp &other) const;
    bool operator!=(const CPageBgProp &other) const { return !(*this == other); }

private:
    // The picture scaled to `size`, kept until the picture or the size changes.
    QPixmap scaledPicture(const QSize &size) const;

    // Not owned: implicit copies share this pointer, and the page must outlive their use of it.
    IVdPage *m_page = nullptr;
    int m_fillType = FillNone;
    bool m_enable = false;
    QColor m_color = Qt::white;
    // Separate from the alpha inside m_color: setColor(QColor(0, 0, 0, 128)) leaves this at 255.
    int m_alpha = 255;
    QVariantList m_stops;
    int m_kind = 0;
    QPointF m_start{0.0, 0.0};
    QPointF m_end{1.0, 0.0};
    QPixmap m_picture;
    QString m_picturePath;
    bool m_transparent = true;
    bool m_forPage = false;
    bool m_forPageBackground = false;
    bool m_scaleToFit = false;
    int m_visible = 1;
    // The picture scaled to the last target size; stale once the picture or the size changes.
    mutable QPixmap m_scaled;
    // setPicture() resets neither this nor m_scaled, so the old scaled copy is still held after
    // it.
    mutable qint64 m_scaledFrom = 0;
};

QDataStream &operator<<(QDataStream &stream, const CPageBgProp &prop);
// The operator has no place for a picture limit; a caller that needs one uses load() directly.
QDataStream &operator>>(QDataStream &stream, CPageBgProp &prop);

// QVariant needs a public default constructor, which the page argument's nullptr default provides.
Q_DECLARE_METATYPE(CPageBgProp)
