/*
 * Holds one shared set of parameter maps, in which addCache replaces a whole map and updateCache
 * changes a single value.
 */
#include "CLocalCacheManage.h"

CLocalCacheManage *CLocalCacheManage::GetInstance()
{
    // Never destroyed: QML may still reach it while the process ends.
    static CLocalCacheManage *instance = new CLocalCacheManage;
    return instance;
}

void CLocalCacheManage::addCache(const QString &cacheKey, const QVariant &cacheValue)
{
    // A value of another type still creates the entry, but empty, so updateCache then finds no
    // sub-key to change.
    m_cache.insert(cacheKey, cacheValue.type() == QVariant::Map ? cacheValue.toMap() : QVariantMap());
}

void CLocalCacheManage::updateCache(const QString &cacheKey, const QString &cacheSubKey, const QVariant &cacheValue)
{
    auto it = m_cache.find(cacheKey);
    if (it == m_cache.end() || !it->contains(cacheSubKey))
        return;
    it->insert(cacheSubKey, cacheValue);
}

QVariantMap CLocalCacheManage::getCache(const QString &cacheKey) const
{
    return m_cache.value(cacheKey);
}
