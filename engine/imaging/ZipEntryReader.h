#pragma once

#include <QByteArray>
#include <QtGlobal>

class KArchiveFile;

// Reads a zip entry completely. Fails when the entry inflates beyond `limit`, or when
// `inflated` (a running total over several entries) passes `totalLimit`, so that a small
// archive can never make us allocate without bound.
bool readZipEntryBounded(const KArchiveFile *file, qint64 limit, QByteArray &out, qint64 *inflated = nullptr,
                         qint64 totalLimit = 0);
