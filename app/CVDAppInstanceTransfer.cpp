// The application instance's phone-transfer replies. Declared and connected by init();
// the phone-transfer work gives them their bodies.
#include "CVDAppInstance.h"

#include "CSendFileItem.h"

void CVDAppInstance::onUserRegister(bool, int) {}
void CVDAppInstance::onUserUnregister(bool, int) {}
void CVDAppInstance::onFileSendReponse(const QString &, int) {}
void CVDAppInstance::onFileSendRequest(const QString &, const QString &, const QString &, int, const QString &,
                                       const QString &, bool)
{
}
void CVDAppInstance::onUploadProgress(const QString &, qlonglong, qlonglong) {}
void CVDAppInstance::onUploadFinish(const QString &, bool, const QString &) {}
void CVDAppInstance::onDownloadProgress(const QString &, qlonglong, qlonglong) {}
void CVDAppInstance::onDownloadFinish(const QString &, bool, const QString &) {}
void CVDAppInstance::onP2pConnected(const QString &, bool) {}
void CVDAppInstance::onGetStorageFileFinish() {}
void CVDAppInstance::onAddSendFile(const CSendFileItem &, bool) {}
void CVDAppInstance::onAddSendFiles(const QList<CSendFileItem> &) {}
void CVDAppInstance::onUpdateSendFile(const CSendFileItem &) {}
void CVDAppInstance::onRemoveSendFile(const QString &) {}
void CVDAppInstance::onClearSendFiles() {}
void CVDAppInstance::onUploadRequest(const QString &, const QString &, const QString &, const QString &) {}
