// The manager's cloud client, its requests and reply slots, preview downloads and reports.
#include "CPeMaterialManage.h"
#include "MaterialKeys.h"

#include "CNetworkUtility.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "CloudQuery.h"
#include "CloudRequest.h"
#include "FileDownloadControllerInterface.h"
#include "Log.h"
#include "NetworkAccess.h"
#include "NetworkUrlConfig.h"
#include "CVDMsgBoxQueue.h"

#include <memory>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QUrl>
#include <QWidget>

namespace {
using MaterialKeys::PictureCode;
using MaterialKeys::TextCode;
// The message type that tells the panels a list request was answered, with its code.
const QString ListReply = QStringLiteral("list");
// The message box's button and icon names: one OK button, the warning icon.

QString serverBase()
{
    // Read from the settings on each call, so sendMessage follows a changed address, whereas the
    // client's addresses are fixed when initNetwork builds them.
    return CVDAppSetting::GetInstance()->getBackEndUrl();
}
} // namespace

// Creates the client and ties its reply signals to the slots below. It has to run before the
// request methods, which use network without testing it. Each request returns at once and its
// result comes back later through one of these slots, so a caller can't expect changed documents
// when a request method returns.
void CPeMaterialManage::initNetwork()
{
    const QString base = serverBase();
    NetworkUrlConfig urls;
    urls.canvasInfoUrl = base + QStringLiteral("/api/v1/canvas/info");
    urls.userFavoriteListUrl = base + QStringLiteral("/api/v1/userFavorite/list");
    urls.materialClassListUrl = base + QStringLiteral("/api/v2/material/getclasslist");
    urls.materialCatagoryListUrl = base + QStringLiteral("/api/v2/material/getcatagorylist");
    urls.materialListUrl = base + QStringLiteral("/api/v2/material/getmateriallist");
    urls.materialDownloadUrl = base + QStringLiteral("/api/v2/material/download");
    network = std::make_unique<CNetworkUtility>(urls);
    CNetworkUtility *client = network.get();
    // The handles that connect returns are collected because QObject::disconnect can cut exactly
    // these links with them and leave other connections to the client alone.
    networkConnections
        << connect(client, &CNetworkUtility::getMaterialClassList, this, &CPeMaterialManage::onMaterialClassList)
        << connect(client, &CNetworkUtility::getMaterialCatagoryList, this,
                   &CPeMaterialManage::onMaterialCatagoryList)
        << connect(client, &CNetworkUtility::getMaterialItemList, this, &CPeMaterialManage::onMaterialItemList)
        << connect(client, &CNetworkUtility::searchMaterialItemList, this,
                   &CPeMaterialManage::onSearchMaterialItemList)
        << connect(client, &CNetworkUtility::downloadImage, this, &CPeMaterialManage::onDownloadImage)
        << connect(client, &CNetworkUtility::replyPuzzleParams, this, &CPeMaterialManage::onReplyPuzzleParams)
        << connect(client, &CNetworkUtility::replyCanvasJsonFile, this, &CPeMaterialManage::onReplyCanvasJsonFile)
        << connect(client, &CNetworkUtility::replyUserFavoriteList, this,
                   &CPeMaterialManage::onReplyUserFavoriteList);
}

void CPeMaterialManage::requestMaterialClassLists()
{
    // The online test is repeated for each code, so a connection or token lost after the first
    // request holds back the second one. The answers arrive separately in onMaterialClassList.
    for (const QString &code : {PictureCode, TextCode}) {
        if (onlineWithToken())
            network->doGetMaterialClassList(code);
    }
}

// Asks only for items that name a jsonPath and don't have their puzzleParams yet.
// onReplyPuzzleParams writes that field into the stored item, and this is what keeps a later call
// with the stored items from fetching the same file again.
void CPeMaterialManage::doGetPuzzleParams(const QJsonArray &items)
{
    for (const QJsonValue &entry : items) {
        const QJsonObject item = entry.toObject();
        const QString path = item.value(QLatin1String("jsonPath")).toString();
        if (!path.isEmpty() && !item.contains(QLatin1String("puzzleParams")))
            network->doGetPuzzleParams(currentClassKey, path);
    }
}

