// The stack of evaluation records the pages walk back through, and the signed-in user's
// evaluation history: "history.json" beside the evaluated pictures, and its list model.
#include "CEvaluateController.h"

#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "FileUtil.h"
#include "JsonFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace {
// Results move between the controller's current fields and two stores. Pushing serialises the
// fields into a record on a stack; popping drops the top record and loads the fields from the one
// below, which then becomes the top. On disk, an addition reads the whole JSON array, changes it
// and writes it back, newest entry first. The list model is rebuilt from that array, and an entry
// can be reopened only when its eid is in the model, so the list has to be read first. One mutex
// guards the file access and another the rebuilding of the model.
const QString HistoryFileName = QStringLiteral("history.json");
const QString FolderName = QStringLiteral("ev_history");
const QString PictureSuffix = QStringLiteral(".jpg");

QByteArray compactJson(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact);
}

// The folder's path, made or not; "" without a pad controller.
QString evaluateFolderPath()
{
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    if (!pad)
        return QString();
    // The trailing separator lets callers append a file name directly.
    return pad->getProductionPath() + FolderName + QDir::separator();
}
} // namespace

// This is the variant that touches the disk. The lookups below use evaluateFolderPath() instead,
// so asking for a path or reading the history creates nothing.
QString CEvaluateController::getEvaluateFolder() const
{
    const QString folder = evaluateFolderPath();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

QString CEvaluateController::historyFilePath() const
{
    const QString folder = evaluateFolderPath();
    // Without the check, an empty folder would give a bare file name, which resolves against the
    // working directory.
    return folder.isEmpty() ? QString() : folder + HistoryFileName;
}

// Listing and reopening both build the path here, so the same pid leads to the same file in both.
QString CEvaluateController::pictureFile(const QString &folder, const QString &pid) const
{
    return folder + safeIdName(pid) + PictureSuffix;
}

// ---- The stack --------------------------------------------------------------------------------

void CEvaluateController::pushEvaluateInfoToStack()
{
    // The keys must match those read in popEvaluateInfoFromStack() and rewritten in
    // updateStackTopSameStyle(). The map and the two lists are held as JSON bytes, so numbers in
    // them may come back as another numeric type.
    const QVariantMap record{
        {QString::fromLatin1("currentEvaluateId"), currentEvaluateId},
        {QString::fromLatin1("currentPicParams"), compactJson(QJsonDocument(QJsonObject::fromVariantMap(currentPicParams)))},
        {QString::fromLatin1("picDesc"), picDesc},
        {QString::fromLatin1("overallEvaluate"), overallEvaluate},
        {QString::fromLatin1("overallScore"), overallScore},
        {QString::fromLatin1("dimensionEvaluateList"), compactJson(QJsonDocument(QJsonArray::fromVariantList(dimensionEvaluateList)))},
        {QString::fromLatin1("currentSameStylePicsGcid"), currentSameStylePicsGcid},
        {QString::fromLatin1("sameStylePics"), compactJson(QJsonDocument(QJsonArray::fromVariantList(sameStylePics)))}};
    // Polling belongs to the result on display. The gcid stays in the record, but popping leaves
    // the timer stopped too.
    sameStyleQueryTimer.stop();
    evaluateInfoStack.append(record);
}

// The top record stands for the result being left, so it is dropped and the one below is loaded
// but kept on the stack. With A and B pushed, the first pop removes B and shows A; the second
// removes A and resets everything. On an empty stack nothing happens.
void CEvaluateController::popEvaluateInfoFromStack()
{
    if (evaluateInfoStack.isEmpty())
        return;
    evaluateInfoStack.removeLast();
    if (evaluateInfoStack.isEmpty()) {
        resetEvaluation();
        return;
    }
    // This is a reference into the stack, also captured by the lambda below, so the stack must not
    // change before the last field has been read.
    const QVariantMap &record = evaluateInfoStack.last();
    currentEvaluateId = record.value(QString::fromLatin1("currentEvaluateId")).toString();
    picDesc = record.value(QString::fromLatin1("picDesc")).toString();
    overallEvaluate = record.value(QString::fromLatin1("overallEvaluate")).toString();
    overallScore = record.value(QString::fromLatin1("overallScore")).toString();
    currentSameStylePicsGcid = record.value(QString::fromLatin1("currentSameStylePicsGcid")).toString();
    // Tells whether the stored bytes parsed; the caller assigns the field only then. An empty map
    // or list was stored as {} or [], which parses without error and so empties the field.
    const auto parsed = [&record](const char *name, QJsonDocument &document) {
        QJsonParseError error;
        document = QJsonDocument::fromJson(record.value(QString::fromLatin1(name)).toByteArray(), &error);
        return error.error == QJsonParseError::NoError;
    };
    QJsonDocument document;
    if (parsed("currentPicParams", document))
        currentPicParams = document.object().toVariantMap();
    if (parsed("dimensionEvaluateList", document))
        dimensionEvaluateList = document.array().toVariantList();
    if (parsed("sameStylePics", document))
        sameStylePics = document.array().toVariantList();
    sameStyleQueryTimer.stop();
    // A restored record starts idle, with the full number of retries available again.
    evaluateRetryCount = 0;
    setEvaluateState(EvaluateStateNone);
}

// Ends in the same condition as popping the last record, whatever the depth of the stack.
void CEvaluateController::clearEvaluateInfoStack()
{
    evaluateInfoStack.clear();
    resetEvaluation();
}

// Only the two same-style values of the top record are replaced. Pictures that arrive after the
// push are thus still there when a later pop comes back to this record.
void CEvaluateController::updateStackTopSameStyle()
{
    if (evaluateInfoStack.isEmpty())
        return;
    QVariantMap &top = evaluateInfoStack.last();
    top.insert(QString::fromLatin1("currentSameStylePicsGcid"), currentSameStylePicsGcid);
    top.insert(QString::fromLatin1("sameStylePics"), compactJson(QJsonDocument(QJsonArray::fromVariantList(sameStylePics))));
}

// ---- The history file -------------------------------------------------------------------------

QVariantList CEvaluateController::historyFromBytes(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    // The elements are not checked here; the callers skip those that are not maps.
    return document.array().toVariantList();
}

QVariantList CEvaluateController::readHistoryFile()
{
    const QString folder = evaluateFolderPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    QByteArray bytes;
    {
        // The lock covers only the disk access. Parsing works on the local bytes and needs no
        // protection.
        QMutexLocker locker(&historyFileMutex);
        if (JsonFile::readBytes(folder + HistoryFileName, bytes) != JsonFile::Read)
            return {};
    }
    return historyFromBytes(bytes);
}

void CEvaluateController::writeHistoryFile(const QVariantList &entries)
{
    const QString folder = evaluateFolderPath();
    if (folder.isEmpty())
        return;
    {
        QMutexLocker locker(&historyFileMutex);
        // The whole array is written each time. A failed write leaves hasHistoryData as it was and
        // sends no signal.
        if (!JsonFile::writeBytes(folder + HistoryFileName, compactJson(QJsonDocument(QJsonArray::fromVariantList(entries)))))
            return;
        hasHistoryData = true;
    }
    // Emitted after the lock is released: the mutex is not recursive, so a directly connected slot
    // that reads the history would otherwise deadlock.
    emit notifyHistoryDataChanged();
}

void CEvaluateController::addEvaluateHistory(const QString &eid, const QString &pid, const QVariantList &data,
                                             const QString &score, int width, int height)
{
    // Both ids are needed later: eid finds the entry for reopening, and pid names its picture
    // file.
    if (eid.isEmpty() || pid.isEmpty())
        return;
    QVariantList entries = readHistoryFile();
    // Prepending keeps the newest entry first, an order the list model takes over. The value types
    // must satisfy isWellFormedEntry(), or the entry will not be listed.
    entries.prepend(QVariantMap{{QString::fromLatin1("eid"), eid},
                                {QString::fromLatin1("pid"), pid},
                                {QString::fromLatin1("data"), data},
                                {QString::fromLatin1("score"), score},
                                {QString::fromLatin1("width"), width},
                                {QString::fromLatin1("height"), height}});
    writeHistoryFile(entries);
}

// Adds the pictures as one more item of the entry's data list. The item has no "comment" key,
// which is how walkResult() tells it from a dimension. A second call for the same pid appends a
// second item, and reading then uses the last one.
void CEvaluateController::addSameStyleToHistory(const QString &pid, const QVariantList &pictures)
{
    if (pid.isEmpty())
        return;
    QVariantList entries = readHistoryFile();
    for (QVariant &element : entries) {
        if (element.type() != QVariant::Map)
            continue;
        QVariantMap entry = element.toMap();
        if (entry.value(QString::fromLatin1("pid")).toString() != pid)
            continue;
        QVariantList data = entry.value(QString::fromLatin1("data")).toList();
        data.append(QVariantMap{{QString::fromLatin1("ename"), QStringLiteral("sameStyle")}, {QString::fromLatin1("data"), pictures}});
        entry.insert(QString::fromLatin1("data"), data);
        // toMap() and toList() returned copies, so the changed entry has to be put back before
        // writing.
        element = entry;
        writeHistoryFile(entries);
        // Stops at the first match, which is the newest entry with this pid. Without a match the
        // file is not written.
        return;
    }
}

// ---- The list and reopening an entry ----------------------------------------------------------

void CEvaluateController::readEvaluateHistoryList()
{
    // The file is read before the list mutex is taken, so this method does not hold both mutexes
    // at once.
    const QVariantList entries = readHistoryFile();
    const QString folder = evaluateFolderPath();
    {
        QMutexLocker locker(&historyListMutex);
        evaluateHistoryModel->clear();
        QVariantList rows;
        for (const QVariant &element : entries) {
            if (element.type() != QVariant::Map)
                continue;
            const QVariantMap entry = element.toMap();
            // Rows of the wrong kinds would show nothing useful and never reopen.
            if (!isWellFormedEntry(entry))
                continue;
            const QString pid = entry.value(QString::fromLatin1("pid")).toString();
            const QString picPath = pictureFile(folder, pid);
            // An entry whose picture file is gone is left out of the list but stays in the history
            // file.
            if (!QFileInfo::exists(picPath))
                continue;
            rows.append(QVariantMap{{QString::fromLatin1("picPath"), picPath},
                                    {QString::fromLatin1("eid"), entry.value(QString::fromLatin1("eid"))},
                                    {QString::fromLatin1("pid"), pid},
                                    {QString::fromLatin1("score"), entry.value(QString::fromLatin1("score"))}});
        }
        if (!rows.isEmpty())
            evaluateHistoryModel->append(rows);
    }
    // Only the first load derives the flag from the rows shown. Later loads leave it alone, while
    // a successful write sets it.
    if (!historyListLoaded) {
        historyListLoaded = true;
        hasHistoryData = evaluateHistoryModel->length() > 0;
    }
    emit notifyReadHistoryListCompleted();
}

void CEvaluateController::readEvaluateHistoryDetail(const QString &eid)
{
    // The model acts as a filter: an entry that was not listed, for example because its picture is
    // missing, is reported as failed without reading the file.
    if (eid.isEmpty() || evaluateHistoryModel->findItem(QString::fromLatin1("eid"), eid) < 0) {
        emit notifyReadHistoryDetailCompleted(eid, false);
        return;
    }
    bool found = false;
    const QVariantList entries = readHistoryFile();
    for (const QVariant &element : entries) {
        if (element.type() != QVariant::Map)
            continue;
        const QVariantMap entry = element.toMap();
        // The id is compared first because a successful parseHistoryEntry() already replaces the
        // current result. If a matching entry fails to parse, the search goes on.
        if (entry.value(QString::fromLatin1("eid")).toString() != eid || !parseHistoryEntry(entry))
            continue;
        currentEvaluateId = eid;
        found = true;
        break;
    }
    emit notifyReadHistoryDetailCompleted(eid, found);
}

bool CEvaluateController::isWellFormedEntry(const QVariantMap &entry)
{
    // A number from JSON may be held as a double or an integer type, so these are accepted; the
    // string "800" is not.
    const auto isNumber = [&entry](const char *name) {
        const QVariant value = entry.value(QString::fromLatin1(name));
        return value.type() == QVariant::Double || value.type() == QVariant::Int || value.type() == QVariant::LongLong;
    };
    // A missing key yields an invalid variant, whose type is not String, so absent fields are
    // refused here as well.
    for (const char *name : {"eid", "pid", "score"})
        if (entry.value(QString::fromLatin1(name)).type() != QVariant::String)
            return false;
    return entry.value(QString::fromLatin1("data")).type() == QVariant::List && isNumber("width") && isNumber("height")
        && !entry.value(QString::fromLatin1("pid")).toString().isEmpty();
}

// All checks come before the first assignment, so a refused entry leaves the current result
// untouched.
bool CEvaluateController::parseHistoryEntry(const QVariantMap &entry)
{
    for (const char *name : {"data", "pid", "width", "height"})
        if (!entry.contains(QString::fromLatin1(name)))
            return false;
    // An entry of the wrong kinds names no picture and holds no result.
    if (!isWellFormedEntry(entry))
        return false;
    const QString pid = entry.value(QString::fromLatin1("pid")).toString();
    const int width = entry.value(QString::fromLatin1("width")).toInt();
    const int height = entry.value(QString::fromLatin1("height")).toInt();
    const ParsedResult result = walkResult(entry.value(QString::fromLatin1("data")).toList(), true);
    if (result.description.isEmpty() || result.overall.isEmpty() || result.grade.isEmpty()
        || result.dimensions.size() != DimensionCount)
        return false;
    currentPicParams.insert(QString::fromLatin1("picUuid"), pid);
    // The path is rebuilt from the pid, not read from the entry, and is what
    // getCanvasSnapShotImagePath() then returns.
    currentPicParams.insert(QString::fromLatin1("filePath"), pictureFile(evaluateFolderPath(), pid));
    currentPicParams.insert(QString::fromLatin1("width"), width);
    currentPicParams.insert(QString::fromLatin1("height"), height);
    clearEvaluateResult();
    picDesc = result.description;
    overallEvaluate = result.overall;
    overallScore = result.grade;
    dimensionEvaluateList = result.dimensions;
    // Has to come before the assignment below, since it empties sameStylePics. It also ends any
    // polling for the previous result.
    clearSameStylePictures();
    sameStylePics = result.sameStyle;
    return true;
}
