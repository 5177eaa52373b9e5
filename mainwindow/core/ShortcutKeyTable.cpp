/*
 * Turns shortcut texts such as "Ctrl+S" into Qt modifier and key codes, and finds the function
 * index for a key event. Loading merges the user's file with the built-in table, fills the model
 * with display rows and the map with parsed combinations, and writes the user's file back if the
 * merge changed it. Matching uses the map, while saving reads the model, so the two have to be
 * kept in step. The table must be loaded before matching, since the map starts empty.
 */
#include "ShortcutKeyTable.h"

#include "CObjectListModel.h"
#include "CVDAppSetting.h"
#include "JsonFile.h"

#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <iterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

namespace {

// The position in this array is the function's index, for example 4 for FUNC_COPY. Inserting or
// reordering names shifts the indices that matchKeyEvent returns.
const char *const kFunctionNames[] = {
    "FUNC_ZOOM_PAGE_FULL", "FUNC_ORIGINAL_SIZE", "FUNC_SELECT_ALL", "FUNC_BROWSE", "FUNC_COPY",
    "FUNC_DESELECTED_ALL", "FUNC_REMOVE_GUIDE", "FUNC_CREATE_GUIDE", "FUNC_CUSTOM_MASKS", "FUNC_HIDE_OBJECT",
    "FUNC_HIDE_GUIDE", "FUNC_SHARE", "FUNC_QUIT", "FUNC_RULER", "FUNC_UPLOAD", "FUNC_PASTE",
    "FUNC_QUICK_COPY_PASTE", "FUNC_CUT", "FUNC_REDO", "FUNC_UNDO", "FUNC_REDO_Z", "FUNC_ZOOM_IN",
    "FUNC_ZOOM_OUT", "FUNC_LOCK_GUIDE", "FUNC_OPEN", "FUNC_PRINT", "FUNC_NEW_CANVAS",
    "FUNC_CREATE_BLANK_IMAGE", "FUNC_SAVE", "FUNC_SAVE_AS_FILE", "FUNC_SAVE_AS_IMAGE",
    "FUNC_FORMAT_LAYER_DOWN", "FUNC_FORMAT_LAYER_BOTTOM", "FUNC_FORMAT_LAYER_UP", "FUNC_FORMAT_LAYER_TOP",
    "FUNC_SHARE_PUZZLE_MODE", "FUNC_UPLOAD_PUZZLE_MODE", "FUNC_ZOOM_IN_PUZZLE_MODE",
    "FUNC_ZOOM_OUT_PUZZLE_MODE", "FUNC_PRINT_PUZZLE_MODE", "FUNC_SAVE_PUZZLE_MODE",
    "FUNC_SETTING_COLOR_LEVEL", "FUNC_COLOR_SELECTION", "FUNC_DELETE", "FUNC_MERGE_ROTATION_ATTRIBUTE",
    "FUNC_RIGHT_BROWSE_MODE", "FUNC_LEFT_BROWSE_MODE", "FUNC_UP_BROWSE_MODE", "FUNC_DOWN_BROWSE_MODE"};

const QString kBuiltInFile = QStringLiteral(":/data/shortcutkeydata.json");
const QString kUserFileName = QStringLiteral("shortcutkey-v2.json");
const QString kHideGuide = QStringLiteral("FUNC_HIDE_GUIDE");
const QString kOldHideGuideKey = QStringLiteral("Alt+Ctrl+H");
const QString kNewHideGuideKey = QStringLiteral("Ctrl+;");
constexpr int kKeypadBit = Qt::KeypadModifier;
constexpr int kNoIndex = -1;
// Binds nothing: no key event carries an unknown function's index.
constexpr int kUnboundIndex = -2;

// Built once, on the first call, and shared by later lookups.
const QHash<QString, int> &functionIndices()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (int i = 0; i < int(std::size(kFunctionNames)); ++i)
            m.insert(QString::fromLatin1(kFunctionNames[i]), i);
        return m;
    }();
    return map;
}