void CPeMaterialManage::downloadMaterialImage(const QString &classType, const QString &id, const QString &filePath,
                                              const QString &opType, const QString &baseName)
{
    // A file already on disk is reported as a success straight away, before this method returns.
    // No request is made, so the stored download count doesn't change on this path.
    if (QFileInfo::exists(filePath)) {
        emit notifyMaterialDownloadFinished(classType, id, filePath, opType, baseName, true);
        return;
    }
    // The outcome is announced by onDownloadImage through the same signal, so a listener handles
    // the local and the downloaded case alike.
    network->doDownloadImage(classType, id, filePath, opType, baseName);
}

// Turns a panel's message map into one page request, either by search key or by category. Keys
// absent from the map read as 0 or as an empty string, which the check below relies on.
void CPeMaterialManage::onSendMessageList(const QVariantMap &stMtr)
{
    const int classId = stMtr.value(QStringLiteral("classId")).toInt();
    const QString key = stMtr.value(QStringLiteral("searchKey")).toString();
    const int catagoryId = stMtr.value(QStringLiteral("catagoryId")).toInt();
    const int startSeq = stMtr.value(QStringLiteral("startSeq")).toInt();
    const int reqCount = stMtr.value(QStringLiteral("reqCount")).toInt();
    // A class is needed in both cases, a category only when there is no search key. With classId
    // 3, an empty key and catagoryId 0 the message is refused; with the key "cat" the same message
    // passes and catagoryId is ignored.
    if (classId < 1 || (key.isEmpty() && catagoryId < 1)) {
        writeLog(QStringLiteral("onSendMessageList parameter error."));
        return;
    }
    const QString materialType = stMtr.value(QStringLiteral("materialType")).toString();
    if (!key.isEmpty()) {
        // A true result from the register call means that no request goes out for this page. The
        // category branch below follows the same rule with registerCatagoryTasks.
        if (!registerSearchTasks(classId, key, startSeq, reqCount))
            network->doGetMaterialItemList(materialType, classId, key, startSeq, reqCount);
        return;
    }
    if (!registerCatagoryTasks(classId, catagoryId, startSeq, reqCount))
        network->doGetMaterialList(materialType, classId, catagoryId, startSeq, reqCount);
}

// Stores the classes first and signals second, so a slot that runs directly on the signal finds
// the merged list. The signal is sent for failures too, with the code, so that a waiting panel
// gets its answer.
void CPeMaterialManage::onMaterialClassList(const QString &materialType, int retCode, const QJsonArray &infoObj)
{
    if (retCode == 0)
        updateMaterialClassList(materialType, infoObj);
    emit notifyMessageSendResult(materialType, ListReply, QString(), retCode);
}

void CPeMaterialManage::onMaterialCatagoryList(const QString &materialType, int retCode, const QJsonArray &infoObj)
{
    // A successful but empty answer leaves the stored categories as they are. The panels still
    // receive code 0 for it.
    if (retCode == 0 && !infoObj.isEmpty()) {
        if (materialType == TextCode)
            updateTextCatagoryMaterial(infoObj);
        else if (materialType == PictureCode)
            updatePictureCatagoryMaterial(infoObj);
    }
    emit notifyMessageSendResult(materialType, ListReply, QString(), retCode);
}

void CPeMaterialManage::onMaterialItemList(const QString &materialType, int retCode, const QJsonObject &infoObj)
{
    // Text and picture pages have separate merge methods. A page of another type changes nothing
    // here and is only reported to the panels.
    if (retCode == 0) {
        if (materialType == TextCode)
            updateTextItemMaterial(infoObj);
        else if (materialType == PictureCode)
            updatePictureItemMaterial(infoObj);
    } else if (materialType == PictureCode) {
        // A failed picture page may be asked for again at once.
        releasePageTasks(infoObj);
    }
    emit notifyMessageSendResult(materialType, ListReply, QString(), retCode);
}

