// Materials, text materials, canvas presets and favourites.
#include "CNetworkUtility.h"

#include "CVDAppSetting.h"
#include "CloudEnvelope.h"

#include <QDebug>

namespace {
// A search page asks across the class, not within one category.
constexpr int SearchAllCategories = 0;
// The category a failed search reports in its context.
constexpr int SearchContextCategory = -1;

// Holds a page answer between parsing and the choice of signal. It starts out as a failure that is
// no search, so a reader that returns early reports NetworkFailureCode without setting it.
struct PageReply {
    int code = CloudEnvelope::NetworkFailureCode;
    QJsonObject data;
    bool isSearch = false;
};

// The page answer: routed by the reply's own "searchkey"; a failure carries the request
// context so that the receiver knows which page it was.
PageReply readPage(const QString &materialType, int classId, int catagoryId, const QString &searchKey,
                   int startSeq, int endSeq, const QByteArray &result)
{
    // The member names match those of the request body. startSeq and endSeq carry the page number
    // and the page size: a request for page 2 with 20 entries gives "currentpage" 2 and "pagesize"
    // 20.
    const QJsonObject context{{QStringLiteral("materialtype"), materialType},
                              {QStringLiteral("cid"), classId},
                              {QStringLiteral("catagoryid"), catagoryId},
                              {QStringLiteral("searchkey"), searchKey},
                              {QStringLiteral("currentpage"), startSeq},
                              {QStringLiteral("pagesize"), endSeq}};
    PageReply page;
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject) {
        // Without a readable body the context is all the receiver gets. isSearch stays false, so a
        // search that ends here goes out through the list signal and is known by the "searchkey"
        // in its data.
        page.data = context;
        return page;
    }
    page.code = reply.code;
    page.data = reply.object.value(QLatin1String("data")).toObject();
    // This comes before the failure branch, so a refused search that echoes its key keeps the
    // service's data as it came, without the context merged in.
    if (!page.data.value(QLatin1String("searchkey")).toString().isEmpty()) {
        page.isSearch = true;
        return page;
    }
    if (page.code != 0) {
        // insert replaces members of the same name, so the request's values win over the
        // service's. With "cid" 9 and "total" 0 in the reply and a request for class 3, the
        // receiver sees "cid" 3 and "total" 0.
        for (auto it = context.constBegin(); it != context.constEnd(); ++it)
            page.data.insert(it.key(), it.value());
    }
    return page;
}

// A list answer: -1 and an empty array when the body is no JSON object.
QPair<int, QJsonArray> readList(const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject)
        return {CloudEnvelope::NetworkFailureCode, QJsonArray()};
    // A "data" that is missing or no array becomes an empty array while the code is kept, so code
    // 0 with an empty list is a possible answer.
    return {reply.code, reply.object.value(QLatin1String("data")).toArray()};
}

// The token is read anew for each request, so a changed login takes effect with the next call.
QString userToken()
{
    return CVDAppSetting::GetInstance()->getUserToken();
}
} // namespace

// The type is captured because the reply signal has to name it, and it is not read from the
// answer.
void CNetworkUtility::doGetMaterialClassList(const QString &materialType)
{
    postJson(withToken(m_config.materialClassListUrl, userToken()), {{QStringLiteral("materialtype"), materialType}},
             StandardTimeout, [this, materialType](QNetworkReply::NetworkError error, const QByteArray &result) {
                 onMaterialClassList(materialType, error, result);
             });
}

// The reply signal names the material type but not cid, so a receiver with two classes of one type
// under way cannot tell their answers apart by those arguments.
void CNetworkUtility::doGetMaterialCatagoryList(const QString &materialType, int cid)
{
    postJson(withToken(m_config.materialCatagoryListUrl, userToken()),
             {{QStringLiteral("cid"), cid}, {QStringLiteral("materialtype"), materialType}}, StandardTimeout,
             [this, materialType](QNetworkReply::NetworkError error, const QByteArray &result) {
                 onMaterialCatagoryList(materialType, error, result);
             });
}

// Asks for one page of a category. The callback runs after this method has returned, so the
// request values are captured by copy; they become the failure context, with an empty search key
// because this is no search.
void CNetworkUtility::doGetMaterialList(const QString &materialType, int cid, int catagoryId, int currentPage,
                                        int pageSize)
{
    const QVariantMap body{{QStringLiteral("catagoryid"), catagoryId},
                           {QStringLiteral("cid"), cid},
                           {QStringLiteral("currentpage"), currentPage},
                           {QStringLiteral("materialtype"), materialType},
                           {QStringLiteral("pagesize"), pageSize}};
    postJson(withToken(m_config.materialListUrl, userToken()), body, StandardTimeout,
             [=](QNetworkReply::NetworkError error, const QByteArray &result) {
                 onMaterialItemList(materialType, cid, catagoryId, QString(), currentPage, pageSize, error, result);
             });
}

