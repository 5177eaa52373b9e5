#pragma once

#include <QObject>
#include <QString>

// The value of one pending task key: which position of which page was asked for, and
// whether its page has arrived.
class CPeMaterialTaskItem : public QObject
{
    Q_OBJECT

public:
    CPeMaterialTaskItem() = default;
    ~CPeMaterialTaskItem() override;

    int classId = 0;
    int catagoryId = 0;
    int index = 0;
    bool isSearch = false;
    QString searchKey;
    qint64 requestTime = 0; // ms since the epoch; 0 for search tasks
    bool answered = false;
};
