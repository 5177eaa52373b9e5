// Qt's image reader meets the EPS reader through this plug-in.
#include "EpsImageHandler.h"

#include <QImageIOPlugin>

class EpsImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "eps.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        // A matching format name is accepted without reading the device. The content is probed
        // only when no name is given and the device is open; any other name is refused.
        if (format == "eps" || format == "epsf" || format == "epsi")
            return CanRead;
        if (!format.isEmpty() || !device || !device->isOpen())
            return {};
        return EpsImageHandler::canRead(device) ? CanRead : Capabilities();
    }

    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        auto *handler = new EpsImageHandler;
        handler->setDevice(device);
        // A picture recognised by its content arrives without a format name, so it is recorded as
        // eps.
        handler->setFormat(format.isEmpty() ? QByteArray("eps") : format);
        return handler;
    }
};

#include "EpsImagePlugin.moc"
