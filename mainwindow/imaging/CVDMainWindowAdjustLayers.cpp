// Image adjustments family: adjustment layers made from the layer panel and edited in
// the Properties tab.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "COtherParamCommand.h"
#include "CPadController.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CEffectLayerParams.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <array>

namespace {

// Creates effect layers, edits their settings as JSON stored among the object's other parameters,
// and tells the Properties tab which kind is selected. The state shared between calls is a
// snapshot, m_savedLayerJson, with the key of the layer it came from. setEffectLayerParam takes it
// before the first change, keeps it through previews and uses it as the undo side of a confirm.
// clickAdjustLayer drops it once the tracked layer, m_adjustLayer, is no longer the one it was
// taken from.
const QString kParamsKey = QStringLiteral("effectlayer_params");
constexpr int kFirstLayerKind = 1000;
// Cannot clash with a layer kind, which starts at 1000, or with 0, which is sent when nothing is
// selected.
constexpr int kMultipleLayers = -1;

// A row's position is its effect type less 1000, so rows must keep their order. The second text is
// used when the translator gives nothing for the first.
struct LayerKind
{
    const char *stringId;
    const char *defaultName;
};

// By effect type from 1000; the levels layer borrows another id's text.
const std::array<LayerKind, 9> kLayerKinds{{
    {"IDS_SHARPEN_EFFECT_THRESHOLD_UNIT", "Color scales"},
    {"IDS_OBJECT_PHOTO_ADJUST_BRIGHTNESS", "Brightness"},
    {"IDS_COLOR_BALANCE", "Color balance"},
    {"IDS_LABEL_INFORMATION_CURVE", "Curve"},
    {"IDS_LAYERLIST_COLOR_FILL", "Color fill"},
    {"IDS_LAYERLIST_GRADIENT_COLOR_FILL", "Gradient color fill"},
    {"IDS_OBJECT_PHOTO_HUE_SATURATION", "Hue"},
    {"IDS_LABLE_OPPOSITE", "Invert"},
    {"IDS_ART_TEXT_PATTERNS", "Pattern fill"},
}};

// Identity by address only: the pointer is never followed, and null gives "0".
QString objectKey(const CVDRootObject *obj)
{
    return QString::number(reinterpret_cast<quintptr>(obj));
}

} // namespace

void CVDMainWindow::returnToSelectTool()
{
    quitBezierPenIfNeeded();
    exitLoupeMode();
    if (d->m_curAction != SELECT)
        setAction(SELECT);
    notifyCurrentToolChangedImpl(QStringLiteral("select_tool"), true);
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    if (CPadController *pad = app ? app->getPadController() : nullptr) {
        if (!pad->isCurrentFocusEditingPageVisible())
            pad->setCurrentFocusEditingPageVisible(false, false);
    }
    doSelect();
}

void CVDMainWindow::createEffectLayer(const QVariantMap &jsonParams)
{
    returnToSelectTool();
    emit notifyChooseLeftFunc(QStringLiteral("select"));
    const int type = jsonParams.value(QStringLiteral("effecttype")).toInt();
    // Type 1003 gives index 3, the curve row. A missing "effecttype" reads as 0 and gives -1000,
    // which the range test below turns away.
    const int index = type - kFirstLayerKind;
    // The menu offers only the nine kinds; anything else makes no layer.
    if (index < 0 || index >= int(kLayerKinds.size()))
        return;
    const LayerKind &kind = kLayerKinds[size_t(index)];
    CVDTranslator *translator = CVDTranslator::GetInstance();
    QString name = translator ? translator->getString(QString::fromLatin1(kind.stringId)) : QString();
    if (name.isEmpty())
        name = QString::fromLatin1(kind.defaultName);
    // Each kind counts on its own, and the name gets the value from before the increment.
    const int number = d->m_effectLayerIndex[size_t(index)]++;
    const std::unique_ptr<CEffectLayerParams> params = CEffectLayerParams::create(type);
    const QString json = params ? params->toJson() : QString();

    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_framework)
        return;
    CVDRootObject *container = nullptr;
    CVDRootObject *selected = nullptr;
    getLayerAndParentOfSelection(page, container, selected);
    CVDRootObject *layer = d->m_framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
    if (!layer)
        return;
    // Name, settings and frame are set before insertObject, so the layer is complete when it
    // enters the page.
    layer->setOtherParams(QStringLiteral("object_name"), QStringLiteral("%1 %2").arg(name).arg(number));
    layer->setOtherParams(kParamsKey, json);
    layer->setPos(QPointF(0, 0), false);
    // It acts on the whole page; its frame says so.
    layer->setSize(page->getPageSize(), false, false);
    page->insertObject(container, selected, layer, true, true, true);
    layer->setVisible(true, false);
    updateObjectList(true, true);
}

