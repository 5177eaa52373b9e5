/*
 * Converts a layer's effect settings between the parameter structs, a flat map of prefixed keys,
 * JSON text and a versioned stream. Each effect struct has a visit() that hands its keys and
 * fields to a visitor: FromMap reads values in, ToMap writes them out and KeyCollector gathers the
 * names, so one field list serves each form. The flat map covers only the first entry of a list
 * effect, while JSON carries the lists as arrays. save() and load() wrap the JSON text. The
 * operation mask is either stored or, when negative, worked out from the enable flags.
 */
#include "CLSLayerStyleAllParams.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// load() accepts exactly this number, so raising it makes streams saved earlier unreadable unless
// load() learns to take both.
constexpr quint16 kStreamVersion = 1;

// Reading, writing and flatKeys() share these prefixes, so a change here renames the flat keys for
// each caller. The JSON form does not use them, since there each effect has its own object.
const QString kDropShadow = QStringLiteral("dropshadow_");
const QString kInnerShadow = QStringLiteral("innershadow_");
const QString kColorOverlay = QStringLiteral("coloroverlay_");
const QString kGradientOverlay = QStringLiteral("gradientoverlay_");
const QString kStroke = QStringLiteral("border_");
const QString kOuterGlow = QStringLiteral("outer_");
const QString kInnerGlow = QStringLiteral("inner_");
const QString kBevel; // the bevel's field names are whole keys
const QString kSatin = QStringLiteral("satin_");
const QString kPatternOverlay = QStringLiteral("patternoverlay_");

const QString kGlobalAngle = QStringLiteral("global_angle");
const QString kEffectsEnable = QStringLiteral("layer_effects_enable");
const QString kOperation = QStringLiteral("operation");
const QString kContains = QStringLiteral("contains");

// Tolerant conversions from what QML or a file may hold; a value that does
// not convert leaves the field as it was.
void assign(const QVariant &v, QString &f)
{
    // Lists and maps are stored as compact JSON text, and colours as #AARRGGBB so that alpha
    // survives.
    const int type = v.userType();
    if (type == QMetaType::QVariantList || type == QMetaType::QVariantMap || type == QMetaType::QStringList)
        f = QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    else if (type == QMetaType::QColor)
        f = v.value<QColor>().name(QColor::HexArgb);
    else if (v.canConvert<QString>())
        f = v.toString();
}

void assign(const QVariant &v, bool &f)
{
    // Texts are matched by hand because QVariant::toBool() takes nearly any non-empty text as
    // true; here "no" leaves the field unchanged.
    if (v.userType() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            f = true;
        else if (s == QLatin1String("false") || s == QLatin1String("0"))
            f = false;
    } else if (v.canConvert<bool>()) {
        f = v.toBool();
    }
}

void assign(const QVariant &v, double &f)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text such as "nan" or "inf" can convert successfully, so non-finite results are turned away
    // separately.
    if (ok && std::isfinite(d))
        f = d;
}

void assign(const QVariant &v, int &f)
{
    // Going through double lets 3.7 or the text "3.7" become 3, cut towards zero. The range test
    // must come before the cast, because casting an out-of-range double to int is undefined.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && std::isfinite(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
        f = int(d);
}

void assign(const QVariant &v, QColor &f)
{
    // Anything that is not already a QColor is parsed as colour text; a missing value gives an
    // invalid colour and the field stays.
    const QColor c = v.userType() == QMetaType::QColor ? v.value<QColor>() : QColor(v.toString().trimmed());
    if (c.isValid())
        f = c;
}

QVariant toVariant(const QString &f) { return f; }
QVariant toVariant(bool f) { return f; }
QVariant toVariant(double f) { return f; }
QVariant toVariant(int f) { return f; }
// Colours in maps are #AARRGGBB texts.
QVariant toVariant(const QColor &f) { return f.name(QColor::HexArgb); }

// Visitor that fills fields from prefixed map keys; a field whose key is absent keeps its value.
// It holds references to the map and the prefix, so both must outlive it.
class FromMap
{
public:
    FromMap(const QVariantMap &map, const QString &prefix)
        : m_map(map)
        , m_prefix(prefix)
    {
    }
    template<class T>
    void operator()(const char *key, T &field)
    {
        const auto it = m_map.constFind(m_prefix + QLatin1String(key));
        if (it == m_map.cend())
            return;
        assign(it.value(), field);
        // Set by the key's presence, even when assign() rejected the value and left the field
        // alone.
        m_any = true;
    }
    bool any() const { return m_any; }

private:
    const QVariantMap &m_map;
    const QString &m_prefix;
    bool m_any = false;
};