void CPeMaterialManage::onSearchMaterialItemList(const QString &materialType, int retCode,
                                                 const QJsonObject &infoObj)
{
    // Search results go through one method for all types, so unlike the category pages the type is
    // passed along.
    if (retCode == 0)
        updateSearchItemMaterial(materialType, infoObj);
    emit notifyMessageSendResult(materialType, ListReply, QString(), retCode);
}

// Starts the new-canvas sequence: put the received document in place, refresh the presets, then
// ask for the favourites. The order matters because onReplyUserFavoriteList looks up its group in
// this document; without it the favourites would have nowhere to go. On a failed reply the earlier
// document stays and no favourites are requested.
void CPeMaterialManage::onReplyCanvasJsonFile(int nCode, const QJsonObject &jsonObj)
{
    if (nCode != 0)
        return;
    // Saved when the favourites reply stores the document.
    documents.insert(QStringLiteral("new_create"), jsonObj);
    refreshBuiltinPresets();
    network->doGetUserFavoriteList();
}

// Searches the stored document for the first item with this jsonPath, fills in its parameters and
// stops. The search is needed because the reply names only the path, not the item's position.
// retCode is merely logged; an empty infoObj is what ends the method without a change.
void CPeMaterialManage::onReplyPuzzleParams(const QString &strMaterialType, const QString &strJsonPath, int retCode,
                                            const QJsonObject &infoObj)
{
    writeLog(QStringLiteral("onReplyPuzzleParams:%1:%2:retCode=%3:id=%4")
                 .arg(strMaterialType, strJsonPath)
                 .arg(retCode)
                 .arg(infoObj.value(QLatin1String("id")).toVariant().toString()));
    QJsonObject document = documents.value(strMaterialType);
    if (document.isEmpty() || infoObj.isEmpty())
        return;
    // In this document classlist is a single object that holds the categories.
    // updateMaterialClassList stores an array under the same key; for an array toObject gives an
    // empty object, so the loops below would find nothing.
    QJsonObject classObject = document.value(QLatin1String("classlist")).toObject();
    QJsonArray categories = classObject.value(QLatin1String("catagorylist")).toArray();
    for (int i = 0; i < categories.size(); ++i) {
        QJsonObject category = categories.at(i).toObject();
        QJsonArray items = category.value(QLatin1String("itemlist")).toArray();
        for (int j = 0; j < items.size(); ++j) {
            QJsonObject item = items.at(j).toObject();
            if (item.value(QLatin1String("jsonPath")).toString() != strJsonPath)
                continue;
            // Qt's JSON objects and arrays are values, so item, items and category are copies. The
            // change has to be written back level by level, from the item up to the document, and
            // leaving out one level would lose it.
            item.insert(QStringLiteral("puzzleParams"), infoObj);
            items.replace(j, item);
            category.insert(QStringLiteral("itemlist"), items);
            categories.replace(i, category);
            classObject.insert(QStringLiteral("catagorylist"), categories);
            document.insert(QStringLiteral("classlist"), classObject);
            // j is the row inside the item's own category, not a running number: the third item of
            // the second category is sent as 2. The changed item travels with the signal, as the
            // document is stored only in the next step.
            emit notifyUpdateMaterialModel(strMaterialType, QStringLiteral("item"), QStringLiteral("modify"), j,
                                           QJsonArray{item});
            updateMaterialCache(strMaterialType, document);
            return;
        }
    }
}

// Reports the end of a download to the panel and passes the new download count on. The class and
// id in the arguments win; the reply's own values only fill in for empty ones. The reply's id goes
// through toVariant because it may be a number: toString on the JSON value 42 would give an empty
// string, this way it gives "42".
void CPeMaterialManage::onDownloadImage(int retCode, const QJsonObject &infoObj, const QString &classType,
                                        const QString &id)
{
    if (retCode != 0) {
        // The class and id go back exactly as received, since infoObj isn't consulted after a
        // failure. The empty path and the final false tell the panel that there is no file.
        emit notifyMaterialDownloadFinished(classType, id, QString(), QString(), QString(), false);
        return;
    }
    // The panel waits on the item it asked for, whatever class the reply names.
    const QString itemId = id.isEmpty() ? infoObj.value(QLatin1String("id")).toVariant().toString() : id;
    const QString itemClass = classType.isEmpty() ? infoObj.value(QLatin1String("classtype")).toString() : classType;
    // The count is handed on before the signal below, so the item is updated ahead of whatever the
    // panel does in response.
    updateMaterialItemProperty(itemClass, QStringLiteral("downloadCount"), itemId,
                               infoObj.value(QLatin1String("downloadcount")).toInt());
    emit notifyMaterialDownloadFinished(itemClass, itemId, infoObj.value(QLatin1String("filepath")).toString(),
                                        infoObj.value(QLatin1String("optype")).toString(),
                                        infoObj.value(QLatin1String("basename")).toString(), true);
}

