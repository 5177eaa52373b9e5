#pragma once

#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IVdPage.h"

#include <QDir>
#include <QString>

// What the image commands of the window share: the object they go to and the codes.
namespace Imaging {

constexpr int EffectProperty = SpecialProperty::CommandBlock;
constexpr int CmykSpace = 1;

inline QString confirmAction() { return QStringLiteral("confirm"); }
inline const QString Confirm = confirmAction();
// The progress of an online job that ended, whatever its outcome.
constexpr int JobEnded = 100;

// The folder where jobs leave their pictures, made when missing.
inline QString tempFolder()
{
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/");
    QDir().mkpath(folder);
    return folder;
}

// The id a layer is known by in a job's request and reply.
inline QString layerId(CVDRootObject *object) { return QString::number(quintptr(object)); }

// Commands go to the first selected object of the page, whatever else is selected.
inline CVDRootObject* firstSelected(IVdPage* page)
{
    const QList<CVDRootObject*> selected = page ? page->getSelectedObjects() : QList<CVDRootObject*>();
    return selected.isEmpty() ? nullptr : selected.first();
}

// The first selected object when it is a visible image.
inline CVDRootObject* visibleSelectedImage(IVdPage* page)
{
    CVDRootObject* object = firstSelected(page);
    return object && object->isVisible() && object->GetType() == ObjectType::Image ? object : nullptr;
}

} // namespace Imaging
