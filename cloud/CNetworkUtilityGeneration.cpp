// AI image generation, generation templates and style lists, picture evaluation and
// same-style pictures.
#include "CNetworkUtility.h"

#include "CVDAppSetting.h"
#include "CloudEnvelope.h"
#include "CloudQuery.h"
#include "CloudSaveStep.h"
#include "ImageUtil.h"

#include <QDebug>
#include <QImage>
#include <QJsonDocument>
#include <QTimer>

namespace {
// The params entry with the path of the picture to upload. It feeds the multipart upload and comes
// back to receivers as pageThumbnailFilePath.
const QString ImageFileKey = QStringLiteral("imgfile");
// The only params entries that doAIGCImgGenerateImgByTurboFlux forwards as text fields. An option
// whose key is missing from this list does not reach the request, even if the caller sets it.
const QStringList TurboFluxKeys{QStringLiteral("prompt"),    QStringLiteral("style"),
                                QStringLiteral("denoising"), QStringLiteral("width"),
                                QStringLiteral("height"),    QStringLiteral("seed"),
                                QStringLiteral("optimization")};
// What the same-style generation always asks of the service.
constexpr int SameStyleSeed = -1;
// Sent as the style value inside aigcparams, not as a separate model field.
const QString SameStyleModel = QStringLiteral("FLUX");
const QString SameStyleHandleType = QStringLiteral("gcfluxtxt");

// Form fields carry text only, so each value goes through QVariant::toString: a width of 512
// becomes "512", while a nested map becomes an empty string. Keys are copied unchanged, including
// those that hold file paths.
QMap<QString, QString> textFields(const QVariantMap &params)
{
    QMap<QString, QString> fields;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        fields.insert(it.key(), it.value().toString());
    return fields;
}

// Used for log lines only; the requests built from the same maps are sent as form fields.
QString compactJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// A picture sent inline: base64, possibly behind a data-address head ending in ",".
QImage inlinePicture(const QString &text)
{
    // A comma is not a base64 character, so plain base64 gives -1 and is used whole. With
    // "data:image/png;base64,AAAA" the cut leaves "AAAA". Without the cut, the letters of the head
    // would be decoded as picture bytes, because fromBase64 skips characters it does not know
    // instead of failing.
    const int comma = text.indexOf(QLatin1Char(','));
    return decodeImageBounded(QByteArray::fromBase64((comma < 0 ? text : text.mid(comma + 1)).toLatin1()));
}

// strResultFile is present but empty on failure, so receivers can read the same key whatever the
// outcome.
QJsonObject failurePayload(const QString &message)
{
    return {{QStringLiteral("message"), message}, {QStringLiteral("strResultFile"), QString()}};
}
} // namespace

// ---- Inline-picture members ----------------------------------------------------------------

