// Pictures to video: documents and layered files become pictures first.
#include "BatchSource.h"
#include "BatchText.h"
#include "CBatchProcess.h"
#include "CBatchProcessThread.h"
#include "psd/CPePsdParser.h"
#include "pic2video.h"

#include <QDir>
#include <QtDebug>

// batch is the controller that batchProcessPic2Video() hands to the encoder as an untyped pointer;
// with null the call does nothing.
void pic2videoProgressCallback(void *batch, int current, int total)
{
    if (batch)
        static_cast<CBatchProcess *>(batch)->progress(float(current), total);
}

// False tells the encoder to stop, which is also the answer for a null batch.
bool pic2videoContinueCallback(void *batch)
{
    return batch && !static_cast<CBatchProcess *>(batch)->stopRequested();
}

// The bar is filled for every kind, but a kind other than Failed or TooBig brings no message.
void CBatchProcess::showVideoError(int kind)
{
    progress(1.0f, 1);
    if (kind == pic2video::Failed)
        emit notifyShowMessage(batchText("IDS_VIDEO_FAILED", "Failed to generate video."));
    else if (kind == pic2video::TooBig)
        emit notifyShowMessage(
            batchText("IDS_VIDEO_RESOLUTION_TOO_BIG", "Resolution is too big, please choose resolution in list."));
}

// Returns the picture paths in list order. Native documents and psd files are first written as jpg
// files into framesFolder, and those that cannot be opened or saved are left out. Only a psd that
// opens but cannot be flattened sets failed and gives up the whole list.
QStringList CBatchProcess::videoFrames(const QStringList &images, const QString &framesFolder, bool *failed)
{
    *failed = false;
    QStringList frames;
    for (int i = 0; i < images.size(); ++i) {
        const QString path = images[i];
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (isBatchNativeKind(suffix)) {
            // The preview is read in place; it is written as a frame picture of its own.
            BatchItemProgress none;
            const QImageEx preview = QFileInfo::exists(path) ? readBatchSource(path, none) : QImageEx();
            // The folder is joined without a separator, so it must end with one: "frames/" and i =
            // 2 give "frames/doc_2.jpg". The list index keeps two sources with the same name
            // apart.
            const QString frame = QStringLiteral("%1%2_%3.jpg").arg(framesFolder, QStringLiteral("doc")).arg(i);
            if (!preview.isNull() && QImage(preview).save(frame))
                frames << frame;
        } else if (suffix == QLatin1String("psd")) {
            CPePsdParser parser;
            if (!parser.openPsd(path))
                continue;
            BatchItemProgress none;
            const QImageEx picture = CPsdPageBuilder::readFlattened(parser, batchKeepWaiting(none));
            if (picture.isNull()) {
                *failed = true;
                // Frames collected so far are dropped; the caller looks at failed before it uses
                // the list.
                return {};
            }
            const QString frame = QStringLiteral("%1%2_%3.jpg").arg(framesFolder, QStringLiteral("psd")).arg(i);
            // Only a picture that reached the disk becomes a frame.
            if (picture.save(frame))
                frames << frame;
        } else {
            // Other paths are passed on unchecked, so the encoder is the first to open them.
            frames << path;
        }
    }
    return frames;
}

void CBatchProcess::batchProcessPic2Video(const QVariantMap &parameters)
{
    qDebug() << "CBatchProcess::batchProcessPic2Video()";
    const QString framesFolder = m_videoFramesFolder;
    clearFolderFiles(framesFolder);
    // The folder has to exist before videoFrames() saves into it, since saving a picture does not
    // create folders.
    QDir().mkpath(framesFolder);
    bool failed = false;
    QStringList frames = videoFrames(m_images, framesFolder, &failed);
    if (failed) {
        showVideoError(pic2video::Failed);
        m_useUniqueNames = false;
        return;
    }
    pic2video encoder(m_videoPluginFolder);
    // The controller goes along as the callbacks' first argument, so they report progress and read
    // the stop request on this same object.
    const int result = encoder.process(parameters, frames, pic2videoProgressCallback, pic2videoContinueCallback, this);
    if (result == pic2video::Done) {
        const QString text = batchText("IDS_BATCH_VIDEO_SUCCESS", "Compose video success:");
        if (parameters.value(QStringLiteral("isAIGC")).toBool())
            emit notifyShowOpenMessage(text, parameters.value(QStringLiteral("destDir")).toString());
        else
            emit notifyShowMessage(text);
    } else if (result == pic2video::Stopped) {
        progress(1.0f, 1);
        showAbortMessage();
    } else {
        showVideoError(result);
    }
    // batchProcessRename() reads the same flag, so it is cleared on both ways out and does not
    // carry over to a later command.
    m_useUniqueNames = false;
}
