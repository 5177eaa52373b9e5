/*
 * Holds the state a fuzzing process keeps between inputs: the application, a scratch folder and
 * one open document. start() has to run first, since scratchFile() uses the folder it creates; the
 * document is made on first use and then shared by later calls.
 */
#include "FuzzSupport.h"

#include "CVdCallback.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace FuzzSupport {

namespace {

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

QTemporaryDir *scratchDir = nullptr;
CVdCallback *callback = nullptr;
IDocument *openDocument = nullptr;

} // namespace

void start(int *argc, char ***argv)
{
    // Read when the application is constructed, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // Warnings about refused input are the expected answer thousands of times a second.
    if (qEnvironmentVariableIsEmpty("INKVANE_FUZZ_VERBOSE"))
        qInstallMessageHandler(dropMessages);
    // Never deleted: it has to last as long as the process.
    new QApplication(*argc, *argv);
    scratchDir = new QTemporaryDir();
}

IDocument *document()
{
    if (!openDocument) {
        IFramework *framework = CreateFramework(0);
        callback = new CVdCallback();
        framework->setCallback(callback);
        openDocument = framework->createDocument(1, QString(), true);
    }
    return openDocument;
}

IVdPage *page() { return document()->getCurrentPage(); }

QString scratchFile(const QByteArray &bytes, const QString &suffix)
{
    // The name depends only on the suffix, so a new input overwrites the previous one with the
    // same suffix.
    const QString path = scratchDir->filePath(QStringLiteral("input") + suffix);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

void paintWith(const QBrush &brush)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), brush);
}

} // namespace FuzzSupport
