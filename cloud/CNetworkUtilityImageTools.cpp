// Cloud AI image tools: face retouch, magic pen, face segmentation, style transfer,
// matting, sky segmentation and super resolution.
#include "CNetworkUtility.h"

#include "CVDAppSetting.h"
#include "CloudEnvelope.h"
#include "CloudQuery.h"
#include "CloudSaveStep.h"
#include "ImageUtil.h"
#include "QImageEx.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QTimer>

namespace {
// Text the service may put in front of the result address. Used for face segmentation and also for
// the replies handled by handleSaveFolderReply.
const QString SegmentMarker = QStringLiteral("segment_image_url:");
const QString StyledMarker = QStringLiteral("styled_image_url:");
const QString Base64Head = QStringLiteral("base64,");
// Used as a file name; the milliseconds at the end keep apart results written within the same
// second.
const QString MagicPenStamp = QStringLiteral("yyyyMMddhhmmsszzz");

// Returns what follows the first marker, or the whole text if there is none, so a bare address
// passes through unchanged. For "segment_image_url:abc" the marker is found at 0 and is 18
// characters long, which leaves "abc".
QString afterMarker(const QString &text, const QString &marker)
{
    const int at = text.indexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

// Both keys are present in either case: failures have an empty strResultFile, and a successful
// retouch has an empty message.
QJsonObject retouchPayload(const QString &message, const QString &resultFile = QString())
{
    return {{QStringLiteral("message"), message}, {QStringLiteral("strResultFile"), resultFile}};
}
} // namespace

// Fetches a result and hands done the full path of the saved file, or an empty string for any
// failure, so callers need to test only for emptiness. The folder must end in a separator, because
// the file name is appended directly.
void CNetworkUtility::downloadResult(const QString &url, const QString &folder, ResultDone done)
{
    // Only web addresses are fetched; anything else fails like a broken transfer.
    if (!CloudQuery::isWebAddress(url)) {
        // Calling done through a zero timer keeps the promise that it never runs before this
        // method has returned, just as with a real transfer.
        QTimer::singleShot(0, this, [done] { done(QString()); });
        return;
    }
    newItem()->sendRequest(
        false, url, acceptJson(), QStringLiteral("application/json"), QString(),
        [url, folder, done](QNetworkReply::NetworkError error, const QByteArray &body) {
            // The body that comes with a failed transfer may be an error page, so it is not
            // written to disk.
            if (error != QNetworkReply::NoError) {
                done(QString());
                return;
            }
            // The digest and the checked suffix keep the name inside the folder.
            const QString path = folder
                                 + QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex())
                                 + CloudSaveStep::suffixOfUrl(url);
            // The name is made from the content, 32 hex digits plus the suffix, so the same
            // picture fetched twice into one folder gets the same path. The path is handed out
            // only once the save has succeeded.
            done(CloudSaveStep::saveContentNamed(path, body) ? path : QString());
        },
        nullptr, StandardTimeout);
}

// ---- Face retouch ----------------------------------------------------------------------

void CNetworkUtility::sendRetouch(const QString &tool, const QString &entry, const QString &token,
                                  const QMap<QString, QString> &fields, const QString &imgFile)
{
    // Common path of the five retouch tools. All of them answer through replyRetouchSkin, and tool
    // appears only in the log, so a receiver cannot learn from the signal which tool ran.
    newItem()->postMultipart(
        withToken(entry, token), CHttpItem::Headers(), fields, imgFile,
        [this, tool, imgFile](QNetworkReply::NetworkError error, const QByteArray &result) {
            // Logged before the body is parsed, so a reply that is not valid JSON can still be
            // seen.
            qDebug().noquote() << tool + QStringLiteral(" error=") + CloudEnvelope::errorName(error) + QStringLiteral(" , result=")
                                      + QString::fromUtf8(result);
            const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
            if (error != QNetworkReply::NoError || !reply.isObject) {
                emit replyRetouchSkin(CloudEnvelope::NetworkFailureCode,
                                      retouchPayload(CloudEnvelope::networkErrorText()));
                return;
            }
            // The service's own code and text reach the receiver unchanged, unlike a transport
            // failure, which gets the general network text.
            if (reply.code != 0) {
                emit replyRetouchSkin(reply.code,
                                      retouchPayload(reply.object.value(QLatin1String("result")).toString()));
                return;
            }
            // If data or url is missing, the chained lookups give an empty string instead of
            // failing, and downloadResult decides what to do with it.
            const QString url =
                reply.object.value(QLatin1String("data")).toObject().value(QLatin1String("url")).toString();
            qDebug().noquote() << tool + QStringLiteral(" url=") + url;
            // The result is stored beside the source picture. QFileInfo::path leaves off the
            // closing slash, so "C:/pics/a.jpg" gives "C:/pics" and the slash is added; a bare
            // file name gives "./".
            downloadResult(url, QFileInfo(imgFile).path() + QLatin1Char('/'), [this](const QString &saved) {
                // A code of 0 from the service is not yet success for the receiver: the second
                // transfer can still fail and then reports the download error.
                if (saved.isEmpty())
                    emit replyRetouchSkin(CloudEnvelope::NetworkFailureCode, retouchPayload(CloudEnvelope::DownloadErrorText));
                else
                    emit replyRetouchSkin(0, retouchPayload(QString(), saved));
            });
        },
        nullptr, StandardTimeout);
}

