// Saving: the save and save-as roads with their dialog, the in-place save, the JPEG
// options road, picture export, the editing page's save roads and the save on closing.
#include "MainWindowFixture.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CVdCallback.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "SaveFileRules.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QImageReader>
#include <QQuickItem>
#include <QQmlContext>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString JpgPage = QStringLiteral("VdJPGOptionDlg.qml");

// Records the message boxes instead of running them.
class SavingWindow : public InspectableWindow
{
public:
    using CVDMainWindow::m_batchImageItems;
    QStringList messages;
    QStringList boxes;

    int showMessage(const QString &, const QString &text, const QString &, const QString &, bool) override
    {
        messages << text;
        return 0;
    }
    int boxAnswer = CVDMsgBox::ResultYes;
    int showMsgBox(const QString &, const QString &text, int, int, bool) override
    {
        boxes << text;
        return boxAnswer;
    }
};

QString filterWith(const QString &filters, const QString &pattern)
{
    const QStringList all = filters.split(QStringLiteral(";;"));
    for (const QString &filter : all) {
        if (filter.contains(pattern))
            return filter;
    }
    return QString();
}

QString text(const char *id, const char *fallback = "")
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

// The warning of a failed open or write as the window words it.
QString fileWarning(const char *id, const QString &path)
{
    return text(id) + QStringLiteral(" %1\n%2").arg(path, text("IDS_FILE_OPERATE_ERROR"));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<BasicWindowSession<SavingWindow>> m_session;
    // The object factory that start-up gives the engine.
    std::unique_ptr<CVdCallback> m_callback;
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<FileDialogs::Request> m_requests;
    // Each dialog takes the next answer; an empty list cancels.
    QList<FileDialogs::Answer> m_answers;

    SavingWindow *window() const { return m_session->window.get(); }
    CPadController *pad() const { return CVDAppInstance::GetInstance()->getPadController(); }
    QString tmp(const QString &name) const { return m_dir->filePath(name); }
    IDocument *current() const { return GetFramework()->getCurrentDocument(); }

    IDocument *newCanvas(int width = 640, int height = 480, int dpi = 300)
    {
        window()->setDocInfo({{"docWidth", width}, {"docHeight", height}, {"docRatio", dpi}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        return current();
    }

    CVDRootObject *addPicture(const QSize &size = QSize(200, 100), const QColor &colour = Qt::darkCyan)
    {
        IVdPage *page = window()->GetCurrentPage();
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(colour);
        CVDRootObject *object = GetFramework()->createObjectFromImage(3, picture, 0, true, page);
        page->addObject(object, QPointF(40, 40), false, false);
        return object;
    }

    void setLayerRows(int count)
    {
        CObjectListModel *model = window()->layerController()->getModel();
        model->clear();
        for (int i = 0; i < count; ++i)
            model->append(QVariantMap{{QStringLiteral("objId"), QString::number(i)}});
    }

    void answer(const QString &path, const QString &filterPattern = QString())
    {
        m_answers << FileDialogs::Answer{{path}, filterPattern};
    }

    QStringList productionFiles(const QString &suffix) const
    {
        return QDir(pad()->getProductionPath()).entryList({QStringLiteral("lumaroo-*.") + suffix}, QDir::Files);
    }

    CObjectListModel *documentList() const
    {
        return qobject_cast<CObjectListModel *>(
            window()->quickWidget()->rootContext()->contextProperty(QStringLiteral("documentListModel")).value<QObject *>());
    }

    QString lastWarning() { return window()->getMessageboxParam().value(QStringLiteral("text")).toString(); }

private slots:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        QDir(m_home.path()).mkpath(QStringLiteral("Pictures"));
        prepareApplicationFolders();
        registerQmlTypes();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_session = std::make_unique<BasicWindowSession<SavingWindow>>(true);
        m_callback = std::make_unique<CVdCallback>();
        GetFramework()->setCallback(m_callback.get());
        window()->resize(1280, 800);
        m_requests.clear();
        m_answers.clear();
        FileDialogs::setAnswerer([this](const FileDialogs::Request &request) {
            m_requests << request;
            if (m_answers.isEmpty())
                return FileDialogs::Answer{{}, request.selectedFilter};
            FileDialogs::Answer next = m_answers.takeFirst();
            // The pattern names the filter of the request's list that the user picked.
            next.selectedFilter = next.selectedFilter.isEmpty() ? request.filters.section(QStringLiteral(";;"), 0, 0)
                                                                : filterWith(request.filters, next.selectedFilter);
            return next;
        });
    }

    void cleanup()
    {
        FileDialogs::setAnswerer({});
        m_session.reset();
        m_callback.reset();
        QDir(userDataPath()).removeRecursively();
    }

    // ---- Rules shared by the dialogs ------------------------------------------------------

    void filterExtensionRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none added") << "/d/sketch" << "TIFF File(*.tif *.tiff)" << "/d/sketch.tif";
        QTest::newRow("case kept") << "/d/sketch.JPEG" << "JPEG File(*.jpg *.jpeg *.jfif)" << "/d/sketch.JPEG";
        QTest::newRow("replaced") << "/d/sketch.png" << "BMP File(*.bmp)" << "/d/sketch.bmp";
        QTest::newRow("dot in folder") << "/d/v1.2/x" << "PNG File(*.png)" << "/d/v1.2/x.png";
        QTest::newRow("jfif for export") << "/d/a.jfif" << "JPEG File(*.jpg *.jpeg)" << "/d/a.jpg";
        QTest::newRow("no filter") << "/d/a" << "" << "/d/a";
    }

    void filterExtensionRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(SaveFileRules::applyFilterExtension(typed, filter), expected);
    }

    void sizeTextRoundsToTheNearestKilobyte_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("kilobytes");
        QTest::newRow("511") << qint64(511) << 0;
        QTest::newRow("512") << qint64(512) << 1;
        QTest::newRow("1535") << qint64(1535) << 1;
        QTest::newRow("1536") << qint64(1536) << 2;
    }

    void sizeTextRoundsToTheNearestKilobyte()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, kilobytes);
        QCOMPARE(SaveFileRules::kilobytesShown(bytes), kilobytes);
    }

    void cmykDocumentsAreOfferedOnlyKindsThatHoldCmyk()
    {
        const QStringList filters = SaveFileRules::documentFilters(false, true, true).split(QStringLiteral(";;"));
        QStringList patterns;
        for (const QString &filter : filters)
            patterns << filter.section(QLatin1Char('('), 1);
        QCOMPARE(patterns, QStringList({"*.pvd)", "*.pvt)", "*.jpg *.jpeg *.jfif)", "*.tif *.tiff)", "*.psd)"}));
        QCOMPARE(SaveFileRules::documentFilters(false, true, false).count(QStringLiteral(";;")), 7);
    }

    // ---- Save-as dialog -------------------------------------------------------------------

    void saveAsProposesTheNameInTheRememberedFolder_data()
    {
        QTest::addColumn<QString>("docName");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("cut at the first dot") << "vacation.2024.final" << "" << "vacation";
        QTest::newRow("leading dot") << ".hidden" << "" << ".hidden";
        QTest::newRow("from the file") << "" << "/x/holiday.2024.png" << "holiday.2024";
    }

    void saveAsProposesTheNameInTheRememberedFolder()
    {
        QFETCH(QString, docName);
        QFETCH(QString, filePath);
        QFETCH(QString, proposed);
        IDocument *document = newCanvas();
        document->setValue(QStringLiteral("docName"), docName);
        document->setFilePath(filePath);
        QString path;
        QVERIFY(!window()->getSaveAsFileName(true, true, path));
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.first().folder, m_home.path() + QStringLiteral("/Pictures/") + proposed);
        QCOMPARE(m_requests.first().title, QStringLiteral("Save as"));
    }

    void saveAsReopensOnTheFilterChosenLast()
    {
        newCanvas();
        answer(tmp(QStringLiteral("a")), QStringLiteral("*.tif"));
        QString path;
        QVERIFY(window()->getSaveAsFileName(true, true, path));
        QCOMPARE(path, tmp(QStringLiteral("a.tif")));
        QVERIFY(!QFileInfo::exists(path)); // the probe leaves nothing behind
        QVERIFY(!window()->getSaveAsFileName(true, true, path));
        QVERIFY(m_requests.last().selectedFilter.contains(QStringLiteral("*.tif")));
        // In save mode nothing is remembered or offered from memory.
        QVERIFY(!window()->getSaveAsFileName(true, false, path));
        QVERIFY(m_requests.last().selectedFilter.isEmpty());
    }

    void anUnopenablePathWarnsAndWritesNothing()
    {
        newCanvas();
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        answer(tmp(QStringLiteral("regular/x.pvd")));
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_FAILOPEN", tmp(QStringLiteral("regular/x.pvd"))));
    }

    void aReadOnlyTargetStaysByteIdentical()
    {
        if (geteuid() == 0)
            QSKIP("root may write read-only files");
        newCanvas();
        const QString target = tmp(QStringLiteral("keep.png"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old bytes");
        file.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner);
        answer(target, QStringLiteral("*.png"));
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(readAll(target), QByteArray("old bytes"));
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_FAILOPEN", target));
    }

    void theJpegFilterOpensTheOptionsAndWritesOnlyOnConfirm()
    {
        newCanvas();
        addPicture();
        const QString target = tmp(QStringLiteral("photo.jpg"));
        answer(tmp(QStringLiteral("photo")), QStringLiteral("*.jpg"));
        QString shownPath;
        bool existedWhileOpen = true;
        QTimer::singleShot(0, window(), [&] {
            QQuickWidget *view = window()->getQuickDialogMap().value(JpgPage);
            QVERIFY(view && view->rootObject());
            shownPath = view->rootObject()->property("filePath").toString();
            existedWhileOpen = QFileInfo::exists(target);
            window()->closeDialog(JpgPage, {{"modal_result", "cancel"}});
        });
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(shownPath, target);
        QVERIFY(!existedWhileOpen);
        QVERIFY(!QFileInfo::exists(target));

        answer(tmp(QStringLiteral("photo")), QStringLiteral("*.jpg"));
        QTimer::singleShot(0, window(), [&] {
            QQuickWidget *view = window()->getQuickDialogMap().value(JpgPage);
            QVERIFY(view && view->rootObject());
            QMetaObject::invokeMethod(view->rootObject()->findChild<QObject *>(QStringLiteral("jpgOptionConfirm")),
                                      "clicked");
        });
        QVERIFY(window()->doSaveAsDocument());
        QCOMPARE(QImageReader(target).format(), QByteArray("jpeg"));
        QCOMPARE(current()->getFilePath(), target);
        QCOMPARE(current()->getValue(QStringLiteral("docName")).toString(), QStringLiteral("photo.jpg"));
    }

    void aScaledDownWriteWarnsOnceAndCountsAsSaved()
    {
        // WEBP holds at most 16383 pixels a side: the engine writes the page scaled down.
        IDocument *document = newCanvas(20000, 10);
        answer(tmp(QStringLiteral("wide")), QStringLiteral("*.webp"));
        QStringList shown;
        std::function<void()> answerBoxes = [&] {
            if (auto *box = qobject_cast<CVDMsgBox *>(QApplication::activeModalWidget())) {
                for (QLabel *label : box->findChildren<QLabel *>())
                    shown << label->text();
                box->OnButtonOK();
            }
            if (shown.isEmpty())
                QTimer::singleShot(10, window(), answerBoxes);
        };
        QTimer::singleShot(0, window(), answerBoxes);
        QVERIFY(window()->doSaveAsDocument());
        QCOMPARE(shown.count(text("IDS_IMAGE_RESOLUTION_TOO_BIG", "Image resolution is too big!")), 1);
        QCOMPARE(QImageReader(tmp(QStringLiteral("wide.webp"))).size().width(), 16383);
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("wide.webp")));
    }

    // ---- Save command ---------------------------------------------------------------------

    void saveTypeOfTheCurrentDocument_data()
    {
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("pathAfter");
        QTest::newRow("online") << "/d/a.pvd" << true << 0 << "";
        QTest::newRow("never saved") << "" << false << 0 << "";
        QTest::newRow("png emptied") << "/d/a.png" << false << 0 << "";
        QTest::newRow("psd") << "/d/a.psd" << false << 3 << "/d/a.psd";
        QTest::newRow("eps") << "/d/a.eps" << false << 3 << "/d/a.eps";
        QTest::newRow("pnd") << "/d/a.pnd" << false << 3 << "/d/a.pnd";
        QTest::newRow("gif") << "/d/a.GIF" << false << 3 << "/d/a.GIF";
        QTest::newRow("pvd") << "/d/a.pvd" << false << 2 << "/d/a.pvd";
        QTest::newRow("pvt") << "/d/a.PVT" << false << 2 << "/d/a.PVT";
    }

    void saveTypeOfTheCurrentDocument()
    {
        QFETCH(QString, filePath);
        QFETCH(bool, online);
        QFETCH(int, code);
        QFETCH(QString, pathAfter);
        QString path = QStringLiteral("untouched");
        QCOMPARE(window()->checkSaveFileType(path), -1);
        QCOMPARE(path, QStringLiteral("untouched"));
        IDocument *document = newCanvas();
        document->setFilePath(filePath);
        document->setValue(QStringLiteral("isOnline"), online);
        path.clear();
        QCOMPARE(window()->checkSaveFileType(path), code);
        QCOMPARE(path, pathAfter);
    }

    void aNativeDocumentIsWrittenInPlace()
    {
        IDocument *document = newCanvas();
        addPicture();
        const QString target = tmp(QStringLiteral("work.pvd"));
        document->setFilePath(target);
        document->setModified(true);
        window()->setFileModified(true);
        QVERIFY(window()->doSaveDocument());
        QVERIFY(m_requests.isEmpty());
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(window()->messages, QStringList{text("IDS_SAVE_FILE_SUCCESS")});
        QVERIFY(!document->isModified());
        QCOMPARE(window()->getSaveDirectory(), m_dir->path());
    }

    // The question before a changed document closes: Yes saves (a new document asks for a
    // name first), No drops the changes, Cancel keeps everything; only a save that wrote
    // lets the close go on.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<bool>("written");
        QTest::newRow("cancel") << int(CVDMsgBox::ResultCancel) << true << QString() << false << false;
        QTest::newRow("no") << int(CVDMsgBox::ResultNo) << true << QString() << true << false;
        QTest::newRow("yes, named") << int(CVDMsgBox::ResultYes) << true << QString() << true << true;
        QTest::newRow("yes, new, named in the dialog") << int(CVDMsgBox::ResultYes) << false << "asked.pvd" << true
                                                       << true;
        QTest::newRow("yes, new, dialog cancelled") << int(CVDMsgBox::ResultYes) << false << QString() << false
                                                    << false;
    }

    void closeQuestion()
    {
        QFETCH(int, reply);
        QFETCH(bool, named);
        QFETCH(QString, typedName);
        QFETCH(bool, mayClose);
        QFETCH(bool, written);
        IDocument *document = newCanvas();
        addPicture();
        const QString target = tmp(named ? QStringLiteral("kept.pvd")
                                         : typedName.isEmpty() ? QStringLiteral("never.pvd") : typedName);
        if (named)
            document->setFilePath(target);
        else if (!typedName.isEmpty())
            answer(target);
        document->setModified(true);
        window()->boxAnswer = reply;
        window()->boxes.clear();
        QCOMPARE(window()->askToSaveBeforeClose(document), mayClose);
        window()->boxAnswer = CVDMsgBox::ResultYes;
        QCOMPARE(window()->boxes.size(), 1);
        QCOMPARE(!named && reply == CVDMsgBox::ResultYes, !m_requests.isEmpty());
        QCOMPARE(QFileInfo::exists(target), written);
        QCOMPARE(document->isModified(), !written);
    }

    void aNewDocumentIsSavedWhereTheUserSays()
    {
        IDocument *document = newCanvas();
        addPicture();
        window()->setFileModified(true);
        QCOMPARE(documentList()->get(0).value(QStringLiteral("modify")).toString(), QStringLiteral("*"));
        answer(tmp(QStringLiteral("art.pvd")));
        QVERIFY(window()->doSaveDocument());
        QCOMPARE(m_requests.first().title, QStringLiteral("Save"));
        QVERIFY(QFileInfo::exists(tmp(QStringLiteral("art.pvd"))));
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("art.pvd")));
        QCOMPARE(document->getValue(QStringLiteral("docName")).toString(), QStringLiteral("art.pvd"));
        const QVariantMap tab = documentList()->get(0);
        QCOMPARE(tab.value(QStringLiteral("name")).toString(), QStringLiteral("art.pvd"));
        QCOMPARE(tab.value(QStringLiteral("modify")).toString(), QString());
        QCOMPARE(window()->messages, QStringList{text("IDS_SAVE_FILE_SUCCESS")});
        QVERIFY(!document->getValue(QStringLiteral("isOnline")).toBool());
    }

    void anUnwritableFileIsNotWritten()
    {
        if (geteuid() == 0)
            QSKIP("root may write read-only files");
        IDocument *document = newCanvas();
        const QString target = tmp(QStringLiteral("locked.pvd"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner);
        document->setFilePath(target);
        QVERIFY(!window()->doSaveDocument());
        QCOMPARE(window()->boxes.size(), 1);
        QVERIFY(window()->boxes.first().endsWith(QStringLiteral("try again!")));
        QCOMPARE(readAll(target), QByteArray("old"));
    }

    void inPlaceOrDialogByLayers_data()
    {
        QTest::addColumn<int>("layers");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("layered asks") << 2 << true;
        QTest::newRow("one layer in place") << 1 << false;
    }

    void inPlaceOrDialogByLayers()
    {
        QFETCH(int, layers);
        QFETCH(bool, dialog);
        IDocument *document = newCanvas();
        addPicture();
        const QString source = tmp(QStringLiteral("photo.png"));
        document->setFilePath(source);
        setLayerRows(layers);
        const bool saved = window()->saveCurrentDocument(true);
        QCOMPARE(saved, !dialog);
        QCOMPARE(m_requests.size(), dialog ? 1 : 0);
        if (dialog) {
            // Native and template only, titled "Save".
            QCOMPARE(m_requests.first().filters.count(QStringLiteral(";;")), 1);
            QCOMPARE(m_requests.first().title, QStringLiteral("Save"));
            QVERIFY(!QFileInfo::exists(source));
        } else {
            QCOMPARE(QImageReader(source).format(), QByteArray("png"));
        }
    }

    void aFailedInPlaceWriteIsReported()
    {
        IDocument *document = newCanvas();
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        document->setFilePath(tmp(QStringLiteral("regular/photo.png")));
        setLayerRows(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write")));
        QVERIFY(!window()->saveCurrentDocument(true));
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", tmp(QStringLiteral("regular/photo.png"))));
    }

    void savingAPortraitEditKeepsThePath()
    {
        IDocument *document = newCanvas();
        document->setFilePath(tmp(QStringLiteral("portrait.png")));
        document->setModified(true);
        window()->setIsVPEditing(true);
        QVERIFY(window()->doSaveDocument());
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("portrait.png")));
        QVERIFY(!document->isModified());
        QVERIFY(m_requests.isEmpty());
        window()->setIsVPEditing(false);
    }

    // ---- JPEG options ---------------------------------------------------------------------

    void jpegWriterEntry()
    {
        QVERIFY(window()->saveToJpgFile(QString(), 80, false, false, false));
        QVERIFY(!window()->saveToJpgFile(QString(), 80, false, false, true));
        QVERIFY(!window()->saveToJpgFile(tmp(QStringLiteral("a.jpg")), 80, false, false, true)); // no page
        newCanvas();
        addPicture();
        QSignalSpy size(window(), &CVDMainWindow::updateJpegFileSize);
        QVERIFY(window()->saveToJpgFile(tmp(QStringLiteral("a.jpg")), 80, false, false, true));
        QCOMPARE(size.count(), 1);
        QVERIFY(size.first().first().toInt() > 0);
        QVERIFY(!QFileInfo::exists(tmp(QStringLiteral("a.jpg"))));
    }

    // ---- Export ---------------------------------------------------------------------------

    void exportOfTheSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bare name") << "picture" << "picture.png" << QByteArray("png");
        QTest::newRow("jpeg") << "picture.jpeg" << "picture.jpeg" << QByteArray("jpeg");
        QTest::newRow("tiff") << "picture.tiff" << "picture.tiff" << QByteArray("tiff");
        QTest::newRow("gif writes nothing") << "picture.gif" << "picture.gif" << QByteArray();
    }

    void exportOfTheSelection()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        newCanvas(640, 480, 150);
        // Nothing selected: nothing written.
        window()->menuSaveAsImageFile(tmp(name), false);
        QVERIFY(!QFileInfo::exists(tmp(file)));
        window()->GetCurrentPage()->selectObject(addPicture());
        window()->menuSaveAsImageFile(tmp(name), false);
        QCOMPARE(QImageReader(tmp(file)).format(), format);
        // TIFF keeps whole dots per inch, which read back rounded.
        if (!format.isEmpty())
            QVERIFY(qAbs(QImage(tmp(file)).dotsPerMeterX() - 5905) <= (format == "tiff" ? 1 : 0));
    }

    void exportOfThePageLeavesTheDocumentAlone()
    {
        IDocument *document = newCanvas(320, 200);
        document->setValue(QStringLiteral("docName"), QStringLiteral("kept"));
        document->setModified(true);
        answer(tmp(QStringLiteral("logo")), QStringLiteral("*.bmp"));
        window()->doMenuSaveCanvasAsImageFile();
        const QImage written(tmp(QStringLiteral("logo.bmp")));
        QCOMPARE(written.size(), QSize(320, 200));
        QCOMPARE(written.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(document->getValue(QStringLiteral("docName")).toString(), QStringLiteral("kept"));
        QVERIFY(document->getFilePath().isEmpty());
        QVERIFY(document->isModified());
        QCOMPARE(window()->getSaveDirectory(), m_dir->path());
    }

    void videoFramesAreEvenAndWithinFullHd()
    {
        newCanvas(2000, 1200);
        QImage picture(50, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int i = 0; i < 2; ++i) {
            const QString path = tmp(QStringLiteral("p%1.png").arg(i));
            QVERIFY(picture.save(path));
            window()->m_batchImageItems << path;
        }
        QVERIFY(window()->setAllImageItemLinkPath());
        const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pict2Video/");
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"0.jpg", "1.jpg"}));
        QCOMPARE(QImage(folder + QStringLiteral("1.jpg")).size(), QSize(1920, 1080));
        window()->m_batchImageItems << tmp(QStringLiteral("missing.png"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused")));
        QVERIFY(!window()->setAllImageItemLinkPath());
    }

    // ---- Folders --------------------------------------------------------------------------

    void rememberedSaveFolder()
    {
        QCOMPARE(window()->getAppSaveDir(), m_home.path() + QStringLiteral("/Pictures/"));
        QSignalSpy changed(window(), &CVDMainWindow::updateSaveFolderInfo);
        window()->setAppSaveDir(QStringLiteral("/home/u/work/a.pvd"));
        QCOMPARE(window()->getSaveDirectory(), QStringLiteral("/home/u/work"));
        QCOMPARE(window()->getUserOperRecord().value("dirparam").toMap().value("savedir").toString(),
                 QStringLiteral("/home/u/work"));
        QCOMPARE(window()->getAppSaveDir(), QStringLiteral("/home/u/work/"));
        QCOMPARE(changed.count(), 1);
        window()->setAppSaveDir(QStringLiteral("/elsewhere/lumaroo.main"));
        QCOMPARE(window()->getSaveDirectory(), QStringLiteral("/home/u/work"));
        QCOMPARE(changed.count(), 1);
    }

    void browseFolderFallsBack()
    {
        window()->setCurDirectory(m_dir->path());
        QCOMPARE(window()->getCurrentFolder(), m_dir->path());
        window()->setCurDirectory(QString());
        QCOMPARE(window()->getCurrentFolder(), m_home.path() + QStringLiteral("/Pictures"));
        QDir(m_home.path()).rmdir(QStringLiteral("Pictures"));
        window()->setCurDirectory(tmp(QStringLiteral("missing")));
        QCOMPARE(window()->getCurrentFolder(), m_home.path());
        QDir(m_home.path()).mkpath(QStringLiteral("Pictures"));
    }

    // ---- Editing page's save roads ---------------------------------------------------------

    void padSavesANewDocumentInTheProductionFolder()
    {
        IDocument *document = newCanvas();
        addPicture();
        QVERIFY(pad()->doSaveDocument(false));
        const QStringList saved = productionFiles(QStringLiteral("pvd"));
        QCOMPARE(saved.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^lumaroo-\\d{8}_\\d{6}\\.pvd$")).match(saved.first()).hasMatch());
        QCOMPARE(document->getFilePath(), pad()->getProductionPath() + saved.first());
        QVERIFY(pad()->getProductionPath().endsWith(QStringLiteral("/production/0/")));
    }

    void padSavesByFormatText()
    {
        newCanvas();
        QVERIFY(pad()->doMenuSaveFileWithType(QStringLiteral("jpg")));
        QVERIFY(productionFiles(QStringLiteral("jpg")).isEmpty());
        QVERIFY(pad()->doMenuSaveFileWithType(QStringLiteral("JPG")));
        QCOMPARE(productionFiles(QStringLiteral("jpg")).size(), 1);
    }

    void aFailedPadSaveAnswersFalse()
    {
        newCanvas();
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^native: cannot write")));
        QVERIFY(!pad()->doMenuSaveFileWithFilePath(tmp(QStringLiteral("regular/x.pvd"))));
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", tmp(QStringLiteral("regular/x.pvd"))));
    }

    void padPlainSaveKeepsAForeignSourceFile()
    {
        IDocument *document = newCanvas();
        const QString source = tmp(QStringLiteral("scan.psd"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("layered source");
        file.close();
        document->setFilePath(source);
        document->setModified(true);
        QVERIFY(pad()->doMenuSaveDocument());
        QCOMPARE(readAll(source), QByteArray("layered source"));
        QCOMPARE(productionFiles(QStringLiteral("pvd")).size(), 1);
    }

    void aPictureIsSavedAsTemplateBesideItOrInProduction()
    {
        IDocument *document = newCanvas();
        document->setFilePath(tmp(QStringLiteral("photo.JPG")));
        document->setModified(true);
        // No photo.pvt beside it yet: the production folder takes it.
        QVERIFY(pad()->doSaveDocument(false));
        QCOMPARE(document->getFilePath(), pad()->getProductionPath() + QStringLiteral("photo.pvt"));
        QFile beside(tmp(QStringLiteral("photo.pvt")));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.close();
        document->setFilePath(tmp(QStringLiteral("photo.JPG")));
        QVERIFY(pad()->doSaveDocument(false));
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("photo.pvt")));
        QVERIFY(QFileInfo(tmp(QStringLiteral("photo.pvt"))).size() > 0);
    }

    void closingSavesTheClosingDocumentNotTheCurrentOne()
    {
        IDocument *closing = newCanvas();
        addPicture();
        closing->setFilePath(tmp(QStringLiteral("photo.png")));
        closing->setModified(true);
        IDocument *other = newCanvas();
        QCOMPARE(current(), other);
        QVERIFY(window()->saveDocumentBeforeClose(closing));
        QCOMPARE(current(), other);
        QVERIFY(QFileInfo::exists(pad()->getProductionPath() + QStringLiteral("photo.pvt")));
        QVERIFY(!closing->isModified());
        QVERIFY(other->getFilePath().isEmpty());

        // A save that fails keeps the document open.
        if (geteuid() == 0)
            return; // root writes into a read-only folder
        const QString production = pad()->getProductionPath();
        QVERIFY(QFile::remove(production + QStringLiteral("photo.pvt")));
        QVERIFY(QFile::setPermissions(production, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        closing->setModified(true);
        const bool saved = window()->saveDocumentBeforeClose(closing);
        QFile::setPermissions(production, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!saved);
        QCOMPARE(current(), other);
    }

    void closingANeverSavedDocumentWritesANativeFile()
    {
        IDocument *document = newCanvas();
        addPicture();
        document->setModified(true);
        QVERIFY(window()->saveDocumentBeforeClose(document));
        QCOMPARE(productionFiles(QStringLiteral("pvd")).size(), 1);
    }

    void snapshotKeepsTheLongerSideWithinTheMaximum_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("default") << 1280.0 << QSize(1280, 960);
        QTest::newRow("above") << 5000.0 << QSize(4000, 3000);
        QTest::newRow("none") << -1.0 << QSize(4000, 3000);
    }

    void snapshotKeepsTheLongerSideWithinTheMaximum()
    {
        QFETCH(double, maximum);
        QFETCH(QSize, expected);
        newCanvas(4000, 3000);
        const QString path = pad()->getCuttentCanvasSnapShotPath(false, maximum);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QImageReader(path).size(), expected);
        QFile::remove(path);
    }

    void conversionAndNames()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString source = tmp(QStringLiteral("a.png"));
        QVERIFY(picture.save(source));
        QCOMPARE(pad()->convertToFormat(source, QStringLiteral("png")), source);
        const QString copy = pad()->convertToFormat(source, QStringLiteral("PNG"));
        QVERIFY(copy.startsWith(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/")));
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(pad()->convertToFormat(tmp(QStringLiteral("none.png")), QStringLiteral("jpg")).isEmpty());

        QVERIFY(pad()->getCurrentDocumentFileName().isEmpty());
        IDocument *document = newCanvas();
        document->setFilePath(tmp(QStringLiteral("art.v2.pvd")));
        QCOMPARE(pad()->getCurrentDocumentFileName(), QStringLiteral("art"));
    }

    void closeDocumentAsyncAnswersWhenDone()
    {
        QSignalSpy done(pad(), &CPadController::notifyCloseDocumentAsyncComplete);
        pad()->closeDocumentAsync(0, true, true);
        QVERIFY(done.isEmpty());
        QTRY_COMPARE(done.count(), 1);
    }
};

QTEST_MAIN(TestSaving)
#include "tst_saveexport.moc"
