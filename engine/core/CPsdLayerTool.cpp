#include "CPsdLayerTool.h"

#include "CVDRootObject.h"
#include "psd/PsdBlendKeys.h"
#include "PsdGroupData.h"
#include "PsdLayerData.h"
#include "psd/PsdRecords.h"

#include <QVariantMap>

namespace {

constexpr int kFullOpacity = 255;
constexpr int kPercent = 100;

int percentOf(int byte) { return (byte * kPercent + kFullOpacity / 2) / kFullOpacity; }

void applyRecord(CVDRootObject *obj, const PSDLayerRecord &record)
{
    obj->setOtherParams(QVariantMap{
                            {QStringLiteral("object_name"), record.name},
                            {QStringLiteral("org_blendmode"), PsdBlendKeys::programName(record.blendKey)},
                            {QStringLiteral("fill_opacity"), percentOf(record.fillOpacity)},
                        },
                        false);
    obj->setOpacity(percentOf(record.opacity));
    obj->setShowContent(record.visible, false, false, false);
    obj->setLocked(record.locked, false, false);
}

} // namespace

bool CPsdLayerTool::setPsdGroupInfo(CVDRootObject *group, PSDLayerRecord *record, CPePsdParser *)
{
    if (!group)
        return false;
    if (!record) {
        group->setOtherParams(QVariantMap{{QStringLiteral("object_name"), QStringLiteral("Group")},
                                          {QStringLiteral("obj_expand"), true}},
                              false);
        return true;
    }
    applyRecord(group, *record);
    group->setOtherParams(QStringLiteral("obj_expand"), record->sectionKind != psd_section_closed);
    return true;
}

bool CPsdLayerTool::setPsdLayerInfo(CVDRootObject *obj, PSDLayerRecord *record, CPePsdParser *)
{
    if (!obj || !record)
        return false;
    applyRecord(obj, *record);
    return true;
}

bool CPsdLayerTool::setPsdAdjustLayerInfo(CVDRootObject *obj, PSDLayerRecord *record, CPePsdParser *parser)
{
    // The adjustment's own settings come with the rich-block reader.
    return setPsdLayerInfo(obj, record, parser);
}

bool CPsdLayerTool::setPsdGroupInfo(CVDRootObject *group, const PsdGroupData &data)
{
    if (!group)
        return false;
    QVariantMap params = data.settings;
    params.insert(QStringLiteral("object_name"), data.name);
    group->setOtherParams(params, false);
    return true;
}

bool CPsdLayerTool::setPsdLayerInfo(CVDRootObject *obj, const PsdLayerData &data)
{
    if (!obj)
        return false;
    obj->setOtherParams(QStringLiteral("object_name"), data.name);
    obj->setLocked(data.locked, false, false);
    return true;
}

bool CPsdLayerTool::setPsdAdjustLayerInfo(CVDRootObject *obj, const PsdLayerData &data)
{
    return setPsdLayerInfo(obj, data);
}
