// Command line over the engine alone, for checks from outside the application:
//   inkvane-engine new <W>x<H> <out.pvd> [--image <picture>]
//   inkvane-engine render <doc.pvd> <out.png>
#include "CImageKindsCallback.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: inkvane-engine new <W>x<H> <out.pvd> [--image <picture>]\n"
                           "       inkvane-engine render <doc.pvd> <out.png>\n";
    return 2;
}

int makeDocument(IFramework *framework, const QStringList &args)
{
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.value(0));
    if (!size.hasMatch() || args.size() < 2)
        return usage();
    framework->setScreenSize(size.captured(1).toInt(), size.captured(2).toInt());
    IDocument *document = framework->createDocument(1, QString(), true);
    const int imageAt = args.indexOf(QStringLiteral("--image"));
    if (imageAt > 0) {
        IVdPage *page = document->getCurrentPage();
        CVDRootObject *obj = framework->createObjectFromFile(ObjectType::Image, args.value(imageAt + 1), -1, true, page);
        if (!obj) {
            QTextStream(stderr) << "cannot read the picture " << args.value(imageAt + 1) << "\n";
            return 1;
        }
        page->addObject(obj, QPointF(0, 0), false, false);
    }
    if (document->saveToFile(args.at(1), 0, 0, false, false) != 1) {
        QTextStream(stderr) << "cannot write " << args.at(1) << "\n";
        return 1;
    }
    return 0;
}

int renderDocument(IFramework *framework, const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    IDocument *document = framework->createDocument(1, QString(), true);
    int status = 0;
    if (!document->loadFile(args.at(0), true, &status)) {
        QTextStream(stderr) << "cannot read " << args.at(0) << " (status " << status << ")\n";
        return 1;
    }
    const QImage image = document->getCurrentPage()->renderPageImage(true, true);
    if (image.isNull() || !image.save(args.at(1), "PNG")) {
        QTextStream(stderr) << "cannot write " << args.at(1) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    CImageKindsCallback callback;
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    int result = 2;
    if (args.first() == QLatin1String("new"))
        result = makeDocument(framework, args.mid(1));
    else if (args.first() == QLatin1String("render"))
        result = renderDocument(framework, args.mid(1));
    else
        usage();
    ReleaseFramework();
    return result;
}
