// Painter brush catalogue, current brush and eraser selection, and the advanced
// parameters of every preset opened in this run (never stored).
#include "CVDAppSetting.h"

#include "CVDTranslator.h"

#include <QFile>

namespace {
// The two icon lists run in parallel: position n in each belongs to the same family. The items map
// is keyed by family name, and each entry holds parallel "icon" and "kpp" lists.
struct PainterBrushCatalogue {
    QStringList eraserFamilies;
    QStringList brushFamilies;
    QStringList normalIcons;
    QStringList activeIcons;
    QStringList compositeModes;
    QVariantMap items;
};

// Built on the first call and kept until the process ends, independently of the settings object.
// That object's pending flag decides when it is filled, so a newly created one reads the file
// again into this same catalogue.
PainterBrushCatalogue &brushCatalogue()
{
    static PainterBrushCatalogue catalogue;
    return catalogue;
}

// "1.10.7.Texture_Large_Splat.kpp" -> "Texture_Large_Splat".
QString presetName(QString kppFile)
{
    // The extension goes first; otherwise the last dot would be the one before "kpp" and the
    // result would be just "kpp".
    kppFile.remove(QStringLiteral(".kpp"));
    const int dot = kppFile.lastIndexOf(QLatin1Char('.'));
    // Without a dot, or with the only dot at position 0, the whole name is kept.
    return dot > 0 ? kppFile.mid(dot + 1) : kppFile;
}
// A preset's file name read as words ("Pencil-2B" gives "Pencil 2B") where the language
// file has no name for it.
QString readableName(const QString &name)
{
    QString words = name;
    words.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    // Trims the ends and folds runs of blanks left by the replacements: "ink__pen-" becomes "ink
    // pen", shown as "Ink pen".
    words = words.simplified();
    // A name made only of separators, such as "_-", is empty by now and has no first letter to
    // raise.
    if (!words.isEmpty())
        words[0] = words.at(0).toUpper();
    return words;
}
} // namespace

