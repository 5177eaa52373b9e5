// New-canvas presets: the built-in, recent and favourite groups of the "new_create" document.
#include "CPeMaterialManage.h"
#include "MaterialKeys.h"

#include "CVDTranslator.h"
#include "Framework.h"
#include "IFramework.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QScreen>

namespace {
using MaterialKeys::NewCreate;
using MaterialKeys::List;
const QString Model = QStringLiteral("model");
const QString Code = QStringLiteral("code");
// This code and the next one name groups of the document. The three after them name presets that
// sit inside the recent group, next to the sizes the user chose.
const QString RecentCode = QStringLiteral("recent_used");
const QString FavoriteCode = QStringLiteral("user_favorite");
const QString ScreenCode = QStringLiteral("primary_screen");
const QString DefaultCode = QStringLiteral("default_screen");
const QString ClipboardCode = QStringLiteral("clipboard_image");
// Counts the whole recent list, including the built-in presets stored in it.
constexpr int MaxRecentPresets = 32;
constexpr int BuiltinDpi = 72;
constexpr int DefaultSide = 1024;

// An unknown unit gives an empty label, so a favourite's description then reads like
// 800*600@72dpi.
QString unitLabel(const QString &unit)
{
    if (unit == QLatin1String("pixel"))
        return translated("IDS_LABEL_PIXEL", "pixel");
    if (unit == QLatin1String("mm"))
        return translated("IDS_LABEL_MILLIMETER", "millimeter");
    if (unit == QLatin1String("inch"))
        return translated("IDS_LABEL_INCH", "inch");
    return QString();
}

// A value that is not a whole number reads as 0.
qint64 wholeNumber(const QJsonValue &value)
{
    // The trip through qint64 reveals a fraction: 210.5 is cut to 210, which differs, so the
    // result is 0. The text "210" isn't a JSON number and gives 0 as well, while 210 stays 210.
    const double number = value.toDouble();
    return value.isDouble() && number == double(qint64(number)) ? qint64(number) : 0;
}

// Gives the position of the first group with this code, or -1. Callers need the position and not
// the group itself, because a changed copy has to be put back with replace.
int findGroup(const QJsonArray &groups, const QString &code)
{
    for (int i = 0; i < groups.size(); ++i)
        if (groups.at(i).toObject().value(Code).toString() == code)
            return i;
    return -1;
}

// Builds a preset in pixels. The width and height come as JSON values so that whole numbers and
// the screen's fractional sizes both fit. The resolution stands twice, as BuiltinDpi and inside
// the description text, and the two must be changed together.
QJsonObject builtinPreset(const QString &code, const QString &caption, const QJsonValue &w, const QJsonValue &h,
                          const QString &descSize)
{
    return QJsonObject{{QStringLiteral("name"), caption},
                       {QStringLiteral("title"), caption},
                       {Code, code},
                       {QStringLiteral("icon"), QString()},
                       {QStringLiteral("desc"), descSize + unitLabel(QStringLiteral("pixel"))
                                                    + QStringLiteral("@72dpi")},
                       {QStringLiteral("w"), w},
                       {QStringLiteral("h"), h},
                       {QStringLiteral("sizeUnit"), QStringLiteral("pixel")},
                       {QStringLiteral("dpi"), BuiltinDpi},
                       {QStringLiteral("dpiUnit"), QStringLiteral("pixel/inch")},
                       {QStringLiteral("bgColor"), QStringLiteral("white")},
                       {QStringLiteral("direction"), QStringLiteral("H")}};
}
} // namespace

CPeMaterialManage::ScreenMetrics CPeMaterialManage::primaryScreenMetrics()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->size(), screen->devicePixelRatio()};
}

// An empty source brings back the primary screen, so screenSource can be called without a test in
// refreshBuiltinPresets.
void CPeMaterialManage::setScreenSource(ScreenSource source)
{
    screenSource = source ? std::move(source) : ScreenSource(&CPeMaterialManage::primaryScreenMetrics);
}

