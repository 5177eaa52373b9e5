/*
 * Builds the keys under which the positions of a page are tracked as pending. Each constructor
 * fixes the prefix from class and search key or category, and taskKeys appends the positions.
 */
#include "CPeMaterialTaskGenerator.h"

CPeMaterialTaskGenerator::CPeMaterialTaskGenerator(int classId_, const QString &searchKey_, int startSeq_,
                                                   int reqCount_)
    : classId(classId_)
    , startSeq(startSeq_)
    , reqCount(reqCount_)
    , isSearch(true)
    , searchKey(searchKey_)
    , keyPrefix(QStringLiteral("%1-%2").arg(classId_).arg(searchKey_))
{
}

CPeMaterialTaskGenerator::CPeMaterialTaskGenerator(int classId_, int catagoryId_, int startSeq_, int reqCount_)
    : classId(classId_)
    , catagoryId(catagoryId_)
    , startSeq(startSeq_)
    , reqCount(reqCount_)
    , keyPrefix(QStringLiteral("%1-%2").arg(classId_).arg(catagoryId_))
{
}

CPeMaterialTaskGenerator::~CPeMaterialTaskGenerator() = default;

// Start 20 and count 3 with prefix 3-7 give 3-7-20, 3-7-21 and 3-7-22; the end is exclusive.
QStringList CPeMaterialTaskGenerator::taskKeys() const
{
    QStringList keys;
    for (int i = startSeq; i < startSeq + reqCount; ++i)
        keys << QStringLiteral("%1-%2").arg(keyPrefix).arg(i);
    return keys;
}