// Visitor that writes each visited field under prefix plus key, replacing an entry already there.
class ToMap
{
public:
    ToMap(QVariantMap &map, const QString &prefix)
        : m_map(map)
        , m_prefix(prefix)
    {
    }
    template<class T>
    void operator()(const char *key, const T &field)
    {
        m_map.insert(m_prefix + QLatin1String(key), toVariant(field));
    }

private:
    QVariantMap &m_map;
    const QString &m_prefix;
};

// Visitor that records key names only and ignores the field values.
class KeyCollector
{
public:
    KeyCollector(QStringList &keys, const QString &prefix)
        : m_keys(keys)
        , m_prefix(prefix)
    {
    }
    template<class T>
    void operator()(const char *key, const T &)
    {
        m_keys.append(m_prefix + QLatin1String(key));
    }

private:
    QStringList &m_keys;
    const QString &m_prefix;
};

// Visits a default-constructed T just for its key names; inner must match the flag used when
// reading and writing that effect.
template<class T>
void collectKeys(QStringList &keys, const QString &prefix, bool inner = false)
{
    T probe;
    probe.visit(KeyCollector(keys, prefix), inner);
}

// Edits only the first entry and leaves later ones alone. The work is done on a copy, so an empty
// list gains an entry only if the map holds at least one of this effect's keys.
template<class T>
bool applyToList(QList<T> &list, const QVariantMap &params, const QString &prefix)
{
    T entry = list.isEmpty() ? T() : list.first();
    FromMap reader(params, prefix);
    entry.visit(reader);
    if (!reader.any())
        return false;
    if (list.isEmpty())
        list.append(entry);
    else
        list.first() = entry;
    return true;
}

// Edits the effect in place. One key of this effect in the map is enough to mark it as contained,
// whatever the key's value.
template<class T>
bool applyToSingle(T &effect, const QVariantMap &params, const QString &prefix, bool inner = false)
{
    FromMap reader(params, prefix);
    effect.visit(reader, inner);
    if (reader.any())
        effect.contains = true;
    return reader.any();
}

// Writes the first entry, or for an empty list the defaults with enable off, so the map has the
// same keys either way. Entries after the first do not appear.
template<class T>
void listToFlat(const QList<T> &list, QVariantMap &out, const QString &prefix)
{
    T entry = list.isEmpty() ? T() : list.first();
    if (list.isEmpty())
        entry.enable = false;
    entry.visit(ToMap(out, prefix));
}

// Takes the effect by value so that enable can be cleared for an uncontained effect without
// altering the caller's object.
template<class T>
void singleToFlat(T effect, QVariantMap &out, const QString &prefix, bool inner = false)
{
    if (!effect.contains)
        effect.enable = false;
    effect.visit(ToMap(out, prefix), inner);
}

// The visitors keep a reference to their prefix, so this is a lasting object; a temporary passed
// to the named reader in entryFromJson would be gone before the visit.
const QString kNoPrefix;

template<class T>
QJsonObject entryToJson(T entry, bool inner = false)
{
    QVariantMap map;
    entry.visit(ToMap(map, kNoPrefix), inner);
    return QJsonObject::fromVariantMap(map);
}

// Starts from T's defaults, so missing or unconvertible members keep them and unknown members are
// ignored.
template<class T>
T entryFromJson(const QJsonObject &obj, bool inner = false)
{
    T entry;
    // Must be a named local: FromMap refers to it, and a temporary would be destroyed before
    // visit() runs.
    const QVariantMap map = obj.toVariantMap();
    FromMap reader(map, kNoPrefix);
    entry.visit(reader, inner);
    return entry;
}

template<class T>
QJsonArray listToJson(const QList<T> &list)
{
    QJsonArray arr;
    for (const T &entry : list)
        arr.append(entryToJson(entry));
    return arr;
}

// A value that is not an array gives an empty list. The limit counts array positions, not accepted
// entries: a non-object at position 0 is skipped but still uses up one of the MaxListEntries
// places.
template<class T>
QList<T> listFromJson(const QJsonValue &value)
{
    QList<T> list;
    const QJsonArray arr = value.toArray();
    for (int i = 0; i < arr.size() && i < CLSLayerStyleAllParams::MaxListEntries; ++i) {
        if (arr.at(i).isObject())
            list.append(entryFromJson<T>(arr.at(i).toObject()));
    }
    return list;
}

// Writes contains beside the visited fields, so an uncontained effect still keeps its settings in
// JSON.
template<class T>
QJsonObject singleToJson(const T &effect, bool inner = false)
{
    QJsonObject obj = entryToJson(effect, inner);
    obj.insert(kContains, effect.contains);
    return obj;
}