// Makes a group current and publishes its items. An index outside the groups keeps the previous
// currentCatagoryIndex but still publishes an empty list, which replaces the rows shown before.
void CPeMaterialManage::selectMaterialList(const QString &materialType, int selIndex)
{
    if (materialType != currentMaterialType)
        switchManage(materialType);
    // Has to come before the groups are read: the refresh changes the stored document, and groups
    // is a copy that wouldn't show it.
    if (currentMaterialType == NewCreate)
        refreshBuiltinPresets();
    const QJsonArray groups = documents.value(currentMaterialType).value(Model).toArray();
    QJsonArray published;
    if (selIndex >= 0 && selIndex < groups.size()) {
        currentCatagoryIndex = selIndex;
        const QJsonObject group = groups.at(selIndex).toObject();
        if (group.contains(List)) {
            const QJsonArray list = group.value(List).toArray();
            if (currentMaterialType == NewCreate) {
                // The default and the screen size head the list wherever they are stored.
                int defaultAt = -1;
                int screenAt = -1;
                for (int i = 0; i < list.size(); ++i) {
                    const QString code = list.at(i).toObject().value(Code).toString();
                    if (code == DefaultCode)
                        defaultAt = i;
                    else if (code == ScreenCode)
                        screenAt = i;
                }
                // Only the published copy is rearranged. A stored list of clipboard, default,
                // screen, A goes out as default, screen, clipboard, A, so a row in the panel
                // needn't match the position in the document.
                if (defaultAt >= 0)
                    published.append(list.at(defaultAt));
                if (screenAt >= 0)
                    published.append(list.at(screenAt));
                for (int i = 0; i < list.size(); ++i)
                    if (i != defaultAt && i != screenAt)
                        published.append(list.at(i));
            } else {
                published = list;
            }
            checkSmallPhoto(currentMaterialType, published);
        }
    }
    emit notifyUpdateMaterialModel(currentMaterialType, QStringLiteral("item"), QStringLiteral("new"), 0, published);
}

