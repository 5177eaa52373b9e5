/*
 * Builds the table of fixed answers for the fake service's image, generation, material and
 * community endpoints, keyed by request path. standardRoutes() in FakeCloudService.cpp merges the
 * map into its own, and replyTo() looks paths up in it when no queue, sequence or responder takes
 * the request. API replies name pictures through "%BASE%", which the service swaps for its own
 * address as it writes an answer, so a client can follow a reply to one of the /result/ routes
 * served here.
 */
#include "FakeCloudEndpointRoutes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace FakeCloudEndpoints {

namespace {
// Built during static initialisation, so routes() must not be called from another file's static
// initialiser, where this could still be empty. The six /result/ routes share these bytes.
const QByteArray ResultPng = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGM4IScHRAwQCgAfJgQRoo8irwAAAABJRU5ErkJggg==");
// Different bytes from ResultPng, so a test can tell a picture taken out of a reply from one
// fetched by address.
const QByteArray InlinePng = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAMAAAABCAIAAACUgoPjAAAADUlEQVR4nGMQWaABQQAMsgKVDd0NDAAAAABJRU5ErkJggg==");
} // namespace

// Gives a test the same constant the /result/ routes serve, so a downloaded file can be compared
// with it byte for byte.
QByteArray resultPicture()
{
    return ResultPng;
}

// The counterpart for pictures embedded as base64: decoding the text in a reply gives exactly
// these bytes.
QByteArray inlinePicture()
{
    return InlinePng;
}