void CVDAppSetting::readBrushCatalogue()
{
    QFile file(QStringLiteral(":/data/painter_brush.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QVariantMap root = jsonToVariantMap(file.readAll());
        PainterBrushCatalogue &catalogue = brushCatalogue();
        catalogue.eraserFamilies = root.value(QStringLiteral("catalog_eraser")).toStringList();
        catalogue.brushFamilies = root.value(QStringLiteral("catalog_brush")).toStringList();
        catalogue.normalIcons = root.value(QStringLiteral("icon_normal")).toStringList();
        catalogue.activeIcons = root.value(QStringLiteral("icon_action")).toStringList();
        catalogue.compositeModes = root.value(QStringLiteral("composite_list")).toStringList();
        catalogue.items = root.value(QStringLiteral("items")).toMap();
    }
    // Cleared even when the file could not be opened: the lists then stay as they were and later
    // calls do not try again.
    m_brushCataloguePending = false;
}

// Selects one of three lists by type; an unrecognised type yields an empty list. The key matters
// only for "item" and the eraser flag only for "catalog".
QVariantList CVDAppSetting::get_painter_param(const QString &type, const QString &key, bool erase)
{
    if (m_brushCataloguePending)
        readBrushCatalogue();
    const PainterBrushCatalogue &catalogue = brushCatalogue();
    QVariantList result;
    if (type == QLatin1String("catalog")) {
        const QStringList &families = erase ? catalogue.eraserFamilies : catalogue.brushFamilies;
        // The eraser list lacks "recommend", which holds the first icon of each list.
        const int offset = erase ? 1 : 0;
        for (int i = 0; i < families.size(); ++i) {
            // For the eraser, family 0 takes icon 1, family 1 takes icon 2 and so on; for brushes
            // both indexes are equal.
            const int j = i + offset;
            // Ends the list at the first family without both icons, since at() must not be called
            // beyond the end. Families after that point are left out.
            if (j >= catalogue.normalIcons.size() || j >= catalogue.activeIcons.size())
                break;
            const QString &name = families.at(i);
            result << QVariantMap{
                {QStringLiteral("name"), name},
                {QStringLiteral("display_name"), translated(QStringLiteral("IDS_Painter_") + name, readableName(name))},
                {QStringLiteral("icon_normal"),
                 m_commonSkinPath + QStringLiteral("brush/icon_normal/") + catalogue.normalIcons.at(j)},
                {QStringLiteral("icon_action"),
                 m_commonSkinPath + QStringLiteral("brush/icon_action/") + catalogue.activeIcons.at(j)}};
        }
    } else if (type == QLatin1String("item")) {
        // An empty key shows the "basic" family. An unknown key finds no entry, so both lists
        // below are empty and the result is too.
        const QString family = key.isEmpty() ? QStringLiteral("basic") : key;
        const QVariantMap entry = catalogue.items.value(family).toMap();
        const QStringList icons = entry.value(QStringLiteral("icon")).toStringList();
        const QStringList kpps = entry.value(QStringLiteral("kpp")).toStringList();
        const QString folder = getPainterSharePath()
            + (key == QLatin1String("effect") ? QStringLiteral("/defaultpresets/") : QStringLiteral("/presets/"));
        // Pairs icons and preset files by position; with 5 icons and 4 files, 4 entries result and
        // the last icon is dropped.
        const int count = qMin(icons.size(), kpps.size());
        for (int i = 0; i < count; ++i) {
            const QString name = presetName(kpps.at(i));
            result << QVariantMap{
                {QStringLiteral("name"), name},
                {QStringLiteral("display_name"), translated(QStringLiteral("IDS_") + name, readableName(name))},
                {QStringLiteral("preview_path"),
                 m_commonSkinPath + QStringLiteral("brush/catalog/") + family + QLatin1Char('/') + icons.at(i)},
                {QStringLiteral("file_path"), folder + kpps.at(i)}};
        }
    } else if (type == QLatin1String("composite_mode")) {
        for (const QString &mode : catalogue.compositeModes) {
            // The underscored form serves only to look up the translation: "soft light" is looked
            // up as "IDS_composite_soft_light", while "value" keeps the original spelling with its
            // blank.
            QString id = mode;
            id.replace(QLatin1Char(' '), QLatin1Char('_'));
            result << QVariantMap{{QStringLiteral("value"), mode},
                                  {QStringLiteral("display_name"), translated(QStringLiteral("IDS_composite_") + id, mode)}};
        }
    }
    return result;
}

QVariantMap CVDAppSetting::get_painter_current_param(bool erase)
{
    // A reference, so the zeros inserted below are stored and not just returned.
    QVariantMap &selection = erase ? m_eraserSelection : m_brushSelection;
    if (selection.isEmpty()) {
        selection.insert(QStringLiteral("catalog"), 0);
        selection.insert(QStringLiteral("item"), 0);
    }
    return selection;
}

// Replaces the whole selection rather than merging. A map holding only "catalog" leaves "item"
// missing, because the getter fills in defaults only when the map is entirely empty.
void CVDAppSetting::set_painter_current_param(const QVariantMap &value, bool erase)
{
    (erase ? m_eraserSelection : m_brushSelection) = value;
}

// The radius follows the tool opened last, 20 for the eraser and 75 for a brush; the other values
// are the same for both.
QVariantMap CVDAppSetting::default_painter_advance_param() const
{
    return {{QStringLiteral("disable_pressure"), true},
            {QStringLiteral("radius"), m_lastAdvanceErase ? 20 : 75},
            {QStringLiteral("opacity"), 1.0},
            {QStringLiteral("compositeOp"), QStringLiteral("normal")},
            {QStringLiteral("maskType"), QStringLiteral("default")},
            {QStringLiteral("typeShape"), QStringLiteral("circle")},
            {QStringLiteral("flow"), 1.0},
            {QStringLiteral("density"), 1.0},
            {QStringLiteral("spacing"), 0.1},
            {QStringLiteral("spikes"), 2},
            {QStringLiteral("randomness"), 10},
            {QStringLiteral("angle"), 0},
            {QStringLiteral("antialiasEdges"), false},
            {QStringLiteral("useAutoSpacing"), false},
            {QStringLiteral("autoSpacingCoeff"), 10},
            {QStringLiteral("preserve_alpha"), false}};
}

QVariantMap CVDAppSetting::get_painter_advance_param(const QString &key, bool erase)
{
    // Must be set before the defaults are requested below, as their radius depends on it. Opening
    // a new eraser preset right after a brush would otherwise store 75 instead of 20.
    m_lastAdvanceErase = erase;
    m_lastAdvanceKey = key;
    QMap<QString, QVariantMap> &store = erase ? m_eraserAdvance : m_brushAdvance;
    const auto it = store.constFind(key);
    if (it != store.constEnd())
        return *it;
    const QVariantMap defaults = default_painter_advance_param();
    // Stored at once, so later edits build on these values and reopening the preset returns them.
    // The caller receives a copy; changing it has no effect on the store.
    store.insert(key, defaults);
    return defaults;
}

void CVDAppSetting::change_painter_advance_param(const QString &subKey, const QVariant &subValue)
{
    QMap<QString, QVariantMap> &store = m_lastAdvanceErase ? m_eraserAdvance : m_brushAdvance;
    auto it = store.find(m_lastAdvanceKey);
    // Reached when no preset has been opened yet; the edit then starts from a full set of defaults
    // instead of a map with a single entry.
    if (it == store.end())
        it = store.insert(m_lastAdvanceKey, default_painter_advance_param());
    // Neither the name nor the type of the value is checked, so a misspelt subKey is added as a
    // new entry and the intended parameter keeps its old value.
    it->insert(subKey, subValue);
}
