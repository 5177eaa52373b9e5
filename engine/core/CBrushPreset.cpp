/*
 * Reads brush settings from a JSON file, laying the values that pass validation over built-in
 * defaults. Each known key goes through accept, which checks type and range; afterwards load tries
 * the tip and grain pictures and puts back the default for one that cannot be read. Failures are
 * added to the problems list rather than ending in an error, so the caller gets a usable map in
 * every case.
 */
#include "CBrushPreset.h"
#include "ImageUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

constexpr double kMaxSize = 1000.0;
constexpr double kMaxSpacing = 10.0;
constexpr double kMaxScatter = 5.0;
// Longest side, in pixels, of a tip or grain picture; 1024 by 1024 still passes, 1025 on either
// side does not.
constexpr int kMaxPictureSide = 1024;

struct Range {
    double low;
    double high;
};

// Allowed span of each numeric setting, both ends included. The table is built once, on first use,
// and its keys also tell accept which settings are numbers.
const QHash<QString, Range> &ranges()
{
    static const QHash<QString, Range> table {
        {QStringLiteral("radius"), {1.0, kMaxSize}},
        {QStringLiteral("hardness"), {0.0, 1.0}},
        {QStringLiteral("spacing"), {0.01, kMaxSpacing}},
        {QStringLiteral("flow"), {0.0, 1.0}},
        {QStringLiteral("opacity"), {0.0, 1.0}},
        {QStringLiteral("ratio"), {0.05, 1.0}},
        {QStringLiteral("angle"), {-360.0, 360.0}},
        {QStringLiteral("scatter"), {0.0, kMaxScatter}},
        {QStringLiteral("jitter"), {0.0, 1.0}},
        {QStringLiteral("smudge"), {0.0, 1.0}},
    };
    return table;
}

// Settings that must be true booleans. disable_pressure has no entry in defaults(), which is why
// load looks in this list as well before it skips a key.
const QStringList &switches()
{
    static const QStringList names {QStringLiteral("disable_pressure"), QStringLiteral("pressure_size"),
        QStringLiteral("pressure_flow"), QStringLiteral("aliased")};
    return names;
}

const QStringList &paintops()
{
    static const QStringList names {QStringLiteral("dab"), QStringLiteral("spray"), QStringLiteral("hairy"),
        QStringLiteral("sketch"), QStringLiteral("grid"), QStringLiteral("particle"), QStringLiteral("curve"),
        QStringLiteral("deform"), QStringLiteral("smudge"), QStringLiteral("filter")};
    return names;
}

// Keeps a name to one entry directly inside its folder: "chalk.png" passes, while "a/b.png" and
// ".." do not.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

QVariantMap CBrushPreset::defaults()
{
    return {{QStringLiteral("radius"), 40}, {QStringLiteral("hardness"), 1.0}, {QStringLiteral("spacing"), 0.1},
        {QStringLiteral("flow"), 1.0}, {QStringLiteral("opacity"), 1.0},
        {QStringLiteral("tip"), QStringLiteral("round")}, {QStringLiteral("ratio"), 1.0},
        {QStringLiteral("angle"), 0.0}, {QStringLiteral("grain"), QString()}, {QStringLiteral("scatter"), 0.0},
        {QStringLiteral("jitter"), 0.0}, {QStringLiteral("smudge"), 0.0}, {QStringLiteral("pressure_size"), true},
        {QStringLiteral("pressure_flow"), true}, {QStringLiteral("aliased"), false},
        {QStringLiteral("paintop"), QStringLiteral("dab")}};
}

// Tells whether value suits key and, if so, writes it to normalised, which must not be null. On
// false, normalised is left untouched; an unknown key is also false.
bool CBrushPreset::accept(const QString &key, const QVariant &value, QVariant *normalised)
{
    const auto range = ranges().constFind(key);
    if (range != ranges().cend()) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number) || value.type() == QVariant::Bool || value.type() == QVariant::String
            || number < range->low || number > range->high)
            return false;
        *normalised = number;
        return true;
    }
    if (switches().contains(key)) {
        if (value.type() != QVariant::Bool)
            return false;
        *normalised = value;
        return true;
    }
    if (key == QLatin1String("paintop")) {
        if (!paintops().contains(value.toString()))
            return false;
        *normalised = value.toString();
        return true;
    }
    if (key == QLatin1String("tip") || key == QLatin1String("grain")) {
        const QString name = value.toString();
        // An empty name is accepted here; load treats it as no picture to look for.
        if (value.type() != QVariant::String || (!name.isEmpty() && !isBareName(name)))
            return false;
        *normalised = name;
        return true;
    }
    return false;
}

// Expects problems to be non-null. An unreadable, oversized or non-object file yields the plain
// defaults and one message; otherwise the list receives the key of each refused setting.
QVariantMap CBrushPreset::load(const QString &path, QStringList *problems)
{
    QVariantMap settings = defaults();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems->append(QStringLiteral("cannot be read"));
        return settings;
    }
    if (file.size() > MaxFileBytes) {
        problems->append(QStringLiteral("larger than %1 bytes").arg(MaxFileBytes));
        return settings;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(MaxFileBytes), &error);
    // A parse error leaves a null document, so this one test covers broken JSON as well as a file
    // whose root is an array.
    if (!document.isObject()) {
        problems->append(QStringLiteral("not a JSON object"));
        return settings;
    }
    const QVariantMap values = document.object().toVariantMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!defaults().contains(it.key()) && !switches().contains(it.key()))
            continue; // keys of newer presets
        QVariant value;
        if (accept(it.key(), it.value(), &value))
            settings.insert(it.key(), value);
        else
            problems->append(it.key());
    }
    // Pictures are found relative to the preset: for x/presets/a.json the tips come from x/tips
    // and the grains from x/grains.
    const QString share = QFileInfo(path).absolutePath() + QStringLiteral("/..");
    for (const char *key : {"tip", "grain"}) {
        const QString name = settings.value(QLatin1String(key)).toString();
        // The built-in shape names count only for the tip; a grain called "round" is still looked
        // up as a picture.
        const bool shape = name.isEmpty() || name == QLatin1String("round") || name == QLatin1String("square")
            || name == QLatin1String("ellipse");
        if (qstrcmp(key, "tip") == 0 && shape)
            continue;
        if (name.isEmpty())
            continue;
        const QString folder = qstrcmp(key, "tip") == 0 ? QStringLiteral("tips") : QStringLiteral("grains");
        // The picture is loaded only to prove that it can be read, then dropped; the settings keep
        // just its name.
        if (picture(share, folder, name).isNull()) {
            problems->append(QLatin1String(key));
            settings.insert(QLatin1String(key), defaults().value(QLatin1String(key)));
        }
    }
    return settings;
}

QImage CBrushPreset::picture(const QString &shareFolder, const QString &folder, const QString &name)
{
    if (!isBareName(name))
        return QImage();
    QImageReader reader(shareFolder + QLatin1Char('/') + folder + QLatin1Char('/') + name);
    // Asked before decoding, so an oversized picture is turned away without its pixels being read.
    // A format that cannot report its size gives an invalid one and is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return QImage();
    QImage image = readImageBounded(reader, QString());
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}