// Makes a fresh map on each call, which is how resetRoutes() gets back to the standard answers
// after a test has replaced some. A responder set for one of these paths hides the entry here
// until it is removed.
QMap<QString, FakeReply> routes()
{
    // A bare acknowledgement: unlike the envelope replies it has no "data" key.
    const FakeReply ok = FakeReply::json(R"({"code":0,"result":"ok"})");
    // Encoded from InlinePng itself rather than written out again, so the replies and
    // inlinePicture() can't drift apart. Base64 is plain ASCII, so the Latin-1 conversion loses
    // nothing.
    const QString inlineText = QString::fromLatin1(InlinePng.toBase64());
    // The port is known only once the server runs, so the address holds a placeholder. JSON
    // writing leaves "%" and "/" as they are, so the placeholder reaches the service's text
    // replacement intact.
    const QJsonObject faceResult{{"url", "%BASE%/result/face.png"}};
    // The address follows a text marker, so the value is no valid URL until the reader cuts off
    // "segment_image_url:".
    const QJsonObject markedResult{{"url", "segment_image_url:%BASE%/result/cutout.png"}};
    // The picture comes as a data URI here, while the two extras routes below send the same base64
    // without the "data:" prefix. A reader has to cope with both forms.
    const QJsonObject turbo{{"image", "data:image/png;base64," + inlineText}, {"seed", TurboSeed}};
    // The "id" is a JSON number here, while the same-style replies below use the string "g1".
    const QJsonObject generated{{"url", "%BASE%/result/generated.png"}, {"id", 5}};
    // Keys are compared with the decoded request path without its query, and case counts, as in
    // "imageMatting". A path found in no table gets the service's 404 answer. The content type is
    // set separately from the name: "/result/same.jpg" goes out as image/png.
    QMap<QString, FakeReply> routes{
        // Image tools.
        {"/api/v2/tool/facebeauty", FakeReply::envelope(0, faceResult)},
        {"/api/v2/tool/facemakeup", FakeReply::envelope(0, faceResult)},
        {"/api/v2/tool/facetidyup", FakeReply::envelope(0, faceResult)},
        {"/api/v2/tool/liquifyface", FakeReply::envelope(0, faceResult)},
        {"/api/v2/tool/retouchskin", FakeReply::envelope(0, faceResult)},
        {"/api/v1/facealignment/segment", FakeReply::envelope(0, "segment_image_url:%BASE%/result/segment.png")},
        {"/api/v1/facealignment/stylize", FakeReply::envelope(0, "styled_image_url:%BASE%/result/styled.png")},
        {"/api/v2/tool/imageMatting", FakeReply::envelope(0, markedResult)},
        {"/api/v2/tool/segmentSky", FakeReply::envelope(0, markedResult)},
        {"/api/v2/tool/superResolution", FakeReply::envelope(0, markedResult)},
        {"/result/face.png", FakeReply::bytes(ResultPng, "image/png")},
        {"/result/segment.png", FakeReply::bytes(ResultPng, "image/png")},
        {"/result/styled.png", FakeReply::bytes(ResultPng, "image/png")},
        {"/result/cutout.png", FakeReply::bytes(ResultPng, "image/png")},
        {"/result/generated.png", FakeReply::bytes(ResultPng, "image/png")},
        {"/result/same.jpg", FakeReply::bytes(ResultPng, "image/png")},
        // Generation, templates and style lists.
        {"/api/v3/tool/aigc/sd/imggetimgpc",
         FakeReply::envelope(0, QJsonObject{{"resultimg", "data:image/png;base64," + inlineText}, {"url", "u"}})},
        {"/api/v3/tool/aigc/sd/imggetimgbyturbo", FakeReply::envelope(0, turbo)},
        {"/api/v3/tool/aigc/sd/imggetimgbyturboflux", FakeReply::envelope(0, turbo)},
        {"/api/v3/tool/aigc/sd/extrasbase", FakeReply::envelope(0, QJsonObject{{"image", inlineText}})},
        {"/api/v3/tool/aigc/sd/extrasface", FakeReply::envelope(0, QJsonObject{{"image", inlineText}})},
        {"/api/v2/tool/ai/imggetimg", FakeReply::envelope(0, generated)},
        {"/api/v2/tool/ai/textgetimg", FakeReply::envelope(0, generated)},
        {"/api/v2/tool/ai/template/random",
         FakeReply::envelope(0, QJsonObject{{"id", 9}, {"prompt", "a lighthouse"}, {"width", 512}, {"height", 512}})},
        {"/api/v2/tool/ai/style/queryall",
         FakeReply::envelope(0, QJsonObject{{"list", QJsonArray{QJsonObject{
                                                         {"type", "paint"},
                                                         {"list", QJsonArray{QJsonObject{{"name", "Oil"},
                                                                                         {"ename", "oil"},
                                                                                         {"url", "%BASE%/s/oil.png"},
                                                                                         {"type", 1}}}}}}}})},
        // Evaluation and same-style pictures.
        {"/baidu/api/v3/image/getimagecomment",
         FakeReply::json(R"({"code":0,"data":{"comment":"Balanced"},"logid":77})")},
        {"/api/v4/tool/aigc/sd/gc", FakeReply::envelope(0, QJsonObject{{"gcid", "g1"}})},
        {"/api/v4/tool/aigc/sd/getbygcid",
         FakeReply::envelope(0, QJsonObject{{"id", "g1"},
                                            {"status", 2},
                                            {"spacealbumphotolist",
                                             QJsonArray{QJsonObject{{"url", "%BASE%/result/same.jpg"}}}}})},
        // Materials and canvas presets.
        {"/api/v2/material/getclasslist", FakeReply::envelope(0, QJsonArray{QJsonObject{{"id", 3}}})},
        {"/api/v2/material/getcatagorylist", FakeReply::envelope(0, QJsonArray{QJsonObject{{"id", 7}}})},
        {"/api/v2/material/getmateriallist",
         FakeReply::envelope(0, QJsonObject{{"list", QJsonArray{QJsonObject{{"id", 11}}}}, {"currentpage", 1}})},
        {"/api/v1/canvas/info", FakeReply::envelope(0, QJsonObject{{"id", "c1"}, {"width", 1920}})},
        {"/api/v1/userFavorite/list", FakeReply::envelope(0, QJsonArray{QJsonObject{{"id", 1}}})},
        // Local model.
        {"/api/v4/album/photo/checkfile", FakeReply::envelope(0, "pass")},
        {"/api/v4/album/photo/prompttranslation", FakeReply::envelope(0, "a quiet harbour")},
        {"/api/v4/tool/localmodel/link",
         FakeReply::envelope(0, QJsonObject{{"url", "%BASE%/model.zip"}, {"md5", "0123456789abcdef0123456789abcdef"}})},
        // Creation records and files.
        {"/api/v4/tool/aigc/sd/getusergclist",
         FakeReply::envelope(0, QJsonObject{{"list", QJsonArray()}, {"totalPage", 1}})},
        {"/files/video.mp4", FakeReply::bytes("not really a video", "video/mp4")},
    };
    // These endpoints only need to report success, so they share one reply. insert() replaces an
    // entry with the same key, so a path added to this list must not also have a richer answer in
    // the table above.
    for (const char *path : {"/api/v4/community/gc/getbygcid", "/api/v4/space/community/love",
                             "/api/v4/space/community/cancellove", "/api/v4/space/community/collect",
                             "/api/v4/space/community/cancelcollect", "/api/v1/album/user/follow",
                             "/api/v1/album/user/cancelfollow", "/api/v4/space/discuss/list",
                             "/api/v4/space/discuss/save", "/api/v4/space/discuss/love",
                             "/api/v4/space/discuss/cancellove", "/api/v4/space/discuss/del",
                             "/api/v4/tool/aigc/sd/deletegc", "/api/v4/album/photo/checkfileurl",
                             "/api/v2/tool/ai/report/save", "/api/v1/aigc/motioncomics/generate"})
        routes.insert(QString::fromLatin1(path), ok);
    return routes;
}

} // namespace FakeCloudEndpoints
