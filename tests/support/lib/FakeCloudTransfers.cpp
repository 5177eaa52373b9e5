// The fake's transfer side: Range answers, the upload and storage routes and the files
// they serve.
#include "FakeCloudService.h"

#include <QRegularExpression>

namespace {
const QByteArray FakeUploadToken = "fake-upload-token-Zr81";
const QByteArray Ok = R"({"code":0,"result":"ok"})";
} // namespace

// The standard answers of the transfer routes, keyed by path. Several replies point back into the
// service through "%BASE%", so a client can follow the whole chain: "/api/v2/material/download"
// names "/files/material.png", which is itself a route here and answers Range requests.
QMap<QString, FakeReply> transferRoutes()
{
    const QByteArray picture = FakeCloudService::sharePicture();
    return {
        {"/api/v1/upload", FakeReply::json(R"({"code":0,"data":{"url":"%BASE%/files/uploaded.bin"}})")},
        {"/api/v4/album/photo/getuptoken",
         FakeReply::json(R"({"code":0,"data":{"uptoken":")" + FakeUploadToken
                         + R"(","key":"pub/fake-key.jpg","url":"%BASE%/pub/fake-key.jpg"}})")},
        {"/api/v4/album/photo/getupforspacetoken",
         FakeReply::json(R"({"code":0,"data":{"uptoken":")" + FakeUploadToken + R"(","domain":"%BASE%/space"}})")},
        {"/api/v4/album/photo/savebytype", FakeReply::json(Ok)},
        {"/storage/upload", FakeReply::json(R"({"key":"pub/fake-key.jpg","hash":"Fh0"})")},
        {"/api/v1/photo/shareLink",
         FakeReply::json(R"({"code":0,"data":{"shareLink":"%BASE%/s/1","password":"ab12","nickName":"Fake User"}})")},
        {"/api/v1/album/uploadImage", FakeReply::json(Ok)},
        {"/api/v1/pc/activety/photo/save", FakeReply::json(Ok)},
        {"/api/v2/material/download",
         FakeReply::json(R"({"code":0,"data":{"id":"m1","url":"%BASE%/files/material.png"}})")},
        {"/files/material.png", FakeReply::file(picture)},
        {"/puzzle/params.json",
         FakeReply::json(R"({"bgImg":"%BASE%/files/bg.png","attachImg":"%BASE%/files/over.png","cells":4})")},
        {"/files/bg.png", FakeReply::file(picture)},
        {"/files/over.png", FakeReply::file(picture)},
    };
}

QByteArray FakeCloudService::uploadToken()
{
    return FakeUploadToken;
}

FakeReply FakeReply::file(const QByteArray &body, Range mode)
{
    FakeReply reply = bytes(body, "application/octet-stream");
    reply.range = mode;
    return reply;
}

FakeReply FakeReply::answering(const FakeRequest &request) const
{
    // Both modes hand back the reply as it was set, so a file() route in Ignore mode keeps status
    // 200 and its whole body even when a Range was sent.
    if (range == Range::None || range == Range::Ignore)
        return *this;
    // Matches only the open-ended form, such as "bytes=100-". A bounded, suffix or multiple range
    // does not match and gets the unchanged reply.
    static const QRegularExpression form(QStringLiteral("^bytes=(\\d+)-$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(request.header("Range")));
    if (!match.hasMatch())
        return *this;
    const qint64 start = match.captured(1).toLongLong();
    FakeReply partial = *this;
    if (start >= body.size()) {
        partial.status = 416;
        partial.body.clear();
        partial.headers.append({"Content-Range", "bytes */" + QByteArray::number(body.size())});
        return partial;
    }
    // Only the header is shifted, not the body. For "bytes=4-" on 10 bytes, Honour says "bytes
    // 4-9/10" and WrongStart says "bytes 5-9/10", yet both send the same six bytes from offset 4.
    const qint64 claimed = range == Range::WrongStart ? start + 1 : start;
    partial.status = 206;
    partial.body = body.mid(static_cast<int>(start));
    partial.headers.append({"Content-Range", "bytes " + QByteArray::number(claimed) + '-'
                                                 + QByteArray::number(body.size() - 1) + '/'
                                                 + QByteArray::number(body.size())});
    return partial;
}
