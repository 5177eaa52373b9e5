// Community, discussion and follow requests.
#include "CHttpApi.h"

#include "CloudQuery.h"

namespace {
// Builds the one-key body that most posts below share. The key is read as Latin-1, so it has to be
// a plain ASCII name.
QVariantMap one(const char *key, const QString &value)
{
    return {{QLatin1String(key), value}};
}
} // namespace

// Appends to the address that already holds the token, so the token stays first and the items
// follow in list order. An empty list gives the same address as the one-argument form.
QUrl CHttpApi::callbackUrl(const QString &path, const QList<QPair<QString, QString>> &items)
{
    // Kept fully encoded through each step: an "&" inside a value must stay %26, or it would start
    // a new query item.
    QString url = callbackUrl(path).toString(QUrl::FullyEncoded);
    for (const auto &item : items)
        url = CloudQuery::withItem(url, item.first, item.second);
    return QUrl(url);
}

// A read, so the id goes into the query: gcid "42" yields the token item followed by gcid=42. No
// token check is made here or in the requests below; an empty token is sent as an empty item.
void CHttpApi::getProductDetailsById(const QString &gcid, JsonCallback callback)
{
    httpGet(callbackUrl(QStringLiteral("/api/v4/community/gc/getbygcid"), {{QStringLiteral("gcid"), gcid}}),
            std::move(callback));
}

// The callback is moved along to handleJsonReply and runs once the reply finishes, with a failure
// object if no JSON came back.
void CHttpApi::likeProductById(const QString &gcid, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/space/community/love")), one("gcid", gcid), std::move(callback));
}

// Undoing has an address of its own with the same body, so the caller must know the present state;
// nothing here toggles it.
void CHttpApi::canceLikeProductById(const QString &gcid, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/space/community/cancellove")), one("gcid", gcid),
                 std::move(callback));
}

void CHttpApi::collectProductById(const QString &gcid, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/space/community/collect")), one("gcid", gcid),
                 std::move(callback));
}

void CHttpApi::cancelCollectProductById(const QString &gcid, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/space/community/cancelcollect")), one("gcid", gcid),
                 std::move(callback));
}

// The user id is sent under the key "followuid", unlike the product requests, which use "gcid".
void CHttpApi::userFollowById(const QString &userId, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v1/album/user/follow")), one("followuid", userId),
                 std::move(callback));
}

void CHttpApi::userCancelFollowById(const QString &userId, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v1/album/user/cancelfollow")), one("followuid", userId),
                 std::move(callback));
}

// Page values are written as decimal text in the query: page 2 with size 20 ends the address with
// currentpage=2&pagesize=20. Neither is range-checked.
void CHttpApi::getDiscussList(const QString &gcid, const QString &parentid, int currentpage, int pagesize,
                              JsonCallback callback)
{
    httpGet(callbackUrl(QStringLiteral("/api/v4/space/discuss/list"),
                        {{QStringLiteral("gcid"), gcid},
                         {QStringLiteral("parentid"), parentid},
                         {QStringLiteral("currentpage"), QString::number(currentpage)},
                         {QStringLiteral("pagesize"), QString::number(pagesize)}}),
            std::move(callback));
}

// All four keys are sent even when a value is empty, so an absent parent or url reaches the server
// as an empty string.
void CHttpApi::saveDiscuss(const QString &gcid, const QString &parentid, const QString &content, const QString &url,
                           JsonCallback callback)
{
    const QVariantMap body{{QStringLiteral("gcid"), gcid},
                           {QStringLiteral("parentid"), parentid},
                           {QStringLiteral("content"), content},
                           {QStringLiteral("url"), url}};
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/space/discuss/save")), body, std::move(callback));
}

// Discussion entries are addressed by "id", not by the "gcid" of the product they belong to.
void CHttpApi::likeDiscussById(const QString &id, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/space/discuss/love")), one("id", id), std::move(callback));
}

void CHttpApi::cancelikeDiscussById(const QString &id, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/space/discuss/cancellove")), one("id", id), std::move(callback));
}

void CHttpApi::discussDeleteById(const QString &id, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/space/discuss/del")), one("id", id), std::move(callback));
}

// Goes to a path under the aigc tool, not to the community paths used by the other product
// requests.
void CHttpApi::deleteProductDetailsById(const QString &gcid, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/tool/aigc/sd/deletegc")), one("gcid", gcid),
                 std::move(callback));
}

// The url being checked travels in the JSON body, so its own query and escapes cannot mix with
// those of the request address.
void CHttpApi::checkfileurl(const QString &url, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/album/photo/checkfileurl")), one("url", url),
                 std::move(callback));
}

// The body's keys are sorted when it is turned into JSON, so classid comes first and surl last,
// whatever the order here.
void CHttpApi::reportSave(const QString &reasons, const QString &description, const QString &gcid,
                          const QString &classid, const QString &surl, JsonCallback callback)
{
    const QVariantMap body{{QStringLiteral("reasons"), reasons},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("gcid"), gcid},
                           {QStringLiteral("classid"), classid},
                           {QStringLiteral("surl"), surl}};
    httpPostJson(callbackUrl(QStringLiteral("/api/v2/tool/ai/report/save")), body, std::move(callback));
}
