// Serves the fake cloud service on a chosen port, for running the application by hand
// or from a driver: inkvane_fake_cloud [port] (default 8610).
#include "FakeCloudMaterials.h"
#include "FakeCloudService.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr quint16 ShippedPort = 8610;
    const QStringList args = app.arguments();
    const quint16 port = args.size() > 1 ? quint16(args.at(1).toUInt()) : ShippedPort;
    FakeCloudService service;
    if (!service.start(port)) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    FakeCloudMaterials::install(service);
    QTextStream(stdout) << "fake cloud service on " << service.baseUrl() << '\n' << Qt::flush;
    return app.exec();
}
