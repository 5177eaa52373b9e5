/*
 * Does small jobs for the object kinds: drawing into an image, moving settings and bytes to and
 * from JSON, and recognising undo keys. The writers and readers work as pairs and must agree on
 * the JSON keys. Bytes saved while a resource store is active leave just a reference in the JSON,
 * so loading them needs an active store too.
 */
#include "KindHelpers.h"

#include "native/CResourceStore.h"

#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

// A value in the setting's own type; invalid when it does not fit.
QVariant typedValue(const QVariant &kind, const QJsonValue &value)
{
    // Stays empty for a value that is not a string, and neither the boolean nor the number reading
    // accepts an empty text.
    const QString text = value.isString() ? value.toString() : QString();
    switch (kind.userType()) {
    case QMetaType::Bool:
        if (value.isBool())
            return value.toBool();
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            return text == QLatin1String("true");
        return QVariant();
    case QMetaType::Int: {
        bool ok = value.isDouble();
        // A JSON number is taken directly, a string is parsed: "40" gives 40, while "4x" clears ok
        // and is refused.
        const int number = ok ? value.toInt() : text.toInt(&ok);
        // Positions, lengths, counts and codes: none is negative.
        return ok && number >= 0 ? QVariant(number) : QVariant();
    }
    default:
        return value.isString() ? QVariant(text) : QVariant();
    }
}

} // namespace

namespace KindHelpers {

QImageEx drawnPicture(QSizeF size, QPointF origin, const std::function<void(QPainter &)> &draw)
{
    // A frame of 0.3 by 20 rounds to 0 by 20 and is widened to 1 by 20, because a painter cannot
    // work on an empty image.
    QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // With origin (-5, -3), what draw paints at (-5, -3) lands on pixel (0, 0).
    painter.translate(-origin);
    draw(painter);
    painter.end();
    return QImageEx(image);
}

QString settingsToJson(const QVariantMap &defaults, const QVariantMap &current)
{
    QJsonArray list;
    // Walking the defaults leaves out keys that only current has, and fills keys it lacks with
    // their default.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        list.append(QJsonObject{{"id", it.key()},
                                {"value", QJsonValue::fromVariant(current.value(it.key(), it.value()))}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"settings", list}}).toJson(QJsonDocument::Compact));
}

bool applySettingsJson(const QString &json, const QVariantMap &defaults, QVariantMap &settings)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !parsed.object().value(QStringLiteral("settings")).isArray())
        return false;
    // Entries go into a copy, so a bad third entry also discards the first two. When an id is
    // repeated, the last value wins.
    QVariantMap changed = settings;
    for (const QJsonValue &entry : parsed.object().value(QStringLiteral("settings")).toArray()) {
        const QString id = entry.toObject().value(QStringLiteral("id")).toString();
        if (!defaults.contains(id))
            return false;
        const QVariant value = typedValue(defaults.value(id), entry.toObject().value(QStringLiteral("value")));
        if (!value.isValid())
            return false;
        changed.insert(id, value);
    }
    settings = changed;
    return true;
}

void saveBytesJson(QJsonObject &json, const QString &key, const QByteArray &bytes, const QString &extension)
{
    if (CResourceStore *store = CResourceStore::active())
        json.insert(key, QJsonObject{{QStringLiteral("res"), store->putBytes(bytes, extension)}});
    else
        json.insert(key, QJsonObject{{QStringLiteral("b64"), QString::fromLatin1(bytes.toBase64())}});
}

QByteArray loadBytesJson(const QJsonObject &json, const QString &key, bool *present)
{
    const QJsonObject form = json.value(key).toObject();
    const bool inResources = form.contains(QStringLiteral("res"));
    const QString inline64 = form.value(QStringLiteral("b64")).toString();
    // Empty bytes saved inline read back as not present, since their base64 text is empty.
    if (present)
        *present = inResources || !inline64.isEmpty();
    if (!inResources)
        return QByteArray::fromBase64(inline64.toLatin1());
    CResourceStore *store = CResourceStore::active();
    return store ? store->getBytes(form.value(QStringLiteral("res")).toString()) : QByteArray();
}

bool isHistoryKey(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return true;
    // The platform's own bindings differ, so Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y are accepted
    // everywhere. The comparison is exact: an added Alt makes it fail, while the keypad flag is
    // ignored.
    const int combo = event->key() | int(event->modifiers() & ~Qt::KeypadModifier);
    return combo == int(Qt::CTRL | Qt::Key_Z) || combo == int(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)
        || combo == int(Qt::CTRL | Qt::Key_Y);
}

} // namespace KindHelpers