void CNetworkUtility::sendInlineGeneration(const QString &entry, const QString &token, const QVariantMap &params,
                                           const QMap<QString, QString> &fields, const QString &imageKey,
                                           bool readSeed, MapSignal signal)
{
    // The reply arrives after this method has returned, so the callback holds its own copies of
    // params, imageKey, readSeed and signal. The member pointer in signal lets several generation
    // methods share this code while each reports through the signal it chose.
    newItem()->postMultipart(
        withToken(entry, token), acceptJson(), fields, params.value(ImageFileKey).toString(),
        [this, params, imageKey, readSeed, signal](QNetworkReply::NetworkError error, const QByteArray &result) {
            // The answer starts as a copy of the request, so receivers get their own entries back
            // on failure as well as on success and can match the reply to what they asked for.
            // Entries inserted later replace request entries of the same name.
            QVariantMap answer = params;
            // This lambda holds answer by reference, so it must be called within the callback and
            // not be kept for later.
            auto fail = [&](int code, const QString &message) {
                answer.insert(QStringLiteral("message"), message);
                answer.insert(QStringLiteral("strResultFile"), QString());
                emit(this->*signal)(code, answer);
            };
            const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
            // A transport error wins over the body: even if the service sent a readable object
            // along with it, receivers get the general network text and not the service's message.
            if (error != QNetworkReply::NoError || !reply.isObject) {
                fail(CloudEnvelope::NetworkFailureCode, CloudEnvelope::networkErrorText());
                return;
            }
            // A refusal by the service keeps its own code, with the text found under "result" as
            // the message.
            if (reply.code != 0) {
                fail(reply.code, reply.object.value(QLatin1String("result")).toString());
                return;
            }
            const QJsonObject data = reply.object.value(QLatin1String("data")).toObject();
            const QImage picture = inlinePicture(data.value(imageKey).toString());
            // Code 0 with a picture that cannot be decoded is turned into a failure, so a receiver
            // that sees 0 can rely on resultImage not being null.
            if (picture.isNull()) {
                fail(CloudEnvelope::NetworkFailureCode, CloudEnvelope::networkErrorText());
                return;
            }
            // This is the path of the uploaded source picture, not of the generated one, which
            // travels in memory as resultImage.
            answer.insert(QStringLiteral("pageThumbnailFilePath"), params.value(ImageFileKey).toString());
            answer.insert(QStringLiteral("resultImage"), picture);
            // Without a returned seed, the seed from the request stays in the answer.
            // QJsonValue::toInt gives 0 for a value that does not fit an int, so 4294967295 would
            // be reported as 0.
            if (readSeed && data.contains(QLatin1String("seed")))
                answer.insert(QStringLiteral("seed"), data.value(QLatin1String("seed")).toInt());
            emit(this->*signal)(0, answer);
        },
        nullptr, LongTimeout);
}

// Reports through the same signal as doAIGCExtrasImgPro, so a receiver cannot tell the two apart
// by signal alone; they differ in the address they call.
void CNetworkUtility::doAIGCExtrasImg(const QString &token, const QVariantMap &params)
{
    sendInlineGeneration(m_config.aigcExtrasBaseUrl, token, params, textFields(params), QStringLiteral("image"),
                         false, &CNetworkUtility::replyAIGCImgGenerateImgByExtras);
}

void CNetworkUtility::doAIGCExtrasImgPro(const QString &token, const QVariantMap &params)
{
    sendInlineGeneration(m_config.aigcExtrasFaceUrl, token, params, textFields(params), QStringLiteral("image"),
                         false, &CNetworkUtility::replyAIGCImgGenerateImgByExtras);
}

// This service returns its picture under "resultimg", where the other inline generators use
// "image". With the wrong key the picture would be read as empty text.
void CNetworkUtility::doAIGCImgGenerateImgByPC(const QString &token, const QVariantMap &params)
{
    sendInlineGeneration(m_config.aigcImageToImagePcUrl, token, params, textFields(params),
                         QStringLiteral("resultimg"), false, &CNetworkUtility::replyAIGCImgGenerateImgByPC);
}

// The seed is read back here, so the answer carries the one the service reports in place of the
// one requested.
void CNetworkUtility::doAIGCImgGenerateImgByTurbo(const QString &token, const QVariantMap &params)
{
    sendInlineGeneration(m_config.aigcTurboUrl, token, params, textFields(params), QStringLiteral("image"), true,
                         &CNetworkUtility::replyAIGCImgGenerateImgByTurbo);
}

// The reduced request supplies the text fields, but the full params still go along: they provide
// the picture path for the upload and are echoed in the answer. An extra caller entry therefore
// returns to the receiver without having been sent as a field.
void CNetworkUtility::doAIGCImgGenerateImgByTurboFlux(const QString &token, const QVariantMap &params)
{
    QVariantMap request;
    // A key absent from params gives an empty string, so the field map holds all the listed keys;
    // a missing seed becomes an empty "seed" field.
    for (const QString &key : TurboFluxKeys)
        request.insert(key, params.value(key).toString());
    // Comparing this line with the next one shows which entries the key list dropped.
    qDebug().noquote() << QStringLiteral("---doAIGCImgGenerateImgByTurboFlux---") + compactJson(params);
    qDebug().noquote() << QStringLiteral("---doAIGCImgGenerateImgByTurboFlux---requestParams") + compactJson(request);
    sendInlineGeneration(m_config.aigcTurboFluxUrl, token, params, textFields(request), QStringLiteral("image"),
                         true, &CNetworkUtility::replyAIGCImgGenerateImgByTurboFlux);
}

