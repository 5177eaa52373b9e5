#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QTransform>

class CVDRootObject;
class IVdPage;
class QGraphicsItem;
class QPainter;

// Composites pages and objects into pictures: background, then the object tree bottom
// first, each object with its transform and effective opacity; hidden objects and the
// members of hidden groups are skipped. Objects draw from their own caches.
class CDocRenderer
{
public:
    // Draws the page's objects inside `area` (page pixels) with the painter already mapping page
    // pixels to the device; objects in exclude are left out.
    static void drawPage(IVdPage *page, QPainter *painter, const QRectF &area, bool withBackground,
                         const QList<QGraphicsItem *> &exclude = {});
    // The page's background fill over the part of area that the page covers.
    static void drawBackground(IVdPage *page, QPainter *painter, const QRectF &area);
    // Whether painter draws a page render whose picture began clear, got no background and
    // holds, page pixel for pixel, exactly the page's objects drawn so far: an object at
    // the top of the page may then change those pixels where they lie.
    static bool holdsObjectsBelow(const QPainter *painter);
    static void drawObject(CVDRootObject *obj, QPainter *painter, const QTransform &base, bool withEffects = true);
    // A container's list by the container's rules (clipping, blend modes, groups).
    static void drawObjects(const QList<CVDRootObject *> &list, QPainter *painter, const QTransform &base);
    // The members of group in a clear picture of size (sceneToLayer maps page pixels onto
    // it), each at its opacity within the group, which the caller applies once.
    static QImage groupLayer(CVDRootObject *group, const QTransform &sceneToLayer, const QSize &size);
    // Whether obj, not a group, mixes with what lies below by a blend mode other than
    // Normal, or in the text gamma: it then draws alone into a buffer of its own, put down
    // in that mode, whatever its kind draws by itself.
    static bool mixesByMode(CVDRootObject *obj);
    // Mixes own (obj's pixels alone, over below's rectangle; sceneToLayer maps page pixels
    // onto both) into below as obj's blend mode mixes it on the page.
    static void mixInto(CVDRootObject *obj, QImage &below, const QImage &own, const QTransform &sceneToLayer);
    // Where obj's pixels lie, as drawn at its opacity and through its mask, but whole where
    // its fill fades them: what is clipped to it shows there.
    static QImage unfadedShape(CVDRootObject *obj, const QSize &size, const QTransform &sceneToLayer);
    // An object marked true under this key mixes its colours with what lies below in the
    // gamma text layers of other editors' files are mixed in (Fx::kTextMixGamma), while its
    // blend mode is Normal.
    static QString textGammaKey();
    // An object's knockout under this key: it shows, under its shape, the bottom of its
    // group (shallow) or of the page (deep) instead of what lies below it.
    enum Knockout { KnockoutNone = 0, KnockoutShallow = 1, KnockoutDeep = 2 };
    static QString knockoutKey();
    // Whether obj is a pass-through group below full opacity: its members still mix with
    // what lies below, and its opacity then fades their result once.
    static bool fadesAsPassThrough(CVDRootObject *obj);
    // Such a group's members over backdrop (what lies below, sceneToLayer mapping page
    // pixels onto it), the result weighed against backdrop by opacity.
    static QImage fadedGroup(CVDRootObject *group, const QImage &backdrop, const QTransform &sceneToLayer,
                             double opacity);
    // What obj blends with: everything below it up to the nearest group that is not
    // pass-through, or the whole page with its background (when asked) when there is none.
    // False, nothing drawn, while another backdrop is being drawn.
    static bool drawBackdrop(CVDRootObject *obj, QPainter *painter, const QTransform &base, bool withBackground = true);
    // Whether a group's members mix straight into what lies below it.
    static bool passesThrough(const CVDRootObject *group);

    // `area` of the page into a picture of `size`; bg fills first when valid.
    static QImage renderArea(IVdPage *page, const QRectF &area, const QSize &size, const QColor &bg,
                             bool withBackground, bool highQuality);
    static QImage renderPage(IVdPage *page, bool withBackground, bool highQuality);
    // The page with its background in a clear picture of size, pageToImage mapping page pixels
    // onto it, drawn as exports draw it and cut at the page's edge; objects in exclude are
    // left out. What views show.
    static QImage renderView(IVdPage *page, const QTransform &pageToImage, const QSize &size,
                             const QList<QGraphicsItem *> &exclude);
    // The same drawn into into (Format_ARGB32_Premultiplied, cleared first): a buffer kept
    // and drawn again allocates nothing.
    static void renderViewInto(IVdPage *page, const QTransform &pageToImage, QImage &into,
                               const QList<QGraphicsItem *> &exclude);
    // The page scaled into size, aspect kept.
    static QImage renderPageScaled(IVdPage *page, const QSize &size, bool withBackground, bool highQuality);
    // The size of that picture for a page of pageRect.
    static QSize scaledPageSize(const QRectF &pageRect, const QSize &size);
    static QImage renderObject(CVDRootObject *obj, bool withEffects);
    // Only the included items (all visible objects when empty), minus the excluded ones.
    static QImage renderItems(IVdPage *page, const QColor &bg, bool withBackground,
                              const QList<QGraphicsItem *> &include, const QList<QGraphicsItem *> &exclude,
                              const QRect &rect);
    // The object alone, in its own frame, scaled into size.
    static QImage objectPreview(CVDRootObject *obj, const QSize &size, bool keepAspect, int flags);
};
