/*
 * Tests how documents are written to and read from the native container and exported as pictures.
 * Most tests build a small page, save it with saveToFile, then load it into a second document and
 * compare fields, objects and renders. The tests for damaged input unpack a good container into a
 * map of entries, change some of them, pack them again and check the load status and what the
 * target document still holds. Others provoke write failures through permissions, a special device
 * and a file size limit. Framework, document and page are new for each function and data row.
 */
#include "FilesTestSupport.h"

#include "CDocument.h"
#include "CPageBgProp.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "QImageEx.h"
#include "TestHelpers.h"
#include "WriteFailure.h"
#include "ZipUtil.h"

#include <KZip>

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QImageReader>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Records what the framework reports, for tests to inspect afterwards. One instance serves the
// whole run, so init empties it, and a test clears it again just before the step it wants to
// watch.
class NativeEventNotify : public IFrameworkNotify
{
public:
    void onFileModifiedChanged(bool on) override { modified.append(on); }
    void OnObjectCreated(CVDRootObject *) override { ++created; }
    QList<bool> modified;
    int created = 0;
};

// Lists the names in the order zipReadRawEntries gives them and does not sort them, because the
// save test checks positions as well as presence. An archive that cannot be read gives an empty
// list, which fails those checks.
QStringList entryNames(const QString &path)
{
    QList<ZipRawEntry> raw;
    zipReadRawEntries(path, raw);
    QStringList names;
    for (const ZipRawEntry &e : raw)
        names.append(e.name);
    return names;
}

// Goes through the object's own JSON, so a mask can be compared before and after a reload without
// access to its internals. An object without a mask gives an empty JSON object.
QJsonObject maskJson(CVDRootObject *obj)
{
    QJsonObject json;
    obj->saveJson(json);
    return json.value(QStringLiteral("mask")).toObject();
}