// The three strengths are sent as decimal text and are not limited here, so keeping them in range
// is up to the caller.
void CNetworkUtility::doFaceBeauty(const QString &token, const QString &imgFile, int sharp, int smooth, int white)
{
    sendRetouch(QStringLiteral("doFaceBeauty"), m_config.faceBeautyUrl, token,
                {{QStringLiteral("sharp"), QString::number(sharp)},
                 {QStringLiteral("smooth"), QString::number(smooth)},
                 {QStringLiteral("white"), QString::number(white)}},
                imgFile);
}

// The field names are written in lower case without separators, as in the other retouch tools;
// they are part of the request and must not be restyled to match the parameter names.
void CNetworkUtility::doFaceMakeup(const QString &token, const QString &imgFile, int resourceType, int strength,
                                   int makeupType)
{
    sendRetouch(QStringLiteral("doFaceMakeup"), m_config.faceMakeupUrl, token,
                {{QStringLiteral("resourcetype"), QString::number(resourceType)},
                 {QStringLiteral("strength"), QString::number(strength)},
                 {QStringLiteral("makeuptype"), QString::number(makeupType)}},
                imgFile);
}

void CNetworkUtility::doFaceTidyup(const QString &token, const QString &imgFile, const QVariantList &param)
{
    // The form has room for text only, so the whole list is packed into one field as a compact
    // JSON array. An empty list is sent as "[]".
    const QByteArray list = QJsonDocument(QJsonArray::fromVariantList(param)).toJson(QJsonDocument::Compact);
    sendRetouch(QStringLiteral("doFaceTidyup"), m_config.faceTidyupUrl, token,
                {{QStringLiteral("param"), QString::fromUtf8(list)}}, imgFile);
}

void CNetworkUtility::doLiquifyFace(const QString &token, const QString &imgFile, int slimDegree)
{
    sendRetouch(QStringLiteral("doLiquifyFace"), m_config.liquifyFaceUrl, token,
                {{QStringLiteral("slimdegree"), QString::number(slimDegree)}}, imgFile);
}

void CNetworkUtility::doRetouchSkin(const QString &token, const QString &imgFile, int retouchDegree,
                                    int whiteningDegree)
{
    sendRetouch(QStringLiteral("doRetouchSkin"), m_config.retouchSkinUrl, token,
                {{QStringLiteral("retouchdegree"), QString::number(retouchDegree)},
                 {QStringLiteral("whiteningdegree"), QString::number(whiteningDegree)}},
                imgFile);
}

// ---- Magic pen -------------------------------------------------------------------------

