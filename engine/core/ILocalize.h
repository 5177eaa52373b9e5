#pragma once

#include <QString>

// Texts by id for the engine's own user-visible strings (undo names and the like).
class ILocalize
{
public:
    virtual ~ILocalize() = default;
    virtual QString getLocalizedString(const QString &id, const QString &def) = 0;
};