// Uses the same address as doGetMaterialList; the added "searchkey" makes it a search. The body
// asks with category 0, while the context for a failure says -1, so that it is not taken for a
// category page.
void CNetworkUtility::doGetMaterialItemList(const QString &materialType, int cid, const QString &searchKey,
                                            int currentPage, int pageSize)
{
    const QVariantMap body{{QStringLiteral("catagoryid"), SearchAllCategories},
                           {QStringLiteral("cid"), cid},
                           {QStringLiteral("currentpage"), currentPage},
                           {QStringLiteral("materialtype"), materialType},
                           {QStringLiteral("pagesize"), pageSize},
                           {QStringLiteral("searchkey"), searchKey}};
    postJson(withToken(m_config.materialListUrl, userToken()), body, StandardTimeout,
             [=](QNetworkReply::NetworkError error, const QByteArray &result) {
                 onMaterialItemList(materialType, cid, SearchContextCategory, searchKey, currentPage, pageSize, error,
                                    result);
             });
}

// Unlike the material requests, this one adds no token to the address. The id and type are not
// captured, so the reply signal carries just the code and the preset data.
void CNetworkUtility::doGetCanvasJsonFile(const QString &type, const QString &id, const QString &source)
{
    // A source that is no number goes out as 0.
    const QVariantMap body{{QStringLiteral("id"), id},
                           {QStringLiteral("source"), source.toInt()},
                           {QStringLiteral("type"), type}};
    postJson(m_config.canvasInfoUrl, body, StandardTimeout,
             [this](QNetworkReply::NetworkError error, const QByteArray &result) { onCanvasJsonFile(error, result); });
}

void CNetworkUtility::doGetUserFavoriteList()
{
    newItem()->sendRequest(
        false, m_config.userFavoriteListUrl, acceptJson(), QStringLiteral("application/json"), QString(),
        [this](QNetworkReply::NetworkError error, const QByteArray &result) { onUserFavoriteList(error, result); },
        nullptr, StandardTimeout);
}

// The transport error is left unnamed because the body alone decides. An empty body is no JSON
// object and ends as NetworkFailureCode, while an error answer with a JSON object is reported
// under the service's own code.
void CNetworkUtility::onMaterialClassList(const QString &strMaterialType, QNetworkReply::NetworkError,
                                          const QByteArray &result)
{
    const auto list = readList(result);
    emit getMaterialClassList(strMaterialType, list.first, list.second);
}

void CNetworkUtility::onMaterialCatagoryList(const QString &strMaterialType, QNetworkReply::NetworkError,
                                             const QByteArray &result)
{
    // noquote keeps the JSON readable; without it qDebug would put the string in quotes and escape
    // those inside.
    qDebug().noquote() << QStringLiteral("onMaterialCatagoryList result=") + QString::fromUtf8(result);
    const auto list = readList(result);
    emit getMaterialCatagoryList(strMaterialType, list.first, list.second);
}

// The signal is chosen by the "searchkey" in the reply, not by strSearchKey, which serves as
// context for failures. Both signals therefore need a receiver wherever searches are started.
void CNetworkUtility::onMaterialItemList(const QString &materialType, int classId, int catagoryId,
                                         const QString &strSearchKey, int startSeq, int endSeq,
                                         QNetworkReply::NetworkError, const QByteArray &result)
{
    const PageReply page = readPage(materialType, classId, catagoryId, strSearchKey, startSeq, endSeq, result);
    if (page.isSearch)
        emit searchMaterialItemList(materialType, page.code, page.data);
    else
        emit getMaterialItemList(materialType, page.code, page.data);
}

void CNetworkUtility::onUserFavoriteList(QNetworkReply::NetworkError, const QByteArray &result)
{
    qDebug().noquote() << QStringLiteral("onUserFavoriteList result=") + QString::fromUtf8(result);
    const auto list = readList(result);
    emit replyUserFavoriteList(list.first, list.second);
}

void CNetworkUtility::onCanvasJsonFile(QNetworkReply::NetworkError, const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject) {
        emit replyCanvasJsonFile(CloudEnvelope::NetworkFailureCode, QJsonObject());
        return;
    }
    // A missing "data" gives an empty object under the reply's own code, so code 0 does not
    // promise a filled preset.
    emit replyCanvasJsonFile(reply.code, reply.object.value(QLatin1String("data")).toObject());
}

// The text-material twins: no request routes a reply here yet.
void CNetworkUtility::onTextMaterialClassList(QNetworkReply::NetworkError, const QByteArray &result)
{
    const auto list = readList(result);
    emit getTextMaterialClassList(list.first, list.second);
}

void CNetworkUtility::onTextMaterialCatagoryList(QNetworkReply::NetworkError, const QByteArray &result)
{
    const auto list = readList(result);
    emit getTextMaterialCatagoryList(list.first, list.second);
}

void CNetworkUtility::onTextMaterialItemList(const QString &materialType, int classId, int catagoryId,
                                             const QString &strSearchKey, int startSeq, int endSeq,
                                             QNetworkReply::NetworkError, const QByteArray &result)
{
    const PageReply page = readPage(materialType, classId, catagoryId, strSearchKey, startSeq, endSeq, result);
    if (page.isSearch)
        emit searchTextMaterialItemList(page.code, page.data);
    else
        emit getTextMaterialItemList(page.code, page.data);
}
