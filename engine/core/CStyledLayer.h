#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QVector>

#include <functional>

class CBaseObject;
class CLSLayerStyleAllParams;
class CVDRootObject;
class QPainter;

// An object's layer with its style drawn, kept between paints. Views and renders draw a
// styled object through it: the object's pixels (after its mask) in page pixels with the
// style around and over them, in a layer grown by the style's reach. Drop shadows and
// outer glow blend with what the painter holds below the object in their own modes, the
// object's pixels in the object's blend mode, strokes in theirs; the painter's opacity
// applies to all. The styled layer is made again only when the object's pixels, mask,
// blend mode or style keys changed; moving the object by whole pixels keeps it.
class CStyledLayer
{
public:
    // The object's style when it draws one: "layerStyleData" parses, effects are on and
    // the dialog's preview switch is not off.
    static bool activeStyle(CVDRootObject *obj, CLSLayerStyleAllParams &style);
    // Draws a styled object other than a group (whose style the renderer draws on what its
    // members make together); pageToDevice maps page pixels to the painter's device. False
    // (nothing drawn) when the object has no active style.
    static bool draw(CBaseObject *obj, QPainter *painter, const QTransform &pageToDevice);
    // A styled object in a mode of its own mixes its interior effects with what its pixels
    // made of the backdrop: those pieces, after draw() and the object's mix, in device
    // pixels over deviceArea, each with its blend mode's name. Empty for other objects.
    struct AfterMix
    {
        QImage image;
        QString blendMode;
    };
    static QVector<AfterMix> afterOwnMix(CBaseObject *obj, const QTransform &pageToDevice, const QRect &deviceArea);
    // A pixel layer's style over what it and the objects clipped to it make together: its
    // effects go round its own pixels and over the whole. False (nothing drawn) for a group,
    // a fill, a faded fill or an object without a style that draws. clipped draws them onto
    // the object's pixels, given the picture and how page pixels map onto it, and answers
    // what goes above the style (a shape's stroke), in the picture's pixels.
    static bool drawClippedUnder(CBaseObject *obj, QPainter *painter, const QTransform &pageToDevice,
                                 const std::function<QImage(QImage &, const QTransform &)> &clipped);
    // Gives the object's view item what it needs to show its style (or takes it away), and
    // tells its page's compositor, which reads the object's style again.
    static void refreshView(CBaseObject *obj);
    // The object's scene rectangle grown by what its active style draws outside it.
    static QRectF sceneReach(CVDRootObject *obj, const QRectF &sceneRect);
    // The object's fill opacity ("fill_opacity", percent) as 0..1: how much of its own
    // pixels show under its effects; 1 for adjustment layers and groups.
    static double fillOf(CVDRootObject *obj);
    // Set (true) on an object whose interior effects go onto its pixels before its fill
    // fades them and its blend mode mixes the whole with what lies below.
    static QString interiorAsGroupKey();
    // The object's page in page pixels, which a style's gradient not aligned with its layer
    // spans; empty when the object is on no page.
    static QRectF pageBox(CVDRootObject *obj);

    void clear();

private:
    // A picture of the layer's size and how it goes onto the painter's device.
    struct Layer
    {
        QImage image;
        QPainter::CompositionMode mode;
        QString blendMode;
        bool afterOwnMix = false;
    };

    const QVector<Layer> &styled(CBaseObject *obj, const CLSLayerStyleAllParams &style, const QString &styleText,
                                 QRect &area);

    // The style over what the object and those clipped to it make together (made by
    // together, which also answers what goes above), in page pixels at area; made again
    // only when the page changed, or the object's place or style did.
    const QVector<Layer> &clippedUnder(const CLSLayerStyleAllParams &style, const QString &styleText, quint32 seed,
                                       const QRect &area, const QRectF &page,
                                       const std::function<QImage(QImage &above)> &together);

    QString m_styleText;
    QPainter::CompositionMode m_ownMode = QPainter::CompositionMode_SourceOver;
    QString m_ownBlend;
    QTransform m_linear;   // the object's transform without its whole-pixel position
    QRect m_localArea;     // the layer relative to the object's whole-pixel position
    QRectF m_page;         // the page in the layer's pixels, where the style follows it
    quint64 m_generation = 0;
    QImage m_source;
    QVector<Layer> m_styled;
    QString m_clippedStyleText;
    QRect m_clippedArea;
    QRectF m_clippedPage;
    quint64 m_clippedGeneration = 0;
    QImage m_clippedAbove;
    QVector<Layer> m_clippedStyled;
};
