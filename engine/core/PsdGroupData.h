#pragma once

#include <QString>
#include <QVariantMap>

// Group record of a layered file, handed to IVdPage::createGroup.
struct PsdGroupData {
    QString name;
    int id = 0;
    int parentId = 0;
    int orderIndex = 0;
    QVariantMap settings;
};
