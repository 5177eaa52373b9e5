// The application instance's login and user-message replies and timers. Declared and
// connected by init(); the account work gives them their bodies.
#include "CVDAppInstance.h"

void CVDAppInstance::onUserLogin(bool, int, const QString &, const QString &, const QString &) {}
void CVDAppInstance::onUserInfo(bool, int, const QString &, const QString &) {}
void CVDAppInstance::onUpdateUserInfo(const QString &, bool, const QString &) {}
void CVDAppInstance::onUserMessage(int, const QJsonArray &) {}
void CVDAppInstance::onReplyViewUserMessage(int) {}
void CVDAppInstance::onUserMessageTimeout() {}
void CVDAppInstance::onMsgboxTimeout() {}
// The instance shows no tray icon; these have no effect.
void CVDAppInstance::onIconActivated(QSystemTrayIcon::ActivationReason) {}
void CVDAppInstance::onMessageClicked() {}