void CNetworkUtility::doAIMagicPenEffect(const QString &token, const QVariantMap &params)
{
    // Two files go up: the picture and the mask. The mask path is also kept for the answer.
    const QString maskPath = params.value(QStringLiteral("maskfile")).toString();
    const QString imagePath = params.value(QStringLiteral("file")).toString();
    // All entries become text fields, including the two paths, which are therefore present both as
    // text and as uploaded files.
    QMap<QString, QString> fields;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        fields.insert(it.key(), it.value().toString());
    // The picture path comes before the mask path. Both are strings, so swapping them would still
    // compile but would send the mask as the picture.
    newItem()->postAIMagicPenFilling(
        withToken(m_config.magicPenUrl, token), acceptJson(), fields, imagePath, maskPath,
        [this, maskPath](QNetworkReply::NetworkError error, const QByteArray &result) {
            qDebug().noquote() << QStringLiteral("==================CNetworkUtility::doAIMagicPenEffect errorType:")
                                      + CloudEnvelope::errorName(error);
            const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
            // Failures on this route carry an empty strResultFile and no maskFileUrl; that entry
            // is added only on the path that ends with code 0.
            if (error != QNetworkReply::NoError || !reply.isObject) {
                emit replyAIMagicPenFilling(CloudEnvelope::NetworkFailureCode,
                                            retouchPayload(CloudEnvelope::networkErrorText()));
                return;
            }
            qDebug().noquote() << QStringLiteral("==================CNetworkUtility::doAIMagicPenEffect nCode:")
                                      + QString::number(reply.code);
            if (reply.code != 0) {
                emit replyAIMagicPenFilling(reply.code,
                                            retouchPayload(reply.object.value(QLatin1String("result")).toString()));
                return;
            }
            // The answer is built on the service's data, so a "resultimg" text stays in it
            // alongside the path of the saved file.
            QJsonObject payload = reply.object.value(QLatin1String("data")).toObject();
            // Stays empty unless the picture is present, decoded and written. The signal still
            // carries 0 in those cases, so receivers must check strResultFile before they open it.
            QString resultPath;
            if (payload.contains(QLatin1String("resultimg"))) {
                const QString text = payload.value(QLatin1String("resultimg")).toString();
                // Cuts behind "base64," if it is there. In "data:image/png;base64,AAAA" it is
                // found at 15 and is 7 long, so the text from position 22, "AAAA", is decoded.
                // Without a head the whole text is taken as base64.
                const int head = text.indexOf(Base64Head);
                const QByteArray bytes =
                    QByteArray::fromBase64((head < 0 ? text : text.mid(head + Base64Head.size())).toLatin1());
                const QImage image = decodeImageBounded(bytes);
                if (!image.isNull()) {
                    // The stamp is appended directly, so the cache path has to end in a separator.
                    const QString path = CVDAppSetting::GetInstance()->getTempCachePath(false)
                                         + QDateTime::currentDateTime().toString(MagicPenStamp)
                                         + QStringLiteral(".png");
                    // The path is published only after a successful write, so a path that is not
                    // empty names a file that was written.
                    if (QImageEx(image).save(path, nullptr, -1, false))
                        resultPath = path;
                    else
                        qDebug().noquote() << QStringLiteral("magic pen result not written, decoded bytes:")
                                           << bytes.size();
                }
            }
            // Inserted after data was copied, so the local path replaces an entry of the same name
            // sent by the service.
            payload.insert(QStringLiteral("strResultFile"), resultPath);
            // Despite the key, this is the caller's own maskfile value handed back, not an address
            // from the service.
            payload.insert(QStringLiteral("maskFileUrl"), maskPath);
            emit replyAIMagicPenFilling(0, payload);
        },
        nullptr, LongTimeout);
}

// ---- Face segmentation and style transfer ----------------------------------------------

void CNetworkUtility::handleMarkedReply(QNetworkReply::NetworkError error, const QByteArray &result,
                                        const QString &marker, const QString &imagePath, const QString &saveFolder,
                                        void (CNetworkUtility::*signal)(int, const QString &, const QString &))
{
    // Shared by face segmentation and style transfer, whose services return data as a plain string
    // and not as an object. The signals have no room for a message, so a failure is told by its
    // code and an empty result path.
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (error != QNetworkReply::NoError || !reply.isObject) {
        emit(this->*signal)(CloudEnvelope::NetworkFailureCode, imagePath, QString());
        return;
    }
    if (reply.code != 0) {
        emit(this->*signal)(reply.code, imagePath, QString());
        return;
    }
    // If data is not a string, toString gives an empty one, and the outcome is left to
    // downloadResult.
    const QString url = afterMarker(reply.object.value(QLatin1String("data")).toString(), marker);
    // imagePath is handed back in every outcome so that receivers can match the answer to the
    // picture they sent.
    downloadResult(url, saveFolder, [this, signal, imagePath](const QString &saved) {
        emit(this->*signal)(saved.isEmpty() ? CloudEnvelope::NetworkFailureCode : 0, imagePath, saved);
    });
}

void CNetworkUtility::doFaceSeparate(const QString &token, const QString &imagePath, int width, int height,
                                     int size, const QString &saveDir)
{
    // Negative sizes are raised to 0 before the conversion to unsigned; without qMax, a width of
    // -1 would be sent as 4294967295.
    newItem()->postFaceSeparate(
        withToken(m_config.faceSegmentUrl, token), CHttpItem::Headers(), imagePath, quint32(qMax(0, width)),
        quint32(qMax(0, height)), quint32(qMax(0, size)),
        [this, imagePath, saveDir](QNetworkReply::NetworkError error, const QByteArray &result) {
            handleMarkedReply(error, result, SegmentMarker, imagePath, saveDir, &CNetworkUtility::faceSeparate);
        },
        nullptr, FaceSegmentTimeout);
}

