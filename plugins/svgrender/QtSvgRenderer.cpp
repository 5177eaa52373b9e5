/*
 * Puts Qt's SVG renderer behind the application's interface, one document per object. A load comes
 * first; the queries and render() then work on whatever m_renderer holds.
 */
#include "SvgRenderer.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

class QtSvgRenderer final : public SvgRenderer
{
public:
    bool load(const QByteArray &bytes) override { return m_renderer.load(bytes); }
    bool loadFile(const QString &path) override { return m_renderer.load(path); }
    bool isValid() const override { return m_renderer.isValid(); }
    bool animated() const override { return m_renderer.animated(); }
    QSize defaultSize() const override { return m_renderer.defaultSize(); }
    QRectF viewBox() const override { return m_renderer.viewBoxF(); }
    bool elementExists(const QString &id) const override { return m_renderer.elementExists(id); }

    QRectF elementBounds(const QString &id) const override
    {
        // The bounds leave out the transforms of parent elements, so these are applied here: a box
        // at x 0 in a group shifted by 5 is reported at x 5.
        return m_renderer.transformForElement(id).mapRect(m_renderer.boundsOnElement(id));
    }

    void render(QPainter *painter, const QString &id, const QRectF &target) override
    {
        // An empty id draws the whole document.
        if (id.isEmpty())
            m_renderer.render(painter, target);
        else
            m_renderer.render(painter, id, target);
    }

private:
    QSvgRenderer m_renderer;
};

} // namespace

extern "C" Q_DECL_EXPORT SvgRenderer *inkvaneCreateSvgRenderer() { return new QtSvgRenderer; }
