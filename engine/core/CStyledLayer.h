#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>

class CBaseObject;
class CLSLayerStyleAllParams;
class CVDRootObject;
class QPainter;

// An object's layer with its style drawn, kept between paints. Views and renders draw a
// styled object through it: the object's pixels (after its mask) in page pixels, then
// the style, then the painter's opacity and the object's blend mode. The styled layer is
// made again only when the object's pixels, mask or style keys changed; moving the
// object by whole pixels keeps it.
class CStyledLayer
{
public:
    // The object's style when it draws one: "layerStyleData" parses, effects are on and
    // the dialog's preview switch is not off.
    static bool activeStyle(CVDRootObject *obj, CLSLayerStyleAllParams &style);
    // Draws a styled object; pageToDevice maps page pixels to the painter's device. False
    // (nothing drawn) when the object has no active style.
    static bool draw(CBaseObject *obj, QPainter *painter, const QTransform &pageToDevice);
    // Gives the object's view item what it needs to show its style (or takes it away).
    static void refreshView(CBaseObject *obj);

    void clear();

private:
    const QImage &styled(CBaseObject *obj, const CLSLayerStyleAllParams &style, const QString &styleText,
                         QRect &area);

    QString m_styleText;
    QTransform m_linear;   // the object's transform without its whole-pixel position
    QRect m_localArea;     // the layer relative to the object's whole-pixel position
    quint64 m_generation = 0;
    QImage m_source;
    QImage m_styled;
};