// A missing or non-object value acts as an empty object, giving an effect with its default
// settings and default contains.
template<class T>
T singleFromJson(const QJsonValue &value, bool inner = false)
{
    const QJsonObject obj = value.toObject();
    T effect = entryFromJson<T>(obj, inner);
    assign(obj.value(kContains).toVariant(), effect.contains);
    return effect;
}

template<class T>
bool anyEnabled(const QList<T> &list)
{
    for (const T &entry : list) {
        if (entry.enable)
            return true;
    }
    return false;
}

} // namespace

// Resets first, so text that is not a JSON object returns false and leaves defaults, not the
// previous settings. Absent members become invalid variants, which assign() ignores.
bool CLSLayerStyleAllParams::jsonToParams(const QString &json)
{
    reset();
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    assign(o.value(kGlobalAngle).toVariant(), globalAngle);
    assign(o.value(kEffectsEnable).toVariant(), layerEffectsEnable);
    assign(o.value(kOperation).toVariant(), operation);
    dropShadows = listFromJson<DropShadowParams>(o.value(QStringLiteral("dropShadows")));
    innerShadows = listFromJson<ShadowParams>(o.value(QStringLiteral("innerShadows")));
    colorOverlays = listFromJson<ColorOverlayParams>(o.value(QStringLiteral("colorOverlays")));
    gradientOverlays = listFromJson<GradientOverlayParams>(o.value(QStringLiteral("gradientOverlays")));
    strokes = listFromJson<StrokeParams>(o.value(QStringLiteral("strokes")));
    outerGlow = singleFromJson<GlowParams>(o.value(QStringLiteral("outerGlow")));
    // The inner flag has to agree with the one in paramsToJson(), since it is passed on to visit()
    // and both glows share one struct.
    innerGlow = singleFromJson<GlowParams>(o.value(QStringLiteral("innerGlow")), true);
    bevel = singleFromJson<BevelParams>(o.value(QStringLiteral("bevel")));
    satin = singleFromJson<SatinParams>(o.value(QStringLiteral("satin")));
    patternOverlay = singleFromJson<PatternOverlayParams>(o.value(QStringLiteral("patternOverlay")));
    return true;
}

QString CLSLayerStyleAllParams::paramsToJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("version"), 1);
    o.insert(kGlobalAngle, globalAngle);
    o.insert(kEffectsEnable, layerEffectsEnable);
    // Stored as it is, unlike in toFlatParams(): a negative value stays negative, so the mask is
    // still derived from the enable flags after loading.
    o.insert(kOperation, operation);
    o.insert(QStringLiteral("dropShadows"), listToJson(dropShadows));
    o.insert(QStringLiteral("innerShadows"), listToJson(innerShadows));
    o.insert(QStringLiteral("colorOverlays"), listToJson(colorOverlays));
    o.insert(QStringLiteral("gradientOverlays"), listToJson(gradientOverlays));
    o.insert(QStringLiteral("strokes"), listToJson(strokes));
    o.insert(QStringLiteral("outerGlow"), singleToJson(outerGlow));
    o.insert(QStringLiteral("innerGlow"), singleToJson(innerGlow, true));
    o.insert(QStringLiteral("bevel"), singleToJson(bevel));
    o.insert(QStringLiteral("satin"), singleToJson(satin));
    o.insert(QStringLiteral("patternOverlay"), singleToJson(patternOverlay));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void CLSLayerStyleAllParams::reset()
{
    *this = CLSLayerStyleAllParams();
}

// Merges the map into the current settings: absent keys change nothing and there is no reset. The
// result tells whether a known key was present, not whether a value changed.
bool CLSLayerStyleAllParams::applyFlatParams(const QVariantMap &params)
{
    bool any = false;
    // The |= form runs each call; a short-circuiting || would skip the remaining effects after the
    // first match.
    any |= applyToList(dropShadows, params, kDropShadow);
    any |= applyToList(innerShadows, params, kInnerShadow);
    any |= applyToList(colorOverlays, params, kColorOverlay);
    any |= applyToList(gradientOverlays, params, kGradientOverlay);
    any |= applyToList(strokes, params, kStroke);
    any |= applyToSingle(outerGlow, params, kOuterGlow);
    any |= applyToSingle(innerGlow, params, kInnerGlow, true);
    any |= applyToSingle(bevel, params, kBevel);
    any |= applyToSingle(satin, params, kSatin);
    any |= applyToSingle(patternOverlay, params, kPatternOverlay);
    if (params.contains(kGlobalAngle)) {
        assign(params.value(kGlobalAngle), globalAngle);
        any = true;
    }
    if (params.contains(kEffectsEnable)) {
        assign(params.value(kEffectsEnable), layerEffectsEnable);
        any = true;
    }
    if (params.contains(kOperation)) {
        assign(params.value(kOperation), operation);
        any = true;
    }
    return any;
}