void CPeMaterialManage::onNotifyNetworkReply(const QString &replyResult)
{
    // Without a main window the text is dropped; it isn't kept for a later one.
    QWidget *window = CVDAppInstance::GetInstance()->getMainWindow();
    if (!window)
        return;
    CVDMsgBoxQueue::instance()->ask({translated(QStringLiteral("IDS_MSGBOX_WARN_TITLE")), replyResult,
                                     CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
}

// Queues one preview picture. A value that isn't an object, or a call made while there is no
// downloader, is ignored.
void CPeMaterialManage::downloadSmallPhoto(const QJsonValue &request)
{
    if (!request.isObject() || !downloader)
        return;
    const QJsonObject photo = request.toObject();
    const QString id = photo.value(QLatin1String("id")).toString();
    // The id is stored under two keys, and both must hold the same value. The map goes with the
    // task, next to the file name and the address.
    const QVariantMap params{{QStringLiteral("obj_id"), id},
                             {QStringLiteral("strId"), id},
                             {QStringLiteral("imageType"), photo.value(QLatin1String("materialtype")).toString()}};
    downloader->addTask(photo.value(QLatin1String("filename")).toString(),
                        photo.value(QLatin1String("url")).toString(), params);
}

// Sends one like or download report and waits for the answer, so the calling thread is held until
// the reply finishes. It is meant for a thread other than the GUI thread, which is why the new
// count is posted to this object instead of being written here.
void CPeMaterialManage::sendMessage(const MaterialReportMessage &message)
{
    const QString token = CVDAppSetting::GetInstance()->getUserToken();
    QString address;
    QJsonObject body;
    if (message.msgType == QLatin1String("like")) {
        // A like carries its new status along with the id, whereas a download report needs only
        // the id. In both cases the token travels in the query and not in the body.
        address = CloudQuery::withItem(serverBase() + QStringLiteral("/api/v1/materials/love"),
                                       QStringLiteral("token"), token);
        body = {{QStringLiteral("id"), message.id}, {QStringLiteral("status"), message.value}};
    } else if (message.msgType == QLatin1String("download")) {
        address = CloudQuery::withItem(serverBase() + QStringLiteral("/api/v1/materials/download"),
                                       QStringLiteral("token"), token);
        body = {{QStringLiteral("id"), message.id}};
    }
    // Only the path goes to the log: the query holds the token.
    const QString logged = QUrl(address).path();

    HttpRequestRecord record;
    record.method = QByteArrayLiteral("POST");
    record.url = address;
    record.contentType = QStringLiteral("application/json");
    record.bodyForm = HttpRequestRecord::BodyForm::Json;
    record.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // A check: the road's deadline for checks ends one the service leaves unanswered.
    record.kind = NetworkAccess::Kind::Check;
    // Released here: this thread's loop may not turn again to delete it later.
    const std::unique_ptr<QNetworkReply> reply(CloudRequest::send(record));
    // The connection is made before the test, and the loop runs only for an unfinished reply. If
    // the reply had already finished, its signal would be past and exec would wait for a quit that
    // never comes.
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // A report cut off at its deadline has no body left to read.
    const QByteArray answer = NetworkAccess::body(reply.get());

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(answer, &error);
    // An empty answer also lands here, because an empty text isn't valid JSON. A report that ran
    // into its deadline is thus logged and dropped, and the stored counts stay as they were.
    if (error.error != QJsonParseError::NoError) {
        writeLog(QStringLiteral("CPeMaterialManage::sendMessage ") + error.errorString() + QLatin1Char(' ') + logged);
        return;
    }
    // Valid JSON may still be an array, which has no code to read. The whole answer is logged, as
    // there is no parse error to describe it.
    if (!json.isObject()) {
        writeLog(QStringLiteral("CPeMaterialManage::sendMessage ") + QString::fromUtf8(answer) + QLatin1Char(' ') +
                 logged);
        return;
    }
    const QJsonObject object = json.object();
    // The type is tested first because toInt gives 0 for a missing or textual code, and 0 stands
    // for success below.
    if (!object.value(QLatin1String("code")).isDouble())
        return;
    const int code = object.value(QLatin1String("code")).toInt();
    // A refusal by the service is shown to the user through the signal as well as logged, unlike
    // the unreadable answers above, which are only logged.
    if (code != 0) {
        const QString result = object.value(QLatin1String("result")).toString();
        emit notifyNetworkReply(result);
        writeLog(QStringLiteral("CPeMaterialManage::sendMessage code=%1 %2").arg(code).arg(result));
        return;
    }
    int count = 0;
    QString property;
    // The two answers are shaped differently. For a like, data is the number itself:
    // {"code":0,"data":17} gives likeCount 17. For a download it is an object:
    // {"code":0,"data":{"downloadCount":5}} gives downloadCount 5.
    if (message.msgType == QLatin1String("like") && object.value(QLatin1String("data")).isDouble()) {
        property = QStringLiteral("likeCount");
        count = object.value(QLatin1String("data")).toInt();
    } else if (message.msgType == QLatin1String("download")) {
        property = QStringLiteral("downloadCount");
        count = object.value(QLatin1String("data")).toObject().value(QLatin1String("downloadCount")).toInt();
    }
    // Still empty when a like was answered without a number, in which case the stored count is
    // left alone.
    if (property.isEmpty())
        return;
    // The documents belong to the GUI thread.
    QMetaObject::invokeMethod(
        this, [this, type = message.materialType, property, id = message.id, count] {
            // Runs later, in this object's thread, when message may no longer exist; the lambda
            // therefore holds its own copies of the values. Since this object is also the context
            // of the call, Qt discards the call if the object is destroyed first.
            updateMaterialItemProperty(type, property, id, count);
        },
        Qt::QueuedConnection);
}

// Merges a received class list into the stored one. The received list decides which classes exist
// and in what order, and the stored one only contributes the categories already loaded. With cid 1
// and 2 stored and cid 2 and 3 received, the result is 2 with its old categories, then 3, and 1 is
// gone. An empty list changes nothing.
void CPeMaterialManage::updateMaterialClassList(const QString &materialType, const QJsonArray &classes)
{
    if (classes.isEmpty())
        return;
    QString key;
    if (materialType == PictureCode)
        key = QStringLiteral("picture_material");
    else if (materialType == TextCode)
        key = QStringLiteral("text_material");
    else
        return;
    QJsonObject document = documents.value(key);
    const QString classList = QStringLiteral("classlist");
    const QString categoryList = QStringLiteral("catagorylist");
    // With no earlier list there are no categories to carry over, so the received classes are
    // stored as they came.
    if (!document.contains(classList)) {
        document.insert(classList, classes);
        updateMaterialCache(key, document);
        return;
    }
    const QJsonArray old = document.value(classList).toArray();
    QJsonArray merged = classes;
    for (int i = 0; i < merged.size(); ++i) {
        QJsonObject received = merged.at(i).toObject();
        const int cid = received.value(QLatin1String("cid")).toInt();
        for (const QJsonValue &entry : old) {
            const QJsonObject previous = entry.toObject();
            if (previous.value(QLatin1String("cid")).toInt() != cid)
                continue;
            // Categories are fetched by a request of their own. Without this copy, each new class
            // list would throw away what those requests had brought.
            if (previous.contains(categoryList))
                received.insert(categoryList, previous.value(categoryList));
            merged.replace(i, received);
            break;
        }
    }
    // The document is built anew, so classlist is the only key it keeps.
    updateMaterialCache(key, QJsonObject{{classList, merged}});
}
