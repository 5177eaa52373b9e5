// Opens a layered file as the application opens it (text kept as text) and saves the document
// again through the engine's PSD writer, as File > Save As does; no window is built:
//   inkvane-psd-resave <in.psd> <out.psd> [--edit <folder>]
// Exit 0 when saved; what the save could not keep is printed, one "told: " line each.
// Exit 1 with "cannot read <file>: <why>" when the file was refused, 3 when the save failed.
// --edit changes the page first as a person would: every unlocked layer dragged by a few pixels as
// the select tool drags it, every
// adjustment layer's blend mode changed, the first text layer's words changed; each change is
// printed ("edit: moved|blend|text <layer>[\t<blend key>]"). The page is drawn into
// <folder>/shown.png before the save and, opened again from the saved file the same way, into
// <folder>/reopened.png.
// Runs offscreen with its own empty home folder.
#include "CDocRenderer.h"
#include "CImageKindsCallback.h"
#include "CPageInteraction.h"
#include "CPsdDocumentWriter.h"
#include "CPsdPageBuilder.h"
#include "CTextObject.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformPaths.h"
#include "psd/CPePsdParser.h"
#include "psd/PsdBlendKeys.h"
#include "psd/PsdRecords.h"
#include "psd/PsdTextData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 800;
constexpr double ScreenDpi = 96.0;
// As the application scales its drawing to the screen.
constexpr float DesignWidth = 1024.0f;
constexpr float DesignHeight = 768.0f;
// How far --edit drags each layer, and the pointer's positions on the way: as a zoomed view
// gives them, between whole page pixels.
const QPointF EditShift(3, 2);
constexpr int DragSteps = 3;

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

void tell(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
}

// The file as the window opens it, into a new document; null (told) when it was refused.
IDocument *openFile(IFramework *framework, CPePsdParser &parser, const QString &path)
{
    if (!CPsdPageBuilder::openFile(parser, path) || !parser.startReadData(true) || !parser.waitForRead()) {
        say(QStringLiteral("cannot read %1: %2").arg(path, parser.errorString().simplified()));
        return nullptr;
    }
    IDocument *document = framework->createDocument(1, QString(), true);
    CPsdPageBuilder builder(framework);
    builder.setTextAsText(true);
    if (!builder.populateDocument(document, &parser)) {
        say(QStringLiteral("cannot read %1: not opened").arg(path));
        framework->closeDocument(document);
        return nullptr;
    }
    return document;
}

QString nameOf(CVDRootObject *obj) { return obj->getOtherParams(QStringLiteral("object_name")).toString(); }

// The changes a person makes most: moves, another blend mode, other words.
void edit(IVdPage *page, CPePsdParser &parser)
{
    bool textEdited = false;
    for (CVDRootObject *obj : page->getAllObjects()) {
        // A locked layer (an artboard's background) is not the window's to move.
        if (!obj || obj->GetType() == ObjectType::Group || obj->isLocked())
            continue;
        const QString name = nameOf(obj);
        page->setSelection({obj});
        CPageInteraction::forPage(page)->dragSelectionBy(EditShift, DragSteps);
        tell(QStringLiteral("edit: moved %1").arg(name));
        if (obj->GetType() == ObjectType::EffectLayer) {
            const QString now = obj->getOtherParams(QStringLiteral("org_blendmode")).toString();
            const QString mode = now == QLatin1String("Multiply") ? QStringLiteral("Screen") : QStringLiteral("Multiply");
            obj->setOtherParams(QStringLiteral("org_blendmode"), mode);
            tell(QStringLiteral("edit: blend %1\t%2").arg(name, PsdBlendKeys::layerKey(mode)));
        }
        if (obj->GetType() == ObjectType::Text && !textEdited) {
            QString words;
            if (const PSDLayerMaskSection *section = parser.getLayerInfo())
                for (const PSDLayerRecord *r : section->layers)
                    if (r->name == name && r->textData)
                        words = r->textData->text;
            words = words.replace(QLatin1Char('\r'), QLatin1Char(' ')).trimmed() + QStringLiteral(" EDIT");
            // As the text bar sets it: previewed, then confirmed.
            obj->SetSpecialProperty(CTextObject::PreviewStart, QByteArray(), false);
            obj->setAllAttributes({{QStringLiteral("text"), words}}, true);
            textEdited = true;
            tell(QStringLiteral("edit: text %1").arg(name));
        }
    }
}

bool draw(IVdPage *page, const QString &path) { return CDocRenderer::renderPage(page, false, true).save(path); }

} // namespace

int main(int argc, char **argv)
{
    const bool editing = argc == 5 && QByteArray(argv[3]) == "--edit";
    if (argc != 3 && !editing) {
        std::fprintf(stderr, "usage: inkvane-psd-resave <in.psd> <out.psd> [--edit <folder>]\n");
        return 2;
    }
    // Nothing of a person's settings is read or written.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString in = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    const QString out = QFileInfo(QFile::decodeName(argv[2])).absoluteFilePath();
    const QDir pictures(editing ? QFile::decodeName(argv[4]) : QString());
    QStandardPaths::setTestModeEnabled(true);
    PlatformPaths::setApplicationDirForTesting(QStringLiteral(INKVANE_RUNTIME_DIR));
    // As start-up sets the engine up, with the engine's own object kinds.
    CImageKindsCallback kinds;
    IFramework *framework = CreateFramework(0);
    framework->setScreenSize(ScreenWidth, ScreenHeight);
    framework->setCallback(&kinds);
    framework->setScale(ScreenWidth / DesignWidth, ScreenWidth / DesignWidth);
    framework->setHeightScale(ScreenHeight / DesignHeight);
    framework->finishConfig(true, 0);
    framework->setScreenDpi(ScreenDpi, ScreenDpi);

    int status = 0;
    QStringList patternFiles;
    {
        CPePsdParser parser;
        IDocument *document = openFile(framework, parser, in);
        patternFiles = parser.getTmpPatternFiles();
        if (!document) {
            status = 1;
        } else {
            IVdPage *page = document->getCurrentPage();
            if (editing) {
                edit(page, parser);
                draw(page, pictures.filePath(QStringLiteral("shown.png")));
            }
            CPsdDocumentWriter writer;
            if (!writer.savePage(page, document->getDpi(), out)) {
                say(QStringLiteral("cannot write %1: %2").arg(out, writer.errorString()));
                status = 3;
            }
            for (const QString &loss : writer.losses())
                say(QStringLiteral("told: ") + loss.simplified());
            framework->closeDocument(document);
        }
    }
    if (editing && status == 0) {
        CPePsdParser parser;
        if (IDocument *document = openFile(framework, parser, out)) {
            draw(document->getCurrentPage(), pictures.filePath(QStringLiteral("reopened.png")));
            framework->closeDocument(document);
        }
        patternFiles << parser.getTmpPatternFiles();
    }
    for (const QString &file : patternFiles)
        QFile::remove(file);
    ReleaseFramework();
    return status;
}
