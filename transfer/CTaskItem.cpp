#include "CTaskItem.h"

CTaskItem::CTaskItem(QObject *parent)
    : QObject(parent)
{
}

CTaskItem::~CTaskItem()
{
    // A receive cut off by the end of the task leaves no partial file behind.
    if (asReceiver && transferring)
        discardFile();
    closeFile();
}

void CTaskItem::closeFile()
{
    if (file) {
        file->close();
        file.reset();
    }
}

void CTaskItem::discardFile()
{
    if (file) {
        file->remove();
        file.reset();
    } else if (!filePath.isEmpty()) {
        QFile::remove(filePath); // the name a download in flight took
    }
}