class TestEngineNative : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    // Callback, notifier and folder outlive the framework that init creates and cleanup releases.
    // Files from earlier functions therefore stay in the folder, and reused names such as good.pvd
    // are overwritten.
    ImageCallback m_callback;
    NativeEventNotify m_notify;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    QTemporaryDir m_dir;

    CVDRootObject *addImage(const QImage &image, QPointF pos)
    {
        CVDRootObject *obj = m_framework->createObjectFromImage(3, image, -1, true, m_page);
        m_page->addObject(obj, pos, false, true);
        return obj;
    }

    // Builds a page with state at several levels: a plain image, a group with its own opacity and
    // a rotated child, a page background, a guide and a document value. At the top level that
    // makes two objects, the image and the group.
    void buildScene()
    {
        addImage(patternImage(60, 40), QPointF(5, 5));
        CVDRootObject *a = addImage(solidImage(20, 20, QColor(200, 30, 30, 180)), QPointF(100, 10));
        CVDRootObject *b = addImage(solidImage(30, 10, Qt::green), QPointF(120, 50));
        QVERIFY(m_page->groupObjects({a, b}));
        // The rotation comes after the grouping, so it belongs to a child inside the group and has
        // to be saved there.
        b->rotateObj(30, false);
        // Once grouped, parentObject gives the group, so the opacity applies to both children
        // together.
        a->parentObject()->setOpacity(70);
        CPageBgProp background;
        background.setFillType(CPageBgProp::FillColor);
        background.setColor(QColor(250, 240, 200));
        background.setFillEnable(true);
        m_page->setBackground(&background, false);
        m_document->getGuideManager()->addGuide(
            {{QStringLiteral("direction"), 1}, {QStringLiteral("position"), 42.0}, {QStringLiteral("unit"), 1}}, false);
        m_document->setValue(QStringLiteral("seedKey"), QStringLiteral("abc"));
    }

    // Unpacks a container and returns its entries by name, ready to be changed and handed to
    // zipCreate. The map sorts its keys, so the order inside the original archive is lost. On
    // failure the map may already hold some of the entries.
    bool readEntries(const QString &path, QMap<QString, QByteArray> &entries)
    {
        QStringList names;
        const QString unpacked = m_dir.filePath(QStringLiteral("unpacked"));
        // Entries of a container unpacked earlier would otherwise remain in this folder beside the
        // new ones.
        QDir(unpacked).removeRecursively();
        // The list goes in empty and comes back with the names of the extracted entries.
        if (!zipExtractFile(unpacked, path, names))
            return false;
        for (const QString &name : qAsConst(names)) {
            QFile file(unpacked + QLatin1Char('/') + name);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            entries.insert(name, file.readAll());
        }
        return true;
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void init()
    {
        m_framework = CreateFramework(0);
        m_framework->setCallback(&m_callback);
        m_framework->registerNotify(&m_notify);
        m_framework->setScreenSize(200, 100);
        m_document = m_framework->createDocument(1, QStringLiteral("Poster"), true);
        m_page = m_document->getCurrentPage();
        // Creating the document can already trigger notifications, so the record is emptied last
        // and each test starts from nothing.
        m_notify.modified.clear();
        m_notify.created = 0;
    }
    // Tests hold plain pointers to the documents they create and delete none of them, so no such
    // pointer may be used after this.
    void cleanup() { ReleaseFramework(); }

    // A CMYK document written as a picture keeps its colour space where the format can.
    void cmykDocumentWritesCmykPictures_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("colorSpace");
        QTest::addColumn<bool>("cmyk");
        QTest::newRow("jpg of CMYK") << "jpg" << 1 << true;
        QTest::newRow("tif of CMYK") << "tif" << 1 << true;
        // PNG has no CMYK colour type, so the same CMYK document has to come back as a picture
        // that is not CMYK.
        QTest::newRow("png of CMYK") << "png" << 1 << false;
        QTest::newRow("jpg of RGB") << "jpg" << 0 << false;
    }
    void cmykDocumentWritesCmykPictures()
    {
        QFETCH(QString, suffix);
        QFETCH(int, colorSpace);
        QFETCH(bool, cmyk);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.") + suffix);
        m_document->setColorSpace(colorSpace);
        // Any positive code counts as written here. The failures, 0 and -1, are checked in
        // pictureSavesAndResultCodes.
        QVERIFY(m_document->saveToFile(path, 0, 0, false, false) > 0);
        QImageEx picture;
        QVERIFY(picture.load(path));
        QCOMPARE(picture.isCmyk(), cmyk);
    }

    // Follows one document through a whole cycle: the flags and notifications of the save, the
    // order of the entries, the identity read from the file alone, the reload, and last a creation
    // time that has to outlive a second save.
    void saveListsEntriesAndReloadsIdentically()
    {
        buildScene();
        const QImage before = m_page->renderPageImage(true, true);
        QVERIFY(m_document->isModified());
        // Building the scene has already reported changes, so only what the save itself reports is
        // left to find below.
        m_notify.modified.clear();
        const QString path = m_dir.filePath(QStringLiteral("a.pvd"));
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        QVERIFY(!m_document->isModified());
        QVERIFY(m_notify.modified.contains(false));
        // Saved with these arguments, the document does not take the path as its own; it stays
        // without one.
        QCOMPARE(m_document->getFilePath(), QString());

        const QStringList names = entryNames(path);
        // The first three positions are fixed: the type marker, the document description, then the
        // first page.
        QCOMPARE(names.value(0), QStringLiteral("mimetype"));
        QCOMPARE(names.value(1), QStringLiteral("document.json"));
        QCOMPARE(names.value(2), QStringLiteral("pages/page_0001.json"));
        // An index above 2 proves two things at once, that a PNG resource named by 40 hex digits
        // exists and that it follows the page, since a missing entry would give -1.
        QVERIFY(names.indexOf(QRegularExpression(QStringLiteral("^resources/[0-9a-f]{40}\\.png$"))) > 2);
        QVERIFY(names.contains(QStringLiteral("preview_01.png")));
        // The preview comes after the last resource. The check above has shown that there is one,
        // so the right side cannot be -1.
        QVERIFY(names.indexOf(QStringLiteral("preview_01.png"))
                > names.lastIndexOf(QRegularExpression(QStringLiteral("^resources/"))));
        QByteArray identity;
        // Works from the file without loading it into a document: the text returned is the hex
        // form of the raw bytes put into identity.
        QCOMPARE(m_framework->getGuidFromDocument(path, identity), QString::fromLatin1(m_document->getIdentity().toHex()));
        QCOMPARE(identity, m_document->getIdentity());

        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        // Both records are emptied after createDocument, so what they hold later comes from
        // loadFile alone.
        m_notify.created = 0;
        m_callback.historyFrozen.clear();
        // Starts at -1, which is not a success, so a load that forgot to set the status would be
        // noticed.
        int status = -1;
        QImage preview;
        QVERIFY(loaded->loadFile(path, true, &status, &preview));
        QVERIFY(!m_callback.historyFrozen.isEmpty());
        QVERIFY(!m_callback.historyFrozen.contains(false)); // one frozen bracket around the whole load
        QVERIFY(!m_framework->isHistoryFrozen());
        QCOMPARE(status, 0);
        QCOMPARE(m_notify.created, 0); // quiet while loading
        QCOMPARE(preview.size(), QSize(200, 100));
        QCOMPARE(loaded->getPageCount(), 1);
        QCOMPARE(loaded->getIdentity(), m_document->getIdentity());
        QCOMPARE(loaded->getValue(QStringLiteral("seedKey")).toString(), QStringLiteral("abc"));
        QCOMPARE(loaded->getGuideManager()->guides().size(), 1);
        QCOMPARE(loaded->getGuideManager()->guides().first().pos, 42.0);
        QVERIFY(!loaded->isModified());
        IVdPage *page = loaded->getCurrentPage();
        QCOMPARE(page->getPageGuid(), m_page->getPageGuid());
        QCOMPARE(page->getValue(QStringLiteral("pageId")).toString(), m_page->getPageGuid());
        QCOMPARE(page->getObjects().size(), 2);
        QVERIFY(page->getObjects().at(1)->isGroup());
        // Compares all pixels of the page, which also covers state not read back by name here,
        // such as the group's opacity and the child's rotation.
        QCOMPARE(page->renderPageImage(true, true), before);

        // The creation time survives saving the loaded document again.
        QStringList all;
        const QString unpacked = m_dir.filePath(QStringLiteral("created"));
        QVERIFY(zipExtractFile(unpacked, path, all));
        QMap<QString, QByteArray> entries;
        for (const QString &entry : all) {
            QFile f(unpacked + QLatin1Char('/') + entry);
            QVERIFY(f.open(QIODevice::ReadOnly));
            entries.insert(entry, f.readAll());
        }
        QJsonObject docJson = QJsonDocument::fromJson(entries.value(QStringLiteral("document.json"))).object();
        // A fixed time in the past cannot be mistaken for the time of this run. If saving stamped
        // the current time instead of keeping the loaded one, the last comparison would fail.
        docJson.insert(QStringLiteral("created"), QStringLiteral("2001-02-03T04:05:06Z"));
        entries.insert(QStringLiteral("document.json"), QJsonDocument(docJson).toJson());
        const QString old = m_dir.filePath(QStringLiteral("old.pvd"));
        // The map holds every entry of the saved file, with only the document description
        // replaced.
        QVERIFY(zipCreate(old, entries));
        IDocument *reopened = m_framework->createDocument(1, QString(), true);
        QVERIFY(reopened->loadFile(old, true));
        const QString again = m_dir.filePath(QStringLiteral("again.pvd"));
        QCOMPARE(reopened->saveToFile(again, 0, 0, false, false), 1);
        QStringList wanted{QStringLiteral("document.json")};
        const QString againFolder = m_dir.filePath(QStringLiteral("again"));
        QVERIFY(zipExtractFile(againFolder, again, wanted));
        QFile againDoc(againFolder + QStringLiteral("/document.json"));
        QVERIFY(againDoc.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(againDoc.readAll()).object().value(QStringLiteral("created")).toString(),
                 QStringLiteral("2001-02-03T04:05:06Z"));
    }

    // Saves three objects made by numeric id and one masked image with extra parameters, then
    // checks type, subtype, create id, mask, parameters and render after the reload.
    void objectKindsAndMasksSurvive()
    {
        const QList<int> createIds{13002, 13003, 13001};
        QList<QPair<int, int>> expected;
        for (int id : createIds) {
            CVDRootObject *obj = m_framework->createObject(id, 0, true, m_page);
            QVERIFY(obj);
            m_page->addObject(obj, QPointF(10, 10), false, false);
            // Type and subtype are taken from the live object and not written down as constants,
            // so the test demands that they survive and not that they have certain values.
            expected.append({obj->GetType(), obj->GetSubType()});
        }
        CVDRootObject *image = addImage(patternImage(50, 50), QPointF(20, 20));
        QImage mask(25, 25, QImage::Format_Grayscale8);
        mask.fill(128);
        // The mask has its own rectangle and an angle of 33.5 degrees. A double holds 33.5
        // exactly, so an exact match after the reload is a fair demand.
        QVERIFY(image->addMaskImage(mask, true, false, QRectF(25, 30, 25, 25), 33.5, false, false));
        const QJsonObject maskBefore = maskJson(image);
        const QImage extra = patternImage(7, 5);
        // The literal is split because the b of binary is a hex digit and would join the escape
        // before it. The length 10 is made up of two bytes, six letters, the 0xff and the closing
        // zero, so the value has zero bytes at both ends and cannot pass through code that treats
        // it as a C string.
        const QByteArray blob("\x00\x01" "binary\xff", 10);
        image->setOtherParams(QStringLiteral("extra_picture"), extra);
        image->setOtherParams(QStringLiteral("extra_bytes"), blob);
        const QImage before = m_page->renderPageImage(false, true);

        const QString path = m_dir.filePath(QStringLiteral("kinds.pvd"));
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        const QList<CVDRootObject *> objs = loaded->getCurrentPage()->getObjects();
        QCOMPARE(objs.size(), 4);
        // The three created objects were added first and keep indexes 0 to 2, which leaves the
        // image at index 3.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(objs.at(i)->GetType(), expected.at(i).first);
            QCOMPARE(objs.at(i)->GetSubType(), expected.at(i).second);
            QCOMPARE(objs.at(i)->getCreateType(), createIds.at(i));
        }
        // The loaded picture may use another pixel format, and QImage equality compares formats
        // too, so it is converted to that of the original.
        QCOMPARE(objs.at(3)->getOtherParams(QStringLiteral("extra_picture")).value<QImage>().convertToFormat(extra.format()),
                 extra);
        QCOMPARE(objs.at(3)->getOtherParams(QStringLiteral("extra_bytes")).toByteArray(), blob);
        // The raw bytes are kept as an entry of their own with the suffix bin. The first entry is
        // the type marker, so an index above 0 just means found.
        QVERIFY(entryNames(path).indexOf(QRegularExpression(QStringLiteral("^resources/[0-9a-f]{40}\\.bin$"))) > 0);
        const QJsonObject maskAfter = maskJson(objs.at(3));
        QCOMPARE(maskAfter.value(QStringLiteral("rect")), maskBefore.value(QStringLiteral("rect")));
        QCOMPARE(maskAfter.value(QStringLiteral("rotate")).toDouble(), 33.5);
        QCOMPARE(loaded->getCurrentPage()->renderPageImage(false, true), before);
    }

    // Goes through the results of saveToFile: 1 for a file written, 0 for a write that failed and
    // -1 for a suffix it does not know. hugePageScalesDown covers 2.
    void pictureSavesAndResultCodes()
    {
        addImage(patternImage(180, 90), QPointF(10, 5));
        const QString low = m_dir.filePath(QStringLiteral("q30.jpg"));
        const QString high = m_dir.filePath(QStringLiteral("q95.jpg"));
        QCOMPARE(m_document->saveToFile(low, 0, 30, false, false), 1);
        QCOMPARE(m_document->saveToFile(high, 0, 95, true, true), 1);
        QVERIFY(QFileInfo(low).size() < QFileInfo(high).size());
        QCOMPARE(QImage(low).size(), QSize(200, 100));
        QCOMPARE(m_document->saveToFile(m_dir.filePath(QStringLiteral("x.png")), 0, 0, false, false), 1);
        // Background off: transparent in PNG, white in JPEG.
        QCOMPARE(QImage(m_dir.filePath(QStringLiteral("x.png"))).pixelColor(0, 0).alpha(), 0);
        // The image starts at 10, 5, so pixel 0, 0 shows bare page. JPEG is lossy, hence a limit
        // of 240 and not exactly 255.
        const QColor corner = QImage(low).pixelColor(0, 0);
        QVERIFY(corner.red() > 240 && corner.green() > 240 && corner.blue() > 240);

        QCOMPARE(m_document->saveToFile(m_dir.filePath(QStringLiteral("x.xyz")), 0, 0, false, false), -1);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write .*no/such/folder/a.jpg")));
        QCOMPARE(m_document->saveToFile(m_dir.filePath(QStringLiteral("no/such/folder/a.jpg")), 0, 90, false, false), 0);
        // A save into a missing folder fails and does not create any part of the path.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("no"))));
        const QString locked = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // For a user such as root the folder remains writable whatever its mode says, so the
        // refusals below could not be provoked.
        if (QFileInfo(locked).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QCOMPARE(m_document->saveToFile(locked + QStringLiteral("/a.jpg"), 0, 90, false, false), 0);
        QCOMPARE(m_document->saveToFile(locked + QStringLiteral("/a.pvd"), 0, 0, false, false), 0);
        // Hidden entries are listed as well, so a temporary file left behind by either failed save
        // would show up.
        QCOMPARE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A failed write names its file and tells a full disk from other failures, for the log
    // and for the message that reports it.
    void writeFailuresSayWhy()
    {
        QFile full(QStringLiteral("/dev/full"));
        // Linux answers every write to this device as if the disk were full. Without buffering,
        // write reaches the device at once and returns -1; a buffered file would take the five
        // bytes and fail later.
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        QCOMPARE(full.write("bytes"), qint64(-1));
        // The message carries the path passed in and not that of the file object, so the expected
        // text names the card although the write went to the device.
        QCOMPARE(WriteFailure::note(QStringLiteral("/media/card/a.psd"), full),
                 QStringLiteral("/media/card/a.psd: the disk is full"));
        QCOMPARE(WriteFailure::lastFor(QStringLiteral("/media/card/a.psd")), WriteFailure::DiskFull);
        // The reason is kept for the path it was noted for; asking about another file gives None
        // and not the latest failure.
        QCOMPARE(WriteFailure::lastFor(QStringLiteral("/media/card/b.psd")), WriteFailure::None);

        // Below a file, in a folder that is gone, or in one of the system's own folders that
        // make no files and read 0 bytes free: the folder is what refuses, whoever runs the
        // program, and not a full disk.
        const QString regular = m_dir.filePath(QStringLiteral("regular"));
        QFile file(regular);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // In the first target a plain file stands where a folder is needed, and in the second the
        // folder gone was never made. Neither depends on permissions, so both are refused for root
        // as well.
        for (const QString &target : {regular + QStringLiteral("/x.pvd"), m_dir.filePath(QStringLiteral("gone/x.png")),
                                      QStringLiteral("/proc/x.pvd")}) {
            QSaveFile refused(target);
            QVERIFY(!refused.open(QIODevice::WriteOnly));
            QCOMPARE(WriteFailure::note(target, refused), target + QStringLiteral(": its folder cannot be written"));
            QCOMPARE(WriteFailure::lastFor(target), WriteFailure::FolderRefused);
        }
    }

    // The file size limit stops the native writer part way, in the middle or at its very
    // last byte: the save fails, the log names the file and the system's reason, and the
    // old file stays whole.
    void aWriteCutShortKeepsTheOldFile_data()
    {
        // How many bytes the limit lies below the size of a complete file. A save that needs 50000
        // bytes would be stopped at 49999 with shortBy 1, while 0 selects the fixed limit of 4096.
        QTest::addColumn<qint64>("shortBy"); // 0: a 4 KiB limit
        QTest::newRow("4 KiB limit") << qint64(0);
        QTest::newRow("one byte short") << qint64(1);
    }
    void aWriteCutShortKeepsTheOldFile()
    {
        QFETCH(qint64, shortBy);
        addImage(patternImage(400, 300), QPointF(0, 0));
        const QString whole = m_dir.filePath(QStringLiteral("whole.pvd"));
        // This first save runs without a limit and shows how large the complete file is. The one
        // byte row relies on the second save of the same document needing as much room.
        QCOMPARE(m_document->saveToFile(whole, 0, 0, false, false), 1);
        const QString target = m_dir.filePath(QStringLiteral("limited.pvd"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The target exists beforehand with known contents, so it can be seen whether a failed
        // save has touched it.
        old.write("old bytes");
        old.close();
        struct rlimit before {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Only the soft limit is lowered. A process may raise that again up to its unchanged hard
        // limit without special rights, which makes the restoring below possible.
        struct rlimit small = before;
        small.rlim_cur = shortBy > 0 ? rlim_t(QFileInfo(whole).size() - shortBy) : rlim_t(4096);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error instead, and that error is what the saving code has to
        // handle.
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        // Which of the two verbs appears depends on when the failure surfaces, so both are
        // accepted; the path and the system's reason have to match exactly.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^native: could not (write|commit) ")
                                                                  + QRegularExpression::escape(target)
                                                                  + QStringLiteral(": File too large$")));
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int result = m_document->saveToFile(target, 0, 0, false, false);
        // Limit and signal handler go back before any check runs. A failing QCOMPARE returns at
        // once and would leave every later test, and the test log, under the small limit.
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, previous);
        QCOMPARE(result, 0);
        // Reaching the size limit has to be told apart from a full disk, although both stop a
        // write part way.
        QCOMPARE(WriteFailure::lastFor(target), WriteFailure::Other);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old bytes"));
        // The pattern also matches names that go on after the suffix, as the temporary file of a
        // QSaveFile does, so a leftover would make the list longer.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("limited.pvd*")}, QDir::Files),
                 QStringList{QStringLiteral("limited.pvd")});
    }

    // PNG keeps every pixel at any quality; an opaque page is written without alpha, and
    // a caller's quality keeps Qt's meaning (higher is faster and larger).
    void pngExportKeepsPixels()
    {
        // At 200 by 100 the image covers the whole page, so no pixel is transparent and the file
        // can do without alpha.
        addImage(patternImage(200, 100), QPointF(0, 0));
        const QImage page = m_page->renderPageImage(true, true);
        QMap<int, qint64> sizes;
        for (int quality : {0, 1, 100}) {
            const QString path = m_dir.filePath(QStringLiteral("q%1.png").arg(quality));
            QCOMPARE(m_document->saveToFile(path, 0, quality, false, false), 1);
            QImageReader reader(path);
            const QImage read = reader.read();
            QVERIFY(!read.hasAlphaChannel());
            QCOMPARE(read.convertToFormat(page.format()), page);
            sizes.insert(quality, QFileInfo(path).size());
        }
        // Together the two checks order the files by size: quality 1 gives the smallest or an
        // equal one, quality 0 lies in between and 100 is the largest. Equal sizes are allowed.
        QVERIFY(sizes.value(1) <= sizes.value(0));
        QVERIFY(sizes.value(0) <= sizes.value(100));
        // Moving the image 10 to the right bares a strip at the left edge, so the same page now
        // needs an alpha channel, with pixel 0, 0 fully transparent.
        m_page->getObjects().first()->setPos(QPointF(10, 0), false);
        const QString holed = m_dir.filePath(QStringLiteral("holed.png"));
        QCOMPARE(m_document->saveToFile(holed, 0, 0, false, false), 1);
        QVERIFY(QImage(holed).hasAlphaChannel());
        QCOMPARE(QImage(holed).pixelColor(0, 0).alpha(), 0);
    }

    // Layers come back as the old reader gave them (decoded, then premultiplied), and
    // objects showing the same picture share one copy of its pixels.
    void layersReloadAsBeforeAndShareTheirPixels()
    {
        QImage picture(64, 32, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 4, y * 8, 255 - x * 2, (x * 7 + y * 3) % 256));
        addImage(picture, QPointF(0, 0));
        addImage(picture, QPointF(40, 20));
        const QString path = m_dir.filePath(QStringLiteral("shared.pvd"));
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        // The expected pixels take the same way as the file: encoded as PNG, decoded, then
        // premultiplied. Premultiplying rounds, so converting the source picture by another route
        // could differ in the last digit.
        const QImage expected = QImage::fromData(encodePng(m_page->getObjects().first()->getImage()), "PNG")
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        IDocument *reopened = m_framework->createDocument(1, QString(), true);
        QVERIFY(reopened->loadFile(path, true));
        const QList<CVDRootObject *> objs = reopened->getCurrentPage()->getObjects();
        QCOMPARE(objs.size(), 2);
        const QImage first = objs.at(0)->getImage();
        QCOMPARE(first, expected);
        // Equal pointers mean one shared buffer and not merely equal pixels. constBits is needed
        // for this, as bits would detach a shared image and give it a copy of its own.
        QCOMPARE(objs.at(1)->getImage().constBits(), first.constBits());
    }

    // The suffix pvg gives a container that also holds the full page as a PNG. QImageEx opens it
    // like an ordinary picture, and the result has to equal the page render pixel for pixel.
    void pageFileReadsAsPicture()
    {
        addImage(patternImage(50, 30), QPointF(20, 10));
        const QImage page = m_page->renderPageImage(true, true);
        const QString path = m_dir.filePath(QStringLiteral("page.pvg"));
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        QVERIFY(entryNames(path).contains(QStringLiteral("page_full.png")));
        QImageEx picture;
        QVERIFY(picture.load(path));
        QCOMPARE(picture.convertToFormat(page.format()), page);
    }

    void hugePageScalesDown()
    {
        // JPEG stores each side in 16 bits, so a width of 70000 cannot be written as it is. The
        // page is scaled down and the result is 2 instead of 1, which tells the caller that the
        // file is smaller than the page.
        m_document->setDocumentSize(70000, 20);
        QCOMPARE(m_document->saveToFile(m_dir.filePath(QStringLiteral("wide.jpg")), 0, 80, false, false), 2);
        QVERIFY(QImage(m_dir.filePath(QStringLiteral("wide.jpg"))).width() <= 65500);
    }

    // Puts five wrong values, one at a time, into each top-level field of each saved object and
    // then of the document description, and loads every variant. Loading may succeed or fail, but
    // only with the listed status values, and the target has to remain a usable document.
    void objectFieldsOfWrongTypesLoadOrFailCleanly()
    {
        buildScene();
        const QString good = m_dir.filePath(QStringLiteral("fields.pvd"));
        QCOMPARE(m_document->saveToFile(good, 0, 0, false, false), 1);
        QMap<QString, QByteArray> entries;
        QVERIFY(readEntries(good, entries));
        const QJsonObject pageJson = QJsonDocument::fromJson(entries.value(QStringLiteral("pages/page_0001.json"))).object();
        const QJsonArray objects = pageJson.value(QStringLiteral("objects")).toArray();
        // A text, a number far outside any integer range, an array of mixed types, an object
        // marked as a stream but without a type, and null.
        const QJsonValue wrong[] = {QJsonValue(QStringLiteral("x")), QJsonValue(-1e300), QJsonValue(QJsonArray{1, "a"}),
                                    QJsonValue(QJsonObject{{QStringLiteral("t"), QStringLiteral("stream")}}),
                                    QJsonValue()};
        // One document takes all variants in turn, so whatever a bad load left behind would
        // disturb the loads after it.
        IDocument *target = m_framework->createDocument(1, QString(), true);
        // A field of the wrong type may drop its object; which ones do is the loader's business.
        const InkvaneTest::AllowMessages skipped(
            QRegularExpression(QStringLiteral("^native: skipped an object of kind")));
        int variant = 0;
        for (int i = 0; i < objects.size(); ++i) {
            const QJsonObject obj = objects.at(i).toObject();
            for (auto key = obj.constBegin(); key != obj.constEnd(); ++key) {
                for (const QJsonValue &value : wrong) {
                    // Qt's JSON classes copy on write, so the edits below leave obj, objects and
                    // pageJson as they were, and each variant differs from the good file in one
                    // field only.
                    QJsonObject changedObj = obj;
                    changedObj.insert(key.key(), value);
                    QJsonArray changedObjects = objects;
                    changedObjects.replace(i, changedObj);
                    QJsonObject changedPage = pageJson;
                    changedPage.insert(QStringLiteral("objects"), changedObjects);
                    QMap<QString, QByteArray> changed = entries;
                    changed.insert(QStringLiteral("pages/page_0001.json"), QJsonDocument(changedPage).toJson());
                    const QString path = m_dir.filePath(QStringLiteral("field%1.pvd").arg(variant++));
                    QVERIFY(zipCreate(path, changed));
                    // In these two fields values are read by their stream marker, and the object
                    // used here has no type, hence the empty name in the message. The warning is
                    // required in this case, so it may be announced only for exactly these fields.
                    if (value.isObject() && (key.key() == QLatin1String("otherParams") || key.key() == QLatin1String("paramMap")))
                        QTest::ignoreMessage(QtWarningMsg, "CJsonUtil: dropped a stream value of type \"\"");
                    int status = -1;
                    // A load that succeeds reports 0 and the page can still be drawn at its full
                    // size; one that fails reports 3. No other outcome is accepted.
                    if (target->loadFile(path, true, &status)) {
                        QCOMPARE(status, 0);
                        QVERIFY(target->getCurrentPage()->renderPageImage(true, true).size() == QSize(200, 100));
                    } else {
                        QCOMPARE(status, 3);
                    }
                    // Holds after success and failure alike: the target keeps exactly one page.
                    QCOMPARE(target->getPageCount(), 1);
                }
            }
        }
        const QJsonObject docJson = QJsonDocument::fromJson(entries.value(QStringLiteral("document.json"))).object();
        for (auto key = docJson.constBegin(); key != docJson.constEnd(); ++key) {
            for (const QJsonValue &value : wrong) {
                QJsonObject changedDoc = docJson;
                changedDoc.insert(key.key(), value);
                QMap<QString, QByteArray> changed = entries;
                changed.insert(QStringLiteral("document.json"), QJsonDocument(changedDoc).toJson());
                const QString path = m_dir.filePath(QStringLiteral("field%1.pvd").arg(variant++));
                QVERIFY(zipCreate(path, changed));
                int status = -1;
                // A wrong value in the document description may also be tolerated, so the status
                // is checked only when the load fails.
                if (!target->loadFile(path, true, &status))
                    QVERIFY(status == 2 || status == 3);
                QVERIFY(target->getPageCount() >= 1);
                // A replaced field must not leave the document without pages or with a current
                // page index outside the list.
                QVERIFY(target->getCurrentPageIndex() >= 0 && target->getCurrentPageIndex() < target->getPageCount());
            }
        }
        // If the saved file had no objects or the keys were not found, the loops would check
        // nothing and still pass. The count rules that out.
        QVERIFY(variant > 20);
    }

    // The breakage text selects the change made in the test and becomes part of the file name. The
    // two rows with a suffix in that text name files kept in the hostile data folder.
    void refusesBrokenContainers_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("skippedObjects");
        QTest::newRow("newer format") << "newer" << int(NativeLoadStatus::NewerFormat) << 0;
        QTest::newRow("document.json not json") << "broken" << int(NativeLoadStatus::Damaged) << 0;
        QTest::newRow("plain text") << "text" << int(NativeLoadStatus::NotContainer) << 0;
        QTest::newRow("too many pages") << "tooManyPages" << int(NativeLoadStatus::Damaged) << 0;
        QTest::newRow("pages as text") << "pagesText" << int(NativeLoadStatus::Damaged) << 0;
        QTest::newRow("missing page") << "missingPage" << int(NativeLoadStatus::Damaged) << 0;
        QTest::newRow("size as text") << "sizeText" << int(NativeLoadStatus::Damaged) << 0;
        QTest::newRow("huge size") << "hugeSize" << int(NativeLoadStatus::Damaged) << 0;
        // The list consists of three values that are not objects, so three skip warnings are
        // expected before the load fails.
        QTest::newRow("objects of wrong types") << "objectsWrong" << int(NativeLoadStatus::Damaged) << 3;
        // A container cut in half, and one with an entry escaping upwards.
        QTest::newRow("truncated") << "truncated.pvd" << int(NativeLoadStatus::NotContainer) << 0;
        QTest::newRow("escaping entry") << "dotdot.zip" << int(NativeLoadStatus::Damaged) << 0;
        QTest::newRow("missing file") << "missingFile" << int(NativeLoadStatus::NotContainer) << 0;
    }

    void refusesBrokenContainers()
    {
        QFETCH(QString, breakage);
        QFETCH(int, status);
        QFETCH(int, skippedObjects);
        addImage(patternImage(20, 20), QPointF(0, 0));
        const QString good = m_dir.filePath(QStringLiteral("good.pvd"));
        QCOMPARE(m_document->saveToFile(good, 0, 0, false, false), 1);
        QMap<QString, QByteArray> entries;
        QVERIFY(readEntries(good, entries));
        QJsonObject docJson = QJsonDocument::fromJson(entries.value(QStringLiteral("document.json"))).object();
        QJsonObject pageJson = QJsonDocument::fromJson(entries.value(QStringLiteral("pages/page_0001.json"))).object();
        QJsonArray manyPages;
        // All 10001 names point to a page that exists, so the refusal comes from the length of the
        // list and not from a missing entry.
        for (int i = 0; i < 10001; ++i)
            manyPages.append(QStringLiteral("pages/page_0001.json"));

        const QString path = m_dir.filePath(breakage + QStringLiteral(".pvd"));
        // The actions capture the JSON objects by reference and change nothing until one is
        // called, so each row applies its own breakage only. They have to run before the JSON is
        // turned back into bytes.
        const QMap<QString, std::function<void()>> breakages{
            {"newer", [&] { docJson.insert(QStringLiteral("format_version"), 2); }},
            {"broken", [] {}},
            {"tooManyPages", [&] { docJson.insert(QStringLiteral("pages"), manyPages); }},
            {"pagesText", [&] { docJson.insert(QStringLiteral("pages"), QStringLiteral("x")); }},
            {"missingPage",
             [&] { docJson.insert(QStringLiteral("pages"), QJsonArray{QStringLiteral("pages/page_0001.json"), 7}); }},
            {"sizeText", [&] { pageJson.insert(QStringLiteral("size"), QStringLiteral("big")); }},
            {"hugeSize", [&] { pageJson.insert(QStringLiteral("size"), QJsonArray{1e300, 5}); }},
            {"objectsWrong",
             [&] { pageJson.insert(QStringLiteral("objects"), QJsonArray{QStringLiteral("x"), 5, QJsonArray{}}); }},
        };
        if (breakages.contains(breakage)) {
            breakages.value(breakage)();
            entries.insert(QStringLiteral("document.json"), QJsonDocument(docJson).toJson());
            entries.insert(QStringLiteral("pages/page_0001.json"), QJsonDocument(pageJson).toJson());
            // Comes after the regular insert, which would otherwise put readable JSON back in its
            // place.
            if (breakage == QLatin1String("broken"))
                entries.insert(QStringLiteral("document.json"), "{not json");
            QVERIFY(zipCreate(path, entries));
        } else if (breakage == QLatin1String("text")) {
            QVERIFY(writeFile(path, "plain text"));
        } else if (breakage != QLatin1String("missingFile")) {
            QVERIFY(QFile::copy(TestHelpers::dataDir() + QStringLiteral("/hostile/") + breakage, path));
        }

        IDocument *target = m_framework->createDocument(1, QString(), true);
        // Set before the load, so that a refused file can be shown to leave the document's earlier
        // contents alone.
        target->setValue(QStringLiteral("seedKey"), QStringLiteral("kept"));
        // Each expected warning has to be announced separately, since one announcement covers one
        // message.
        for (int i = 0; i < skippedObjects; ++i)
            QTest::ignoreMessage(QtWarningMsg, "native: skipped an object of kind 0");
        int read = -1;
        QVERIFY(!target->loadFile(path, true, &read));
        QCOMPARE(read, status);
        const QString error = static_cast<CDocument*>(target)->loadErrorString();
        // The text shown to the user starts with the path in the platform's own notation, followed
        // by a space and the reason.
        QVERIFY2(error.startsWith(QDir::toNativeSeparators(path) + QLatin1Char(' ')), qPrintable(error));
        QCOMPARE(target->getPageCount(), 1);
        QCOMPARE(target->getValue(QStringLiteral("seedKey")).toString(), QStringLiteral("kept"));
        // For a file that is no container at all, the quick identity lookup has to come back empty
        // too, in both the returned text and the byte array.
        if (status == NativeLoadStatus::NotContainer) {
            QByteArray identity;
            QCOMPARE(m_framework->getGuidFromDocument(path, identity), QString());
            QVERIFY(identity.isEmpty());
        }
    }

    // Programs in a package stay runnable by their owner; no other mode bit is carried over.
    void extractionKeepsOnlyOwnerExecute()
    {
        const QString archive = m_dir.filePath(QStringLiteral("modes.zip"));
        {
            KZip zip(archive);
            QVERIFY(zip.open(QIODevice::WriteOnly));
            // The octal modes include the file type: 0100000 stands for a regular file, followed
            // by the permission digits. In the next entry 04000 is added, the setuid bit, together
            // with full rights for everyone.
            QVERIFY(zip.writeFile(QStringLiteral("bin/tool"), "#!/bin/sh\n", 0100755));
            QVERIFY(zip.writeFile(QStringLiteral("bin/setuid"), "#!/bin/sh\n", 0104777));
            QVERIFY(zip.writeFile(QStringLiteral("data.txt"), "text", 0100666));
            QVERIFY(zip.close());
        }
        const QString folder = m_dir.filePath(QStringLiteral("modes"));
        QStringList written;
        QVERIFY(zipExtractFile(folder, archive, written));
        QCOMPARE(written.size(), 3);
        // Reads the permissions from the extracted files on disk and not from the archive.
        const auto mode = [&](const char *name) { return QFileInfo(folder + QLatin1Char('/') + name).permissions(); };
        QVERIFY(mode("bin/tool") & QFileDevice::ExeOwner);
        QVERIFY(mode("bin/setuid") & QFileDevice::ExeOwner);
        QVERIFY(!(mode("bin/setuid") & (QFileDevice::ExeOther | QFileDevice::WriteOther)));
        // The archive gives data.txt mode 0666. The owner gets no right to execute it, and the
        // write permission for others is dropped.
        QVERIFY(!(mode("data.txt") & (QFileDevice::ExeOwner | QFileDevice::WriteOther)));
        // Qt's permission flags have no setuid or setgid bit, so the system's own call is needed
        // to see that both are gone.
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/bin/setuid")).constData(), &info), 0);
        QCOMPARE(info.st_mode & (S_ISUID | S_ISGID), mode_t(0));
    }

    // One unreadable value is no reason to refuse a document: the load succeeds without an error
    // text, and the value is simply absent afterwards.
    void readsDespiteHostileValues()
    {
        addImage(patternImage(20, 20), QPointF(0, 0));
        const QString good = m_dir.filePath(QStringLiteral("good.pvd"));
        QCOMPARE(m_document->saveToFile(good, 0, 0, false, false), 1);
        QMap<QString, QByteArray> entries;
        QVERIFY(readEntries(good, entries));
        QJsonObject docJson = QJsonDocument::fromJson(entries.value(QStringLiteral("document.json"))).object();
        IDocument *target = m_framework->createDocument(1, QString(), true);
        // A value in stream form whose count runs past its bytes reads as nothing, without a huge allocation.
        docJson.insert(QStringLiteral("values"),
                       QJsonObject{{QStringLiteral("poly"),
                                    QJsonObject{{QStringLiteral("t"), QStringLiteral("stream")},
                                                {QStringLiteral("type"), QStringLiteral("QPolygonF")},
                                                {QStringLiteral("b64"), QStringLiteral("f////w==")}}}});
        entries.insert(QStringLiteral("document.json"), QJsonDocument(docJson).toJson());
        const QString hugeCount = m_dir.filePath(QStringLiteral("hugecount.pvd"));
        QVERIFY(zipCreate(hugeCount, entries));
        // The value names its type but cannot be decoded, which gives another message than the
        // stream without a type in the field test above.
        QTest::ignoreMessage(QtWarningMsg, "CJsonUtil: dropped an unreadable stream value of type \"QPolygonF\"");
        QVERIFY(target->loadFile(hugeCount, true));
        QCOMPARE(static_cast<CDocument*>(target)->loadErrorString(), QString());
        // An invalid QVariant shows that the key was dropped and not stored as an empty or partly
        // filled polygon.
        QVERIFY(!target->getValue(QStringLiteral("poly")).isValid());
    }
};

} // namespace

// The test class is declared in this source file, so the moc output has to be included below it.
// That also brings it within reach of the unnamed namespace the class lives in.
QTEST_MAIN(TestEngineNative)
#include "tst_engine_native.moc"
