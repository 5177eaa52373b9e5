// The online image jobs: a JSON job description read per type into one cloud request.
#include "CMainController.h"

#include "CNetworkUtility.h"
#include "StyleTransferParams.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// "saveDir" as given, even empty; otherwise the source picture's folder.
QString resultFolder(const QJsonObject &job, const QString &source)
{
    // An empty "saveDir" counts as an answer, which is why the key's presence is tested and not
    // its value.
    const QString key = QStringLiteral("saveDir");
    if (job.contains(key))
        return job.value(key).toString();
    // The folder ends in a slash: for /pics/a.png the result is "/pics/".
    return QFileInfo(source).absolutePath() + QLatin1Char('/');
}

} // namespace

// Reads the job's fields and starts the one matching request. An unknown type or text that is not
// JSON ends it silently, with no request made.
void CMainController::doOnlineImageProcess(int type, const QString &token, const QString &job)
{
    // Keeps the cast to OnlineJob below within the range from the first to the last job type.
    if (type < FaceSegmentationJob || type > SkySegmentationJob)
        return;
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(job.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError)
        return;

    // A missing key or one of the wrong kind gives an empty text or 0, so an incomplete job still
    // goes out with those values.
    auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    auto number = [&o](const char *key) { return o.value(QLatin1String(key)).toInt(); };
    const QString image = text("image");
    switch (static_cast<OnlineJob>(type)) {
    case FaceSegmentationJob:
        m_client->doFaceSeparate(token, image, number("width"), number("height"), number("size"),
                                 resultFolder(o, image));
        break;
    case StyleTransferJob: {
        StyleTransferParams params;
        params.imagePath = image;
        params.width = number("width");
        params.height = number("height");
        params.styleChannels = number("style_channels");
        params.styleImagePath = text("style_image");
        params.styleImageWidth = number("style_image_width");
        params.styleImageHeight = number("style_image_height");
        // Read as doubles; number() would turn a fraction such as 0.5 into 0.
        params.styleRatio = o.value(QLatin1String("style_ratio")).toDouble();
        params.colorRatio = o.value(QLatin1String("color_ratio")).toDouble();
        params.styledType = text("image_styled_type");
        params.saveFolder = resultFolder(o, image);
        m_client->doStylizeImage(token, params);
        break;
    }
    case MattingJob:
        m_client->doOnlineCutout(token, image, number("width"), number("height"), resultFolder(o, image));
        break;
    case SuperResolutionJob: {
        // This job names its picture in "name" and not in "image", so the result folder is derived
        // from that.
        const QString name = text("name");
        m_client->doOnlineSuperPoints(token, name, text("mode"), number("times"), resultFolder(o, name));
        break;
    }
    case SkySegmentationJob:
        m_client->doSplitTheSky(token, image, number("width"), number("height"), resultFolder(o, image));
        break;
    }
}
