#include "PsdPageCommand.h"

#include "CPsdPageBuilder.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "psd/CPePsdParser.h"
#include "psd/PsdAdjustmentCodec.h"

#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <QTextStream>

namespace PsdPageCommand {

namespace {

// Blocks that name, date or place a layer and change none of its pixels; a smart object
// and a live shape draw the pixels and outline they keep beside them.
const QSet<QByteArray> &bookkeepingBlocks()
{
    static const QSet<QByteArray> keys = {"lnsr", "shmd", "fxrp", "lclr", "cust", "lyvr", "lnk2", "lnkD",
                                          "lnk3", "FXid", "FEid", "anFX", "cinf", "PxSc", "tySh", "lmgm",
                                          "vmgm", "pths", "SoLE", "sn2P", "SoLd", "PlLd", "vogk"};
    return keys;
}

QString blockName(const QByteArray &key)
{
    static const QHash<QByteArray, QString> names = {
        {"vstk", QStringLiteral("shape stroke")},     {"vscg", QStringLiteral("shape fill content")},
        {"artb", QStringLiteral("artboard")},
        {"artd", QStringLiteral("artboard")},         {"abdd", QStringLiteral("artboard")},
        {"knko", QStringLiteral("knockout")},         {"clbl", QStringLiteral("clipped blending")},
        {"infx", QStringLiteral("interior blending")}, {"tsly", QStringLiteral("transparency shapes")},
        {"brst", QStringLiteral("channel restrictions")},
    };
    return names.value(key, QString::fromLatin1(key));
}

QImage overWhite(const QImage &picture)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    return out;
}

bool write(const QImage &picture, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (overWhite(picture).save(path, "PNG"))
        return true;
    QTextStream(stderr) << "cannot write " << path << "\n";
    return false;
}

} // namespace

int run(IFramework *framework, const QStringList &args)
{
    if (args.size() < 2 || !framework)
        return 2;
    const QDir folder(args.at(1));
    if (!QDir().mkpath(folder.path()))
        return 1;
    CPePsdParser parser;
    if (!parser.openPsd(args.at(0)) || !parser.startReadData(true) || !parser.waitForRead()) {
        QTextStream(stderr) << "cannot read " << args.at(0) << ": " << parser.errorString() << "\n";
        return 1;
    }
    const PSDHeader *header = parser.getPsdHeader();
    const QSize size(int(header->width), int(header->height));
    framework->setScreenSize(size.width(), size.height());
    IDocument *document = framework->createDocument(1, QString(), true);
    document->setDocumentSize(QSizeF(size));
    document->setDpi(int(parser.getResolution().x()));
    IVdPage *page = document->getCurrentPage();
    CPsdPageBuilder(framework).populatePage(page, &parser);

    QImage view(size, QImage::Format_ARGB32_Premultiplied);
    view.fill(Qt::transparent);
    {
        QPainter painter(&view);
        page->getScene()->render(&painter, QRectF(view.rect()), page->getPageRect());
    }
    bool ok = write(view, folder, QStringLiteral("view.png"));
    ok = write(page->renderPageImage(false, true), folder, QStringLiteral("export.png")) && ok;
    const bool real = parser.hasRealMergedData() && parser.mergedImage() && !parser.mergedImage()->isNull();
    if (real)
        ok = write(*parser.mergedImage(), folder, QStringLiteral("composite.png")) && ok;

    QStringList undrawn;
    if (const PSDLayerMaskSection *section = parser.getLayerInfo()) {
        for (const PSDLayerRecord *record : section->layers) {
            if (record->sectionKind == psd_section_none && record->adjustment
                && !CPsdPageBuilder::takesAsAdjustment(record->layerKind))
                undrawn << QString::fromLatin1(PsdAdjustmentCodec::keyOf(record->layerKind));
            for (const QByteArray &key : record->passedBlocks)
                // The old effects block stands beside the newer one, which is read.
                if (!bookkeepingBlocks().contains(key) && !(key == "lrFX" && record->effects))
                    undrawn << blockName(key);
            // A clipped layer draws through its base: its own knockout is not drawn.
            if (record->knockout && record->clipping)
                undrawn << blockName("knko");
        }
    }
    undrawn.removeDuplicates();
    const QJsonObject line{{QStringLiteral("width"), size.width()},
                           {QStringLiteral("height"), size.height()},
                           {QStringLiteral("real"), real},
                           {QStringLiteral("undrawn"), QJsonArray::fromStringList(undrawn)}};
    QTextStream(stdout) << QJsonDocument(line).toJson(QJsonDocument::Compact) << "\n";
    for (const QString &file : parser.getTmpPatternFiles())
        QFile::remove(file);
    return ok ? 0 : 1;
}

} // namespace PsdPageCommand
