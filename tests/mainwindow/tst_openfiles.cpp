// Opening files by their kind: pictures through the background load, native documents,
// the start-up pass and the file dialogs, on a shown window with the engine.
#include "MessageBoxes.h"
#include "MainWindowFixture.h"
#include "Rescue.h"

#include "CDocument.h"
#include "CVDMainWindow_p.h"
#include "FileNameCodec.h"
#include "CEngineCallLog.h"
#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CPageBgProp.h"
#include "native/CRecoveryManager.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVdCallback.h"
#include "CVDRootObject.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ZipUtil.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>


#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The warning an opened file brings.
enum Warning { NoWarning, ReadError, ReadInPart, DamagedRefused };

// The working folders of documents, as start-up points the engine at them.

QImage dpiPicture(const QSize &size, const QColor &colour, int dpi = 72)
{
    // Sets the colour and the resolution together, because the DPI checks further down read the
    // resolution back from the opened document.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    // QImage keeps its resolution in whole dots per metre, so the DPI is divided by the metres in
    // an inch and rounded. For 96 DPI, 96 / 0.0254 is 3779.5, which becomes 3780; turned back,
    // that is 96.01, so the test sees 96 again. Cutting off instead of rounding would store a
    // value slightly below the DPI asked for.
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

// Takes the format from the caller rather than from the file's suffix, so a test can pair a name
// with any encoding. It answers false when Qt cannot write the format or the file, so callers wrap
// it in QVERIFY.
bool writePicture(const QString &path, const QImage &image, const QByteArray &format)
{
    QImageWriter writer(path, format);
    return writer.write(image);
}

// A JPEG with an EXIF block whose only entry is the orientation.
QByteArray jpegWithOrientation(quint16 orientation)
{
    // Encodes a small picture in memory, then splices a hand-built EXIF segment into the bytes.
    // The picture is 8 x 4 rather than square so that a reader which swaps the sides would show in
    // the size.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    dpiPicture(QSize(8, 4), Qt::red).convertToFormat(QImage::Format_RGB32).save(&buffer, "jpeg");
    // Big-endian TIFF header: the byte order mark, the number 42 (the asterisk) and the offset 8
    // of the first directory, which follows at once. The lengths are given explicitly here and
    // below because the literals hold zero bytes, at which a plain C string would end.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                           // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);         // orientation, SHORT, count 1
    // A SHORT sits at the front of the entry's four-byte value field, high byte first in this byte
    // order, and the two zero bytes after it fill the field. Orientation 6 gives 00 06 00 00.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');                               // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker. The payload is 6 bytes
    // of EXIF heading and 26 of TIFF, so 32 + 2 = 34 is written, high byte first.
    const int length = payload.size() + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    // The first two bytes are the start-of-image marker, which has to stay in front; the EXIF
    // segment goes directly behind it, ahead of the segments the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Opens the writing end of a named pipe, which frees a window held on its reading end.
Rescue::Step openWritingEnd(const QString &path)
{
    // The encoded name is captured by value, so the step owns it and can run after this function
    // has returned.
    return [name = QFile::encodeName(path)] {
        // Without O_NONBLOCK this open would itself wait for a reader. With it, a pipe nobody is
        // reading fails at once, so false means that no reader was there to be freed.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        // Reached only when a reader had the pipe open or was waiting in its own open. Closing the
        // descriptor again leaves that reader with an end of file instead of a wait for data.
        return true;
    };
}

} // namespace

// Every test runs on the one window made in initTestCase(), and documents opened by a test mostly
// stay open for the later ones. Checks therefore compare with a count or list taken just before
// the step, not with fixed totals. cleanup() resets the dialog answerer, the recorded message and
// the progress dialog between tests; other window state, such as the page index, is set by the
// test that needs it.
class TestOpenFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    // The framework is given this object's address. Being declared after m_session it would be
    // destroyed before it, which is why cleanupTestCase() ends the session explicitly.
    CVdCallback m_callback;
    // Holds the files the tests write and removes them when the test object goes. The folder is
    // shared by all tests, so a name used twice means the same path, and a path that is still open
    // is switched to rather than loaded anew.
    QTemporaryDir m_dir;
    // Valid only between initTestCase() and cleanupTestCase(), as the session pointer is not
    // checked; framework() and documentCount() depend on it too.
    InspectableWindow *window() const { return m_session->window.get(); }
    IFramework *framework() const { return window()->framework(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    int documentCount() const { return framework()->getDocuments().size(); }

    // Reads the box recorded last, which may be an older one. Tests that expect no text, or a
    // particular text, rely on dismissMessage() having cleared the record since.
    QString messageText() const { return MessageBoxes::lastAsked().text; }

    // Clears the last message and closes its dialog.
    void dismissMessage()
    {
        MessageBoxes::dismissAll();
        MessageBoxes::forget();
    }

    // Opens from the home page, as the Open tile does.
    void openFromHome(const QString &path, const QString &appType = QString())
    {
        // An earlier open leaves the window on the editing page (index 1), so the index is put
        // back by hand. Callers pass a path that is not empty; an empty one makes openDocument()
        // ask through the file dialog.
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, appType);
    }

    // Answers the next alert box and keeps its text.
    static void answerNextAlert(QString *text)
    {
        // To be called before the step that raises the alert, since that step does not return
        // until its box is answered. The string is held by pointer and must live until the box has
        // been shown; the text is appended, so start with an empty one.
        MessageBoxes::onNextBox([text](CVDMsgBox *box) {
            *text += MessageBoxes::read(box);
            // The text is read first, then the box is rejected so that the call waiting on it can
            // go on.
            box->reject();
        });
    }

    // A native document written by the engine, holding one image object.
    QString writeNativeDocument(const QString &name, const QSize &size)
    {
        // The document is made, saved and closed through the framework alone, without a view in
        // the window. The current document is remembered here and put back at the end, so a caller
        // finds the same document current and the same document count as before.
        IDocument *current = framework()->getCurrentDocument();
        IDocument *document = framework()->createDocument(1, QStringLiteral("source"), true);
        document->setDocumentSize(QSizeF(size));
        IVdPage *page = document->getPage(0);
        // Document and page get the same size. A test that opens the file can then expect that
        // width, as with 120 for a 120 x 90 drawing.
        page->setPageSize(QSizeF(size));
        CVDRootObject *object = framework()->createObjectFromImage(3, dpiPicture(QSize(40, 30), Qt::blue), -1, true);
        page->addObject(object, QPointF(5, 5), false, false);
        const QString path = file(name);
        // Saving has to come before closeDocument(), after which the pointer must not be used any
        // more.
        document->saveToFile(path, 0, 90, false, false);
        framework()->closeDocument(document);
        framework()->setCurrentDocument(current);
        return path;
    }

private slots:
    // Qt Test runs this once before the other slots; a failing check here stops the run, so the
    // tests can take the session for granted.
    void initTestCase()
    {
        // Installed before the first file name is coded. One row below opens a file whose name
        // holds a byte that is not valid UTF-8, and that name has to survive the way to QString
        // and back.
        FileNameCodec::install();
        QVERIFY(m_dir.isValid());
        m_session = shownWindowSession(QSize(1280, 800));
        framework()->setCallback(&m_callback);
        // Set before the first test makes a document, so that each of them gets its working folder
        // through this function.
        framework()->setPathCallback(documentDataPath);
    }

    void cleanupTestCase()
    {
        FileDialogs::setAnswerer({});
        // Ends the window and its framework while m_callback and m_dir still exist. Left to the
        // destructor, the members would go in reverse order and the framework would be left
        // holding a pointer to a destroyed callback.
        m_session.reset();
    }

    // Qt Test runs this after each test function and each data row, also after a failed check,
    // which leaves the test early.
    void cleanup()
    {
        // Several answerers capture a test's local variables by reference. Those are gone once the
        // test returns, so the answerer must not stay installed for the next one.
        FileDialogs::setAnswerer({});
        dismissMessage();
        // A load that ended halfway could leave its progress dialog over the window for the next
        // test.
        window()->closeDialog(QStringLiteral("VdProgressDialog.qml"));
    }

    void fileUrlsBecomeLocalPaths_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("local");
        QTest::newRow("file URL") << "file:///home/u/b.png" << "/home/u/b.png";
        QTest::newRow("encoded blank") << "file:///home/u/my%20b.png" << "/home/u/my b.png";
        QTest::newRow("plain path") << "/home/u/b.png" << "/home/u/b.png";
        // Only a scheme at the very start makes a URL; the same letters further in are part of a
        // folder name and have to stay.
        QTest::newRow("file URL further in") << "/home/u/file:///b.png" << "/home/u/file:///b.png";
    }

    void fileUrlsBecomeLocalPaths()
    {
        QFETCH(QString, given);
        QFETCH(QString, local);
        QCOMPARE(window()->toLocalFilePath(given), local);
    }

    // On the editing page the open documents stay while the file dialog is up and after it;
    // only an untouched blank document gives way to the chosen file.
    void openOnTheEditingPageKeepsTheDocuments_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("chosen");
        // The net change in the number of open documents: one more for the chosen file, one less
        // when the current document gives way to it.
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("currentStays");
        QTest::newRow("changed, dialog cancelled") << "changed" << false << 0 << true;
        QTest::newRow("changed, file chosen") << "changed" << true << 1 << true;
        QTest::newRow("untouched blank, dialog cancelled") << "blank" << false << 0 << true;
        // The chosen file opens and the blank closes, so the count stays the same (added is 0)
        // although the current document is gone.
        QTest::newRow("untouched blank, file chosen") << "blank" << true << 0 << false;
        QTest::newRow("changed blank, file chosen") << "changed blank" << true << 1 << true;
    }

    void openOnTheEditingPageKeepsTheDocuments()
    {
        QFETCH(QString, current);
        QFETCH(bool, chosen);
        QFETCH(int, added);
        QFETCH(bool, currentStays);
        // A file of its own per row: an open one would only be switched to.
        const QString path = file(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                                  + QStringLiteral(".png"));
        QVERIFY(writePicture(path, dpiPicture(QSize(30, 20), Qt::green), "png"));
        // Taken before the test opens anything; the guard below closes just the documents missing
        // from this list and leaves those of other tests alone.
        const QList<IDocument *> earlier = framework()->getDocuments();
        // What the row opened closes again, on the home page where the later rows start.
        const auto closeOpened = qScopeGuard([this, earlier] {
            // Counts down because closing a document takes its entry out of the view list. Going
            // up, the next view would slide into the freed place and be skipped.
            for (int i = window()->d->m_viewList.size() - 1; i >= 0; --i) {
                IDocument *opened = window()->d->m_viewList.at(i)->getDocument();
                if (opened && !earlier.contains(opened)) {
                    // Clears the flag so that closing has no unsaved changes to ask about; a
                    // question here would hold up the test's end.
                    opened->setModified(false);
                    window()->closeDocument(i, false);
                }
            }
            window()->d->m_pageIndex = 0;
        });
        if (current == QLatin1String("changed")) {
            const QString work = file(QStringLiteral("work.png"));
            QVERIFY(writePicture(work, dpiPicture(QSize(30, 20), Qt::red), "png"));
            openFromHome(work);
        } else {
            // The two blank rows start from a new document instead of a file. They differ only in
            // the modified flag set further down.
            window()->setDocInfo({{"docWidth", 320}, {"docHeight", 240}, {"docRatio", 72}, {"docBgColor", "white"}});
            window()->doNewDocument(QString(), 0, 45, 873, 755);
        }
        IDocument *document = framework()->getCurrentDocument();
        QVERIFY(document);
        QVERIFY(!document->isModified());
        // Neither starting document is modified at this point, so the flag alone cannot tell them
        // apart: a picture opened from a file must not count as blank even when nothing was
        // changed in it.
        QCOMPARE(CVDMainWindow::isUntouchedBlankDocument(document), current != QLatin1String("changed"));
        if (current != QLatin1String("blank")) {
            // Setting the flag is enough to end the untouched state, with no object added to the
            // page.
            document->setModified(true);
            QVERIFY(!CVDMainWindow::isUntouchedBlankDocument(document));
        }
        // Index 1 is the editing page. Together with the empty path below it makes the window ask
        // for a file while documents are open.
        window()->d->m_pageIndex = 1;
        const QList<IDocument *> before = framework()->getDocuments();
        QList<IDocument *> whileAsked;
        // Called in place of the dialog, so the list it takes shows what was open while the user
        // would be choosing. An answer without files stands for Cancel.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &) {
            whileAsked = framework()->getDocuments();
            return chosen ? FileDialogs::Answer{{path}, QString()} : FileDialogs::Answer{};
        });
        window()->openDocument(QString(), false, true, true, 0);
        QCOMPARE(whileAsked, before);
        // With two documents open before, a chosen file gives three next to a changed document,
        // but two when it replaces the untouched blank.
        QCOMPARE(documentCount(), before.size() + added);
        // Compares pointers only. The document may have been closed by now, so it is used again
        // below only in the rows where it stays.
        QCOMPARE(framework()->getDocuments().contains(document), currentStays);
        if (chosen)
            QCOMPARE(framework()->getCurrentDocument()->getFilePath(), path);
        // Kept documents keep their state: the flag set above is still there, and the blank left
        // by a cancelled dialog is still unmodified.
        if (currentStays)
            QCOMPARE(document->isModified(), current != QLatin1String("blank"));
    }

    void picturesOpenAsDocumentsOfTheirSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("dpi");
        // Tells which of two opposite page backgrounds to expect: a white fill, or the
        // transparency pattern. Only the GIF row expects the fill.
        QTest::addColumn<bool>("whiteBackground");
        QTest::newRow("png") << "a.png" << QByteArray("png") << 96 << false;
        QTest::newRow("jpeg") << "b.jpg" << QByteArray("jpeg") << 72 << false;
        QTest::newRow("webp") << "c.webp" << QByteArray("webp") << 72 << false;
        QTest::newRow("tiff at 150 dpi") << "d.tif" << QByteArray("tiff") << 150 << false;
        QTest::newRow("gif") << "e.gif" << QByteArray("gif") << 72 << true;
        // The byte E9 followed by a dot is no complete UTF-8 sequence, so the name can only be
        // opened if the decoded form turns back into the same byte.
        QTest::newRow("name not valid UTF-8") << QFile::decodeName("caf\xE9.png") << QByteArray("png") << 96 << false;
    }

    void picturesOpenAsDocumentsOfTheirSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(int, dpi);
        QFETCH(bool, whiteBackground);
        const QString path = file(name);
        QSize size(64, 48);
        if (format == "gif") {
            // Qt reads GIF but writes none: a 1 x 1 picture by hand.
            static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                      "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                                      "\x00\x02\x02" "D\x01\x00;";
            // The length is the array's size less the closing zero; strlen() would stop at the
            // first zero byte inside the picture. The literal is split before the D because D is a
            // hex digit and would otherwise be read as part of the escape in front of it.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(gif, sizeof(gif) - 1);
            out.close();
            size = QSize(1, 1);
        } else {
            // Some formats come from Qt image plugins that need not be installed. Such a row is
            // skipped rather than failed, as the test could not make its input.
            if (!QImageWriter::supportedImageFormats().contains(format))
                QSKIP("no writer for this format");
            QVERIFY(writePicture(path, dpiPicture(size, QColor(200, 40, 40), dpi), format));
        }
        const int before = documentCount();
        // The spies have to exist before the open. The checks after it do not wait, so the
        // background load must be finished, and its signals delivered, by the time openDocument()
        // returns.
        QSignalSpy progress(window(), &CVDMainWindow::notifyImageProcessProgress);
        QSignalSpy finished(window(), &CVDMainWindow::notifyImageProcessFinished);
        QSignalSpy opened(window(), &CVDMainWindow::openDocumentFinished);
        openFromHome(path);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(documentCount(), before + 1);
        QVERIFY(!progress.isEmpty());
        // Intermediate steps are free to vary, but the last one reported has to be 100, followed
        // by a single finished signal.
        QCOMPARE(progress.last().at(0).toInt(), 100);
        QCOMPARE(finished.count(), 1);
        IDocument *document = framework()->getCurrentDocument();
        QCOMPARE(document->getDocumentSize(), size);
        QCOMPARE(document->getFilePath(), path);
        QCOMPARE(document->getValue(QStringLiteral("isOnline")).toBool(), false);
        // The resolution is compared for PNG, JPEG and TIFF only. The hand-written GIF carries
        // none, and WebP is left out as well. For 150 DPI the file holds 5906 dots per metre, and
        // the document and the window's own record must both say 150.
        if (format != "gif" && format != "webp") {
            QCOMPARE(document->getValue(QStringLiteral("docDpi")).toInt(), dpi);
            QCOMPARE(window()->getDocInfo().value(QStringLiteral("docRatio")).toInt(), dpi);
        }
        // Loading places an object on the page, yet that must not count as a change, or closing an
        // untouched picture would ask to save it.
        QVERIFY(!document->isModified());
        IVdPage *page = document->getPage(0);
        const QList<CVDRootObject *> objects = page->getObjects();
        // The picture becomes one ordinary object at the origin that covers the document exactly,
        // unscaled.
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects.first()->getPos(), QPointF(0, 0));
        QCOMPARE(objects.first()->getImageSize(), size);
        QCOMPARE(page->getBackground()->isFillEnable(), whiteBackground);
        QCOMPARE(page->getBackground()->useTransparentImage(), !whiteBackground);
        QCOMPARE(window()->getCurrentCanvasView()->getDocument(), document);
    }

    void damagedPicturesSaySoAndStayOffTheRecentList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("warning");
        QTest::addColumn<bool>("recent");
        // Noise, so that the pixel data spans several blocks of the file.
        QImage noisy(300, 200, QImage::Format_RGB32);
        // The remainders scatter the colours so that they compress badly. The file grows large
        // enough for a cut in the middle to leave some pixel data readable before the gap.
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y * 31) % 253, (x + y * 13) % 255));
        QByteArray png, smallPng, jpeg;
        QBuffer pngBuffer(&png), smallBuffer(&smallPng), jpegBuffer(&jpeg);
        QVERIFY(pngBuffer.open(QIODevice::WriteOnly) && noisy.save(&pngBuffer, "png"));
        // One flat colour compresses to very little, so this file has a single data block. Half of
        // it leaves that block incomplete, which is the case refused outright, while the noisy
        // picture cut the same way opens in part.
        QVERIFY(smallBuffer.open(QIODevice::WriteOnly) && dpiPicture(QSize(300, 200), Qt::green).save(&smallBuffer, "png"));
        QVERIFY(jpegBuffer.open(QIODevice::WriteOnly) && noisy.save(&jpegBuffer, "jpeg"));
        // FF DA marks the start of the scan; what comes before it is tables and headers. Cutting
        // exactly here gives a file with a known size but no pixels.
        const int scan = jpeg.indexOf("\xFF\xDA");
        QTest::newRow("whole png") << "whole.png" << png << int(NoWarning) << true;
        QTest::newRow("png cut in half") << "cut.png" << png.left(png.size() / 2) << int(ReadInPart) << false;
        QTest::newRow("png cut in its only data block") << "cutsmall.png" << smallPng.left(smallPng.size() / 2)
                                                        << int(DamagedRefused) << false;
        // The cut lies midway between the scan's start and the end of the file. With the scan at
        // 600 and 20600 bytes in all, 10600 are kept, so about half the pixel data is there.
        QTest::newRow("jpeg cut in its data") << "cut.jpg" << jpeg.left((scan + jpeg.size()) / 2) << int(ReadInPart)
                                              << false;
        QTest::newRow("jpeg cut before its pixels") << "empty.jpg" << jpeg.left(scan) << int(DamagedRefused) << false;
        // Begins like a PNG but has no valid signature, so it counts as unreadable rather than
        // damaged.
        QTest::newRow("no picture at all") << "garbage.png" << QByteArray("\x89PNG not really") << int(ReadError)
                                           << false;
    }

    void damagedPicturesSaySoAndStayOffTheRecentList()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, warning);
        QFETCH(bool, recent);
        const QString path = file(name);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed before the open so that all the bytes are on disk; otherwise the loader could
        // meet a shorter file than the row describes.
        out.close();
        const int views = window()->d->m_viewList.size();
        const int documents = documentCount();
        {
            // The block limits the allowance for the decoders' own log lines to this one open.
            InkvaneTest::AllowMessages decoderWords(QRegularExpression(QStringLiteral("^image: |JPEG|libpng")));
            openFromHome(path);
        }
        // A picture read in part still opens with what could be read, along with its warning. The
        // other two warnings leave both the view list and the document list as they were.
        const bool opens = warning == NoWarning || warning == ReadInPart;
        QCOMPARE(window()->d->m_viewList.size(), views + (opens ? 1 : 0));
        QCOMPARE(documentCount(), documents + (opens ? 1 : 0));
        const QString text = messageText();
        // Any warning names the file. On top of that, a partial read says "damaged" and "only
        // part", a refused one says "damaged" alone, and a read error says neither.
        QCOMPARE(text.contains(path), warning != NoWarning);
        QCOMPARE(text.contains(QLatin1String("damaged")), warning == ReadInPart || warning == DamagedRefused);
        QCOMPARE(text.contains(QLatin1String("only part")), warning == ReadInPart);
        QFile records(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("production/0/recent.json"));
        // A list that cannot be opened counts as empty. That satisfies the rows expecting no
        // entry, while the whole picture's row still fails without one. A partly read picture
        // opens but is not listed either.
        const QByteArray listed = records.open(QIODevice::ReadOnly) ? records.readAll() : QByteArray();
        QCOMPARE(listed.contains(name.toUtf8()), recent);
    }

    void cancellingTheLoadOpensNothingSilently()
    {
        const QString path = file(QStringLiteral("cancelled.png"));
        QVERIFY(writePicture(path, dpiPicture(QSize(32, 32), Qt::yellow), "png"));
        const int documents = documentCount();
        // The cancel arrives while the loader reports its first step.
        const QMetaObject::Connection cancel = connect(
            window(), &CVDMainWindow::notifyImageProcessProgress, window(),
            [this](int) { window()->cancel_load_image(); }, Qt::DirectConnection);
        openFromHome(path);
        // Sender and context are both the window, which outlives this test, so a connection left
        // in place would cancel the loads of later tests too.
        disconnect(cancel);
        QCOMPARE(documentCount(), documents);
        // A cancel is the user's own doing and brings no message. The check holds because
        // cleanup() cleared the text left by the test before.
        QVERIFY(messageText().isEmpty());
    }

    // A named pipe under a document's name is refused with the open failure; nothing waits on it.
    void namedPipesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The three names lead to different loading code, chosen by suffix, and each must turn the
        // pipe away before reading from it.
        QTest::newRow("picture") << "pipe.png";
        QTest::newRow("own document") << "pipe.pvd";
        QTest::newRow("eps") << "pipe.eps";
    }

    void namedPipesAreRefused()
    {
        QFETCH(QString, name);
        const QString path = file(name);
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        // Removes the pipe also when a check below fails, so it does not stay in the shared
        // folder.
        const auto removePipe = qScopeGuard([&path] { QFile::remove(path); });
        const int documents = documentCount();
        {
            // Should the window wait on the pipe, the step opens the writing end and lets it go.
            // The test then fails with a message instead of hanging. The check sits in the same
            // block because it needs the rescue object.
            Rescue rescue(openWritingEnd(path));
            openFromHome(path);
            QVERIFY2(!rescue.rescued(), "the window waited on the pipe");
        }
        QCOMPARE(documentCount(), documents);
        QVERIFY(messageText().contains(path));
    }

    void anOpenPathSwitchesToItsDocument()
    {
        const QString first = file(QStringLiteral("first.png"));
        const QString second = file(QStringLiteral("second.png"));
        QVERIFY(writePicture(first, dpiPicture(QSize(20, 20), Qt::red), "png"));
        QVERIFY(writePicture(second, dpiPicture(QSize(30, 30), Qt::blue), "png"));
        openFromHome(first);
        IDocument *firstDocument = framework()->getCurrentDocument();
        openFromHome(second);
        // Makes sure that the second picture is current, so the switch back below is a real
        // change.
        QVERIFY(framework()->getCurrentDocument() != firstDocument);
        const int documents = documentCount();
        QSignalSpy page(window(), &CVDMainWindow::mainPageChanged);
        window()->d->m_pageIndex = 0;
        // The answer 0 does not tell success from failure, as refused files in dispatchByKind()
        // return it too. The checks that follow show what happened: the same count, the first
        // document current, and one change to the editing page.
        QCOMPARE(window()->openDocumentByType(first, false, true, 0, QString()), 0);
        QCOMPARE(documentCount(), documents);
        QCOMPARE(framework()->getCurrentDocument(), firstDocument);
        QCOMPARE(window()->d->m_pageIndex, 1);
        QCOMPARE(page.count(), 1);
        // A tool page opens its own copy.
        openFromHome(first, QStringLiteral("SmartBeauty"));
        QCOMPARE(documentCount(), documents + 1);
        // The tool page's name stays in the window after the open, so it is cleared to keep the
        // later tests' opens plain.
        window()->d->m_openAppType = QString();
    }

    void dispatchByKind()
    {
        // No suffix loads nothing.
        QFile bare(file(QStringLiteral("noext")));
        QVERIFY(bare.open(QIODevice::WriteOnly));
        bare.write("x");
        bare.close();
        // There is content in the file, but without a suffix no loader is chosen.
        QCOMPARE(window()->doLoadImageEx(bare.fileName(), false, QStringLiteral("image"), nullptr, QString()), 0);

        // EPS in capitals takes the EPS road: without a bounding box it cannot tell its size.
        QFile eps(file(QStringLiteral("X.EPS")));
        QVERIFY(eps.open(QIODevice::WriteOnly));
        // Only the first header line is written, with no bounding box after it.
        eps.write("%!PS-Adobe-3.0 EPSF-3.0\n");
        eps.close();
        QString alert;
        answerNextAlert(&alert);
        // This spy runs through the rest of the test and its count adds up: 0 after the EPS, 1
        // after the .pvg, 2 after the PDF. It shows which files went through the background
        // picture load, as that load signals its end even when it refuses the file.
        QSignalSpy finished(window(), &CVDMainWindow::notifyImageProcessFinished);
        QCOMPARE(window()->openDocumentByType(eps.fileName(), false, true, 0, QString()), 0);
        QVERIFY2(alert.contains(QStringLiteral("Can't open this file:")) && alert.contains(eps.fileName()),
                 qPrintable(alert));
        QCOMPARE(finished.count(), 0);

        // A .pvg takes the picture road even though its content is no known picture.
        QFile pvg(file(QStringLiteral("page.pvg")));
        QVERIFY(pvg.open(QIODevice::WriteOnly));
        pvg.write("not a picture at all");
        pvg.close();
        // Qt Test fails the test when an expected message does not come, so this also proves that
        // the picture loader was the one to refuse the file.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused .*page.pvg")));
        QCOMPARE(window()->openDocumentByType(pvg.fileName(), false, true, 0, QString()), 0);
        QCOMPARE(finished.count(), 1);
        QVERIFY(messageText().contains(pvg.fileName()));
        // Clears the text before the next case, which raises a warning of its own.
        dismissMessage();

        // A PDF inserted as an object takes the plain picture load.
        QFile pdf(file(QStringLiteral("doc.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
        pdf.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused .*doc.pdf")));
        QCOMPARE(window()->doLoadImageEx(pdf.fileName(), true, QStringLiteral("image"), nullptr, QString()), 0);
        QCOMPARE(finished.count(), 2);
        dismissMessage();
    }

    void insertingNativeDocumentsPlacesTheirPreview()
    {
        const QString base = file(QStringLiteral("base.png"));
        QVERIFY(writePicture(base, dpiPicture(QSize(200, 100), Qt::white), "png"));
        openFromHome(base);
        IVdPage *page = framework()->getCurrentDocument()->getPage(0);
        // Counted after the base picture is placed, so the checks below see only what the
        // insertions add.
        const int objects = page->getObjects().size();

        QByteArray preview;
        QBuffer buffer(&preview);
        buffer.open(QIODevice::WriteOnly);
        dpiPicture(QSize(50, 40), Qt::cyan).save(&buffer, "png");
        const QString withPreview = file(QStringLiteral("withpreview.pvd"));
        // The archive's page data is an empty object, so the one thing to place is the preview
        // picture.
        QVERIFY(zipCreate(withPreview, {{QStringLiteral("preview_01.png"), preview},
                                        {QStringLiteral("page.json"), QByteArray("{}")}}));
        QVERIFY(window()->doLoadImage(withPreview));
        QCOMPARE(page->getObjects().size(), objects + 1);
        // The preview is unpacked to a tmp folder before it is placed. Either of two data folders
        // is accepted as its parent.
        const QString extracted = userDataPath() + QStringLiteral("tmp/preview_01.png");
        QVERIFY2(QFileInfo::exists(extracted) || QFileInfo::exists(CVDAppSetting::GetInstance()->getAppDataPath(false)
                                                                      + QStringLiteral("tmp/preview_01.png")),
                 qPrintable(extracted));

        const QString without = file(QStringLiteral("nopreview.pvd"));
        QVERIFY(zipCreate(without, {{QStringLiteral("page.json"), QByteArray("{}")}}));
        // With no preview to unpack, the file goes to the picture loader as it is and is refused
        // there. The load still signals its end once, the page keeps its objects and the message
        // names the file.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused .*nopreview.pvd")));
        QSignalSpy finished(window(), &CVDMainWindow::notifyImageProcessFinished);
        QVERIFY(!window()->doLoadImage(without));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(page->getObjects().size(), objects + 1);
        QVERIFY(messageText().contains(without));
    }

    void insertedPicturesFitThePageAndCascade()
    {
        const QString base = file(QStringLiteral("small.png"));
        QVERIFY(writePicture(base, dpiPicture(QSize(200, 100), Qt::white), "png"));
        openFromHome(base);
        IVdPage *page = framework()->getCurrentDocument()->getPage(0);
        const QString big = file(QStringLiteral("big.png"));
        QVERIFY(writePicture(big, dpiPicture(QSize(400, 400), Qt::magenta), "png"));
        // Passing a file URL shows that the insert path turns it into a local path too, since the
        // object's name below is taken from the file name without its suffix.
        QVERIFY(window()->doLoadImage(QStringLiteral("file://") + big));
        CVDRootObject *placed = page->getObjects().last();
        // A 400 x 400 picture is too large both ways for the 200 x 100 page and has to shrink to
        // fit its height as well as its width. Half a unit is allowed for rounding.
        QVERIFY(placed->getSize().width() <= 200.0 + 0.5);
        QVERIFY(placed->getSize().height() <= 100.0 + 0.5);
        QCOMPARE(placed->getOtherParams(QStringLiteral("object_name")).toString(), QStringLiteral("big"));
        // Asking for the position also moves it on: two calls in a row differ by 10 in both
        // directions, so pictures inserted one after the other do not cover each other fully.
        const QPointF a = window()->getObjInsertPos();
        const QPointF b = window()->getObjInsertPos();
        QCOMPARE(b - a, QPointF(10, 10));
    }

    // A generated picture takes the page's size, centred, whatever size the service sent.
    void generatedPicturesFitThePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("placed");
        // The width limits the scale: 200 / 3 is 66.67, against 100 / 1 for the height. The height
        // becomes 66.67, cut to 66, and the rest is shared above and below: (100 - 66) / 2 = 17.
        QTest::newRow("tiny and wide") << QSize(3, 1) << QRectF(0, 17, 200, 66);
        // Here the height limits the scale: 100 / 20 = 5 makes the picture 50 x 100, and (200 -
        // 50) / 2 = 75 centres it.
        QTest::newRow("small and tall") << QSize(10, 20) << QRectF(75, 0, 50, 100);
        QTest::newRow("the page's size") << QSize(200, 100) << QRectF(0, 0, 200, 100);
        // Larger pictures shrink by the same rule: 100 / 400 = 0.25 gives 100 x 100, placed at 50
        // from the left.
        QTest::newRow("larger") << QSize(400, 400) << QRectF(50, 0, 100, 100);
    }

    void generatedPicturesFitThePage()
    {
        QFETCH(QSize, size);
        QFETCH(QRectF, placed);
        const QString base = file(QStringLiteral("page.png"));
        QVERIFY(writePicture(base, dpiPicture(QSize(200, 100), Qt::white), "png"));
        openFromHome(base);
        IVdPage *page = framework()->getCurrentDocument()->getPage(0);
        const QString generated = file(QStringLiteral("generated.png"));
        QVERIFY(writePicture(generated, dpiPicture(size, Qt::green), "png"));
        // The second argument selects the rule that also enlarges small pictures to the page.
        QVERIFY(window()->doLoadImage(generated, QStringLiteral("imageForAIGC")));
        // The object just added is the last one. The base path is the same in each row, so the
        // page can still hold pictures from earlier rows.
        CVDRootObject *object = page->getObjects().last();
        QCOMPARE(QRectF(object->getPos(), object->getSize()), placed);
        QVERIFY(object->isVisible());
    }

    void orientationTurnsAQuarter_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("answer");
        // The orientations 6 and 8 are quarter turns in opposite directions, yet both answer 90.
        // The half turn, 3, answers 0, so the result tells whether the sides swap and not which
        // way to turn.
        QTest::newRow("6") << 6 << 90;
        QTest::newRow("3") << 3 << 0;
        QTest::newRow("8") << 8 << 90;
    }

    void orientationTurnsAQuarter()
    {
        QFETCH(int, orientation);
        QFETCH(int, answer);
        const QString path = file(QStringLiteral("o%1.jpg").arg(orientation));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(jpegWithOrientation(quint16(orientation)));
        out.close();
        // The file is a real JPEG whose orientation stands only in the spliced EXIF entry, so the
        // answer has to come from there.
        QCOMPARE(window()->getImgTransformation(path), answer);
        // The reader's own size, before any turn.
        QCOMPARE(window()->getImageSize(path), QSize(8, 4));
    }

    void rawFilesAreKnownBySuffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("raw");
        QTest::newRow("nef") << "/p/a.NEF" << true;
        QTest::newRow("dng") << "/p/a.dng" << true;
        // Not counted as raw here, although the open dialog's picture filter does offer CR3 files.
        QTest::newRow("cr3 not in the table") << "/p/a.cr3" << false;
        QTest::newRow("no suffix") << "/p/raw" << false;
        // Only a dot in the file name starts a suffix; one in a folder name does not count. No
        // file is made for these paths, so the answer rests on the name alone.
        QTest::newRow("dot in folder") << "/p.nef/a" << false;
    }

    void rawFilesAreKnownBySuffix()
    {
        QFETCH(QString, path);
        QFETCH(bool, raw);
        QCOMPARE(window()->isRawImageFile(path), raw);
    }

    void nativeDocumentsOpenWithTheirObjects()
    {
        const QString path = writeNativeDocument(QStringLiteral("drawing.pvd"), QSize(120, 90));
        const int documents = documentCount();
        // The log is switched on and emptied right before the open and switched off right after
        // it, so its lines belong to this open alone and not to the file's creation above.
        CEngineCallLog::setEnabled(true);
        CEngineCallLog::clear();
        openFromHome(path);
        const QStringList calls = CEngineCallLog::lines();
        CEngineCallLog::setEnabled(false);
        QCOMPARE(documentCount(), documents + 1);
        IDocument *document = framework()->getCurrentDocument();
        // The expected name is the hex MD5 of the full path in UTF-8, so the same path always
        // leads to the same document name.
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex());
        // The document is made under that name; the file's own values then load over it.
        QVERIFY2(!calls.filter(QStringLiteral("createDocument")).filter(md5).isEmpty(),
                 qPrintable(calls.filter(QStringLiteral("createDocument")).join(QLatin1Char('\n'))));
        QCOMPARE(document->getValue(QStringLiteral("isOnline")).toBool(), false);
        QCOMPARE(document->getPage(0)->getObjects().size(), 1);
        QCOMPARE(window()->getDocInfo().value(QStringLiteral("docWidth")).toInt(), 120);
        // Already open: refused, nothing new.
        window()->d->m_pageIndex = 0;
        // openNativeDocument() itself does not switch to the open document; it only answers false.
        QCOMPARE(window()->openNativeDocument(path), false);
        QCOMPARE(documentCount(), documents + 1);

        // An unsaved-document record opens under its own name, without the open check.
        const QString restore = file(QStringLiteral("sketch.lumaroo.main"));
        // The same content under a second path, this time with the suffix of a recovery record.
        // Its document name is the part before that suffix, "sketch", instead of a hash of the
        // path.
        QVERIFY(QFile::copy(path, restore));
        CEngineCallLog::setEnabled(true);
        CEngineCallLog::clear();
        openFromHome(restore);
        const QStringList restoreCalls = CEngineCallLog::lines();
        CEngineCallLog::setEnabled(false);
        QCOMPARE(documentCount(), documents + 2);
        QVERIFY(!restoreCalls.filter(QStringLiteral("createDocument")).filter(QStringLiteral("sketch")).isEmpty());
        // A recovery copy is no place of its own.
        QVERIFY(framework()->getCurrentDocument()->getFilePath().isEmpty());
    }

    void aTruncatedNativeDocumentClosesAgain()
    {
        const QString whole = writeNativeDocument(QStringLiteral("whole.pvd"), QSize(80, 60));
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        in.close();
        const QString cut = file(QStringLiteral("cut.pvd"));
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Keeps the first third of a good file, so the opening starts on genuine content and fails
        // only later.
        out.write(bytes.left(bytes.size() / 3));
        out.close();
        const QList<IDocument *> documents = framework()->getDocuments();
        const int views = window()->d->m_viewList.size();
        openFromHome(cut);
        // Compares the list itself and not just its length: a document made for the failed open
        // must be gone again, and the earlier ones must be untouched and in the same order.
        QCOMPARE(framework()->getDocuments(), documents);
        QCOMPARE(window()->d->m_viewList.size(), views);
        QVERIFY2(messageText().contains(cut), qPrintable(messageText()));
    }

    void droppedFilesPassTheFormatCheck()
    {
        const QString odd = file(QStringLiteral("notes.xyz"));
        QFile out(odd);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("x");
        out.close();
        const int documents = documentCount();
        QString alert;
        // The refusal comes in an alert box that has to be answered, so the answer is prepared
        // before the call.
        answerNextAlert(&alert);
        window()->d->m_pageIndex = 0;
        window()->openExternalDocumentImpl(odd);
        QVERIFY2(alert.contains(QStringLiteral("Target format not supported yet!")), qPrintable(alert));
        QCOMPARE(documentCount(), documents);

        const QString dropped = file(QStringLiteral("dropped.png"));
        QVERIFY(writePicture(dropped, dpiPicture(QSize(25, 15), Qt::gray), "png"));
        window()->d->m_pageIndex = 0;
        // Dropped files arrive as URLs, so this passes one in; the document must still carry the
        // plain local path.
        window()->openExternalDocumentImpl(PlatformPaths::toFileUrl(dropped));
        QCOMPARE(documentCount(), documents + 1);
        QCOMPARE(framework()->getCurrentDocument()->getFilePath(), dropped);
    }

    void thePdfDocumentLimitSaysSo()
    {
        // The call only reports the limit: it is made here without 20 documents being open.
        window()->PdfDocumentCount();
        QCOMPARE(messageText(), QStringLiteral("Currently only 20 documents are supported!"));
        QCOMPARE(MessageBoxes::lastAsked().icon, int(CVDMsgBox::IconWarning));
    }

    void openDialogUsesTheRememberedFolderAndFilters()
    {
        FileDialogs::Request asked;
        // Keeps a copy of the request for the checks and answers without a file, as Cancel does,
        // which has to come back as an empty name.
        FileDialogs::setAnswerer([&asked](const FileDialogs::Request &request) {
            asked = request;
            return FileDialogs::Answer{};
        });
        QCOMPARE(window()->getOpenDocumentName(), QString());
        QCOMPARE(asked.kind, FileDialogs::Kind::OpenFile);
        QCOMPARE(asked.folder, window()->getAppSaveDir());
        QCOMPARE(asked.title, QStringLiteral("Open"));
        // Qt separates the entries of a filter string with two semicolons. The order matters: all
        // pictures first, the program's own documents second, raw files last but one and GIF last,
        // 16 in all.
        const QStringList filters = asked.filters.split(QStringLiteral(";;"));
        QVERIFY(filters.first().startsWith(QStringLiteral("Image Files (*.jpg *.jpeg *.jfif *.bmp")));
        QVERIFY(filters.first().endsWith(QStringLiteral("*.epsf *.TIF *.CRW *.NEF *.RAF *.ORF *.MRW *.DCR *.MOS *.RAW "
                                                         "*.PEF *.SRF *.DNG *.X3F *.CR2 *.ERF *.SR2 *.KDC *.MFW *.MEF "
                                                         "*.ARW *.NRW *.RW2 *.RWL *.IIQ *.3FR *.FFF *.SRW *.GPR *.DXO "
                                                         "*.ARQ *.CR3)")));
        QCOMPARE(filters.at(1), QStringLiteral("Pelloryn File(*.pnd *.pvd)"));
        QCOMPARE(filters.last(), QStringLiteral("GIF File(*.gif)"));
        QVERIFY(filters.at(filters.size() - 2).startsWith(QStringLiteral("RAW File(*.TIF")));
        QCOMPARE(filters.size(), 16);
    }

    void qmlDialogsByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("answer");
        // Counts from 0 in the dialog's own filter list; -1 means that the dialog reports no
        // chosen filter.
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("kind");
        // "/out/" stands for a folder that takes files.
        QTest::newRow("puzzle bmp") << "puzzle" << "/out/poster" << 2 << "/out/poster.bmp"
                                    << int(FileDialogs::Kind::SaveFile);
        // A typed suffix the dialog can write wins over the chosen filter, so this stays a .bmp.
        // The .gif in the next row is not among those types and gives way to the filter's .png.
        QTest::newRow("puzzle bmp typed under png") << "puzzle" << "/out/collage.bmp" << 1 << "/out/collage.bmp"
                                                    << int(FileDialogs::Kind::SaveFile);
        QTest::newRow("puzzle gif typed under png") << "puzzle" << "/out/collage.gif" << 1 << "/out/collage.png"
                                                    << int(FileDialogs::Kind::SaveFile);
        QTest::newRow("puzzle jpeg keeps jfif") << "puzzle" << "/out/c.JFIF" << 0 << "/out/c.JFIF"
                                                << int(FileDialogs::Kind::SaveFile);
        // This type asks for a folder, so the ending after the dot is part of its name and nothing
        // is replaced or added.
        QTest::newRow("more keeps a dotted folder") << "more" << "/out/shots.2024" << -1 << "/out/shots.2024"
                                                    << int(FileDialogs::Kind::Folder);
        QTest::newRow("other type without filters") << "video" << "/out/clip" << -1 << "/out/clip"
                                                    << int(FileDialogs::Kind::SaveFile);
        QTest::newRow("presets") << "batch_load_present" << "/p/a" << 0 << "/p/a.json"
                                 << int(FileDialogs::Kind::OpenFile);
    }

    void qmlDialogsByType()
    {
        QFETCH(QString, type);
        QFETCH(QString, answer);
        QFETCH(int, filterIndex);
        QFETCH(QString, expected);
        QFETCH(int, kind);
        const QString out = m_dir.path() + QLatin1Char('/');
        // The temporary folder's name differs from run to run, so the rows use a placeholder that
        // is filled in here for both the answer and the expected name.
        answer.replace(QStringLiteral("/out/"), out);
        expected.replace(QStringLiteral("/out/"), out);
        FileDialogs::Request asked;
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            asked = request;
            // value() gives an empty string for an index past the end, so a filter list shorter
            // than the row expects shows up as a wrong name instead of a crash.
            const QStringList filters = request.filters.split(QStringLiteral(";;"));
            return FileDialogs::Answer{{answer}, filterIndex >= 0 ? filters.value(filterIndex) : QString()};
        });
        // A typed type the dialog cannot write is asked about, once a dialog; Yes takes the rule's name.
        MessageBoxes::Answerer yes(CVDMsgBox::ResultYes);
        QCOMPARE(window()->getFileNameOrDirForQml(type), expected);
        // True only when the name had an ending and it was changed. "collage.gif" turning into
        // "collage.png" asks once; "poster" turning into "poster.bmp" has no typed ending to
        // overrule and asks nothing.
        const bool typeChanged = QFileInfo(answer).fileName().contains(QLatin1Char('.')) && expected != answer;
        QCOMPARE(yes.texts.size(), typeChanged ? 1 : 0);
        QCOMPARE(int(asked.kind), kind);
        QCOMPARE(asked.folder, window()->getAppSaveDir());
        // A folder the caller names is kept when it exists.
        const QString presets = QDir::tempPath();
        // A second dialog of the same type, now with a folder that surely exists. The resulting
        // name must not depend on the starting folder.
        QCOMPARE(window()->getFileNameOrDirForQml(type, presets), expected);
        QCOMPARE(asked.folder, presets);
    }

    void withoutTheFrameworkTheDialogsStayShut()
    {
        int asked = 0;
        // Would hand out a path if it were asked, so a dialog that opened after all would show
        // both in the count and in the answers.
        FileDialogs::setAnswerer([&asked](const FileDialogs::Request &) {
            ++asked;
            return FileDialogs::Answer{{QStringLiteral("/x/y.png")}, QString()};
        });
        IFramework *saved = window()->d->m_framework;
        // The pointer is taken away for these five calls only and put back before the first check.
        // A failing check leaves the function at once, and the tests after it could not work
        // without the framework.
        window()->d->m_framework = nullptr;
        const QStringList answers{window()->getFileNameOrDirForQml(QStringLiteral("water")),
                                  window()->getOpenDocumentName(), window()->getOpenDocumentNameSeal(),
                                  window()->getOpenFileForAddName(), window()->getNoFeatureFile()};
        window()->d->m_framework = saved;
        QCOMPARE(answers, (QStringList{QString(), QString(), QString(), QString(), QString()}));
        QCOMPARE(asked, 0);
    }

    void namedFilesOpenFromTheStartUpPass()
    {
        const QString path = file(QStringLiteral("argument.png"));
        QVERIFY(writePicture(path, dpiPicture(QSize(33, 22), Qt::darkGreen), "png"));
        window()->d->m_pageIndex = 0;
        window()->processArguments({path});
        // The start-up pass opens the file from the event loop, so this keeps events running until
        // the document is there. The null test comes first because there may be no current
        // document yet.
        QTRY_VERIFY(framework()->getCurrentDocument() && framework()->getCurrentDocument()->getFilePath() == path);
        QCOMPARE(framework()->getCurrentDocument()->getDocumentSize(), QSize(33, 22));
    }

    void aStartWithoutFilesOffersUnsavedDocuments()
    {
        // A modified document autosaved by a run that never closed it.
        IDocument *current = framework()->getCurrentDocument();
        // Made through the framework, as writeNativeDocument() does, so the window has no view for
        // it.
        IDocument *lost = framework()->createDocument(1, QStringLiteral("lost"), true);
        lost->setDocumentSize(QSizeF(70, 50));
        lost->getPage(0)->setPageSize(QSizeF(70, 50));
        lost->getPage(0)->addObject(framework()->createObjectFromImage(3, dpiPicture(QSize(10, 10), Qt::red), -1, true),
                                    QPointF(1, 1), false, false);
        lost->setModified(true);
        // The autosave writes the recovery record that is copied below. The cast relies on the
        // framework's documents being CDocument objects.
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(lost)));
        // The folder and the record's name are both worked out from the document, so they are read
        // before it is closed.
        const QString folder = CRecoveryManager::workingFolder(lost);
        const QString name = CRecoveryManager::recoveryName(lost);
        // The killed run's folder (named by its document's session id) outlives its document.
        const QString leftOver =
            QFileInfo(folder).absoluteDir().filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // A fresh id gives a folder beside the document's own that belongs to no open document,
        // just as one left by an ended run would.
        QVERIFY(QDir().mkpath(leftOver));
        const QString restore = leftOver + QLatin1Char('/') + name + QStringLiteral(".lumaroo.main");
        // Copied while the document is still open; the copy is the record the window is expected
        // to find.
        QVERIFY(QFile::copy(folder + QLatin1Char('/') + name + QStringLiteral(".lumaroo.main"), restore));
        // Without its modified flag the document closes as one with nothing to save, which leaves
        // the copied record as the only trace.
        lost->setModified(false);
        framework()->closeDocument(lost);
        framework()->setCurrentDocument(current);
        // Closed behind the window's back: its layer row goes as the window's own close takes it.
        window()->layerController()->clearLayer();
        window()->updateObjectList(false, true);

        // Set by hand because the offer is made once per run, and an earlier start-up pass in this
        // program may have used it up.
        window()->d->m_recoveryPending = true;
        QSignalSpy offered(window(), &CVDMainWindow::menuFileOpenDocumet);
        window()->d->m_pageIndex = 0;
        window()->processArguments({});
        // The offer comes from the event loop, so it is waited for. It carries the full path of
        // the record, and the document opened from it goes by the record's name.
        QTRY_VERIFY(!offered.isEmpty());
        QCOMPARE(offered.first().at(0).toString(), QFileInfo(restore).absoluteFilePath());
        QTRY_COMPARE(framework()->getCurrentDocument()->getValue(QStringLiteral("docName")).toString(), name);
        QCOMPARE(framework()->getCurrentDocument()->getPage(0)->getObjects().size(), 1);
        // Offered once per run.
        offered.clear();
        // Called directly this time, with no pass through the event loop, so the count can be
        // checked at once.
        window()->openArgumentFiles({});
        QCOMPARE(offered.count(), 0);
        // This folder lies beside the engine's working folders and not in m_dir, so it does not go
        // away with the temporary folder.
        QDir(leftOver).removeRecursively();
    }
};

// Supplies a main() with an application object and runs the private slots in the order they are
// declared. The include after it brings in the generated meta-object code, needed here because the
// class is declared in a source file.
QTEST_MAIN(TestOpenFiles)
#include "tst_openfiles.moc"
