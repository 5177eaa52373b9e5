// Imaging family: the layer-style dialog's editing protocol and the relays between the
// shared pickers and its pages.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CBaseObject.h"
#include "CLSLayerStyleAllParams.h"
#include "CLayerController.h"
#include "COtherParamCommand.h"
#include "CUndoRedo.h"
#include "CVDRootObject.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

QString idOf(CVDRootObject *obj) { return obj ? CLayerController::objectId(obj) : QString(); }
QObject *qobjectOf(CVDRootObject *obj) { return CBaseObject::fromRoot(obj); }

const QString kDialogPage = QStringLiteral("VdPsdLayerStyle.qml");
const QString kStyleText = QStringLiteral("layerStyleData");

// A layer without a style has every effect off: its state names each style key, so that
// putting it back (cancel, undo) takes away what a pass switched on.
QVariantMap withStyleKeys(QVariantMap params)
{
    if (params.contains(kStyleText))
        return params;
    const QVariantMap off = CLSLayerStyleAllParams().toFlatParams();
    for (auto it = off.cbegin(); it != off.cend(); ++it)
        if (!params.contains(it.key()))
            params.insert(it.key(), it.value());
    return params;
}

// The state to put back over a change: a key the change sets that the state lacks is taken
// away again, so a layer that had no blend mode has none after an undo or a cancel.
QVariantMap restoring(QVariantMap state, const QVariantMap &changed)
{
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        if (!state.contains(it.key()))
            state.insert(it.key(), QVariant());
    return state;
}

} // namespace

void CVDMainWindow::showPsdLayerStyle(const QString &newIndex)
{
    saveOrgLayerEffectsParams();
    const QString pageData = QStringLiteral("newIndex=") + QString::fromLatin1(QUrl::toPercentEncoding(newIndex));
    showDialog(kDialogPage, pageData, true, 0, 0, width(), height(), true);
}

void CVDMainWindow::saveOrgLayerEffectsParams()
{
    CVDRootObject *obj = getSelectedObject();
    d->m_layerStyle.follow(idOf(obj), qobjectOf(obj));
    const QVariantMap params = getLayerEffectsParameters();
    d->m_layerStyle.snapshot = params.isEmpty() ? params : withStyleKeys(params);
    qDebug().noquote() << "saveOrgLayerEffectsParams:" << d->m_layerStyle.snapshot;
}

void CVDMainWindow::resetImageObjectState(const QVariantMap &previewed)
{
    CVDRootObject *obj = getSelectedObject();
    // The snapshot of another object is nothing to give back to this one.
    if (!obj || !obj->isVisible() || !d->m_layerStyle.belongsTo(idOf(obj), qobjectOf(obj))
        || d->m_layerStyle.snapshot.isEmpty())
        return;
    obj->setOtherParams(restoring(d->m_layerStyle.snapshot, previewed), true);
}

void CVDMainWindow::doPsdLayerStyle(const QVariantMap &parameters, const QString &action)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return;
    LayerStyleSession &pass = d->m_layerStyle;
    pass.follow(idOf(obj), qobjectOf(obj));
    if (!pass.baseTaken) {
        pass.base = obj->getOtherParams();
        pass.baseTaken = true;
    }
    QVariantMap merged = withStyleKeys(pass.base);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        merged.insert(it.key(), it.value());

    if (action == QLatin1String("cancel")) {
        pass.previewPending = false;
        pass.baseTaken = false;
        resetImageObjectState(merged);
    } else if (action == QLatin1String("confirm")) {
        pass.previewPending = false;
        pass.baseTaken = false;
        // Undo puts back the parameters from before the pass and takes away every key the
        // change brought, also those the style's text spells out.
        obj->setOtherParams(merged, false);
        const QVariantMap before = restoring(pass.base, obj->getOtherParams());
        CUndoRedo::GetInstance()->push(new COtherParamCommand(obj, merged, before));
    } else if (action == QLatin1String("preview_now")) {
        pass.previewPending = false;
        obj->setOtherParams(merged, false);
    } else if (action == QLatin1String("preview_end")) {
        pass.previewPending = false;
        pass.baseTaken = false;
    } else if (action == QLatin1String("cancel_preview")) {
        pass.previewPending = false;
        pass.baseTaken = false;
        pass.checkboxes = merged;
        resetImageObjectState(merged);
    } else {
        scheduleLayerStylePreview(obj, merged);
    }
}

void CVDMainWindow::setLayerStyleDelayMs(int ms)
{
    d->m_layerStyleDelayMs = qMax(0, ms);
}

void CVDMainWindow::scheduleLayerStylePreview(CVDRootObject *object, const QVariantMap &params)
{
    const QString id = idOf(object);
    d->m_layerStyle.follow(id, qobjectOf(object));
    d->m_layerStyle.pending = params;
    d->m_layerStyle.previewPending = true;
    QPointer<CBaseObject> target = CBaseObject::fromRoot(object);
    // Every step of a burst applies the newest map; one that finds its object deleted, or
    // the pass moved on to another object, does nothing.
    QTimer::singleShot(d->m_layerStyleDelayMs, this, [this, target, id] {
        if (d->m_layerStyle.previewPending && target && d->m_layerStyle.belongsTo(id, target))
            static_cast<CVDRootObject *>(target.data())->setOtherParams(d->m_layerStyle.pending, false);
    });
}

void CVDMainWindow::setPsdLayerStyleCheckbox(const QVariantMap &parameters)
{
    CVDRootObject *obj = getSelectedObject();
    d->m_layerStyle.follow(idOf(obj), qobjectOf(obj));
    d->m_layerStyle.checkboxes = parameters;
}

QVariantMap CVDMainWindow::getPsdLayerStyleCheckbox()
{
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    CVDRootObject *obj = selected.isEmpty() ? nullptr : selected.first();
    return d->m_layerStyle.belongsTo(idOf(obj), qobjectOf(obj)) ? d->m_layerStyle.checkboxes : QVariantMap();
}

void CVDMainWindow::setPsdStyleColor(const QVariantMap &params)
{
    emit notifyPsdStyleColorChanged(params.value(QStringLiteral("opKey")).toString(),
                                    params.value(QStringLiteral("color")).toString(),
                                    params.value(QStringLiteral("alpha")).toInt(),
                                    params.value(QStringLiteral("action")).toString());
}

void CVDMainWindow::setPsdStyleGradientColor(const QString &opKey, const QVariantMap &params)
{
    emit notifyPsdStyleGradientColorChanged(opKey, params);
}

void CVDMainWindow::setPsdStyleTexture(const QString &opType, const QString &strFilePath)
{
    emit notifyPsdStyleTextureChanged(opType, strFilePath);
}

void CVDMainWindow::psdLayerStyleModeChecked(const QString &mode, bool on)
{
    emit notifyLayerStyleModeChecked(mode, on);
}

void CVDMainWindow::checkLayerStyleInit() { emit notifyCheckLayerStyleInit(); }
