// Tools family: the setting lists of education, dynamic and motion objects, filled from
// the object's setting JSON and changed one value at a time from the settings panels.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CVDRootObject.h"
#include "CVDTranslator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Keeps the setting lists behind the object panels in step with the selected object. Setting JSON
// is parsed into one map per setting; a list stays as it was when the text does not parse or has
// no "settings" key. A panel edit picks a list and its change signal by tag, then updates the
// matching entry and sends the object a JSON holding just that one setting. The signal goes out
// last, and only if the list differs afterwards.
void CVDMainWindow::loadVariantSettingList(const QString &json, QVariantList &out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.object().contains(QStringLiteral("settings")))
        return;
    out.clear();
    const QJsonArray settings = document.object().value(QStringLiteral("settings")).toArray();
    for (const QJsonValue &setting : settings)
        out.append(setting.toObject().toVariantMap());
}

// Stops at the first entry that takes the value, so at most one entry changes and the object gets
// at most one JSON.
void CVDMainWindow::applySettingValue(CVDRootObject *object, const QString &id, const QString &value,
                                      QVariantList &list)
{
    const QString idKey = QStringLiteral("id");
    const QString valueKey = QStringLiteral("value");
    for (int i = 0; i < list.size(); ++i) {
        QVariantMap entry = list.at(i).toMap();
        if (!entry.contains(idKey) || entry.value(idKey) != QVariant(id))
            continue;
        // An entry without a "value" key does not count as changed. A "command" entry passes even
        // with an equal value, so the same command can be sent twice in a row.
        const bool changed = entry.contains(valueKey) && entry.value(valueKey).toString() != value;
        if (!changed && entry.value(QStringLiteral("control")).toString() != QLatin1String("command"))
            continue;
        entry.insert(valueKey, value);
        list[i] = entry;
        const QJsonObject setting{{idKey, id}, {valueKey, value}};
        const QJsonObject change{{QStringLiteral("settings"), QJsonArray{setting}}};
        object->SetSettingJson(QString::fromUtf8(QJsonDocument(change).toJson(QJsonDocument::Compact)), false, true);
        return;
    }
}

void CVDMainWindow::setEduObjValue(const QString &strEduObjId, const QString &strEduObjValue, const QString &strTag)
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    QVariantList *list = nullptr;
    void (CVDMainWindow::*changed)() = nullptr;
    if (strTag == QLatin1String("eduobj")) {
        list = &d->m_eduObjSettingList;
        changed = &CVDMainWindow::eduObjSettingListChanged;
    } else if (strTag == QLatin1String("dynmaicobj")) {
        list = &d->m_dynamicSettingList;
        changed = &CVDMainWindow::dynamicSettingListChanged;
    } else if (strTag == QLatin1String("motionobj")) {
        list = &d->m_motionSettingList;
        changed = &CVDMainWindow::motionSettingListChanged;
    } else {
        return;
    }
    if (strTag == QLatin1String("motionobj") && strEduObjId == QLatin1String("idMotionPlay")
        && strEduObjValue == QLatin1String("true")) {
        for (const QVariant &item : qAsConst(*list)) {
            const QVariantMap entry = item.toMap();
            if (entry.value(QStringLiteral("id")).toString() == QLatin1String("idMotionType")
                && entry.contains(QStringLiteral("value"))) {
                // Text that is not a number also reads as 0 here. The toast only informs: the play
                // value is still applied below.
                if (entry.value(QStringLiteral("value")).toInt() == 0)
                    emit motionPanelToast(translated("IDS_MOTIONATTRIBUTE_SET_MOTION_TYPE", "set motion type first"));
                break;
            }
        }
    }
    // applySettingValue returns nothing, so a change is found by comparing with this copy. A
    // command repeated with the same stored text reaches the object but leaves the list equal, and
    // no signal follows.
    const QVariantList before = *list;
    applySettingValue(object, strEduObjId, strEduObjValue, *list);
    if (*list != before)
        emit (this->*changed)();
}