// A file that can't be read or parsed gives an empty object, so callers see it as one without
// entries.
QJsonObject readJsonObject(const QString &path)
{
    QByteArray bytes;
    if (JsonFile::readBytes(path, bytes) != JsonFile::Read)
        return {};
    // The text ends at the first zero byte; the JSON parser would otherwise reject the whole
    // document for what follows the object.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

// An unknown name gives 0, which is also the index of FUNC_ZOOM_PAGE_FULL. Test functionIndices()
// first where the difference matters.
int ShortcutKeyTable::functionIndex(const QString &function)
{
    return functionIndices().value(function, 0);
}

// Works by searching the text, not by splitting it at the plus signs, and a later match overwrites
// an earlier one. For "Ctrl+F5" the key is first '5', then 'F', and finally Qt::Key_F5. A text
// without a known key leaves key at 0.
ShortcutKey ShortcutKeyTable::parseKeyText(const QString &keyText)
{
    ShortcutKey result;
    if (keyText.contains(QLatin1String("Ctrl")) || keyText.contains(QLatin1String("Cmd")))
        result.modifiers |= Qt::ControlModifier;
    if (keyText.contains(QLatin1String("Alt")) || keyText.contains(QLatin1String("Option")))
        result.modifiers |= Qt::AltModifier;
    if (keyText.contains(QLatin1String("Shift")))
        result.modifiers |= Qt::ShiftModifier;
    const bool shift = result.modifiers & Qt::ShiftModifier;

    if (keyText.contains(QLatin1String("++")))
        result.key = '+';
    QString rest = keyText;
    // The modifier words go first because their capitals would count as keys: "Ctrl+A" would
    // otherwise end as 'C', the later letter.
    for (const char *word : {"Ctrl", "Alt", "Shift", "Cmd", "Option"})
        rest.remove(QLatin1String(word));

    for (char c = '0'; c <= '9'; ++c)
        if (rest.contains(QLatin1Char(c)))
            result.key = c;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (rest.contains(QLatin1Char(c)))
            result.key = c;
    if (rest.contains(QLatin1Char('F')))
        for (char c = '1'; c <= '9'; ++c)
            if (rest.contains(QLatin1Char(c)))
                result.key = Qt::Key_F1 + (c - '1');

    // These come last so that they override the single characters found above: "F12" has reached
    // Qt::Key_F2 by now, and "Delete" has reached 'D'.
    const QList<QPair<QString, int>> named{
        {QStringLiteral("F10"), Qt::Key_F10},       {QStringLiteral("F11"), Qt::Key_F11},
        {QStringLiteral("F12"), Qt::Key_F12},       {QStringLiteral("Esc"), Qt::Key_Escape},
        {QStringLiteral("Delete"), Qt::Key_Delete}, {QStringLiteral("Enter"), Qt::Key_Return},
        {QStringLiteral("Right"), Qt::Key_Right},   {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("-"), '-'},                 {QStringLiteral("="), '='},
        {QStringLiteral("["), shift ? '{' : '['},   {QStringLiteral("]"), shift ? '}' : ']'},
        {QStringLiteral(";"), ';'},                 {QStringLiteral("'"), '\''},
        {QStringLiteral(","), ','},                 {QStringLiteral("."), '.'},
        {QStringLiteral("/"), '/'},                 {QStringLiteral("*"), '*'}};
    for (const auto &entry : named) {
        if (rest.contains(entry.first)) {
            result.key = entry.second;
            break;
        }
    }
    return result;
}

QString ShortcutKeyTable::userFilePath()
{
    // Nothing is put between the two parts, so the folder path must already end in a separator.
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + kUserFileName;
}

int ShortcutKeyTable::matchKeyEvent(const QKeyEvent *event) const
{
    int key = event->key();
    // Asks the platform for the keys held right now; the modifiers stored in the event count only
    // when that reports none.
    int modifiers = int(QGuiApplication::queryKeyboardModifiers());
    if (modifiers == 0)
        modifiers = int(event->modifiers());
    if (key == '+')
        key = '=';
    // Drops the keypad flag so that a 5 on the keypad matches a binding to the 5 of the main row.
    if (key == '+' || key == '=' || key == '-' || (key >= '0' && key <= '9'))
        modifiers &= ~kKeypadBit;
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Modifiers must match exactly, so Ctrl+Shift+S does not trigger Ctrl+S. The map is sorted by
    // index, so of two functions with the same combination the lower index wins.
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (it.key() >= 0 && it->modifiers == modifiers && it->key == key)
            return it.key();
    }
    return kNoIndex;
}

void ShortcutKeyTable::loadShortcutKeyFile(CObjectListModel *model)
{
    loadShortcutKeyFile(model, userFilePath());
}

