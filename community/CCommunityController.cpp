/*
 * Turns calls from QML pages into requests on a CHttpApi client and passes each reply to the
 * page's JavaScript callback. The public methods hold no request logic: they name a client
 * operation, its arguments and a refusal form, and send() does the rest. A call that cannot be
 * sent ends in refuse(), which runs the callback before the method returns, while a sent call is
 * answered through a handler given to the client. The client is the only state the calls share.
 */
#include "CCommunityController.h"

#include "CHttpApi.h"
#include "JsAnswer.h"

#include <QJSEngine>
#include <QJsonObject>
#include <QPointer>

namespace {
constexpr int RefusedCode = -1;
} // namespace

CCommunityController::CCommunityController(QObject *parent) : QObject(parent) {}

// Requests still out are abandoned with the client: their handlers never run.
CCommunityController::~CCommunityController() = default;

// Creates the client on first use. send() asks for it only after its engine check, so a controller
// that has only refused calls owns no client.
CHttpApi *CCommunityController::api()
{
    if (!m_httpApi)
        m_httpApi = std::make_unique<CHttpApi>();
    return m_httpApi.get();
}

void CCommunityController::refuse(QJSValue callback, Refusal refusal)
{
    // An omitted callback arrives as an undefined QJSValue and stops here. Past this point the
    // value is a function, so it has an engine to build the answer object with.
    if (!callback.isCallable())
        return;
    if (refusal == Refusal::Number) {
        callback.call({QJSValue(RefusedCode)});
        return;
    }
    QJSValue answer = callback.engine()->newObject();
    answer.setProperty(QStringLiteral("code"), RefusedCode);
    callback.call({answer});
}

// Operation is a pointer to a CHttpApi member that takes the arguments in the given order and the
// reply handler last. For example, getDiscussList with page 2 and size 20 becomes
// api()->getDiscussList(gcid, parentid, 2, 20, handler).
template <typename Operation, typename... Args>
void CCommunityController::send(QObject *receiver, QJSValue callback, Refusal refusal, Operation operation,
                                const Args &...args)
{
    // qjsEngine() returns null for an object that no script engine knows, so such a receiver is
    // refused just like a null one.
    QJSEngine *engine = receiver ? qjsEngine(receiver) : nullptr;
    if (!engine) {
        refuse(callback, refusal);
        return;
    }
    // The reply still reaches a page closed meanwhile, as long as its engine lives.
    QPointer<QJSEngine> owner(engine);
    (api()->*operation)(args..., [owner, answer = JsAnswer(callback)](const QJsonObject &reply) {
        // The owner test must come first: the QPointer turns null once the engine is destroyed,
        // and toScriptValue() needs a live engine. Without a callable answer the request has still
        // gone out.
        if (owner && answer.isCallable())
            answer.call({owner->toScriptValue(reply)});
    });
}

void CCommunityController::getProductDetailsById(const QString &gcid, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::getProductDetailsById, gcid);
}

void CCommunityController::likeProductById(const QString &gcid, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::likeProductById, gcid);
}

void CCommunityController::canceLikeProductById(const QString &gcid, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::canceLikeProductById, gcid);
}

void CCommunityController::collectProductById(const QString &gcid, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::collectProductById, gcid);
}

void CCommunityController::cancelCollectProductById(const QString &gcid, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::cancelCollectProductById, gcid);
}

void CCommunityController::userFollowById(const QString &userID, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::userFollowById, userID);
}

void CCommunityController::userCancelFollowById(const QString &userID, QObject *receiver, QJSValue jsCallback)
{
    // The one call using Refusal::Object. With Number, a callback reading reply.code would find
    // undefined, as -1 has no such property.
    send(receiver, jsCallback, Refusal::Object, &CHttpApi::userCancelFollowById, userID);
}

void CCommunityController::getDiscussList(const QString &gcid, const QString &parentid, int currentpage,
                                          int pageSize, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::getDiscussList, gcid, parentid, currentpage, pageSize);
}

void CCommunityController::saveDiscuss(const QString &gcid, const QString &parentid, const QString &content,
                                       const QString &url, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::saveDiscuss, gcid, parentid, content, url);
}

void CCommunityController::likeDiscussById(const QString &id, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::likeDiscussById, id);
}

void CCommunityController::cancelikeDiscussById(const QString &id, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::cancelikeDiscussById, id);
}

void CCommunityController::deleteProductDetailsById(const QString &gcid, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::deleteProductDetailsById, gcid);
}

void CCommunityController::checkfileurl(const QString &url, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::checkfileurl, url);
}

void CCommunityController::discussDeleteById(const QString &id, QObject *receiver, QJSValue jsCallback)
{
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::discussDeleteById, id);
}

void CCommunityController::reportSave(const QString &reasons, const QString &description, const QString &gcid,
                                      const QString &classid, const QString &surl, QObject *receiver,
                                      QJSValue jsCallback)
{
    // One non-empty identifier is enough: an empty gcid and surl with classid "7" goes on to
    // send(). Empty reasons or description do not stop a report.
    if (gcid.isEmpty() && classid.isEmpty() && surl.isEmpty()) {
        // A null receiver answers the same way; only a named work is worth a report.
        refuse(jsCallback, Refusal::Number);
        return;
    }
    send(receiver, jsCallback, Refusal::Number, &CHttpApi::reportSave, reasons, description, gcid, classid, surl);
}
