/*
 * Supplies what tests of the single cloud endpoints share: a private home folder, a URL table
 * aimed at the fake service, a picture to upload, and readers for the requests the fake received.
 * A PrivateHome has to be constructed before the CloudFixture, because the fixture's constructor
 * already creates the settings. endpointUrls extends the fixture's own table, and partNames and
 * partNamed both read a request through FakeCloudService::splitMultipart.
 */
#pragma once

#include "CloudTestSupport.h"
#include "FakeCloudEndpointRoutes.h"

#include <QCryptographicHash>
#include <QImage>

// A home folder of this test process's own, so that the settings' data and cache folders
// are not shared with other tests running at the same time. Set before the settings exist.
struct PrivateHome {
    // The folder is deleted with this object while HOME keeps naming it, so a PrivateHome has to
    // outlive whatever still uses the settings.
    QTemporaryDir dir;
    PrivateHome() { qputenv("HOME", dir.path().toLocal8Bit()); }
};

// Every entry of the image-tool, generation, evaluation, material and local-model
// requests, on the fake.
inline NetworkUrlConfig endpointUrls(const CloudFixture &fx)
{
    // The addresses hold the port of this fixture's fake, so a table is no use with another
    // fixture.
    NetworkUrlConfig c = fx.urls();
    c.faceBeautyUrl = fx.url("/api/v2/tool/facebeauty");
    c.faceMakeupUrl = fx.url("/api/v2/tool/facemakeup");
    c.faceTidyupUrl = fx.url("/api/v2/tool/facetidyup");
    c.liquifyFaceUrl = fx.url("/api/v2/tool/liquifyface");
    c.retouchSkinUrl = fx.url("/api/v2/tool/retouchskin");
    // The same path as aigcImageToImagePcUrl, so a request count on this route cannot tell the two
    // apart.
    c.magicPenUrl = fx.url("/api/v3/tool/aigc/sd/imggetimgpc");
    c.faceSegmentUrl = fx.url("/api/v1/facealignment/segment");
    c.faceStylizeUrl = fx.url("/api/v1/facealignment/stylize");
    c.imageMattingUrl = fx.url("/api/v2/tool/imageMatting");
    c.segmentSkyUrl = fx.url("/api/v2/tool/segmentSky");
    c.superResolutionUrl = fx.url("/api/v2/tool/superResolution");
    c.aigcExtrasBaseUrl = fx.url("/api/v3/tool/aigc/sd/extrasbase");
    c.aigcExtrasFaceUrl = fx.url("/api/v3/tool/aigc/sd/extrasface");
    c.aigcImageToImagePcUrl = fx.url("/api/v3/tool/aigc/sd/imggetimgpc");
    c.aigcTurboUrl = fx.url("/api/v3/tool/aigc/sd/imggetimgbyturbo");
    c.aigcTurboFluxUrl = fx.url("/api/v3/tool/aigc/sd/imggetimgbyturboflux");
    c.aigcImageToImageUrl = fx.url("/api/v2/tool/ai/imggetimg");
    c.aigcTextToImageUrl = fx.url("/api/v2/tool/ai/textgetimg");
    c.aigcRandomUrl = fx.url("/api/v2/tool/ai/template/random");
    c.aigcStyleListUrl = fx.url("/api/v2/tool/ai/style/queryall");
    c.picEvaluateUrl = fx.url("/baidu/api/v3/image/getimagecomment");
    c.sameStyleGenerateUrl = fx.url("/api/v4/tool/aigc/sd/gc");
    c.sameStyleQueryUrl = fx.url("/api/v4/tool/aigc/sd/getbygcid");
    c.materialClassListUrl = fx.url("/api/v2/material/getclasslist");
    c.materialCatagoryListUrl = fx.url("/api/v2/material/getcatagorylist");
    c.materialListUrl = fx.url("/api/v2/material/getmateriallist");
    c.canvasInfoUrl = fx.url("/api/v1/canvas/info");
    c.userFavoriteListUrl = fx.url("/api/v1/userFavorite/list");
    c.checkFileUrl = fx.url("/api/v4/album/photo/checkfile");
    c.promptTranslationUrl = fx.url("/api/v4/album/photo/prompttranslation");
    c.localModelLinkUrl = fx.url("/api/v4/tool/localmodel/link");
    return c;
}

// A small picture file to upload.
inline QString writePicture(const QString &path)
{
    // The format is named in the save call, so the bytes are PNG whatever suffix the path has.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(path, "PNG");
    return path;
}

// Gives 32 lower-case hex digits, also for empty input.
inline QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The names of a multipart request's parts, in order, and the part of one name.
inline QStringList partNames(const FakeRequest &request)
{
    QStringList names;
    for (const FakePart &part : FakeCloudService::splitMultipart(request)) {
        for (const QByteArray &line : part.headerLines) {
            const int at = line.indexOf("name=\"");
            // The 6 is the length of name=" and skips to the value: for name="file" at 0 the
            // closing quote is at 10, and 10 - 0 - 6 takes four characters.
            if (line.startsWith("Content-Disposition") && at >= 0)
                names << QString::fromUtf8(line.mid(at + 6, line.indexOf('"', at + 6) - at - 6));
        }
        // A part without headers is listed under an empty name, so that it still shows in the
        // order and number of parts.
        if (part.headerLines.isEmpty() || part.headerLines == QList<QByteArray>{QByteArray()})
            names << QString();
    }
    return names;
}

// Passes over the first skip matches: of two parts with one name, 0 gives the first and 1 the
// second. Too few matches give an empty part.
inline FakePart partNamed(const FakeRequest &request, const QString &name, int skip = 0)
{
    for (const FakePart &part : FakeCloudService::splitMultipart(request)) {
        for (const QByteArray &line : part.headerLines) {
            if (line.contains("name=\"" + name.toUtf8() + "\"") && skip-- == 0)
                return part;
        }
    }
    return {};
}