// ---- Download members ----------------------------------------------------------------------

void CNetworkUtility::handleDownloadGeneration(QNetworkReply::NetworkError error, const QByteArray &result,
                                               ObjectSignal signal)
{
    // Second half of the generators whose service answers with an address instead of the picture
    // itself. The signal is held back until the picture is on disk, or is sent at the first step
    // that fails.
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (error != QNetworkReply::NoError || !reply.isObject) {
        emit(this->*signal)(CloudEnvelope::NetworkFailureCode, failurePayload(CloudEnvelope::networkErrorText()));
        return;
    }
    if (reply.code != 0) {
        emit(this->*signal)(reply.code, failurePayload(reply.object.value(QLatin1String("result")).toString()));
        return;
    }
    // A missing or mistyped data entry becomes an empty object, and its url an empty string, which
    // downloadResult is left to judge.
    const QJsonObject data = reply.object.value(QLatin1String("data")).toObject();
    // The closing slash is required, because downloadResult joins folder and file name without
    // adding a separator.
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/");
    downloadResult(data.value(QLatin1String("url")).toString(), folder, [this, data, signal](const QString &saved) {
        if (saved.isEmpty()) {
            emit(this->*signal)(CloudEnvelope::NetworkFailureCode, failurePayload(CloudEnvelope::DownloadErrorText));
            return;
        }
        // The service's data is kept whole and the local path added to it, so receivers still see
        // the original url and any other fields.
        QJsonObject answer = data;
        answer.insert(QStringLiteral("strResultFile"), saved);
        emit(this->*signal)(0, answer);
    });
}

// Uploads a picture with the text fields, then goes through the download route, so the answer
// holds a file path and not an image in memory as with the inline generators.
void CNetworkUtility::doAIGCImgGenerateImg(const QString &token, const QVariantMap &params)
{
    newItem()->postMultipart(
        withToken(m_config.aigcImageToImageUrl, token), acceptJson(), textFields(params),
        params.value(ImageFileKey).toString(),
        [this](QNetworkReply::NetworkError error, const QByteArray &result) {
            handleDownloadGeneration(error, result, &CNetworkUtility::replyAIGCImgGenerateImg);
        },
        nullptr, LongTimeout);
}

// There is no picture to upload here, so params goes to postJson as a map and skips textFields and
// its conversion to strings.
void CNetworkUtility::doAIGCTxtGenerateImg(const QString &token, const QVariantMap &params)
{
    postJson(withToken(m_config.aigcTextToImageUrl, token), params, LongTimeout,
             [this](QNetworkReply::NetworkError error, const QByteArray &result) {
                 handleDownloadGeneration(error, result, &CNetworkUtility::replyAIGCTxtGenerateImg);
             });
}

// ---- Templates and style lists -------------------------------------------------------------

void CNetworkUtility::doGetAIGCRandom(const QString &token)
{
    newItem()->sendRequest(
        false, withToken(m_config.aigcRandomUrl, token), acceptJson(), QStringLiteral("application/json"), QString(),
        [this](QNetworkReply::NetworkError error, const QByteArray &result) { onReplyAIGCRandom(error, result); },
        nullptr, StandardTimeout);
}

// The transport error is left unnamed because the body alone decides: a reply that parses as an
// object is used, and anything else is reported as a network failure.
void CNetworkUtility::onReplyAIGCRandom(QNetworkReply::NetworkError, const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject) {
        emit replyAIGCRandom(CloudEnvelope::NetworkFailureCode, QJsonObject());
        return;
    }
    if (reply.code != 0) {
        emit replyAIGCRandom(reply.code,
                             {{QStringLiteral("message"), reply.object.value(QLatin1String("result")).toString()}});
        return;
    }
    emit replyAIGCRandom(0, reply.object.value(QLatin1String("data")).toObject());
}

