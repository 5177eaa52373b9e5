/*
 * Turns the JSON settings of an adjustment layer into typed members and back. fromJson resets the
 * members, parses the text, keeps the whole object and passes it to readMembers; toJson starts
 * from that kept object, lets writeMembers replace what the kind class knows and sets the type
 * last. create picks the kind class for a type number, and typeOf finds that number in the text.
 * The static readers below serve the kind classes, so one bad member costs its own default and not
 * the whole load.
 */
#include "CEffectLayerParams.h"

#include "effectlayer/CELBlackWhiteParams.h"
#include "effectlayer/CELBrightContrastParams.h"
#include "effectlayer/CELChannelMixerParams.h"
#include "effectlayer/CELColorLookupParams.h"
#include "effectlayer/CELColorBalanceParams.h"
#include "effectlayer/CELCurveParams.h"
#include "effectlayer/CELExposureParams.h"
#include "effectlayer/CELGradiantColorParams.h"
#include "effectlayer/CELGradientMapParams.h"
#include "effectlayer/CELHslAdjustParams.h"
#include "effectlayer/CELLevelParams.h"
#include "effectlayer/CELPatternParams.h"
#include "effectlayer/CELPhotoFilterParams.h"
#include "effectlayer/CELPosterizeParams.h"
#include "effectlayer/CELPureColorParams.h"
#include "effectlayer/CELReverseParams.h"
#include "effectlayer/CELSaturationParams.h"
#include "effectlayer/CELSelectiveColorParams.h"
#include "effectlayer/CELThresholdParams.h"

#include "fx/FxTone.h"

#include <QDataStream>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {
// load accepts exactly this number, so a change here makes streams written before it unreadable.
constexpr quint16 kParamsStreamVersion = 1;
const QString kTypeKey = QStringLiteral("effecttype");

// A finite number from a JSON number or its text; false otherwise.
bool numberOf(const QJsonValue &v, double &out)
{
    // Starting from NaN makes a missing, null, bool, array or object value fail the finite check
    // below.
    double d = std::numeric_limits<double>::quiet_NaN();
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    // Also needed for text, because Qt parses "inf" and "nan" successfully.
    if (!std::isfinite(d))
        return false;
    out = d;
    return true;
}
} // namespace

QColor CEffectLayerParams::shownColour(const QColor &colour, int depth)
{
    if (depth < kLightDepth || !colour.isValid())
        return colour;
    // Alpha is coverage, not light, so it passes through unencoded.
    return QColor::fromRgbF(Fx::srgbOfLinear(colour.redF()), Fx::srgbOfLinear(colour.greenF()),
                            Fx::srgbOfLinear(colour.blueF()), colour.alphaF());
}

CEffectLayerParams::CEffectLayerParams(int type)
    : m_type(type)
{
}

CEffectLayerParams::CEffectLayerParams(int type, bool kindClass)
    : m_type(type)
    , m_kindClass(kindClass)
{
}

CEffectLayerParams::~CEffectLayerParams() = default;

bool CEffectLayerParams::fromJson(const QString &json)
{
    // Runs before parsing, so a failed parse leaves defaults and not the members of an earlier
    // text.
    resetMembers();
    m_members = QJsonObject();
    // A kind class keeps the type it was constructed with, whatever the text says; the base class
    // takes its type from the text.
    if (!m_kindClass)
        m_type = 0;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return false;
    m_members = doc.object();
    if (!m_kindClass)
        m_type = readInt(m_members, kTypeKey, 0);
    readMembers(m_members);
    return true;
}

