/*
 * Builds a document of real engine objects for layer tests and turns its object tree into rows of
 * a CLayerController. A test makes a LayerPage, adds groups and images to it, passes objects to
 * addRows and reads a row back with rowOf. Objects and rows are matched by the id string from
 * CLayerController::objectId.
 */
#pragma once

#include "CBaseObject.h"
#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsItem>

// A page of real engine objects and groups for the layer rows.
struct LayerPage {
    IDocument *document = nullptr;
    IVdPage *page = nullptr;

    LayerPage()
    {
        // A framework is created only when none exists yet, so pages made one after another use
        // the same one.
        IFramework *framework = GetFramework() ? GetFramework() : CreateFramework(0);
        document = framework->createDocument(1, QString(), true);
        page = document->getCurrentPage();
    }

    // An image object named name inside group (or at the top level).
    CVDRootObject *image(const QString &name, CVDRootObject *group = nullptr)
    {
        auto *obj = new CBaseObject(3, true);
        obj->setOtherParams(QStringLiteral("object_name"), name);
        if (group)
            page->insertObject(group, nullptr, obj, false, false, false);
        else
            page->addObject(obj, QPointF(0, 0), false, false);
        return obj;
    }

    CVDRootObject *group(const QString &name, CVDRootObject *parent = nullptr, bool expanded = true)
    {
        CVDRootObject *group = page->createGroup(parent, nullptr, name);
        group->setOtherParams(QStringLiteral("obj_expand"), expanded);
        return group;
    }

    static void select(CVDRootObject *obj)
    {
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        // Qt ignores setSelected(true) on an item without the selectable flag, so the flag has to
        // come first.
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        item->setSelected(true);
    }
};

// Rows for obj and its members, pre-order, as the main window builds them.
inline void addRows(CLayerController &controller, CVDRootObject *obj, int level = 0,
                    const QString &parentId = QString())
{
    controller.addLayerItem(0, obj, level, parentId, false, false);
    // The recursion stops at anything but a group. Members of a group at level 0 get level 1 and
    // that group's id as their parent.
    if (obj->GetType() != ObjectType::Group)
        return;
    for (CVDRootObject *member : obj->getChildObjects(2))
        addRows(controller, member, level + 1, CLayerController::objectId(obj));
}

inline QVariantMap rowOf(CLayerController &controller, CVDRootObject *obj)
{
    return controller.getModel()->get(controller.getIndexByObjId(CLayerController::objectId(obj)));
}