QVariantMap CLSLayerStyleAllParams::toFlatParams() const
{
    QVariantMap out;
    listToFlat(dropShadows, out, kDropShadow);
    listToFlat(innerShadows, out, kInnerShadow);
    listToFlat(colorOverlays, out, kColorOverlay);
    listToFlat(gradientOverlays, out, kGradientOverlay);
    listToFlat(strokes, out, kStroke);
    singleToFlat(outerGlow, out, kOuterGlow);
    singleToFlat(innerGlow, out, kInnerGlow, true);
    singleToFlat(bevel, out, kBevel);
    singleToFlat(satin, out, kSatin);
    singleToFlat(patternOverlay, out, kPatternOverlay);
    out.insert(kGlobalAngle, globalAngle);
    out.insert(kEffectsEnable, layerEffectsEnable);
    // Writes the resolved mask. Applying this map back therefore stores a fixed, non-negative
    // operation, which no longer follows the enable flags.
    out.insert(kOperation, effectiveOperation());
    return out;
}

// Built once, on first use, from the same visit() methods and prefixes that read and write the
// map, so a field added to a visit() shows up here by itself.
const QStringList &CLSLayerStyleAllParams::flatKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        collectKeys<DropShadowParams>(k, kDropShadow);
        collectKeys<ShadowParams>(k, kInnerShadow);
        collectKeys<GlowParams>(k, kOuterGlow);
        collectKeys<GlowParams>(k, kInnerGlow, true);
        collectKeys<BevelParams>(k, kBevel);
        collectKeys<SatinParams>(k, kSatin);
        collectKeys<ColorOverlayParams>(k, kColorOverlay);
        collectKeys<GradientOverlayParams>(k, kGradientOverlay);
        collectKeys<PatternOverlayParams>(k, kPatternOverlay);
        collectKeys<StrokeParams>(k, kStroke);
        k << kGlobalAngle << kEffectsEnable << kOperation;
        return k;
    }();
    return keys;
}

bool CLSLayerStyleAllParams::isFlatKey(const QString &key)
{
    return flatKeys().contains(key);
}

// One recognised key is enough; an empty map gives false.
bool CLSLayerStyleAllParams::containsFlatKey(const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (isFlatKey(it.key()))
            return true;
    }
    return false;
}

// A stored operation of zero or more wins outright, so 0 means no effects even if some are
// enabled. A negative one is replaced by a mask with one bit per enabled effect: bits 1 and 3
// would give 2 + 8 = 10. Single effects must be contained as well as enabled; a list needs one
// enabled entry.
int CLSLayerStyleAllParams::effectiveOperation() const
{
    if (operation >= 0)
        return operation;
    int mask = 0;
    const auto set = [&mask](bool on, OperationBit bit) {
        if (on)
            mask |= 1 << bit;
    };
    set(anyEnabled(dropShadows), OpDropShadow);
    set(anyEnabled(innerShadows), OpInnerShadow);
    set(outerGlow.contains && outerGlow.enable, OpOuterGlow);
    set(innerGlow.contains && innerGlow.enable, OpInnerGlow);
    set(bevel.contains && bevel.enable, OpBevel);
    set(satin.contains && satin.enable, OpSatin);
    set(anyEnabled(colorOverlays), OpColorOverlay);
    set(anyEnabled(gradientOverlays), OpGradientOverlay);
    set(patternOverlay.contains && patternOverlay.enable, OpPatternOverlay);
    set(anyEnabled(strokes), OpStroke);
    return mask;
}

// layerEffectsEnable is the master switch. It is applied here and not in effectiveOperation(), so
// code using the mask directly has to check it too.
bool CLSLayerStyleAllParams::isOperationOn(OperationBit bit) const
{
    return layerEffectsEnable && (effectiveOperation() & (1 << bit));
}

// The version goes first, in the order load() reads it back.
void CLSLayerStyleAllParams::save(QDataStream &out) const
{
    out << kStreamVersion << paramsToJson();
}

bool CLSLayerStyleAllParams::load(QDataStream &in)
{
    quint16 version = 0;
    QString json;
    in >> version >> json;
    // A read error or another version returns before anything is assigned, so the current settings
    // survive. Once jsonToParams() is reached they are reset, even if the text then fails to
    // parse.
    if (in.status() != QDataStream::Ok || version != kStreamVersion)
        return false;
    return jsonToParams(json);
}
