// The shortcut table: its records from the settings page, saved and read back, the
// shortcuts shown in the menus, and the browser zoom the key handlers ask for.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"

#include "CObjectListModel.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

namespace {

const QString kLegacyFileName = QStringLiteral("shortcutkeydata.txt");

// The name is appended with no separator, so the result relies on getAppDataPath(false) returning
// a path that already ends in one.
QString legacyFilePath()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + kLegacyFileName;
}

// Alt, then Shift, then Ctrl: the order of the built-in file.
QString prefixFor(int modifiers)
{
    QString prefix;
    if (modifiers & Qt::AltModifier)
        prefix += QStringLiteral("Alt+");
    if (modifiers & Qt::ShiftModifier)
        prefix += QStringLiteral("Shift+");
    if (modifiers & Qt::ControlModifier)
        prefix += QStringLiteral("Ctrl+");
    return prefix;
}

} // namespace

void CVDMainWindow::loadShortcutKeyTable()
{
    if (d->m_shortcutsModel)
        d->m_shortcutRecords.loadShortcutKeyFile(d->m_shortcutsModel);
}

// Three conditions must hold at once. Open dialogs and message boxes only mask the stored flag, so
// shortcuts work again once they close, without another setShortcutEnabled call.
bool CVDMainWindow::getShortcutEnabled()
{
    const bool dialogVisible = isAnyDialogVisible();
    qDebug() << "isAnyDialogVisible:" << dialogVisible;
    return d->m_shortcutEnabled && !dialogVisible && !CVDMsgBoxQueue::instance()->isShowing();
}

void CVDMainWindow::setShortcutEnabled(bool state)
{
    d->m_shortcutEnabled = state;
}

// Turns a key code and its modifiers into the text shown for a shortcut; an empty string means the
// combination cannot be one. F1 to F12 pass with any modifiers or none, while the other accepted
// keys need Ctrl.
QString CVDMainWindow::updateShortcutDisplay(int key, int modifiers)
{
    const QString prefix = prefixFor(modifiers);
    const bool control = modifiers & Qt::ControlModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;

    // The function key codes are consecutive, so the offset gives the number: Key_F5 - Key_F1 + 1
    // is 5, and with Shift held the text is "Shift+F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return prefix + QStringLiteral("F") + QString::number(key - Qt::Key_F1 + 1);
    if (key >= Qt::Key_F1)
        return QString();

    // Qt's codes for digits and letters equal their ASCII values, upper case for letters, so the
    // code converts straight to the character shown.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return control ? prefix + QChar(key) : QString();

    // With Shift held, the key arrives as the shifted symbol. Both strings must stay aligned by
    // position: '(' at index 8 maps to '9'.
    static const QString shiftedDigits = QStringLiteral("!@#$%^&*()");
    static const QString digitsOfShifted = QStringLiteral("1234567890");
    // The bound matters because QChar holds 16 bits: Key_Control, 0x01000021, would be cut to 0x21
    // and be taken for '!'.
    const int shiftedDigit = key < 128 ? shiftedDigits.indexOf(QChar(key)) : -1;
    if (shiftedDigit >= 0) {
        if (!control)
            return QString();
        // The keypad star is a key of its own, not Shift+8, so it keeps its symbol: "Ctrl+*".
        if (key == '*' && keypad)
            return prefix + QStringLiteral("*");
        // Shift and Ctrl are written out as fixed text here, so only Alt is taken from the
        // modifiers; adding the full prefix would repeat them. Ctrl with '!' gives "Shift+Ctrl+1".
        const QString alt = (modifiers & Qt::AltModifier) ? QStringLiteral("Alt+") : QString();
        return alt + QStringLiteral("Shift+Ctrl+") + digitsOfShifted.at(shiftedDigit);
    }

    static const QString plain = QStringLiteral("',-./;=[]");
    if (key < 128 && plain.contains(QChar(key)))
        return control ? prefix + QChar(key) : QString();

    // Same pairing by position as for the digits, but Shift now comes from the prefix: Shift+Ctrl
    // with '?' gives "Shift+Ctrl+/". A keypad plus stays '+'.
    static const QString shiftedPunct = QStringLiteral("\"+:<>?_{}");
    static const QString unshiftedPunct = QStringLiteral("'=;,./-[]");
    const int punct = key < 128 ? shiftedPunct.indexOf(QChar(key)) : -1;
    if (punct >= 0) {
        if (!control)
            return QString();
        const QChar shown = (key == '+' && keypad) ? QChar(QLatin1Char('+')) : unshiftedPunct.at(punct);
        return prefix + shown;
    }
    return QString();
}

