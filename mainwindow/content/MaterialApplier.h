#pragma once

#include <QString>

class IMaterialHost;

// Applies a downloaded material as its panel means: by the item's class type and the
// panel's operation.
class MaterialApplier
{
public:
    explicit MaterialApplier(IMaterialHost &host)
        : m_host(host)
    {
    }

    void apply(const QString &classType, const QString &id, const QString &file, const QString &opType,
               const QString &baseName, bool downloaded);

private:
    // False when the class type has no action.
    bool applyFile(const QString &classType, const QString &file, const QString &opType, const QString &baseName);
    bool applyBackground(const QString &file, const QString &opType, const QString &baseName);
    bool applyTexture(const QString &file, const QString &opType, const QString &baseName);
    void applyStamp(const QString &file);
    void applyObjectFrame(const QString &file);

    IMaterialHost &m_host;
};
