// The session bus through Qt's bus module, behind the application's DesktopBus.
#include "DesktopBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QStringList>

namespace {

QDBusMessage showItemsCall(const QString &fileUrl)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes an array of URIs and then a startup id, so the single URL is wrapped in a
    // list and a second string follows it.
    call << QStringList{fileUrl} << QString();
    return call;
}

class QtDesktopBus : public DesktopBus
{
public:
    bool serviceAvailable(const QString &name) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return false;
        // A service that does not run yet still counts when the bus can start it on demand, so
        // true does not mean that it is running now.
        if (bus.interface()->isServiceRegistered(name))
            return true;
        const QDBusReply<QStringList> activatable =
            bus.interface()->call(QStringLiteral("ListActivatableNames"));
        return activatable.isValid() && activatable.value().contains(name);
    }

    // Blocks the calling thread for up to timeoutMs. An error or a timeout comes back as a message
    // of another type and gives false.
    bool showItems(const QString &fileUrl, int timeoutMs) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected()
               && bus.call(showItemsCall(fileUrl), QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
    }

    // Without a bus, done runs before this returns; otherwise it runs later from the event loop,
    // so callers must cope with both orders.
    void showItemsLater(const QString &fileUrl, std::function<void(bool)> done) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            done(false);
            return;
        }
        // The watcher has no parent and frees itself in the handler, through deleteLater() because
        // it is still emitting its signal there.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItemsCall(fileUrl)));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [done = std::move(done)](QDBusPendingCallWatcher *w) {
                             done(!w->isError());
                             w->deleteLater();
                         });
    }
};

} // namespace

extern "C" Q_DECL_EXPORT DesktopBus *inkvaneDesktopBus()
{
    static QtDesktopBus bus;
    return &bus;
}