// Puts a used size at the head of the recent group and removes an equal older entry, so a repeated
// choice moves up instead of appearing twice. Text that isn't a JSON object, or a document without
// the recent group, leaves everything unchanged.
void CPeMaterialManage::addToUserRecentUsed(const QString &recentUsed)
{
    QJsonObject document = documents.value(NewCreate);
    const QJsonDocument parsed = QJsonDocument::fromJson(recentUsed.toUtf8());
    if (!parsed.isObject())
        return;
    const QJsonObject preset = parsed.object();
    QJsonArray groups = document.value(Model).toArray();
    const int groupAt = findGroup(groups, RecentCode);
    if (groupAt < 0)
        return;
    QJsonObject group = groups.at(groupAt).toObject();
    QJsonArray list = group.value(List).toArray();
    const QString bgColor = QStringLiteral("bgColor");
    const QString w = QStringLiteral("w");
    const QString h = QStringLiteral("h");
    const QString dpi = QStringLiteral("dpi");
    for (int i = 0; i < list.size() && running; ++i) {
        const QJsonObject entry = list.at(i).toObject();
        // The clipboard picture is not a size the user chose, so it never counts as one.
        if (entry.value(Code).toString() == ClipboardCode)
            continue;
        // Background, size and resolution make two presets equal; name and code don't count. A
        // used 1024*1024 white size at 72 dpi can therefore take out the built-in default, which
        // refreshBuiltinPresets puts back when it finds none.
        if (entry.value(bgColor).toString() == preset.value(bgColor).toString()
            && wholeNumber(entry.value(w)) == wholeNumber(preset.value(w))
            && wholeNumber(entry.value(h)) == wholeNumber(preset.value(h))
            && wholeNumber(entry.value(dpi)) == wholeNumber(preset.value(dpi))) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(preset);
    // The list has grown by one at most, so a single removal is enough: 32 entries become 33 and
    // the oldest, at the end, is dropped.
    if (list.size() > MaxRecentPresets)
        list.removeLast();
    group.insert(List, list);
    groups.replace(groupAt, group);
    document.insert(Model, groups);
    updateMaterialCache(NewCreate, document);
}

// Brings the screen, default and clipboard presets of the recent group up to date. Each missing
// one is put in front, in that order, so a fresh list starts with clipboard, default, screen. The
// changes go into documents directly and not through updateMaterialCache. A document without a
// model or a recent group gets no presets.
void CPeMaterialManage::refreshBuiltinPresets()
{
    QJsonObject document = documents.value(currentMaterialType);
    if (document.contains(Model)) {
        QJsonArray groups = document.value(Model).toArray();
        const int groupAt = findGroup(groups, RecentCode);
        if (groupAt >= 0 && running) {
            QJsonObject group = groups.at(groupAt).toObject();
            QJsonArray list = group.value(List).toArray();
            const ScreenMetrics screen = screenSource();
            // The screen size is in logical units, and multiplying by the ratio gives device
            // pixels: 1536 by 864 at a ratio of 1.25 becomes 1920 by 1080.
            const double w = screen.size.width() * screen.ratio;
            const double h = screen.size.height() * screen.ratio;
            bool screenKept = false;
            for (int i = 0; i < list.size() && running; ++i) {
                const QJsonObject entry = list.at(i).toObject();
                if (entry.value(Code).toString() != ScreenCode)
                    continue;
                // An entry with the current size keeps its place in the list. After a change of
                // screen or scaling the old entry is removed and a new one goes to the front.
                if (entry.value(QLatin1String("w")) == QJsonValue(w) && entry.value(QLatin1String("h")) == QJsonValue(h))
                    screenKept = true;
                else
                    list.removeAt(i);
                // Stopping at the first screen entry also means that i isn't used again after
                // removeAt has shifted the list.
                break;
            }
            // The sizes are doubles. Six significant digits write 1920.0 as 1920 and keep a
            // fractional 1918.75 readable.
            if (!screenKept && running)
                list.prepend(builtinPreset(ScreenCode, translated("IDS_SCREEN_SIZE", "Screen Size"), w, h,
                                           QString::number(w, 'g', 6) + QLatin1Char('*') + QString::number(h, 'g', 6)));
            bool hasDefault = false;
            for (int i = 0; i < list.size() && running && !hasDefault; ++i)
                hasDefault = list.at(i).toObject().value(Code).toString() == DefaultCode;
            // Only the presence of the default is checked, since its size is a constant and can't
            // go out of date. Coming after the screen preset, it ends up in front of it.
            if (!hasDefault && running) {
                const QString side = QString::number(DefaultSide);
                list.prepend(builtinPreset(DefaultCode, translated("IDS_PAINTER_MASK_DEFAULT", "Default"), DefaultSide,
                                           DefaultSide, side + QLatin1Char('*') + side));
            }
            if (!list.isEmpty())
                group.insert(List, list);
            if (!group.isEmpty())
                groups.replace(groupAt, group);
        }
        document.insert(Model, groups);
        documents.insert(currentMaterialType, document);
    }
    // Must follow the store above, because this call reads the document from documents. It also
    // comes before the clipboard is examined, so an old entry disappears even when there is no
    // picture now.
    removeClipboardPreset();

    QImage picture;
    IFramework *framework = GetFramework();
    if (!framework || !framework->getClipbordImage(picture) || picture.isNull())
        return;
    // Read again because removeClipboardPreset may have just replaced it. Writing back the earlier
    // copy would bring the removed entry back.
    document = documents.value(currentMaterialType);
    QJsonArray groups = document.value(Model).toArray();
    const int groupAt = findGroup(groups, RecentCode);
    if (!document.contains(Model) || groupAt < 0)
        return;
    QJsonObject group = groups.at(groupAt).toObject();
    QJsonArray list = group.value(List).toArray();
    QJsonObject preset = builtinPreset(ClipboardCode, translated("IDS_CLIPBOARD_IMAGE", "Clipboard image"), picture.width(),
                                       picture.height(),
                                       QString::number(picture.width()) + QLatin1Char('*')
                                           + QString::number(picture.height()));
    // The other built-in presets carry no colour mode; this one adds it to the common fields.
    preset.insert(QStringLiteral("colorMode"), QStringLiteral("RGB"));
    list.prepend(preset);
    group.insert(List, list);
    groups.replace(groupAt, group);
    document.insert(Model, groups);
    documents.insert(currentMaterialType, document);
}

// Removes the first clipboard entry and stops. One is enough because refreshBuiltinPresets calls
// this before it adds a new one. The document is written back only when an entry was found.
void CPeMaterialManage::removeClipboardPreset()
{
    QJsonObject document = documents.value(currentMaterialType);
    QJsonArray groups = document.value(Model).toArray();
    const int groupAt = findGroup(groups, RecentCode);
    if (groupAt < 0)
        return;
    QJsonObject group = groups.at(groupAt).toObject();
    QJsonArray list = group.value(List).toArray();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(Code).toString() != ClipboardCode)
            continue;
        list.removeAt(i);
        group.insert(List, list);
        groups.replace(groupAt, group);
        document.insert(Model, groups);
        documents.insert(currentMaterialType, document);
        return;
    }
}

