/*
 * Sends picture generation requests to the application instance and turns its replies into
 * signals, list rows and stored parameters for the panels. The constructor connects the reply
 * signals before it queues its own first queries, and creates the models that the replies fill.
 * Text and image requests run as a series: startSeries stores the parameters and a count, and each
 * good reply sends the next request until the count is used up. The other generation kinds are
 * passed straight through. Reference pictures are checked and cropped synchronously, without the
 * instance.
 */
#include "CAIGCController.h"

#include "CAIGCBaseInfo.h"
#include "CHttpApi.h"
#include "CJsonUtil.h"
#include "CObjectListModel.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "FirstFrameGate.h"
#include "ImageUtil.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QJSEngine>
#include <QJsonValue>
#include <QPointer>
#include <QRect>
#include <QSaveFile>
#include <cmath>
#include <limits>

namespace {
const QString DefaultModelGroup = QStringLiteral("inkvane");
const QString TurboGroup = QStringLiteral("turbo");
const QString FluxGroup = QStringLiteral("loraflux");
const QString ImageToVideoGroup = QStringLiteral("gcmotionimg");
const QString StyleRoles = QStringLiteral("type,list");
// The role names must match the keys that initAiToVideoModelAll and updateRecordFromDetails write
// into a row.
const QString RecordRoles = QStringLiteral("type,gcid,surl,status,progress,videoUrl,style,prompt,refimage");
const QString DefaultSampler = QStringLiteral("ddim");
// Both limits are included: a side of 300 or 10000 passes, 299 or 10001 does not.
constexpr int MinImageSide = 300;
constexpr int MaxImageSide = 10000;
// Width divided by height, with both bounds excluded: 400 x 1000 gives 0.4 and is refused.
// MaxRatio also sets the long side in imageCrop.
constexpr double MinRatio = 0.4;
constexpr double MaxRatio = 2.5;

// A JSON whole number as an int; anything else (fractions, texts, out of range) is 0.
int wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. 30.0 becomes 30, while 7.5 differs from its floor 7 and becomes 0.
    if (number != std::floor(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

QImage loadPicture(const QString &filePath)
{
    // The result may be null. Callers test for that before using the sizes, since a null picture
    // has height 0 and the ratio would divide by it.
    const QImage image = readImageBounded(filePath);
    if (image.isNull())
        qDebug() << "Failed to load image:" << filePath;
    return image;
}
} // namespace

CAIGCController::CAIGCController(QObject *parent)
    : QObject(parent)
    , m_httpApi(std::make_unique<CHttpApi>())
{
    CVDAppInstance *instance = CVDAppInstance::GetInstance();
    using I = CVDAppInstance;
    connect(instance, &I::replyAIGCStyleList, this, &CAIGCController::onReplyAIGCStyleList);
    connect(instance, &I::replyAIGCRandom, this, &CAIGCController::onReplyAIGCRandom);
    connect(instance, &I::replyAIGCTxtGenerateImg, this, &CAIGCController::onReplyAIGCTxtGenerateImg);
    connect(instance, &I::replyAIGCImgGenerateImg, this, &CAIGCController::onReplyAIGCImgGenerateImg);
    connect(instance, &I::replyAIGCImgGenerateImgByTurbo, this, &CAIGCController::onReplyAIGCImgGenerateImgByTurbo);
    connect(instance, &I::replyAIGCImgGenerateImgByTurboFlux, this,
            &CAIGCController::onReplyAIGCImgGenerateImgByTurboFlux);
    connect(instance, &I::replyAIGCImgGenerateImgByExtras, this, &CAIGCController::onReplyAIGCImgGenerateImgByExtras);
    connect(instance, &I::replyAIGCImgGenerateImgByPC, this, &CAIGCController::onReplyAIGCImgGenerateImgByPC);
    connect(instance, &I::queryParamByName, this, &CAIGCController::onQueryParamByName);
    connect(instance, &I::replyGetUserShareUrl, this, &CAIGCController::onReplyGetUserShareUrl);

    m_baseInfo = new CAIGCBaseInfo(this);
    // The loop walks the addresses of the members, so that each new model lands in its own
    // pointer. The controller is the parent and deletes them.
    for (CObjectListModel **list : {&m_styleModel, &m_styleModelTurbo, &m_styleModelFlux, &m_styleModelImgVideo}) {
        *list = new CObjectListModel(this);
        (*list)->initRoles(StyleRoles);
    }
    // Both answers come back through onQueryParamByName, connected above. The gate decides when
    // the queries go out, so the sampler list can still be empty after construction.
    FirstFrameGate::instance()->whenOpen(this, [instance] {
        instance->doQueryParamByName(QStringLiteral("ai_model"), QStringLiteral("5"));
        instance->doQueryParamByName(QStringLiteral("aiparam"), QStringLiteral("20"));
    });
    m_records = new CObjectListModel(this);
    m_records->initRoles(RecordRoles);

    // Only the intervals are set here; initAiToVideoModelAll starts the timers when it meets a
    // running record.
    m_progressTimer.setInterval(ProgressIntervalMs);
    m_statusTimer.setInterval(StatusIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &CAIGCController::onGenerateProgressTimeout);
    connect(&m_statusTimer, &QTimer::timeout, this, &CAIGCController::onGenerateStatusTimeout);
}

// Defined here, where CHttpApi is a complete type: unique_ptr cannot delete a class that is only
// forward-declared, as in the header.
CAIGCController::~CAIGCController() = default;

void CAIGCController::setPollingIntervals(int progressMs, int statusMs)
{
    m_progressTimer.setInterval(progressMs);
    m_statusTimer.setInterval(statusMs);
}

QString CAIGCController::tempFolder()
{
    // Joined without a separator, so the data path has to end with one. The result ends with a
    // slash too, and imageCrop appends its file name directly.
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/");
}

// ---- Forwarded requests -------------------------------------------------------------------

void CAIGCController::doGetAIGCStyleList(const QString &modelGroup)
{
    CVDAppInstance::GetInstance()->doGetAIGCStyleList(modelGroup);
}

void CAIGCController::doGetAIGCStyleList()
{
    doGetAIGCStyleList(DefaultModelGroup);
}

void CAIGCController::doGetAIGCRandom(int iType)
{
    // The request carries no kind, so it is kept here until onReplyAIGCRandom announces it. A
    // second call before the reply replaces it.
    m_randomKind = iType;
    CVDAppInstance::GetInstance()->doGetAIGCRandom();
}

void CAIGCController::doAIGCTxtGenerateImg(const QVariantMap &params)
{
    startSeries(SeriesKind::Text, params);
}

void CAIGCController::doAIGCImgGenerateImg(const QVariantMap &params)
{
    startSeries(SeriesKind::Image, params);
}

void CAIGCController::doAIGCImgGenerateImgByTurbo(const QVariantMap &params)
{
    CVDAppInstance::GetInstance()->doAIGCImgGenerateImgByTurbo(params);
}

void CAIGCController::doAIGCImgGenerateImgByTurboFlux(const QVariantMap &params)
{
    CVDAppInstance::GetInstance()->doAIGCImgGenerateImgByTurboFlux(params);
}

void CAIGCController::doAIGCExtrasImg(const QVariantMap &params)
{
    CVDAppInstance::GetInstance()->doAIGCExtrasImg(params);
}

void CAIGCController::doAIGCExtrasImgPro(const QVariantMap &params)
{
    CVDAppInstance::GetInstance()->doAIGCExtrasImgPro(params);
}

void CAIGCController::doAIGCImgGenerateImgByPC(const QVariantMap &params)
{
    CVDAppInstance::GetInstance()->doAIGCImgGenerateImgByPC(params);
}

void CAIGCController::doGetUserShareUrl(const QVariantMap &params)
{
    CVDAppInstance::GetInstance()->doGetUserShareUrl(params);
}

QObject *CAIGCController::getAIGCStyleModel() const { return m_styleModel; }
QObject *CAIGCController::getAIGCStyleModelTurbo() const { return m_styleModelTurbo; }
QObject *CAIGCController::getAIGCStyleModelFlux() const { return m_styleModelFlux; }
QObject *CAIGCController::getAIGCStyleModelImgVideo() const { return m_styleModelImgVideo; }
QObject *CAIGCController::getAIGCImageToVideoRecords() const { return m_records; }
CAIGCBaseInfo *CAIGCController::getAIGCRandom() const { return m_baseInfo; }

// ---- Picture series -------------------------------------------------------------------------

void CAIGCController::startSeries(SeriesKind kind, const QVariantMap &params)
{
    // A count that is absent, not a number or below one still asks for one picture, so
    // the stop notice always follows the series' last reply.
    bool isNumber = false;
    // A value of 3 leads to three requests, each sent after the good reply to the one before.
    const int wanted = params.value(QStringLiteral("generate_number")).toInt(&isNumber);
    m_remaining = isNumber && wanted > 0 ? wanted : 1;
    // Kept whole, because every request of the series repeats the same parameters. Text and image
    // series share this map and the counter, so a new series replaces the one in progress.
    m_seriesRequest = params;
    sendSeriesRequest(kind);
}

void CAIGCController::sendSeriesRequest(SeriesKind kind)
{
    CVDAppInstance *instance = CVDAppInstance::GetInstance();
    if (kind == SeriesKind::Text)
        instance->doAIGCTxtGenerateImg(m_seriesRequest);
    else
        instance->doAIGCImgGenerateImg(m_seriesRequest);
}

bool CAIGCController::seriesReplied(SeriesKind kind, int nCode)
{
    // Read before the counter changes, so that a reply outside a series does not report an end.
    // With 2 remaining, a good reply leaves 1, sends again and returns false; the next leaves 0
    // and returns true. An error code sets 0 at once, which drops the rest of the series.
    const bool running = m_remaining > 0;
    if (nCode != 0)
        m_remaining = 0;
    else if (running)
        --m_remaining;
    if (m_remaining > 0)
        sendSeriesRequest(kind);
    return running && m_remaining == 0;
}

void CAIGCController::onReplyAIGCTxtGenerateImg(int nCode, const QJsonObject &jsonObj)
{
    // Counted before the reply is passed on, so a slot that starts a new series from the signal
    // cannot change whether this one ended. The stop notice follows the reply, also a failed one.
    const bool ended = seriesReplied(SeriesKind::Text, nCode);
    emit replyAIGCTxtGenerateImg(nCode, jsonObj);
    if (ended)
        emit notifyGenerateImgStop(100);
}

void CAIGCController::onReplyAIGCImgGenerateImg(int nCode, const QJsonObject &jsonObj)
{
    const bool ended = seriesReplied(SeriesKind::Image, nCode);
    emit replyAIGCImgGenerateImg(nCode, jsonObj);
    if (ended)
        emit notifyGenerateImgStop(100);
}

// ---- Relayed replies ------------------------------------------------------------------------

void CAIGCController::onReplyAIGCImgGenerateImgByTurbo(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByTurbo(nCode, resultMap);
}

void CAIGCController::onReplyAIGCImgGenerateImgByTurboFlux(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByTurboFlux(nCode, resultMap);
}

void CAIGCController::onReplyAIGCImgGenerateImgByExtras(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByExtras(nCode, resultMap);
}

void CAIGCController::onReplyAIGCImgGenerateImgByPC(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByPC(nCode, resultMap);
}

void CAIGCController::onReplyGetUserShareUrl(int retCode, const QVariantMap &resultMap)
{
    emit replyGetUserShareUrl(retCode, resultMap);
}

// ---- Style lists, random parameters, server parameters ----------------------------------

CObjectListModel *CAIGCController::styleListFor(const QString &modelGroup) const
{
    if (modelGroup == TurboGroup)
        return m_styleModelTurbo;
    if (modelGroup == FluxGroup)
        return m_styleModelFlux;
    if (modelGroup == ImageToVideoGroup)
        return m_styleModelImgVideo;
    return m_styleModel;
}

void CAIGCController::onReplyAIGCStyleList(int nCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle)
{
    // A reply whose list is not an array is broken, not empty: the list stays as it was.
    if (nCode != 0 || !jsonObj.value(QLatin1String("list")).isArray())
        return;
    const QString group = jsonObj.value(QLatin1String("modelGroup")).toString();
    // The reply names its own group, so lists requested one after another may be answered in any
    // order.
    CObjectListModel *list = styleListFor(group);
    // Rows are gathered first and the model is touched only once they prove usable, so a broken
    // reply leaves the old list in view.
    QVariantList rows;
    for (const QJsonValue &element : arrStyle) {
        const QJsonObject category = element.toObject();
        // One unreadable category is left out and the others still count; a category whose list is
        // empty is kept.
        if (!category.value(QLatin1String("list")).isArray())
            continue;
        // Going through QVariant turns a numeric type into text, 3 into "3", where
        // QJsonValue::toString would give an empty string.
        rows.append(QVariantMap{{QStringLiteral("type"), category.value(QLatin1String("type")).toVariant().toString()},
                                {QStringLiteral("list"), category.value(QLatin1String("list")).toArray().toVariantList()}});
    }
    // Categories none of which could be read are a broken reply, not an empty one.
    if (rows.isEmpty() && !arrStyle.isEmpty())
        return;
    list->clear();
    list->append(rows);
    list->updateRows();
    // bStyle speaks for the general list alone. It is not set back later, and the signal is sent
    // again for each accepted list.
    if (list == m_styleModel) {
        m_bStyle = true;
        emit styleChanged();
    }
}

void CAIGCController::onReplyAIGCRandom(int nCode, const QJsonObject &jsonObj)
{
    if (nCode != 0) {
        emit notifyMessage(jsonObj.value(QLatin1String("message")).toString());
        return;
    }
    // Each setter emits its own signal, so listeners see a mix of old and new values until the
    // last one has run. A missing number becomes 0 and a missing text becomes empty.
    m_baseInfo->setWidth(wholeNumber(jsonObj.value(QLatin1String("width"))));
    m_baseInfo->setHeight(wholeNumber(jsonObj.value(QLatin1String("height"))));
    m_baseInfo->setSeed(wholeNumber(jsonObj.value(QLatin1String("seed"))));
    m_baseInfo->setSteps(wholeNumber(jsonObj.value(QLatin1String("steps"))));
    m_baseInfo->setGuidanceScale(wholeNumber(jsonObj.value(QLatin1String("guidance_scale"))));
    m_baseInfo->setNegativePrompts(jsonObj.value(QLatin1String("negative_prompts")).toString());
    m_baseInfo->setPrompt(jsonObj.value(QLatin1String("prompt")).toString());
    m_baseInfo->setSampler(jsonObj.value(QLatin1String("sampler")).toString());
    m_baseInfo->setStyle(jsonObj.value(QLatin1String("style")).toString());
    // Sent last, when the set is complete and can be read through getAIGCRandom.
    emit aigcRandomNotifiUpParameter(m_randomKind);
}

void CAIGCController::onQueryParamByName(int retCode, const QJsonArray &arrParam)
{
    if (retCode == 0 && arrParam.isEmpty())
        return;
    if (retCode == 0) {
        for (const QJsonValue &element : arrParam) {
            const QJsonObject entry = element.toObject();
            const QString name = entry.value(QLatin1String("name")).toString();
            const QString instruct = entry.value(QLatin1String("instruct")).toString();
            const QString text = entry.value(QLatin1String("value")).toString();
            const int number = text.toInt();
            if (name == QLatin1String("ai_model")) {
                m_aiModeList.append(text);
            } else if (name == QLatin1String("aiparam")) {
                if (instruct == QLatin1String("mindenoisingflux"))
                    m_fineModeDenoisingMin = number;
                else if (instruct == QLatin1String("maxdenoisingflux"))
                    m_fineModeDenoisingMax = number;
            }
        }
    }
    // A failed query gets here as well, so listeners find at least the default sampler when the
    // signal arrives.
    if (m_aiModeList.isEmpty())
        m_aiModeList.append(DefaultSampler);
    emit aiModeListChanged();
}

// ---- Reference pictures of image to video ---------------------------------------------

bool CAIGCController::checkImageSizeValid(const QString &filePath)
{
    const QImage image = loadPicture(filePath);
    if (image.isNull())
        return false;
    auto inRange = [](int side) { return side >= MinImageSide && side <= MaxImageSide; };
    return inRange(image.width()) && inRange(image.height());
}

bool CAIGCController::checkImageRatioVaild(const QString &filePath)
{
    const QImage image = loadPicture(filePath);
    if (image.isNull())
        return false;
    const double ratio = double(image.width()) / double(image.height());
    return ratio > MinRatio && ratio < MaxRatio;
}

void CAIGCController::imageCrop(const QString &filePath, QObject *receiver, QJSValue jsCallback)
{
    // The engine is only tested for, not used. Without one the callback gets an empty path, the
    // same answer as for a failed load or save.
    QJSEngine *engine = receiver ? qjsEngine(receiver) : nullptr;
    // Holding the callback by reference works because it is called before imageCrop returns.
    auto answer = [&jsCallback](const QString &path) {
        if (jsCallback.isCallable())
            jsCallback.call({QJSValue(path)});
    };
    if (!engine) {
        answer(QString());
        return;
    }
    const QImage image = loadPicture(filePath);
    if (image.isNull()) {
        answer(QString());
        return;
    }
    const int w = image.width();
    const int h = image.height();
    // The short side is kept and the long side becomes 2.5 times as long. 400 x 600 gives a 400 x
    // 1000 rectangle starting at y = -200, so the picture is padded; 400 x 2000 gives the same
    // size from y = 500, so it is cut. A square takes the second case and becomes wide.
    const QSize crop = w < h ? QSize(w, int(w * MaxRatio)) : QSize(int(h * MaxRatio), h);
    // Parts of the rectangle outside the picture come out as zero pixels.
    const QImage cropped = image.copy(QRect(QPoint((w - crop.width()) / 2, (h - crop.height()) / 2), crop));
    const QString folder = tempFolder();
    QDir().mkpath(folder);
    const QString path = folder + GetJsonUtil()->nameFromImage(cropped) + QStringLiteral(".jpg");
    // A copy that was not written must not be handed on as if it were there.
    answer(cropped.save(path) ? path : QString());
}
