#include "PsdGroupList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString GroupsKey = QStringLiteral("psd_groups");

} // namespace

void setPsdGroupList(QImage &picture, const QList<PsdGroupData> &groups)
{
    QJsonArray list;
    for (const PsdGroupData &group : groups)
        list.append(QJsonObject{{QStringLiteral("name"), group.name},
                                {QStringLiteral("id"), group.id},
                                {QStringLiteral("parentId"), group.parentId},
                                {QStringLiteral("orderIndex"), group.orderIndex},
                                {QStringLiteral("settings"), QJsonObject::fromVariantMap(group.settings)}});
    picture.setText(GroupsKey, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

QList<PsdGroupData> psdGroupList(const QImage &picture)
{
    QList<PsdGroupData> groups;
    const QJsonArray list = QJsonDocument::fromJson(picture.text(GroupsKey).toUtf8()).array();
    for (const QJsonValue &value : list) {
        const QJsonObject object = value.toObject();
        PsdGroupData group;
        group.name = object.value(QStringLiteral("name")).toString();
        group.id = object.value(QStringLiteral("id")).toInt();
        group.parentId = object.value(QStringLiteral("parentId")).toInt();
        group.orderIndex = object.value(QStringLiteral("orderIndex")).toInt();
        group.settings = object.value(QStringLiteral("settings")).toObject().toVariantMap();
        groups.append(group);
    }
    return groups;
}
