#include "UserMessageList.h"

#include "CObjectListModel.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVector>

namespace UserMessageList {

namespace {

int numberOf(const QJsonValue &message, const QString &key)
{
    return message.toObject().value(key).toVariant().toInt();
}

} // namespace

void merge(CObjectListModel &model, const QJsonArray &reply)
{
    const QString uidKey = QStringLiteral("uid");
    const QString idKey = QStringLiteral("id");
    if (model.length() > 0 && (reply.isEmpty() || numberOf(reply.first(), uidKey) != model.get(0, uidKey).toInt()))
        model.clear();
    // Of an id listed twice only its last copy counts. Only the first kShown new messages
    // can stay, so they are chosen before the model is touched.
    QSet<int> shown;
    for (int row = 0; row < model.length(); ++row)
        shown.insert(model.get(row, idKey).toInt());
    QHash<int, int> lastCopy;
    for (int i = 0; i < reply.size(); ++i)
        lastCopy.insert(numberOf(reply.at(i), idKey), i);
    QVector<int> fresh;
    for (int i = 0; i < reply.size() && fresh.size() < kShown; ++i) {
        const int id = numberOf(reply.at(i), idKey);
        if (lastCopy.value(id) == i && !shown.contains(id))
            fresh.append(i);
    }
    for (auto it = fresh.crbegin(); it != fresh.crend(); ++it)
        model.insert(0, reply.at(*it).toObject().toVariantMap());
    if (model.length() > kShown)
        model.remove(kShown, model.length() - kShown);
}

} // namespace UserMessageList
