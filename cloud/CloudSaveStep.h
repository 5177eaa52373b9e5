#pragma once

#include <QByteArray>
#include <QString>

// Writes downloaded bodies to disk. Success only when the bytes are on disk.
namespace CloudSaveStep {

// For files named by the digest of their content: an existing file already holds these
// bytes and counts as success. Otherwise written to path + ".tmp" and renamed; a stray
// temporary file is removed on every outcome.
bool saveContentNamed(const QString &path, const QByteArray &body);

// For caller-chosen paths: replaced atomically, the old file stays on any failure.
bool saveReplacing(const QString &path, const QByteArray &body);

// The suffix of a picture named by a URL, from the URL's path only: ".png" for
// ".../a.png?x=1", ".bin" when the path has no plain suffix of 1 to 5 letters or digits.
QString suffixOfUrl(const QString &url);

} // namespace CloudSaveStep
