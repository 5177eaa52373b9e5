#pragma once

#include "BatchImageRun.h"
#include "CPsdPageBuilder.h"
#include "QImageEx.h"

#include <QFileInfo>
#include <QString>

// A preview reads a picture of more pixels than this scaled down to fit a square of
// kPreviewFit.
inline constexpr qint64 kMaxPreviewPixels = 640000;
inline constexpr int kPreviewFit = 800;

// Shared by the picture workers.
bool isBatchNativeKind(const QString &suffix);
// A batch source as a picture: native documents through their preview, layered files
// through their flattened picture, the rest through the image library. Null when
// unreadable or damaged; the null picture still tells its loadDamage().
QImageEx readBatchSource(const QString &source, BatchItemProgress &state);
// A damaged source named as an open names it: the damage and the file's name; empty when
// the source was not damaged.
QString batchDamageText(const QString &source, QImageEx::LoadDamage damage);
// The failure of an item whose source could not be read, with its damage as the reason.
BatchItemResult batchReadFailure(const QString &source, const QImageEx &read);
// Whether a batch read still wants a picture it waits for: an item of a run until the run
// stops it, otherwise until the batch thread is told to end.
CPsdPageBuilder::KeepWaiting batchKeepWaiting(const BatchItemProgress &state);
// A layered file (and with gifAsJpeg a GIF) is written as JPEG; beside the source a
// tagged copy unless plain; a native document as JPEG.
QString batchOutputPath(const QFileInfo &source, const QString &folder, bool plain, const QString &label,
                        bool gifAsJpeg);
BatchItemResult batchResult(BatchItemResult::Kind kind);
// Encodes into a temporary file beside the target; the run puts it in place in list order,
// so a failed save leaves the target (in overwrite mode the source) as it was.
BatchItemResult batchSaveResult(const QImageEx &image, const QString &target, const char *format, int quality,
                                const BatchItemProgress &state);
