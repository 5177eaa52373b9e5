#pragma once

#include <QString>

class ILocalize;
class QUndoCommand;

// Where the engine gets its texts; the application registers its translator.
class CVDLocalizeManager
{
public:
    static CVDLocalizeManager *GetInstance();

    void setLocalizeInterface(ILocalize *localize);
    ILocalize *getLocalizeInterface() const;
    QString getUndoActionName(const QUndoCommand *command) const;
    QString tr(const QString &id, const QString &def) const;

private:
    CVDLocalizeManager() = default;
    ILocalize *m_localize = nullptr;
};
