#include "CTaskItem.h"

CTaskItem::CTaskItem(QObject *parent)
    : QObject(parent)
{
}

CTaskItem::~CTaskItem()
{
    closeFile();
}

void CTaskItem::closeFile()
{
    if (file) {
        file->close();
        file.reset();
    }
}