// The model and the map are refilled from scratch, so unsaved changes in either are lost.
void ShortcutKeyTable::loadShortcutKeyFile(CObjectListModel *model, const QString &userFile)
{
    model->clear();
    m_keys.clear();
    QJsonObject user = readJsonObject(userFile);
    // Wrong types read as missing.
    QString userVersion = user.value(QStringLiteral("version")).toString();
    QJsonArray userList = user.value(QStringLiteral("list")).toArray();

    bool migrated = false;
    for (int i = 0; i < userList.size(); ++i) {
        QJsonObject entry = userList.at(i).toObject();
        if (entry.value(QStringLiteral("function")).toString() != kHideGuide)
            continue;
        // Only the exact old default is moved to the new one; another key chosen by the user
        // stays.
        if (entry.value(QStringLiteral("key")).toString() == kOldHideGuideKey) {
            entry.insert(QStringLiteral("key"), kNewHideGuideKey);
            // The entry is a copy, so it has to be put back into the list.
            userList.replace(i, entry);
            user.insert(QStringLiteral("list"), userList);
            migrated = true;
        }
        break;
    }

    const QJsonObject builtIn = readJsonObject(kBuiltInFile);
    m_version = builtIn.value(QStringLiteral("version")).toString();
    // A missing, unreadable or empty user list counts as another version, so the built-in table is
    // used and then written out.
    const bool sameVersion = !userList.isEmpty() && userVersion == m_version;
    const QJsonArray builtInList = builtIn.value(QStringLiteral("list")).toArray();
    QJsonArray source = sameVersion ? userList : builtInList;
    // A function the built-in table gained since the user's file was written joins it with its key.
    bool gained = false;
    if (sameVersion) {
        QSet<QString> listed;
        for (const QJsonValue &value : userList)
            listed.insert(value.toObject().value(QStringLiteral("function")).toString());
        for (const QJsonValue &value : builtInList) {
            if (listed.contains(value.toObject().value(QStringLiteral("function")).toString()))
                continue;
            source.append(value);
            gained = true;
        }
    }

    QVariantList rows;
    for (const QJsonValue &value : source) {
        const QJsonObject entry = value.toObject();
        const QString function = entry.value(QStringLiteral("function")).toString();
        const QString name = entry.value(QStringLiteral("name")).toString();
        QString keyText = entry.value(QStringLiteral("key")).toString();
        if (!sameVersion) {
            // With differing versions the built-in list decides which functions exist, and the
            // user's key is carried over by function name. An empty user key leaves the built-in
            // one in place.
            for (const QJsonValue &u : userList) {
                const QJsonObject userEntry = u.toObject();
                if (userEntry.value(QStringLiteral("function")).toString() != function)
                    continue;
                const QString userKey = userEntry.value(QStringLiteral("key")).toString();
                if (!userKey.isEmpty())
                    keyText = userKey;
                break;
            }
        }
        rows.append(QVariantMap{{QStringLiteral("function"), function},
                                {QStringLiteral("key"), keyText},
                                {QStringLiteral("display_command"), QStringLiteral("IDS_SHORTCUTS_") + name},
                                {QStringLiteral("original"), name}});
        const int index = functionIndices().contains(function) ? functionIndex(function) : kUnboundIndex;
        // If a function is listed twice, the later entry's key replaces the earlier one here,
        // though both rows stay in the model.
        m_keys.insert(index, parseKeyText(keyText));
    }
    // Unknown functions keep their rows but never take the place of a real one.
    m_keys.remove(kUnboundIndex);
    model->append(rows);

    // Must follow the append, because saving reads the rows from the model.
    if (migrated || gained || !sameVersion)
        saveShortcutKeyFile(userFile, model);
}

bool ShortcutKeyTable::setFunctionKey(const QString &keyText, const QString &function)
{
    // Without this test an unknown name would get index 0 and rebind FUNC_ZOOM_PAGE_FULL.
    if (!functionIndices().contains(function))
        return false;
    const int index = functionIndex(function);
    auto it = m_keys.find(index);
    // Changes only the map; the model's row keeps its old text, and that text is what a save
    // writes.
    if (it != m_keys.end())
        *it = parseKeyText(keyText);
    return false;
}

void ShortcutKeyTable::saveShortcutKeyFile(const QString &path, const CObjectListModel *model) const
{
    QJsonArray list;
    for (int row = 0; row < model->length(); ++row) {
        const QVariantMap item = model->get(row);
        // The row's "original" goes back under "name"; display_command is left out because loading
        // builds it again from the name.
        list.append(QJsonObject{{QStringLiteral("function"), item.value(QStringLiteral("function")).toString()},
                                {QStringLiteral("key"), item.value(QStringLiteral("key")).toString()},
                                {QStringLiteral("name"), item.value(QStringLiteral("original")).toString()}});
    }
    QJsonObject root{{QStringLiteral("list"), list}};
    if (!m_version.isEmpty())
        root.insert(QStringLiteral("version"), m_version);

    // The old file stays until the new text is complete.
    if (!JsonFile::write(path, QJsonDocument(root)))
        qWarning("Couldn't open save file.");
}
