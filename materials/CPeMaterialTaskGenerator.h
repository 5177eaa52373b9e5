#pragma once

#include <QObject>
#include <QStringList>

// Forms the task keys of one page request: "<class>-<category>-<position>" for a
// category page, "<class>-<search key>-<position>" for a search page.
class CPeMaterialTaskGenerator : public QObject
{
    Q_OBJECT

public:
    // A search page.
    CPeMaterialTaskGenerator(int classId, const QString &searchKey, int startSeq, int reqCount);
    // A category page.
    CPeMaterialTaskGenerator(int classId, int catagoryId, int startSeq, int reqCount);
    ~CPeMaterialTaskGenerator() override;

    // One key per position, in increasing position; empty for a count below 1.
    QStringList taskKeys() const;

    int classId = 0;
    int catagoryId = 0;
    int startSeq = 0;
    int reqCount = 0;
    bool isSearch = false;
    QString searchKey;
    QString keyPrefix;
};
