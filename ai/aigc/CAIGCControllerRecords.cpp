// The image-to-video side of the AIGC controller: the user's records, the polling of
// running generations, starting a generation and saving a finished video.
#include "CAIGCController.h"

#include "CHttpApi.h"
#include "JsAnswer.h"
#include "CObjectListModel.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "FileDialogs.h"
#include "FileUtil.h"
#include "Framework.h"
#include "IFramework.h"
#include "WriteFailure.h"
#include "CVDMsgBoxQueue.h"

#include <QDebug>
#include <QDir>
#include <QJSEngine>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

namespace {
const QString ImageToVideoPage = QStringLiteral("./pad/aigc/VdAIGCImageToVideoMain.qml");
const QString VideoToastPage = QStringLiteral("./pad/aigc/VdAIGCImageToVideoToasts.qml");
const QString VideoSuffix = QStringLiteral(".mp4");
// The list and details callbacks drop replies with this code: neither the script callback nor the
// signal follows.
constexpr int ExpiredLoginCode = 12;
// Doubles as the code of a reply that has none and as the number a callback gets when a request
// could not be made.
constexpr int FailedCode = -1;
// The toast's place and size on a 1920-wide design, scaled by the width ratio.
constexpr int ToastWidth = 225;
constexpr int ToastHeight = 49;
constexpr int ToastTop = 111;

int replyCode(const QJsonObject &reply)
{
    // toInt falls back to -1 when the code is missing or not a number, so such a reply is not
    // taken for success, which is 0.
    return reply.value(QLatin1String("code")).toInt(FailedCode);
}

QString compact(const QJsonObject &reply)
{
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// The receiver's engine, or null when the answer cannot be delivered as a script value.
QJSEngine *engineOf(QObject *receiver)
{
    return receiver ? qjsEngine(receiver) : nullptr;
}

void callBack(QJSValue callback, const QJSValue &value)
{
    if (callback.isCallable())
        callback.call({value});
}

// Calls back with the reply converted by the receiver's engine, when both still exist.
void answerReply(const QPointer<QObject> &receiver, const QPointer<QJSEngine> &engine, const JsAnswer &callback,
                 const QJsonObject &reply)
{
    if (receiver && engine)
        callback.call({engine->toScriptValue(reply.toVariantMap())});
}

void showVideoMessage(const QString &textId)
{
    QWidget *window = CVDAppInstance::GetInstance()->getMainWindow();
    if (!window)
        return;
    CVDMsgBoxQueue::instance()->ask({translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                                     translated(textId), CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
}

// A record's identity and state as the list reply gives them; false for a broken record.
bool readRecord(const QVariantMap &record, QString &gcid, int &status)
{
    // The reply's id becomes the row's gcid; toString also accepts a numeric id.
    gcid = record.value(QStringLiteral("id")).toString();
    bool isNumber = false;
    status = record.value(QStringLiteral("status")).toInt(&isNumber);
    // Both outputs are written even for a broken record, so they may be used only when this
    // returns true.
    return !gcid.isEmpty() && isNumber;
}
} // namespace

// ---- Record list --------------------------------------------------------------------------

void CAIGCController::getUserAIGCRecordsList(const QVariantMap &params, QObject *receiver, QJSValue jsCallback)
{
    // The reply has to be converted by an engine. Without one no request is sent, and the callback
    // gets -1 instead of an object.
    if (!engineOf(receiver)) {
        callBack(jsCallback, QJSValue(FailedCode));
        return;
    }
    const int type = params.value(QStringLiteral("aiType")).toInt();
    const int pageSize = params.value(QStringLiteral("pageSize")).toInt();
    const int page = params.value(QStringLiteral("currentPage")).toInt();
    // The reply comes later, when the page, its engine or the controller may be gone. A QPointer
    // then reads null, where a raw pointer would dangle.
    QPointer<QObject> target(receiver);
    QPointer<QJSEngine> engine(engineOf(receiver));
    QPointer<CAIGCController> self(this);
    m_httpApi->getUserAIGCRecordsList(type, pageSize, page, [self, target, engine, answer = JsAnswer(jsCallback), type](const QJsonObject &reply) {
        qDebug() << "getUserAIGCRecordsList" << compact(reply);
        const int code = replyCode(reply);
        if (code == ExpiredLoginCode)
            return;
        // The rows are updated before the script is answered, so the callback finds the model up
        // to date.
        if (code == 0 && self && type != UnlistedRecords)
            self->initAiToVideoModelAll(reply.value(QLatin1String("data")).toObject().toVariantMap());
        answerReply(target, engine, answer, reply);
    });
}

void CAIGCController::initAiToVideoModelAll(const QVariantMap &resultMap)
{
    const QVariant listValue = resultMap.value(QStringLiteral("list"));
    // A JSON number can arrive as a double or a 64-bit integer, and a direct caller may pass an
    // int. A text such as "1" is refused.
    const QVariant pageValue = resultMap.value(QStringLiteral("currPage"));
    // A page without a list or a page number is broken: the rows stay as they were.
    const bool pageIsNumber = pageValue.userType() == QMetaType::Double || pageValue.userType() == QMetaType::Int
                              || pageValue.userType() == QMetaType::LongLong;
    if (listValue.userType() != QMetaType::QVariantList || !pageIsNumber)
        return;
    const QVariantList records = listValue.toList();
    const int page = pageValue.toInt();
    // Page 1 starts the list anew; later pages add to it.
    if (page == 1)
        m_records->clear();
    for (const QVariant &value : records) {
        const QVariantMap record = value.toMap();
        QString gcid;
        int status = 0;
        if (!readRecord(record, gcid, status))
            continue;
        // The progress comes from m_pending, which clearing the list leaves alone: a running
        // record at 0.4 is not shown at 0 after a reload.
        QVariantMap row{{QStringLiteral("type"), record.value(QStringLiteral("handletype")).toString()},
                        {QStringLiteral("gcid"), gcid},
                        {QStringLiteral("surl"), record.value(QStringLiteral("surl")).toString()},
                        {QStringLiteral("status"), status},
                        {QStringLiteral("progress"), m_pending.value(gcid, 0.0)}};
        // Status 0 means still running. The record is entered once, since entering it again would
        // put its progress back to 0.
        if (status == 0 && !m_pending.contains(gcid)) {
            m_pending.insert(gcid, 0.0);
            // Calling start() on an active timer restarts its interval, so frequent listing would
            // keep putting off the next tick.
            if (!m_progressTimer.isActive())
                m_progressTimer.start();
            if (!m_statusTimer.isActive())
                m_statusTimer.start();
        }
        // A page listed again updates its rows: one row per record.
        const int existing = m_records->findItem(QStringLiteral("gcid"), gcid);
        if (existing >= 0) {
            // Merging keeps style, prompt, refimage and videoUrl, which come from the details and
            // are not part of the new row.
            QVariantMap merged = m_records->get(existing);
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                merged.insert(it.key(), it.value());
            m_records->modifyItem(existing, merged);
        } else {
            m_records->append(row);
        }
    }
    m_records->updateRows();
}

// ---- Record details ---------------------------------------------------------------------

void CAIGCController::getUserAIGCRecordByGCID(const QVariantMap &params)
{
    const int type = params.value(QStringLiteral("aiType")).toInt();
    const QString gcid = params.value(QStringLiteral("gcid")).toString();
    QPointer<CAIGCController> self(this);
    m_httpApi->getUserAIGCRecordByGCID(gcid, type, [self, params](const QJsonObject &reply) {
        qDebug() << "getUserAIGCRecordByGCID" << compact(reply);
        if (!self)
            return;
        const int code = replyCode(reply);
        if (code == ExpiredLoginCode)
            return;
        // The row is changed before the signal, so a slot can read the new state. The signal also
        // follows an error code, with the row left as it was.
        if (code == 0 && params.value(QStringLiteral("aiType")).toInt() != UnlistedRecords)
            self->updateRecordFromDetails(params, reply.value(QLatin1String("data")).toObject());
        emit self->replyGetUserAIGCRecordByGCID(code);
    });
}

void CAIGCController::updateRecordFromDetails(const QVariantMap &params, const QJsonObject &data)
{
    const QString gcid = params.value(QStringLiteral("gcid")).toString();
    const QJsonValue statusValue = data.value(QLatin1String("status"));
    // Details without a status say nothing about the record: it stays as it was.
    if (!statusValue.isDouble())
        return;
    const int status = statusValue.toInt();
    const int row = m_records->findItem(QStringLiteral("gcid"), gcid);
    if (row < 0 || gcid.isEmpty()) {
        // No row to show it in: asking again every minute would find none either.
        m_pending.remove(gcid);
        return;
    }
    // A missing level yields an empty object and finally an empty string, so the inserts below
    // need no checks. They replace the old value even when the details lack the field.
    const QJsonObject aigc = data.value(QLatin1String("aigcparams")).toObject();
    QVariantMap record = m_records->get(row);
    record.insert(QStringLiteral("status"), status);
    record.insert(QStringLiteral("surl"), data.value(QLatin1String("surl")).toString());
    record.insert(QStringLiteral("style"),
                  aigc.value(QLatin1String("style")).toObject().value(QLatin1String("value")).toString());
    record.insert(QStringLiteral("prompt"),
                  aigc.value(QLatin1String("prompt")).toObject().value(QLatin1String("value")).toString());
    // Only the first reference picture is kept; at(0) on an empty array gives an undefined value,
    // which ends as an empty text.
    record.insert(QStringLiteral("refimage"), aigc.value(QLatin1String("refimage"))
                                                  .toArray()
                                                  .at(0)
                                                  .toObject()
                                                  .value(QLatin1String("fileurl"))
                                                  .toString());
    bool toast = false;
    // Any nonzero status takes the record out of polling; only 2 brings a video address.
    if (status != 0) {
        m_pending.remove(gcid);
        if (status == 2) {
            // Each insert replaces the one before: with two videos the row keeps the address of
            // the second.
            for (const QJsonValue &video : data.value(QLatin1String("spacealbumphotolist")).toArray())
                record.insert(QStringLiteral("videoUrl"), video.toObject().value(QLatin1String("url")).toString());
            // Only a finished record found by the status timer raises the toast; a request without
            // the mark does not.
            toast = params.value(QStringLiteral("isForAutoCheck")).toBool();
        }
    }
    m_records->modifyItem(row, record);
    qDebug() << "AIGC record" << record;
    if (toast)
        showFinishedVideoToast();
}

void CAIGCController::showFinishedVideoToast()
{
    QWidget *window = CVDAppInstance::GetInstance()->getMainWindow();
    IFramework *framework = GetFramework();
    if (!window || !framework || !framework->getCurrentDocument())
        return;
    // The window's methods are called by name. A direct connection makes the result available at
    // once; if the call fails, pageVisible stays false and the toast is still tried.
    bool pageVisible = false;
    QMetaObject::invokeMethod(window, "getDialogVisible", Qt::DirectConnection, Q_RETURN_ARG(bool, pageVisible),
                              Q_ARG(QString, ImageToVideoPage));
    if (pageVisible)
        return;
    // With a ratio of 0.5 and a window 960 wide, the width is int(112.5) = 112, x is (960 - 112) /
    // 2 = 424, y is int(55.5) = 55 and the height is int(24.5) = 24.
    const double r = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const int width = int(ToastWidth * r);
    bool shown = false;
    QMetaObject::invokeMethod(window, "showDialog", Qt::DirectConnection, Q_RETURN_ARG(bool, shown),
                              Q_ARG(QString, VideoToastPage), Q_ARG(QString, QString()), Q_ARG(bool, false),
                              Q_ARG(int, (window->width() - width) / 2), Q_ARG(int, int(ToastTop * r)),
                              Q_ARG(int, width), Q_ARG(int, int(ToastHeight * r)), Q_ARG(bool, true));
}

// ---- Delete and start ----------------------------------------------------------------------

void CAIGCController::deletUserAIGCRecordByGCID(const QString &gcid, QObject *receiver, QJSValue jsCallback)
{
    if (!engineOf(receiver)) {
        callBack(jsCallback, QJSValue(FailedCode));
        return;
    }
    QPointer<QObject> target(receiver);
    QPointer<QJSEngine> engine(engineOf(receiver));
    QPointer<CAIGCController> self(this);
    m_httpApi->deleteProductDetailsById(gcid, [self, target, engine, answer = JsAnswer(jsCallback), gcid](const QJsonObject &reply) {
        qDebug() << "deletUserAIGCRecordByGCID" << compact(reply);
        // A deleted record is never reported again: polling it would go on for ever.
        if (self && replyCode(reply) == 0)
            self->m_pending.remove(gcid);
        answerReply(target, engine, answer, reply);
    });
}

void CAIGCController::doStartAIGCImageToVideo(const QVariantMap &params, QObject *receiver, QJSValue jsCallback)
{
    if (!engineOf(receiver)) {
        callBack(jsCallback, QJSValue(FailedCode));
        return;
    }
    QPointer<QObject> target(receiver);
    QPointer<QJSEngine> engine(engineOf(receiver));
    // A started generation is not entered in m_pending here; polling begins once a list reply
    // shows it with status 0. The callback touches no member, so it takes no pointer to the
    // controller along.
    m_httpApi->doStartAIGCImageToVideo(params, [target, engine, answer = JsAnswer(jsCallback)](const QJsonObject &reply) {
        qDebug() << "doStartAIGCImageToVideo" << compact(reply);
        answerReply(target, engine, answer, reply);
    });
}

// ---- Polling --------------------------------------------------------------------------------

void CAIGCController::onGenerateProgressTimeout()
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        const int row = m_records->findItem(QStringLiteral("gcid"), it.key());
        // A record without a row keeps its value; one that reached 0.9 waits there for the status
        // poll.
        if (row < 0 || it.value() >= ProgressLimit)
            continue;
        // The map holds the progress and the row shows a copy, so a rebuilt list can take it up
        // again.
        it.value() += ProgressStep;
        m_records->setItemValue(row, QStringLiteral("progress"), it.value());
    }
}

void CAIGCController::onGenerateStatusTimeout()
{
    // The timer stops itself at the first tick with nothing pending; the next running record
    // entered starts it again.
    if (m_pending.isEmpty()) {
        m_statusTimer.stop();
        return;
    }
    // The keys are copied because handling a reply can remove entries from m_pending, which must
    // not disturb this loop.
    const QStringList gcids = m_pending.keys();
    for (const QString &gcid : gcids)
        getUserAIGCRecordByGCID({{QStringLiteral("gcid"), gcid},
                                 {QStringLiteral("aiType"), ImageToVideoRecords},
                                 {QStringLiteral("isForAutoCheck"), true}});
}

// ---- Saving a video -------------------------------------------------------------------------

void CAIGCController::saveFileByUrl(const QString &url, QObject *receiver, QJSValue jsCallback)
{
    if (!engineOf(receiver)) {
        callBack(jsCallback, QJSValue(FailedCode));
        return;
    }
    const QString folder = tempFolder();
    // The name comes from outside: only its last, safe component is used.
    const QString name = urlFileName(url);
    // An empty result means the name was not accepted, and the call then ends before anything is
    // fetched.
    const QString proposed = pathInside(folder, name);
    if (name.isEmpty() || proposed.isEmpty()) {
        callBack(jsCallback, QJSValue(FailedCode));
        return;
    }
    // clip.mp4 gives .mp4; a name with no dot, or with its only dot at position 0, gives no
    // suffix.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    QString target = proposed;
    QDir().mkpath(folder);
    // Only an .mp4 name opens the dialog; other files go to the temporary folder without asking.
    if (suffix == VideoSuffix) {
        const QString filter = QStringLiteral("%1(*.mp4)").arg(translated(QStringLiteral("IDS_MP4_FILE"),
                                                                           QStringLiteral("MP4 File")));
        target = FileDialogs::getSaveFileName(CVDAppInstance::GetInstance()->getMainWindow(),
                                              translated(QStringLiteral("IDS_FILE_SAVE"), QStringLiteral("Save")),
                                              proposed, filter);
        if (target.isEmpty()) {
            callBack(jsCallback, QJSValue(FailedCode));
            return;
        }
    }
    qDebug() << "saveFileByUrl" << target;
    // target is copied into the callback, which outlives this call. No engine is needed here, as a
    // number or a text makes a QJSValue by itself.
    m_httpApi->getFileByUrl(url, [answer = JsAnswer(jsCallback), target](const QByteArray &body) {
        // An empty body counts as a failed download; the script is told, but no message is shown.
        if (body.isEmpty()) {
            answer.call({QJSValue(FailedCode)});
            return;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a file
        // already there survives a failed write.
        QSaveFile file(target);
        // The order matters: commit is reached only after the file was opened and every byte was
        // accepted.
        const bool written =
            file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && WriteFailure::commit(file);
        if (!written) {
            answer.call({QJSValue(FailedCode)});
            showVideoMessage(QStringLiteral("IDS_SAVE_MP4_FAILED"));
            return;
        }
        // Without a callback the file is saved silently, with no success message.
        if (!answer.isCallable())
            return;
        answer.call({QJSValue(target)});
        showVideoMessage(QStringLiteral("IDS_SAVE_MP4_SUCCESS"));
    });
}