// Completes the sequence begun in onReplyCanvasJsonFile: fills the favourite group, stores the
// document and, if the new-canvas list is current, publishes it. A failed reply stops here, before
// the store.
void CPeMaterialManage::onReplyUserFavoriteList(int nCode, const QJsonArray &arrUserFavorite)
{
    if (nCode != 0)
        return;
    QJsonObject document = documents.value(NewCreate);
    QJsonArray groups = document.value(Model).toArray();
    const int groupAt = findGroup(groups, FavoriteCode);
    if (groupAt >= 0) {
        QJsonArray favorites;
        for (const QJsonValue &value : arrUserFavorite) {
            QJsonObject preset = value.toObject();
            // Units stay as sent: the dialog converts millimetres and inches itself.
            preset.insert(QStringLiteral("name"), translated("IDS_MODEL_FAVORITE_PICTURE", "net favorite"));
            preset.insert(QStringLiteral("icon"), QString());
            // The description is built from the values as sent: 210 by 297 in mm at 300 dpi reads
            // 210*297millimeter@300dpi when the label isn't translated.
            preset.insert(QStringLiteral("desc"),
                          QString::number(wholeNumber(preset.value(QLatin1String("w")))) + QLatin1Char('*')
                              + QString::number(wholeNumber(preset.value(QLatin1String("h"))))
                              + unitLabel(preset.value(QLatin1String("sizeUnit")).toString()) + QLatin1Char('@')
                              + QString::number(wholeNumber(preset.value(QLatin1String("dpi"))))
                              + QStringLiteral("dpi"));
            favorites.append(preset);
        }
        QJsonObject group = groups.at(groupAt).toObject();
        // An empty reply leaves the list already in the group untouched.
        if (!favorites.isEmpty())
            group.insert(List, favorites);
        groups.replace(groupAt, group);
        document.insert(Model, groups);
    }
    // Runs even when there is no favourite group, because the document put in place by
    // onReplyCanvasJsonFile is waiting for this store.
    updateMaterialCache(NewCreate, document);
    // With another material type current, a signal for new_create would concern a list that isn't
    // selected. The stored favourites are picked up when selectMaterialList reads the document.
    if (currentMaterialType != NewCreate)
        return;
    publishTopModel(NewCreate);
    // The items sent are those of the first group, whichever index was chosen last. The test for
    // an empty array is needed because first may not be called on one.
    const QJsonArray stored = document.value(Model).toArray();
    emit notifyUpdateMaterialModel(NewCreate, QStringLiteral("item"), QStringLiteral("new"), 0,
                                   stored.isEmpty() ? QJsonArray() : stored.first().toObject().value(List).toArray());
}