// Returns 1 after telling the user that some row already holds this text, otherwise 0, also when
// there is no model. It changes no row; storing the key is left to recordShortCutKey.
int CVDMainWindow::judgmentRepetition(const QString &keytext)
{
    if (!d->m_shortcutsModel)
        return 0;
    for (int row = 0; row < d->m_shortcutsModel->length(); ++row) {
        if (d->m_shortcutsModel->get(row, QStringLiteral("key")).toString() == keytext) {
            CVDMsgBoxQueue::instance()->ask(
                {translated("IDS_SETUP_MSG_TITLE", "Message"),
                 CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_MSGBOX_WARN_NOTE"),
                                                         QStringLiteral("The key has already been used."))});
            return 1;
        }
    }
    return 0;
}

// Gives a row a new key without looking for duplicates, which judgmentRepetition does. The row is
// copied, changed and put back so its other fields survive, and the save comes last because it
// writes from the model and records updated before it.
void CVDMainWindow::recordShortCutKey(int textnum, const QString &keytext)
{
    if (!d->m_shortcutsModel || textnum < 0 || textnum >= d->m_shortcutsModel->length())
        return;
    QVariantMap row = d->m_shortcutsModel->get(textnum);
    row.insert(QStringLiteral("key"), keytext);
    d->m_shortcutsModel->modifyItem(textnum, row);
    d->m_shortcutRecords.setFunctionKey(keytext, row.value(QStringLiteral("function")).toString());
    // Kept in the file that start-up reads, so the key survives a restart.
    saveShortCutKeysData();
}

void CVDMainWindow::saveShortCutKeysData()
{
    if (d->m_shortcutsModel)
        d->m_shortcutRecords.saveShortcutKeyFile(ShortcutKeyTable::userFilePath(), d->m_shortcutsModel);
}

// Looks for the first line whose leading field equals the number as text and returns its second
// field. A missing file or row gives an empty string.
QString CVDMainWindow::readShortCutKeysData(int num)
{
    QFile file(legacyFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "not exist shortcutkeydata.txt";
        return QString();
    }
    QTextStream in(&file);
    const QString number = QString::number(num);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() >= 2 && parts.first() == number)
            return parts.at(1);
    }
    return QString();
}

void CVDMainWindow::changeShortCutKeysData(int textnum, const QString &keytext)
{
    const QString path = legacyFilePath();
    QStringList lines;
    {
        // The inner scope destroys this QFile, and so closes it, before the same path is opened
        // for writing below.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qDebug() << "not exist shortcutkeydata.txt";
            return;
        }
        QTextStream in(&file);
        while (!in.atEnd())
            lines.append(in.readLine());
    }
    const QString number = QString::number(textnum);
    for (QString &line : lines) {
        const int first = line.indexOf(QLatin1Char(','));
        const int last = line.lastIndexOf(QLatin1Char(','));
        // A line with fewer than two commas has no key field to replace.
        if (first < 0 || last == first || line.left(first) != number)
            continue;
        // Replaces everything between the first and the last comma. For a line "3,Ctrl+C,copy" and
        // the new key "Ctrl+D", the commas are at 1 and 8, giving "3,Ctrl+D,copy".
        line = line.left(first + 1) + keytext + line.mid(last);
    }
    QFile file(path);
    // The file is rewritten whole from the lines in memory, even when none matched the number.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    for (const QString &line : lines)
        out << line << "\n";
}

void CVDMainWindow::recordShortCutKeyChange()
{
    // The two queues are paired by position: a row number from one, the new key text in UTF-8 from
    // the other. The loop ends when either runs out, so an entry without a partner stays queued.
    // Pairs apply in order, so the last one for a row wins.
    while (!d->m_shortcutChanges.empty() && !d->m_shortcutDeletes.empty()) {
        const int row = d->m_shortcutChanges.front();
        const QByteArray text = d->m_shortcutDeletes.front();
        d->m_shortcutChanges.pop_front();
        d->m_shortcutDeletes.pop_front();
        changeShortCutKeysData(row, QString::fromUtf8(text));
    }
}

// Drops the pending pairs without touching the file; changes already applied by
// recordShortCutKeyChange stay.
void CVDMainWindow::deleteShortCutKeyChange()
{
    d->m_shortcutChanges.clear();
    d->m_shortcutDeletes.clear();
}

// Picture browser: only a picture viewer window zooms, and none is attached.
void CVDMainWindow::browseShortcutKeyZoom(const QString &)
{
}
