/*
 * Answers the engine's requests for texts through the registered translator, and with the caller's
 * default when none is registered or its text is empty.
 */
#include "CVDLocalizeManager.h"

#include "CWbUndoCmd.h"
#include "ILocalize.h"

CVDLocalizeManager *CVDLocalizeManager::GetInstance()
{
    static CVDLocalizeManager instance;
    return &instance;
}

void CVDLocalizeManager::setLocalizeInterface(ILocalize *localize) { m_localize = localize; }
ILocalize *CVDLocalizeManager::getLocalizeInterface() const { return m_localize; }

QString CVDLocalizeManager::getUndoActionName(const QUndoCommand *command) const
{
    if (!command)
        return QString();
    if (auto *own = dynamic_cast<const CWbUndoCmd *>(command))
        return own->getActionName(m_localize);
    // A command of another class, such as Qt's own macro, has its text used both as the id to look
    // up and as the fallback.
    return tr(command->text(), command->text());
}

QString CVDLocalizeManager::tr(const QString &id, const QString &def) const
{
    if (!m_localize)
        return def;
    const QString text = m_localize->getLocalizedString(id, def);
    return text.isEmpty() ? def : text;
}