void CNetworkUtility::doGetAIGCStyleList(const QString &token, const QString &modelGroup)
{
    QString url = m_config.aigcStyleListUrl;
    // An empty group adds no query item at all, so the request asks for the list without a group
    // filter.
    if (!modelGroup.isEmpty())
        url = CloudQuery::withItem(url, QStringLiteral("modelgroup"), modelGroup);
    // The group is carried into the reply handler so that answers to overlapping requests for
    // different groups can be told apart.
    newItem()->sendRequest(
        false, withToken(url, token), acceptJson(), QStringLiteral("application/json"), QString(),
        [this, modelGroup](QNetworkReply::NetworkError error, const QByteArray &result) {
            onReplyAIGCStyleList(error, result, modelGroup);
        },
        nullptr, StandardTimeout);
}

void CNetworkUtility::onReplyAIGCStyleList(QNetworkReply::NetworkError, const QByteArray &result,
                                           const QString &modelGroup)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject) {
        emit replyAIGCStyleList(CloudEnvelope::NetworkFailureCode,
                                {{QStringLiteral("message"), CloudEnvelope::networkErrorText()}}, QJsonArray());
        return;
    }
    // Refusal and success share one emit at the end. On a refusal groups stays empty and answer
    // holds only the message and the group.
    QJsonObject answer;
    QJsonArray groups;
    if (reply.code != 0) {
        answer.insert(QStringLiteral("message"), reply.object.value(QLatin1String("result")).toString());
    } else {
        answer = reply.object.value(QLatin1String("data")).toObject();
        // The list is handed over twice: as the separate array argument and still inside answer
        // under "list".
        groups = answer.value(QLatin1String("list")).toArray();
    }
    // This must follow the branch above, since assigning data to answer would discard a group
    // inserted earlier.
    answer.insert(QStringLiteral("modelGroup"), modelGroup);
    emit replyAIGCStyleList(reply.code, answer, groups);
}

// ---- Picture evaluation and same-style pictures --------------------------------------------

void CNetworkUtility::doPicEvaluate(const QString &token, const QVariantMap &params)
{
    // The picture path comes from the "file" entry here, not from "imgfile" as in the generation
    // calls.
    newItem()->postMultipart(
        withToken(m_config.picEvaluateUrl, token), acceptJson(), textFields(params),
        params.value(QStringLiteral("file")).toString(),
        [this, params](QNetworkReply::NetworkError error, const QByteArray &result) {
            const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
            // On failure receivers get their whole request back plus a message; on success this
            // copy is replaced further down.
            QVariantMap answer = params;
            if (error != QNetworkReply::NoError || !reply.isObject) {
                answer.insert(QStringLiteral("message"), CloudEnvelope::networkErrorText());
                emit replyPicEvaluate(CloudEnvelope::NetworkFailureCode, answer);
                return;
            }
            if (reply.code != 0) {
                answer.insert(QStringLiteral("message"), reply.object.value(QLatin1String("result")).toString());
                emit replyPicEvaluate(reply.code, answer);
                return;
            }
            // The complete reply object replaces the request copy, so the evaluation stays nested
            // as the service sent it. Request entries are lost at this point unless they are put
            // back below.
            answer = reply.object.toVariantMap();
            // These identify the evaluated picture to the receiver. They are inserted after the
            // reply, so the caller's values win over reply entries of the same name.
            for (const char *key : {"eid", "file", "picUuid"})
                answer.insert(QLatin1String(key), params.value(QLatin1String(key)).toString());
            // Sizes are restored as integers; one missing from params is reported as 0.
            for (const char *key : {"width", "height"})
                answer.insert(QLatin1String(key), params.value(QLatin1String(key)).toInt());
            emit replyPicEvaluate(0, answer);
        },
        nullptr, LongTimeout);
}

