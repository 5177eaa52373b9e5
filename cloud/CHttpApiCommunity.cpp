// Community, discussion and follow requests.
// Still to come: these send nothing and emit nothing yet.
#include "CHttpApi.h"

void CHttpApi::getProductDetailsById(const QString &, JsonCallback) {}
void CHttpApi::likeProductById(const QString &, JsonCallback) {}
void CHttpApi::canceLikeProductById(const QString &, JsonCallback) {}
void CHttpApi::collectProductById(const QString &, JsonCallback) {}
void CHttpApi::cancelCollectProductById(const QString &, JsonCallback) {}
void CHttpApi::userFollowById(const QString &, JsonCallback) {}
void CHttpApi::userCancelFollowById(const QString &, JsonCallback) {}
void CHttpApi::getDiscussList(const QString &, const QString &, int, int, JsonCallback) {}
void CHttpApi::saveDiscuss(const QString &, const QString &, const QString &, const QString &, JsonCallback) {}
void CHttpApi::likeDiscussById(const QString &, JsonCallback) {}
void CHttpApi::cancelikeDiscussById(const QString &, JsonCallback) {}
void CHttpApi::discussDeleteById(const QString &, JsonCallback) {}
void CHttpApi::deleteProductDetailsById(const QString &, JsonCallback) {}
void CHttpApi::checkfileurl(const QString &, JsonCallback) {}
void CHttpApi::reportSave(const QString &, const QString &, const QString &, const QString &, const QString &,
                          JsonCallback)
{
}
