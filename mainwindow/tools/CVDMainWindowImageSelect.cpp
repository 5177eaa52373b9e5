// Tools family: where an image-select record goes (the engine's tool settings, the page's
// selection object, the selected image, the painter brush) and the stored tool records.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CToolSettings.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ObjectEditing.h"

using ObjectEditing::translated;

namespace {


} // namespace

// Returns true when the record was taken up or answered with a message meant to end it, false when
// no suitable target was found. The tool settings get the record in either case.
bool CVDMainWindow::setParamForImageSelect(const QVariantMap &params)
{
    d->m_lastImageSelectParams = params;
    const QString type = params.value(QStringLiteral("type")).toString();
    // Read once at the start, so the image branches use the object that was selected before any
    // tool change below.
    CVDRootObject *selected = getSelectedObject();
    if (d->m_framework) {
        if (CToolSettings *settings = d->m_framework->getToolSettings())
            settings->mergeImageSelectParams(params);
    }
    if (type != QLatin1String("select")) {
        if (type == QLatin1String("graffito")) {
            // The tool is set before image editing is activated and tested again afterwards, in
            // case the activation switched it. Pens drawn by the painter leave before that second
            // test.
            if (d->m_framework)
                d->m_framework->setCurrentTool(ToolCode::AdjustPen, false, nullptr);
            doActivateImageEditing(true);
            const QString penType = params.value(QStringLiteral("pen_type")).toString();
            if (isUsePainterForAdjustPen(penType)) {
                handleBrightBrush(params, penType);
                return true;
            }
            if (d->m_framework && d->m_framework->getCurrentTool() != ToolCode::AdjustPen)
                d->m_framework->setCurrentTool(ToolCode::AdjustPen, false, nullptr);
        }
        if (selected && selected->GetType() == ObjectType::Image) {
            setSelectObjParam(selected, params);
            return true;
        }
        return false;
    }

    const QString action = params.value(QStringLiteral("action")).toString();
    // The empty entry matters: a record without an action, such as the bare shape from
    // setImageSelectShape, is stored like the named ones.
    static const QStringList storedActions{QString(), QStringLiteral("cancel"), QStringLiteral("reverse"),
                                           QStringLiteral("canvs_crop"), QStringLiteral("inflate_selection"),
                                           QStringLiteral("feather_selection")};
    if (action == QLatin1String("move")) {
        if (d->m_framework)
            d->m_framework->setStringValue(QStringLiteral("key_selection"), QStringLiteral("move"));
    } else if (storedActions.contains(action)) {
        setToolParam({{QStringLiteral("selection"), params}});
    } else if ((action == QLatin1String("duplicate") && !selected) || action == QLatin1String("union_copy")) {
        // The setting is switched off only while the region is copied, then put back to the value
        // read here.
        CVDAppSetting *settings = CVDAppSetting::GetInstance();
        const bool addSelected = settings->getAddObjSelected();
        settings->setAddObjSelected(false, false);
        copySelectionRegion(true);
        settings->setAddObjSelected(addSelected, false);
        return true;
    } else if (action == QLatin1String("create_mask")) {
        // Custom masks from a selection come with the mask tools; until then it fails.
        showMessageDialog(translated("IDS_MSGBOX_INFO_TITLE", "tip"),
                          translated("IDS_CREATE_CUSTOM_MASK_FAIL", "filed for create custom mask"),
                          params.contains(QStringLiteral("msgbox")) ? QStringLiteral("info") : QStringLiteral("toast"),
                          true);
        return true;
    } else {
        // Actions not named above belong to the selected picture. Without one they fail, and only
        // delete tells the user why.
        if (selected && selected->GetType() == ObjectType::Image) {
            setSelectObjParam(selected, params);
            return true;
        }
        if (action == QLatin1String("delete"))
            showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE", "Title"),
                              translated("IDS_PLEASE_SELECT_IMAGE", "Please select one image"),
                              QStringLiteral("warning"), true);
        return false;
    }

    // Only move and the stored actions come this far.
    IVdPage *page = GetCurrentPage();
    if (!page)
        return false;
    // A page without a selection object is no failure: the record has already been stored.
    if (CVDRootObject *selection = page->getSelectionObject())
        setSelectObjParam(selection, params);
    return true;
}

// Merges key by key instead of replacing: a stored shape "rect" with action "reverse", given shape
// "bucket", keeps its action. Old entries last until they are overwritten.
void CVDMainWindow::setToolParam(const QVariantMap &records)
{
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        QVariantMap stored = d->m_toolParams.value(it.key()).toMap();
        const QVariantMap changes = it.value().toMap();
        for (auto change = changes.cbegin(); change != changes.cend(); ++change)
            stored.insert(change.key(), change.value());
        // The map above is a copy taken out of a QVariant, so the changes count only once it is
        // written back.
        d->m_toolParams.insert(it.key(), stored);
    }
}

// Carries no action, so the shape is merged into the stored "selection" record and then handed to
// the page's selection object, if there is one.
void CVDMainWindow::setImageSelectShape(const QString &shapeKey)
{
    setParamForImageSelect({{QStringLiteral("type"), QStringLiteral("select")}, {QStringLiteral("shape"), shapeKey}});
}
