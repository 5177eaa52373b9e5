// Imaging family: the G'MIC filter command and the guides of the radial blur and circle
// transform dialogs on the canvas.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "ImagingCommon.h"

#include "CImageCommandBlock.h"
#include "CVDGraphicsView.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QtMath>

namespace {

// Packs G'MIC commands into command blocks and publishes the geometry of two filters' guides as
// framework values. doGmicEffect turns the dialog's percentages into lengths on the selected
// object, stores them and asks the viewport to repaint. closeGmicPainter undoes part of that by
// emptying the object's gmicName and repainting once more. All three methods return at once
// without a framework, since the values and the guide state live there.
constexpr int GmicFilterCode = 107;
const QString AngularBlur = QStringLiteral("fx_blur_angular");
const QString CircleTransform = QStringLiteral("fx_circle_transform");

// The first selected object when it is visible.
CVDRootObject* visibleTarget(IVdPage* page)
{
    CVDRootObject* object = Imaging::firstSelected(page);
    return object && object->isVisible() ? object : nullptr;
}

} // namespace

void CVDMainWindow::doImageGmicFilter(const QString& gmicCommand, const QString& action, const QString& filter)
{
    if (!d->m_framework)
        return;
    // Without a title the filter is sent empty, not null.
    CImageCommandBlock block(GmicFilterCode, filter.isNull() ? QStringLiteral("") : filter, action);
    // The command text follows the header, so it has to be streamed before bytes() is taken.
    block << gmicCommand;
    setImagePropertyForEffect(block.bytes(), action, true);
}

void CVDMainWindow::doGmicEffect(const QVariantMap& parameters)
{
    const QString gmicName = parameters.value(QStringLiteral("gmicName")).toString();
    CVDRootObject* object = visibleTarget(GetCurrentPage());
    if (!object || !d->m_framework)
        return;
    const QPointF position = object->getPos();
    const QSizeF size = object->getSize();
    const double w = size.width(), h = size.height();
    // Offset and size are written whichever filter is named; the centre and radius values below
    // belong to the two known filters.
    d->m_framework->setValue(QStringLiteral("photoOffsetX"), position.x());
    d->m_framework->setValue(QStringLiteral("photoOffsetY"), position.y());
    d->m_framework->setValue(QStringLiteral("imgW"), w);
    d->m_framework->setValue(QStringLiteral("imgH"), h);
    // A key the dialog did not send counts as 0, which puts the point on the left or top edge.
    const auto percent = [&](const char* key) { return parameters.value(QLatin1String(key)).toDouble(); };
    if (gmicName == AngularBlur) {
        d->m_framework->setValue(QStringLiteral("filterName"), gmicName);
        d->m_framework->setValue(QStringLiteral("centerX"), percent("centerX") * w / 100);
        d->m_framework->setValue(QStringLiteral("centerY"), percent("centerY") * h / 100);
    } else if (gmicName == CircleTransform) {
        const double px = percent("centerX") * w / 100, py = percent("centerY") * h / 100;
        const double qx = percent("radiusX") * w / 100, qy = percent("radiusY") * h / 100;
        d->m_framework->setValue(QStringLiteral("filterName"), gmicName);
        d->m_framework->setValue(QStringLiteral("centerX"), px);
        d->m_framework->setValue(QStringLiteral("centerY"), py);
        d->m_framework->setValue(QStringLiteral("radiusX"), qx);
        d->m_framework->setValue(QStringLiteral("radiusY"), qy);
        // The radius is the distance between two points, not a percentage itself. On a 400 by 200
        // object, centre 50/50 is (200, 100) and radius point 65/90 is (260, 180), so the result
        // is the root of 3600 + 6400, which is 100.
        d->m_framework->setValue(QStringLiteral("radiusR"), qSqrt((px - qx) * (px - qx) + (py - qy) * (py - qy)));
        repaint();
    }
    // The guide is drawn over the canvas.
    if (d->m_graphicsView)
        d->m_graphicsView->viewport()->update();
}

void CVDMainWindow::closeGmicPainter()
{
    if (!d->m_framework)
        return;
    // Set before the object is looked up, so it also happens when nothing visible is selected.
    d->m_framework->setValue(QStringLiteral("eventTransparent"), QStringLiteral("enable"));
    if (CVDRootObject* object = visibleTarget(GetCurrentPage()))
        object->setOtherParams(QStringLiteral("gmicName"), QString());
    if (d->m_graphicsView)
        d->m_graphicsView->viewport()->update();
}
