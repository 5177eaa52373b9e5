// Serves the fake relay server on a chosen port, for running the application by hand
// or from a driver: inkvane_fake_relay [port] (default 8612).
#include "FakeRelayServer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr quint16 ShippedPort = 8612;
    const QStringList args = app.arguments();
    const quint16 port = args.size() > 1 ? quint16(args.at(1).toUInt()) : ShippedPort;
    FakeRelayServer relay;
    if (!relay.start(port)) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    QTextStream(stdout) << "fake relay server on 127.0.0.1:" << relay.port() << '\n' << Qt::flush;
    return app.exec();
}
