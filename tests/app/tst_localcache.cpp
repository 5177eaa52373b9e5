/*
 * Checks the shared cache that keeps one map per key: adding replaces the stored map, updating
 * changes a field that is already there, and an unknown key reads as an empty map. The instance
 * outlives each case, so the cases use different keys or overwrite what they find.
 */
#include "CLocalCacheManage.h"

#include <QtTest>

class TestLocalCache : public QObject
{
    Q_OBJECT
private slots:
    void nonMapValuesStoreEmptyMap_data();
    void nonMapValuesStoreEmptyMap();
    void updateNeverAdds();
    void addReplacesWholeMap();
};

void TestLocalCache::nonMapValuesStoreEmptyMap_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("number") << QVariant(5);
    QTest::newRow("string") << QVariant(QStringLiteral("x"));
}

void TestLocalCache::nonMapValuesStoreEmptyMap()
{
    QFETCH(QVariant, value);
    auto *cache = CLocalCacheManage::GetInstance();
    // A filled map goes in first; the empty result then proves that the second add replaced it.
    cache->addCache(QStringLiteral("k"), QVariantMap{{QStringLiteral("a"), 1}});
    cache->addCache(QStringLiteral("k"), value);
    QVERIFY(cache->getCache(QStringLiteral("k")).isEmpty());
}

void TestLocalCache::updateNeverAdds()
{
    auto *cache = CLocalCacheManage::GetInstance();
    cache->updateCache(QStringLiteral("never"), QStringLiteral("a"), 1);
    QVERIFY(cache->getCache(QStringLiteral("never")).isEmpty());

    cache->addCache(QStringLiteral("pen"), QVariantMap{{QStringLiteral("w"), 1}, {QStringLiteral("h"), 2}});
    // The unknown field must not appear, while w goes from 1 to 7 and h stays 2.
    cache->updateCache(QStringLiteral("pen"), QStringLiteral("missing"), 9);
    cache->updateCache(QStringLiteral("pen"), QStringLiteral("w"), 7);
    QCOMPARE(cache->getCache(QStringLiteral("pen")),
             (QVariantMap{{QStringLiteral("w"), 7}, {QStringLiteral("h"), 2}}));
}

void TestLocalCache::addReplacesWholeMap()
{
    auto *cache = CLocalCacheManage::GetInstance();
    cache->addCache(QStringLiteral("r"), QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    // A merge would leave a beside the new b.
    cache->addCache(QStringLiteral("r"), QVariantMap{{QStringLiteral("b"), 3}});
    QCOMPARE(cache->getCache(QStringLiteral("r")), (QVariantMap{{QStringLiteral("b"), 3}}));
}

QTEST_GUILESS_MAIN(TestLocalCache)
#include "tst_localcache.moc"
