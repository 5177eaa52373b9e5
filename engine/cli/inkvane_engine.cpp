// Command line over the engine alone, for checks from outside the application:
//   inkvane-engine new <W>x<H> <out.pvd> [--image <picture> | --landscape]
//   inkvane-engine render <doc.pvd> <out.png>
//   inkvane-engine stylepreviews <folder>
//   inkvane-engine psd-info <file> [--composite-only] [--pixels]
//   inkvane-engine psd-copy <in> <out> [--cmyk] [--zip]
//   inkvane-engine psd-page <in.psd> <out-folder>   (see PsdPageCommand.h)
//   inkvane-engine srgbprofile <out.icc>
//   inkvane-engine cmykjpeg <in.jpg> <out.jpg>   (milliseconds to load and to save on stdout)
#include "CImageKindsCallback.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "FileNameCodec.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "native/CNativeDocReader.h"
#include "PsdCommands.h"
#include "PsdCopyCommand.h"
#include "PsdPageCommand.h"
#include "QImageEx.h"
#include "fx/FxStylize.h"
#include "WriteFailure.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSaveFile>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>

#include <lcms2.h>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: inkvane-engine new <W>x<H> <out.pvd> [--image <picture> | --landscape]\n"
                           "       inkvane-engine render <doc.pvd> <out.png>\n"
                           "       inkvane-engine stylepreviews <folder>\n"
                           "       inkvane-engine psd-info <file> [--composite-only] [--pixels]\n"
                           "       inkvane-engine psd-copy <in> <out> [--cmyk] [--zip]\n"
                           "       inkvane-engine psd-page <in.psd> <out-folder>\n"
                           "       inkvane-engine srgbprofile <out.icc>\n"
                           "       inkvane-engine cmykjpeg <in.jpg> <out.jpg>\n";
    return 2;
}

QImage previewLandscape(const QSize &size);

int makeDocument(IFramework *framework, const QStringList &args)
{
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.value(0));
    if (!size.hasMatch() || args.size() < 2)
        return usage();
    // Only a page the reader takes back: a document it would call damaged is not written.
    bool wide = false, high = false;
    const qlonglong width = size.captured(1).toLongLong(&wide);
    const qlonglong height = size.captured(2).toLongLong(&high);
    const auto readable = [](qlonglong side) { return side >= 1 && side <= qlonglong(CNativeDocReader::kMaxPageSide); };
    if (!wide || !high || !readable(width) || !readable(height)) {
        QTextStream(stderr) << "the page must be 1 to " << qlonglong(CNativeDocReader::kMaxPageSide)
                            << " pixels on each side: " << args.value(0) << "\n";
        return 1;
    }
    framework->setScreenSize(int(width), int(height));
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
    // The shipped sample documents: a painted landscape over the whole page.
    if (args.contains(QStringLiteral("--landscape"))) {
        IVdPage *page = document->getCurrentPage();
        const QImage picture = previewLandscape(page->getPageSize().toSize());
        CVDRootObject *obj = framework->createObjectFromImage(ObjectType::Image, picture, 0, true, page);
        if (!obj) {
            QTextStream(stderr) << "cannot make the landscape\n";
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

// A landscape: sky, sun, hills and a lake, enough shapes and colours for a style to show.
QImage previewLandscape(const QSize &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QImage image(size, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 200, 140));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 90));
    p.drawEllipse(QPointF(w * 0.7, h * 0.3), w * 0.12, h * 0.12);
    p.setBrush(QColor(60, 130, 70));
    p.drawEllipse(QPointF(w * 0.25, h * 0.75), w * 0.5, h * 0.25);
    p.setBrush(QColor(90, 150, 60));
    p.drawEllipse(QPointF(w * 0.85, h * 0.8), w * 0.45, h * 0.22);
    p.setBrush(QColor(50, 110, 180));
    p.drawRect(QRectF(0, h * 0.85, w, h * 0.15));
    p.end();
    return image;
}

// The pictures of the style lists: each preset rendered from one landscape, and the
// custom entry's picture (the landscape as it is).
int writeStylePreviews(const QStringList &args)
{
    static const char *const names[Fx::kStylePresetCount] = {"candy", "composition_vii", "feathers", "la_muse", "mosaic",
                                                             "starry_night", "scream", "wave", "udnie"};
    if (args.isEmpty() || !QDir().mkpath(args.first()))
        return usage();
    const QDir folder(args.first());
    constexpr int kPreviewSide = 160;
    const QImage landscape = previewLandscape(QSize(kPreviewSide, kPreviewSide));
    bool ok = landscape.save(folder.filePath(QStringLiteral("custom.jpg")), "JPG");
    for (int i = 0; i < Fx::kStylePresetCount; ++i) {
        QImage styled = landscape;
        ok = Fx::stylizePreset(styled, i, 100, 0, nullptr)
             && styled.save(folder.filePath(QLatin1String(names[i]) + QStringLiteral(".jpg")), "JPG") && ok;
    }
    if (!ok)
        QTextStream(stderr) << "cannot write the style previews into " << args.first() << "\n";
    return ok ? 0 : 1;
}

// The shipped sRGB working space, under the description the lists look for.
int writeSrgbProfile(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsMLU *description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "sRGB IEC61966-2.1");
    const bool described = cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsUInt32Number size = 0;
    QByteArray bytes;
    if (described && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(int(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    QSaveFile file(args.first());
    const bool ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
                    && WriteFailure::commit(file);
    if (!ok)
        QTextStream(stderr) << "cannot write the sRGB profile " << args.first() << "\n";
    return ok ? 0 : 1;
}

// A CMYK JPEG to our RGB pixels and back to CMYK, each step timed.
int convertCmykJpeg(const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    QElapsedTimer timer;
    timer.start();
    QImageEx picture;
    if (!picture.load(args.at(0)) || !picture.isCmyk())
        return 1;
    const qint64 loaded = timer.restart();
    picture.setText(QStringLiteral("cmyk"), QStringLiteral("true"));
    if (!picture.save(args.at(1), "jpeg", 90))
        return 1;
    QTextStream(stdout) << loaded << " " << timer.elapsed() << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Names that are not UTF-8 reach the commands with their bytes, as in the application.
    FileNameCodec::install();
    // Reading a layered file needs neither a window system nor a document.
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("psd-info")) {
        QCoreApplication app(argc, argv);
        const int result = PsdCommands::info(app.arguments().mid(2));
        return result == 2 ? usage() : result;
    }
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
    else if (args.first() == QLatin1String("stylepreviews"))
        result = writeStylePreviews(args.mid(1));
    else if (args.first() == QLatin1String("srgbprofile"))
        result = writeSrgbProfile(args.mid(1));
    else if (args.first() == QLatin1String("psd-page") || args.first() == QLatin1String("psd-copy")) {
        result = args.first() == QLatin1String("psd-page") ? PsdPageCommand::run(framework, args.mid(1))
                                                           : PsdCopyCommand::run(framework, args.mid(1));
        if (result == 2)
            usage();
    } else if (args.first() == QLatin1String("cmykjpeg"))
        result = convertCmykJpeg(args.mid(1));
    else
        usage();
    ReleaseFramework();
    return result;
}
