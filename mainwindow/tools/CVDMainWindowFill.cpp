// Tools family: fills of pages and objects. A fill description from QML becomes a
// CPageBgProp, goes to the page, the bucket, the selection object or the selected object,
// and passes through preview, confirm and cancel.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CPageBgProp.h"
#include "CToolSettings.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ObjectEditing.h"

#include <QDebug>

namespace {


QString fillAction(const QVariantMap &params)
{
    return params.value(QStringLiteral("action"), QStringLiteral("confirm")).toString();
}

} // namespace

bool CVDMainWindow::buildFillProperty(CPageBgProp *prop, int fillType, const QVariantMap &params)
{
    if (!prop)
        return false;
    prop->setFillType(fillType);
    switch (fillType) {
    case CPageBgProp::FillNone:
        prop->setFillEnable(false);
        buildColorFill(prop, params);
        return true;
    case CPageBgProp::FillColor:
        buildColorFill(prop, params);
        return true;
    case CPageBgProp::FillGradient:
    case CPageBgProp::FillTexture:
    case CPageBgProp::FillPicture:
    case CPageBgProp::FillPictureAlt:
        return buildGradientOrPictureFill(prop, fillType, params);
    default:
        return false;
    }
}

void CVDMainWindow::buildColorFill(CPageBgProp *prop, const QVariantMap &params)
{
    if (!params.contains(QStringLiteral("color")))
        return;
    QColor color(params.value(QStringLiteral("color")).toString());
    prop->setFillEnable(true);
    prop->setAlpha(color.alpha());
    if (params.contains(QStringLiteral("alpha"))) {
        const int alpha = params.value(QStringLiteral("alpha")).toInt();
        prop->setAlpha(alpha);
        color.setAlpha(alpha);
    }
    prop->setColor(color);
}

void CVDMainWindow::setFillProperty(bool isPage, int fillType, const QVariantMap &params)
{
    if (!checkFillPicture(fillType, params))
        return;
    const QString action = fillAction(params);
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    CVDRootObject *selectionObject = page->getSelectionObject();
    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    const bool selectionActive = selectionObject && tool == ToolCode::Selection;
    if (isPage && !selectionActive) {
        setFillPropertyByParams(nullptr, fillType, params);
        return;
    }
    CPageBgProp prop(page);
    buildFillProperty(&prop, fillType, params);

    if (d->m_framework && (tool == ToolCode::Selection || tool == ToolCode::Hand)
        && d->m_framework->getStringValue(QStringLiteral("key_selection")) == QLatin1String("bucket")) {
        if (action == QLatin1String("confirm")) {
            if (CToolSettings *settings = d->m_framework->getToolSettings())
                settings->setFillParam(QVariant::fromValue(prop));
        }
        return;
    }

    QList<CVDRootObject *> targets = page->getSelectedObjects();
    if (params.value(QStringLiteral("isBackground")).toBool()) {
        for (CVDRootObject *obj : page->getObjects()) {
            if (obj && obj->getOtherParams(QStringLiteral("isBackground")).toBool()) {
                targets = {obj};
                break;
            }
        }
    }
    CVDRootObject *target = nullptr;
    if (!targets.isEmpty()) {
        target = targets.first();
        if (selectionActive && target && target->GetType() == ObjectType::Image)
            target = selectionObject;
    } else if (selectionActive) {
        target = selectionObject;
    }
    if (target) {
        applyFillProperty(target, action, &prop);
        if (fillType == CPageBgProp::FillColor)
            emit updateColorInfo();
    }
    CVDAppSetting::GetInstance()->setBgProp(&prop);
}

void CVDMainWindow::setFillPropertyByParams(CVDRootObject *object, int fillType, const QVariantMap &params)
{
    CPageBgProp prop(GetCurrentPage());
    buildFillProperty(&prop, fillType, params);
    applyFillProperty(object, fillAction(params), &prop);
    if (fillType == CPageBgProp::FillColor)
        emit updateColorInfo();
    CVDAppSetting::GetInstance()->setBgProp(&prop);
}

void CVDMainWindow::applyFillProperty(CVDRootObject *object, const QString &action, CPageBgProp *prop)
{
    IVdPage *page = GetCurrentPage();
    if (!d->m_framework || !page || !prop)
        return;
    if (object) {
        prop->setForPageBackground(false);
        qDebug() << "fill record" << static_cast<const void *>(prop);
        object->setFillPropEx(prop, action);
        if (object->GetType() != ObjectType::Image && action == QLatin1String("confirm"))
            d->m_framework->notifyObjectsFill({object}, prop);
        return;
    }
    prop->setForPage(true);
    prop->setForPageBackground(true);
    // A page without a background record starts from a default one.
    if (!page->getBackground()) {
        CPageBgProp initial(page);
        initial.setForPage(true);
        initial.setForPageBackground(true);
        page->setBackground(&initial, false);
    }
    CPageBgProp *pageRecord = page->getBackground();
    if (action == QLatin1String("preview")) {
        if (!d->m_pageBgProp && pageRecord) {
            d->m_pageBgProp = new CPageBgProp(page);
            d->m_pageBgProp->CopyData(pageRecord);
        }
        // The page draws its own background record; the scene's brush would cover the
        // area around the page too.
        page->setBackground(prop, true);
        return;
    }
    if (action == QLatin1String("cancel")) {
        if (d->m_pageBgProp) {
            page->setBackground(d->m_pageBgProp, false);
            delete d->m_pageBgProp;
            d->m_pageBgProp = nullptr;
        }
        page->updateRect(QRectF());
        return;
    }
    // Confirm: put the page back as it was before the previews, so that the undo step
    // goes from there to the new fill. Without a preview there is nothing to put back.
    if (d->m_pageBgProp) {
        page->setBackground(d->m_pageBgProp, false);
        delete d->m_pageBgProp;
        d->m_pageBgProp = nullptr;
    }
    d->m_framework->applyPageBackground(page, prop, true);
}