QString CEffectLayerParams::toJson() const
{
    // Starting from the kept object is what carries unknown members through a read and write.
    QJsonObject obj = m_members;
    writeMembers(obj);
    // Inserted last, so it replaces an "effecttype" that came with the text, such as one stored as
    // a string.
    obj.insert(kTypeKey, m_type);
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

void CEffectLayerParams::save(QDataStream &out) const
{
    out << kParamsStreamVersion << qint32(m_type) << toJson();
}

bool CEffectLayerParams::load(QDataStream &in)
{
    quint16 version = 0;
    qint32 type = 0;
    QString json;
    in >> version >> type >> json;
    if (in.status() != QDataStream::Ok || version != kParamsStreamVersion)
        return false;
    // The framed type is read just to reach the text behind it; the type in use comes from the
    // text or the kind class.
    return fromJson(json);
}

std::unique_ptr<CEffectLayerParams> CEffectLayerParams::create(int type)
{
    switch (type) {
    case EL_Level: return std::make_unique<CELLevelParams>();
    case EL_BrightContrast: return std::make_unique<CELBrightContrastParams>();
    case EL_ColorBalance: return std::make_unique<CELColorBalanceParams>();
    case EL_Curve: return std::make_unique<CELCurveParams>();
    case EL_PureColor: return std::make_unique<CELPureColorParams>();
    case EL_GradiantColor: return std::make_unique<CELGradiantColorParams>();
    case EL_HslAdjust: return std::make_unique<CELHslAdjustParams>();
    case EL_Reverse: return std::make_unique<CELReverseParams>();
    case EL_Pattern: return std::make_unique<CELPatternParams>();
    case EL_Posterize: return std::make_unique<CELPosterizeParams>();
    case EL_Threshold: return std::make_unique<CELThresholdParams>();
    case EL_Saturation: return std::make_unique<CELSaturationParams>();
    case EL_Exposure: return std::make_unique<CELExposureParams>();
    case EL_SelectiveColor: return std::make_unique<CELSelectiveColorParams>();
    case EL_BlackWhite: return std::make_unique<CELBlackWhiteParams>();
    case EL_PhotoFilter: return std::make_unique<CELPhotoFilterParams>();
    case EL_ChannelMixer: return std::make_unique<CELChannelMixerParams>();
    case EL_GradientMap: return std::make_unique<CELGradientMapParams>();
    case EL_ColorLookup: return std::make_unique<CELColorLookupParams>();
    // Covers EL_None and gaps in the numbering such as 1009; callers must check for null.
    default: return nullptr;
    }
}

int CEffectLayerParams::typeOf(const QString &json)
{
    // A plain base object takes the type from the text and falls back to 0, so the result of
    // fromJson needs no check.
    CEffectLayerParams params;
    params.fromJson(json);
    return params.getEffectType();
}

double CEffectLayerParams::readNumber(const QJsonObject &obj, const QString &key, double def)
{
    double d = def;
    return numberOf(obj.value(key), d) ? d : def;
}

double CEffectLayerParams::readNumber(const QJsonObject &obj, const QString &key, double def, double lo, double hi)
{
    // The default is clamped too, so a def outside [lo, hi] is not returned as it is.
    return qBound(lo, readNumber(obj, key, def), hi);
}

int CEffectLayerParams::readInt(const QJsonObject &obj, const QString &key, int def)
{
    return readInt(obj, key, def, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int CEffectLayerParams::readInt(const QJsonObject &obj, const QString &key, int def, int lo, int hi)
{
    double d = 0;
    // The range is tested before the cast, which is undefined outside int. With [0, 100] and def
    // 50, 250 gives 100, but 3e9 does not fit an int and gives 50.
    if (!numberOf(obj.value(key), d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return qBound(lo, def, hi);
    // The cast drops the fraction, so 2.9 reads as 2; boundedInt rounds instead.
    return qBound(lo, int(d), hi);
}

int CEffectLayerParams::boundedInt(double v, int lo, int hi, int def)
{
    if (!std::isfinite(v))
        return def;
    // Clamped as a double first: a cast of a value outside int is undefined.
    return int(std::lround(qBound(double(lo), v, double(hi))));
}

bool CEffectLayerParams::readBool(const QJsonObject &obj, const QString &key, bool def)
{
    const QJsonValue v = obj.value(key);
    if (v.isBool())
        return v.toBool();
    // Numbers follow the C rule: 0 is false and anything else is true. Text other than the four
    // words below gives def.
    if (v.isDouble())
        return v.toDouble() != 0.0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
    }
    return def;
}

QString CEffectLayerParams::readString(const QJsonObject &obj, const QString &key, const QString &def)
{
    const QJsonValue v = obj.value(key);
    if (v.isString())
        return v.toString();
    // A number is accepted as text, in Qt's default format of six significant digits.
    if (v.isDouble())
        return QString::number(v.toDouble());
    return def;
}

QVector<double> CEffectLayerParams::readNumbers(const QJsonObject &obj, const QString &key,
                                                const QVector<double> &def)
{
    QVector<double> out = def;
    const QJsonArray arr = obj.value(key).toArray();
    // numberOf leaves its target alone on failure, so a bad entry keeps the default at its index.
    // With def {1, 2, 3}, the array [5, "x"] gives {5, 2, 3}; entries past the size of def are
    // ignored.
    for (int i = 0; i < out.size() && i < arr.size(); ++i)
        numberOf(arr.at(i), out[i]);
    return out;
}

QVector<double> CEffectLayerParams::readNumbers(const QJsonObject &obj, const QString &key,
                                                const QVector<double> &def, double lo, double hi)
{
    QVector<double> out = readNumbers(obj, key, def);
    for (double &v : out)
        v = qBound(lo, v, hi);
    return out;
}

QJsonArray CEffectLayerParams::numbersToJson(const QVector<double> &values)
{
    QJsonArray arr;
    for (double v : values)
        arr.append(v);
    return arr;
}

QColor CEffectLayerParams::parseArgbHex(const QString &text, const QColor &def)
{
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    // Six digits carry no alpha, so the colour becomes opaque: "#336699" is read as "ff336699".
    if (hex.size() == 6)
        hex.prepend(QLatin1String("ff"));
    if (hex.size() != 8)
        return def;
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : def;
}

QString CEffectLayerParams::argbHex(const QColor &color)
{
    // QString::number drops leading zeros. Without the padding, a fully transparent 00336699 would
    // be written as "336699" and read back by parseArgbHex as opaque.
    return QString::number(color.rgba(), 16).rightJustified(8, QLatin1Char('0'));
}
