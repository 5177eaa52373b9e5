#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

#include <memory>

class CHttpApi;

// The community pages' entry to the cloud service: a published work, its likes and
// favourites, following its author, its comments and reports. Every call sends one
// request and hands the reply object to the page's callback, converted by the page's own
// engine; the pages keep their lists and counters themselves.
//
// Each call also works without a callback (the reply is dropped) and without a receiver
// (nothing is sent): the default arguments give QML those shorter forms.
class CCommunityController : public QObject
{
    Q_OBJECT

public:
    explicit CCommunityController(QObject *parent = nullptr);
    ~CCommunityController() override;

    Q_INVOKABLE void getProductDetailsById(const QString &gcid, QObject *receiver = nullptr,
                                           QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void likeProductById(const QString &gcid, QObject *receiver = nullptr,
                                     QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void canceLikeProductById(const QString &gcid, QObject *receiver = nullptr,
                                          QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void collectProductById(const QString &gcid, QObject *receiver = nullptr,
                                        QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void cancelCollectProductById(const QString &gcid, QObject *receiver = nullptr,
                                              QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void userFollowById(const QString &userID, QObject *receiver = nullptr,
                                    QJSValue jsCallback = QJSValue());
    // Answers a refusal with an object whose "code" is -1, not with the bare number.
    Q_INVOKABLE void userCancelFollowById(const QString &userID, QObject *receiver = nullptr,
                                          QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void getDiscussList(const QString &gcid, const QString &parentid, int currentpage, int pageSize,
                                    QObject *receiver = nullptr, QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void saveDiscuss(const QString &gcid, const QString &parentid, const QString &content,
                                 const QString &url = QString(), QObject *receiver = nullptr,
                                 QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void likeDiscussById(const QString &id, QObject *receiver = nullptr,
                                     QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void cancelikeDiscussById(const QString &id, QObject *receiver = nullptr,
                                          QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void deleteProductDetailsById(const QString &gcid, QObject *receiver = nullptr,
                                              QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void checkfileurl(const QString &url, QObject *receiver = nullptr,
                                  QJSValue jsCallback = QJSValue());
    Q_INVOKABLE void discussDeleteById(const QString &id, QObject *receiver = nullptr,
                                       QJSValue jsCallback = QJSValue());
    // Sends nothing when the report names no work at all (no gcid, classid nor surl).
    Q_INVOKABLE void reportSave(const QString &reasons, const QString &description, const QString &gcid,
                                const QString &classid, const QString &surl, QObject *receiver = nullptr,
                                QJSValue jsCallback = QJSValue());

private:
    enum class Refusal { Number, Object };

    // Sends (api->*operation)(args..., handler) when the receiver lives in a script
    // engine; otherwise calls back at once with the refusal.
    template <typename Operation, typename... Args>
    void send(QObject *receiver, QJSValue callback, Refusal refusal, Operation operation, const Args &...args);
    static void refuse(QJSValue callback, Refusal refusal);
    CHttpApi *api();

    std::unique_ptr<CHttpApi> m_httpApi;
};
