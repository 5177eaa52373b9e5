#pragma once

#include <QMap>
#include <QString>

class CObjectListModel;
class QKeyEvent;

// One key combination: Qt modifier bits and a Qt key code (0 = no key).
struct ShortcutKey
{
    int modifiers = 0;
    int key = 0;
    bool operator==(const ShortcutKey &other) const { return modifiers == other.modifiers && key == other.key; }
};

// Shortcut function index -> key combination, loaded from the built-in shortcut
// file and the user's copy.
class ShortcutKeyTable
{
public:
    static int functionIndex(const QString &function);
    static ShortcutKey parseKeyText(const QString &keyText);
    static QString userFilePath();

    int matchKeyEvent(const QKeyEvent *event) const;
    void loadShortcutKeyFile(CObjectListModel *model);
    void loadShortcutKeyFile(CObjectListModel *model, const QString &userFile);
    bool setFunctionKey(const QString &keyText, const QString &function);
    void saveShortcutKeyFile(const QString &path, const CObjectListModel *model) const;

    QString version() const { return m_version; }
    QMap<int, ShortcutKey> keys() const { return m_keys; }

private:
    QMap<int, ShortcutKey> m_keys;
    QString m_version;
};
