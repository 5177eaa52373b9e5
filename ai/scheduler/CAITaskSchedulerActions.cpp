// What the user does with a generated picture, and the larger pictures made for it.
#include "CAITaskScheduler.h"

#include "CObjectListModel.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// Used while a record has no large picture yet and its thumbnail is enlarged; ProOutputLimit
// applies once a large picture exists and serves as the source.
constexpr int LargeOutputLimit = 1600;
constexpr int ProOutputLimit = 3000;

} // namespace

// Runs the branch whose name equals action; an empty or unknown name does nothing. filePath may be
// empty, because a failed request also runs its action: insert, download and share then do
// nothing, while pc-preview still sends its signal with the empty path. Of the branches, only
// shareposter uses reqImageFilePath.
void CAITaskScheduler::doResultAction(const QString &action, const QString &filePath, const QString &reqImageFilePath)
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (action == QLatin1String("insert")) {
        if (!filePath.isEmpty())
            emit notifyInsertResult(filePath);
    } else if (action == QLatin1String("download")) {
        // Without a platform object or storage permission the action ends with no message and no
        // signal.
        if (filePath.isEmpty() || !platform || !platform->checkStoragePermission())
            return;
        if (platform->saveImageToAlbumByPath(filePath)) {
            CVDMsgBoxQueue::instance()->ask(
                {CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_ADDED_TO_ALBUM"),
                                                         QStringLiteral("Added to album")),
                 QString()});
        }
        emit notifyResultSaved(filePath);
    } else if (action == QLatin1String("pc-preview")) {
        writeLog(QStringLiteral("resultImageFilePath=") + filePath);
        emit notifyResultImageFinished(filePath);
    } else if (action == QLatin1String("share")) {
        if (!filePath.isEmpty() && platform)
            platform->shareAIImage(filePath);
    } else if (action == QLatin1String("shareposter")) {
        emit notifyPaintPoster({{QStringLiteral("reqImageFilePath"), reqImageFilePath},
                                {QStringLiteral("resultImageFilePath"), filePath}});
    } else if (action == QLatin1String("shareQRCode") || action == QLatin1String("shareQRCodeCuteTheme")) {
        // The subfolder is appended without a separator, so the data path must end in a slash.
        const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/share/");
        if (!QFileInfo::exists(folder))
            writeLog(QDir().mkpath(folder) ? QStringLiteral("Create folder success") : QStringLiteral("Create folder fail"));
        // The copy keeps the result's file name. QFile::copy does not overwrite, so when the same
        // result is shared again the earlier copy stays and is shown.
        const QString copy = folder + QFileInfo(filePath).fileName();
        if (!filePath.isEmpty())
            QFile::copy(filePath, copy);
        const QString dialog = action == QLatin1String("shareQRCode") ? QStringLiteral("VdShareImage.qml")
                                                                      : QStringLiteral("./pad/VdShareImageForCuteTheme.qml");
        emit notifyShareResult(dialog, copy);
    }
}

void CAITaskScheduler::sendExtras(const QVariantMap &request)
{
    if (m_extrasSender)
        m_extrasSender(request);
}

// Runs the action at once on the best picture the record already has, fine before Pro. Otherwise
// it asks for a larger one and returns; the action travels in the request, and finishTask() runs
// it when the reply brings it back. A record with only a thumbnail gets an ExtrasRequest at limit
// 1600, one with a large picture an ExtrasProRequest at 3000.
void CAITaskScheduler::fetchExtrasAIGCImage(const QString &taskUUID, const QString &postProcessAction, bool isTimely)
{
    const int row = m_historyModel->findItem(QStringLiteral("uuid"), taskUUID);
    if (row < 0 || taskUUID.isEmpty())
        return;
    QVariantMap record = m_historyModel->get(row);
    const QString snapshot = record.value(QStringLiteral("pageThumbnailFilePath")).toString();
    const QString fine = record.value(QStringLiteral("resultImageFilePathFine")).toString();
    const QString pro = record.value(QStringLiteral("resultImageFilePathPro")).toString();
    const QString large = record.value(QStringLiteral("resultImageFilePath")).toString();
    if (!fine.isEmpty()) {
        doResultAction(postProcessAction, fine, snapshot);
        return;
    }
    if (!pro.isEmpty()) {
        doResultAction(postProcessAction, pro, snapshot);
        return;
    }
    // A timely caller does not wait for a request: it gets the large picture, or the thumbnail if
    // there is none.
    if (isTimely) {
        doResultAction(postProcessAction,
                       large.isEmpty() ? record.value(QStringLiteral("resultThumbnailFilePath")).toString() : large,
                       snapshot);
        return;
    }
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    if (!page)
        return;
    const int status = record.value(QStringLiteral("status")).toInt();
    const bool hasLarge = !large.isEmpty();
    // The loading status belongs to the step being asked for. After a failed first step the record
    // holds 3, not 4, so the step can be tried again; status 5 does not block the Pro step, which
    // compares with 7.
    const int loading = hasLarge ? HistoryLargeImageLoadingStatusPro : HistoryLargeImageLoadingStatus;
    // One request per record at a time.
    if (status == loading)
        return;
    // Only the model is marked as loading, not the history file; finishTask() writes the outcome
    // there.
    record.insert(QStringLiteral("status"), loading);
    m_historyModel->modifyItem(row, record);
    m_historyModel->updateRow(row);

    const QSize output = outputSize(page->getPageSize().toSize(), hasLarge ? ProOutputLimit : LargeOutputLimit);
    writeLog(QStringLiteral("assign AIGC output extras image size: %1, %2").arg(output.width()).arg(output.height()));
    // The uuid, docGUID and pageGUID let the reply find its record even if another page is open by
    // then.
    QVariantMap request{
        {QStringLiteral("prompt"), record.value(QStringLiteral("prompt"))},
        {QStringLiteral("style"), record.value(QStringLiteral("style"))},
        {QStringLiteral("imgfile"), hasLarge ? large : record.value(QStringLiteral("resultThumbnailFilePath")).toString()},
        {QStringLiteral("width"), output.width()},
        {QStringLiteral("height"), output.height()},
        {QStringLiteral("uuid"), taskUUID},
        {QStringLiteral("action"), postProcessAction},
        {QStringLiteral("taskSessionId"), record.value(QStringLiteral("taskSessionId"))},
        {QStringLiteral("taskId"), record.value(QStringLiteral("taskId"))},
        {QStringLiteral("taskRequestType"), loading == HistoryLargeImageLoadingStatus ? ExtrasRequest : ExtrasProRequest},
        {QStringLiteral("docGUID"), record.value(QStringLiteral("docGUID"))},
        {QStringLiteral("pageGUID"), record.value(QStringLiteral("pageGUID"))}};
    {
        // The lock ends with this block, since QMutex is not recursive by default and a directly
        // connected slot may call back into the scheduler.
        QMutexLocker lock(&m_queueMutex);
        ++m_generatingCount;
    }
    // Announced before sending, so that a sender answering at once cannot make the end signal come
    // before this one.
    emit notifyBeginAIGeneratingContent();
    sendExtras(request);
}
