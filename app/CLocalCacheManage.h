#pragma once

#include <QHash>
#include <QObject>
#include <QVariantMap>

// In-memory parameter maps that QML panels leave for the native side, keyed by
// pen or eraser type. Lives for the process; nothing goes to disk.
class CLocalCacheManage : public QObject
{
    Q_OBJECT
public:
    static CLocalCacheManage *GetInstance();

    Q_INVOKABLE void addCache(const QString &cacheKey, const QVariant &cacheValue);
    Q_INVOKABLE void updateCache(const QString &cacheKey, const QString &cacheSubKey, const QVariant &cacheValue);
    QVariantMap getCache(const QString &cacheKey) const;

private:
    CLocalCacheManage() = default;
    QHash<QString, QVariantMap> m_cache;
};
