/*
 * Answers the material endpoints from a small made-up catalogue computed on demand. install()
 * registers responders that parse the JSON body of a request, pass its fields to classes(),
 * categories() or page(), and wrap the result in an envelope; the remaining endpoints get fixed
 * replies. The responders keep no state, so equal requests get equal answers.
 */
#include "FakeCloudMaterials.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>

namespace FakeCloudMaterials {

namespace {
// A body that is no JSON object gives an empty object, whose missing fields then read as 0 or an
// empty string instead of failing.
QJsonObject bodyOf(const FakeRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}
} // namespace

// The type has to arrive as a JSON string: a number 1 reads as empty text in the responder and so
// selects the picture classes.
QJsonArray classes(const QString &materialType)
{
    if (materialType == QLatin1String("1"))
        return {QJsonObject{{"cid", TextClass}, {"cname", "Titles"}, {"ename", "titles"}, {"sort", 1}}};
    return {QJsonObject{{"cid", TextureClass}, {"cname", "Texture"}, {"ename", "texture"}, {"sort", 1}},
            QJsonObject{{"cid", ShapeClass}, {"cname", "Shape"}, {"ename", "shape"}, {"sort", 2}}};
}

// Accepts whatever class id it is given and echoes it as "parentId". Category ids 8 and 9 are the
// same under each class, so only class and category together identify a category.
QJsonArray categories(int classId)
{
    return {QJsonObject{{"catagoryId", TextureCategory}, {"parentId", classId}, {"name", "Paper"}, {"sort", 1}},
            QJsonObject{{"catagoryId", TextureCategory + 1}, {"parentId", classId}, {"name", "Stone"}, {"sort", 2}}};
}

// "start" is an item position, not a page number: start 40 with size 20 gives min(60, 45) = 45, so
// positions 40 to 44. A start of 45 or more gives an empty list with the same total. The search
// key doesn't filter anything.
QJsonObject page(int classId, int catagoryId, int start, int size, const QString &searchKey)
{
    QJsonArray list;
    for (int i = start; i < qMin(start + size, ItemTotal); ++i) {
        // Class 5, category 8, position 0 gives "m5-8-0". The position is part of the id, so pages
        // that don't overlap share no ids.
        const QString id = QStringLiteral("m%1-%2-%3").arg(classId).arg(catagoryId).arg(i);
        list.append(QJsonObject{{"id", id},
                                {"file", id + QStringLiteral(".png")},
                                {"url", QStringLiteral("%BASE%") + PreviewRoute},
                                {"likeCount", 1},
                                {"downloadCount", 2}});
    }
    QJsonObject page{{"cid", classId},      {"catagoryid", catagoryId}, {"currentpage", start},
                     {"totalcount", ItemTotal}, {"version", "3"},         {"list", list}};
    // The key is left out for a plain listing, so its presence marks a search page.
    if (!searchKey.isEmpty())
        page.insert("searchkey", searchKey);
    return page;
}

QByteArray previewPng()
{
    // A woven two-tone tile, as a paper or fabric texture looks.
    constexpr int Side = 64;
    // 64 / 8 gives 8 cells a side. Pixel (0, 0) has cell sum 0 and is light; pixel (8, 0) has sum
    // 1 and is dark.
    constexpr int Cell = 8;
    QImage tile(Side, Side, QImage::Format_RGB32);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            tile.setPixelColor(x, y, ((x / Cell) + (y / Cell)) % 2 ? PreviewDark : PreviewLight);
    QByteArray png;
    // The buffer has no file name to take a format from, so save() is told "PNG". The format is
    // lossless, so the two colours can be checked exactly.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

// Replaces or hides the standard answers on these paths. resetRoutes() undoes that, so call this
// again afterwards.
void install(FakeCloudService &service)
{
    // Drawn once here; later requests get the stored bytes.
    service.setReply(PreviewRoute, FakeReply::bytes(previewPng(), "image/png"));
    service.setResponder("/api/v2/material/getclasslist", [](const FakeRequest &request) {
        return FakeReply::envelope(0, classes(bodyOf(request).value("materialtype").toString()));
    });
    // "cid" must be a JSON number, as toInt() turns a string into 0.
    service.setResponder("/api/v2/material/getcatagorylist", [](const FakeRequest &request) {
        return FakeReply::envelope(0, categories(bodyOf(request).value("cid").toInt()));
    });
    service.setResponder("/api/v2/material/getmateriallist", [](const FakeRequest &request) {
        const QJsonObject body = bodyOf(request);
        return FakeReply::envelope(0, page(body.value("cid").toInt(), body.value("catagoryid").toInt(),
                                           body.value("currentpage").toInt(), body.value("pagesize").toInt(),
                                           body.value("searchkey").toString()));
    });
    // Takes the place of the standard canvas answer, adding a "model" list with one empty group.
    service.setReply("/api/v1/canvas/info",
                     FakeReply::envelope(0, QJsonObject{{"id", "c1"},
                                                        {"model", QJsonArray{QJsonObject{{"name", "Recent"},
                                                                                         {"code", "recent_used"},
                                                                                         {"list", QJsonArray()}}}}}));
    service.setReply("/api/v1/userFavorite/list",
                     FakeReply::envelope(0, QJsonArray{QJsonObject{{"w", 210}, {"h", 297}, {"dpi", 300},
                                                                    {"sizeUnit", "mm"}}}));
    // The 17 repeats LikeCount from the header inside raw JSON, so change both together.
    service.setReply("/api/v1/materials/love", FakeReply::json(R"({"code":0,"data":17})"));
    // One more than the "downloadCount" of 2 that page() lists.
    service.setReply("/api/v1/materials/download", FakeReply::json(R"({"code":0,"data":{"downloadCount":3}})"));
}

} // namespace FakeCloudMaterials