void CVDMainWindow::setEffectLayerParam(const QString &jsonParams, const QString &action)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return;
    // What stood before the first preview belongs to the layer it was taken from.
    if (d->m_savedLayerJsonObj != objectKey(obj) || d->m_savedLayerJson.isNull()) {
        d->m_savedLayerJson = obj->getOtherParams(kParamsKey).toString();
        d->m_savedLayerJsonObj = objectKey(obj);
    }
    // Returns before the snapshot is dropped, so a run of previews keeps one starting point.
    if (action == QLatin1String("preview")) {
        obj->setOtherParams(kParamsKey, jsonParams);
        return;
    }
    if (action == QLatin1String("confirm")) {
        // The live parameters already hold the last preview, so the old side must be put back from
        // the snapshot. With A stored, then B and C previewed and C confirmed, undo gets A and
        // redo gets C, not B.
        QVariantMap before = obj->getOtherParams();
        before.insert(kParamsKey, d->m_savedLayerJson);
        QVariantMap after = before;
        after.insert(kParamsKey, jsonParams);
        CUndoRedo::GetInstance()->push(
            new COtherParamCommand(obj, after, before, nullptr, COtherParamCommand::EffectLayer));
    }
    forgetSavedLayerJson();
}

void CVDMainWindow::forgetSavedLayerJson()
{
    // A null string marks that no snapshot is held; setEffectLayerParam tests isNull.
    d->m_savedLayerJson = QString();
    d->m_savedLayerJsonObj.clear();
}

void CVDMainWindow::clickAdjustLayer(bool newBlankCanvas)
{
    bool changed = false;
    int type = 0;
    if (IVdPage *page = GetCurrentPage()) {
        const QList<CVDRootObject *> selected = page->getSelectedObjects();
        if (selected.isEmpty()) {
            d->m_adjustLayer = nullptr;
            changed = true;
        } else if (selected.size() == 1 && selected.first()) {
            CVDRootObject *obj = selected.first();
            if (obj != d->m_adjustLayer) {
                d->m_adjustLayer = obj;
                changed = true;
            }
            if (obj->GetType() == ObjectType::Image) {
                type = getEffectLayerType(obj);
            } else if (obj->GetType() == ObjectType::EffectLayer) {
                type = getEffectLayerType(obj);
                if (d->m_curAction != SELECT)
                    returnToSelectTool();
            }
        } else if (selected.size() > 1) {
            for (CVDRootObject *obj : selected) {
                if (obj && obj->GetType() == ObjectType::EffectLayer) {
                    // One effect layer among several objects is enough for this answer.
                    // m_adjustLayer keeps the last single selection.
                    type = kMultipleLayers;
                    changed = true;
                    break;
                }
            }
        }
    }
    // A new selection starts a new editing pass.
    if (changed && d->m_savedLayerJsonObj != objectKey(d->m_adjustLayer))
        forgetSavedLayerJson();
    // A blank canvas overrides whatever the selection gave: nothing is tracked and 0 is sent, even
    // if nothing changed.
    if (newBlankCanvas) {
        d->m_adjustLayer = nullptr;
        emit notifyClickAdjustLayer(0);
    } else if (changed) {
        emit notifyClickAdjustLayer(type);
    }
}
