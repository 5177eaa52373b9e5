#pragma once

#include "PsdGroupData.h"

#include <QImage>
#include <QList>

// The group records of a layer-picture chain travel with its first picture, as its text.
void setPsdGroupList(QImage &picture, const QList<PsdGroupData> &groups);
QList<PsdGroupData> psdGroupList(const QImage &picture);