// Passes on the entire reply object, where the generation handlers pass only its data part, so
// receivers must look inside "data" themselves. Nothing from the request is echoed.
void CNetworkUtility::handleSameStyleReply(QNetworkReply::NetworkError error, const QByteArray &result,
                                           MapSignal signal)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (error != QNetworkReply::NoError || !reply.isObject) {
        emit(this->*signal)(CloudEnvelope::NetworkFailureCode,
                            {{QStringLiteral("message"), CloudEnvelope::networkErrorText()}});
        return;
    }
    if (reply.code != 0) {
        emit(this->*signal)(reply.code,
                            {{QStringLiteral("message"), reply.object.value(QLatin1String("result")).toString()}});
        return;
    }
    emit(this->*signal)(0, reply.object.toVariantMap());
}

// This only submits the job and forwards the reply. Results are asked for in a separate call to
// doQuerySameStylePicturesResult, which needs a gcid.
void CNetworkUtility::doGenerateSameStylePictures(const QString &token, const QString &prompt, int width,
                                                  int height, int count)
{
    // Single settings are wrapped in an object with a "value" entry, while size holds its two
    // numbers directly. For prompt "cat" at 768 by 1024 this gives "prompt":{"value":"cat"} and
    // "size":{"height":1024,"width":768}.
    const QVariantMap aigcParams{
        {QStringLiteral("prompt"), QVariantMap{{QStringLiteral("value"), prompt}}},
        {QStringLiteral("seed"), QVariantMap{{QStringLiteral("value"), SameStyleSeed}}},
        {QStringLiteral("size"), QVariantMap{{QStringLiteral("height"), height}, {QStringLiteral("width"), width}}},
        {QStringLiteral("style"), QVariantMap{{QStringLiteral("value"), SameStyleModel}}}};
    // The picture count sits beside aigcparams, not inside it, and is passed on as given.
    const QVariantMap body{{QStringLiteral("aigcparams"), aigcParams},
                           {QStringLiteral("gcnum"), count},
                           {QStringLiteral("handletype"), SameStyleHandleType}};
    postJson(withToken(m_config.sameStyleGenerateUrl, token), body, StandardTimeout,
             [this](QNetworkReply::NetworkError error, const QByteArray &result) {
                 handleSameStyleReply(error, result, &CNetworkUtility::replyGenerateSameStylePictures);
             });
}

void CNetworkUtility::doQuerySameStylePicturesResult(const QString &token, const QString &gcid)
{
    const QString url =
        CloudQuery::withItem(withToken(m_config.sameStyleQueryUrl, token), QStringLiteral("gcid"), gcid);
    newItem()->sendRequest(
        false, url, acceptJson(), QStringLiteral("application/json"), QString(),
        [this](QNetworkReply::NetworkError error, const QByteArray &result) {
            handleSameStyleReply(error, result, &CNetworkUtility::replyQuerySameStylePicturesResult);
        },
        nullptr, StandardTimeout);
}

void CNetworkUtility::doSameStylePictureDownload(const QString &eid, const QString &picUuid, const QString &picUrl,
                                                 const QString &savePath)
{
    // The strings are captured by value because the reply comes later. Echoing all of them lets a
    // receiver match parallel downloads to their pictures.
    auto answer = [this, eid, picUuid, picUrl, savePath](int code) {
        emit replySameStylePictureDownload(code, eid, picUuid, picUrl, savePath);
    };
    if (!CloudQuery::isWebAddress(picUrl)) {
        // The zero timer delays the signal until control is back in the event loop, so a caller
        // never receives it while still inside this call. With this as context, the call is
        // dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [answer] { answer(CloudEnvelope::NetworkFailureCode); });
        return;
    }
    // The caller has already chosen the full target path, so this does not use downloadResult,
    // which makes up its own file name.
    newItem()->sendRequest(
        false, picUrl, acceptJson(), QStringLiteral("application/json"), QString(),
        [answer, savePath](QNetworkReply::NetworkError error, const QByteArray &result) {
            // Written whole or not at all: a failed write leaves no half picture behind.
            const bool saved = error == QNetworkReply::NoError && CloudSaveStep::saveReplacing(savePath, result);
            // The save is skipped after a transport error, so a file already at savePath is then
            // left untouched. The signal carries savePath on failure too, so receivers must go by
            // the code and not by the path.
            answer(saved ? 0 : CloudEnvelope::NetworkFailureCode);
        },
        nullptr, StandardTimeout);
}