void CNetworkUtility::doStylizeImage(const QString &token, const StyleTransferParams &params)
{
    // The callback keeps a full copy of params, because the source path and the save folder are
    // needed once the reply arrives.
    newItem()->postStylize(
        withToken(m_config.faceStylizeUrl, token), CHttpItem::Headers(), params,
        [this, params](QNetworkReply::NetworkError error, const QByteArray &result) {
            qDebug().noquote() << QStringLiteral("doStylizeImage error=") + CloudEnvelope::errorName(error)
                                      + QStringLiteral(" , result=") + QString::fromUtf8(result);
            handleMarkedReply(error, result, StyledMarker, params.imagePath, params.saveFolder,
                              &CNetworkUtility::stylizeImage);
        },
        nullptr, StylizeTimeout);
}

// ---- Matting, sky segmentation and super resolution ------------------------------------

void CNetworkUtility::handleSaveFolderReply(QNetworkReply::NetworkError error, const QByteArray &result,
                                            const QString &imagePath, const QString &saveFolder,
                                            ObjectSignal signal)
{
    // Serves as the failure payload and as the base of the success payload. A failure has no
    // strResultFile entry at all, unlike the retouch replies, where the entry is present but
    // empty.
    const QJsonObject failed{{QStringLiteral("strFilePath"), imagePath}};
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (error != QNetworkReply::NoError || !reply.isObject) {
        emit(this->*signal)(CloudEnvelope::NetworkFailureCode, failed);
        return;
    }
    if (reply.code != 0) {
        emit(this->*signal)(reply.code, failed);
        return;
    }
    // Here the address sits in data.url, with or without the marker in front; afterMarker accepts
    // both forms.
    const QString url = afterMarker(
        reply.object.value(QLatin1String("data")).toObject().value(QLatin1String("url")).toString(), SegmentMarker);
    // failed is captured by value, since this handler has returned by the time the download ends.
    downloadResult(url, saveFolder, [this, signal, failed](const QString &saved) {
        if (saved.isEmpty()) {
            emit(this->*signal)(CloudEnvelope::NetworkFailureCode, failed);
            return;
        }
        QJsonObject payload = failed;
        payload.insert(QStringLiteral("strResultFile"), saved);
        emit(this->*signal)(0, payload);
    });
}

// Used by the tools that need nothing but the picture itself. The saveFolder goes through
// handleSaveFolderReply to downloadResult unchanged, so it must already end in a separator.
void CNetworkUtility::sendTypeFileTool(const QString &entry, const QString &token, const QString &imagePath,
                                       const QString &saveFolder, ObjectSignal signal)
{
    newItem()->postTypeFile(
        withToken(entry, token), CHttpItem::Headers(), imagePath,
        [this, imagePath, saveFolder, signal](QNetworkReply::NetworkError error, const QByteArray &result) {
            handleSaveFolderReply(error, result, imagePath, saveFolder, signal);
        },
        nullptr, StandardTimeout);
}

// Width and height are the caller's; the service does not ask for them.
void CNetworkUtility::doOnlineCutout(const QString &token, const QString &imagePath, int, int,
                                     const QString &saveFolder)
{
    sendTypeFileTool(m_config.imageMattingUrl, token, imagePath, saveFolder, &CNetworkUtility::onlineCutout);
}

// Takes the same route as doOnlineCutout and differs in address and signal; the two unnamed
// integers are likewise not sent.
void CNetworkUtility::doSplitTheSky(const QString &token, const QString &imagePath, int, int,
                                    const QString &saveFolder)
{
    sendTypeFileTool(m_config.segmentSkyUrl, token, imagePath, saveFolder, &CNetworkUtility::onSplitTheSky);
}

void CNetworkUtility::doOnlineSuperPoints(const QString &token, const QString &imagePath, const QString &mode,
                                          int upscaleFactor, const QString &saveFolder)
{
    // Has its own post call because mode and factor go along with the picture, but the reply is
    // handled as for matting. The mode is passed on unchecked, while a negative factor becomes 0
    // before the unsigned conversion.
    newItem()->postSuperResolution(
        withToken(m_config.superResolutionUrl, token), CHttpItem::Headers(), imagePath, mode,
        quint32(qMax(0, upscaleFactor)),
        [this, imagePath, saveFolder](QNetworkReply::NetworkError error, const QByteArray &result) {
            handleSaveFolderReply(error, result, imagePath, saveFolder, &CNetworkUtility::onlineSuperPoints);
        },
        nullptr, StandardTimeout);
}
