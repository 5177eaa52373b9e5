/*
 * Checks how the image cache reuses, orders, reloads and deletes its wrappers, using small files
 * written to a temporary directory. The cache and the configuration are static and outlive each
 * test, so init() puts both back to a known state before every test function. Tests then raise the
 * cache level as needed and compare wrapper pointers, list order and the number of started tasks.
 * A message handler watches the whole run for wrappers deleted during a load, and the total is
 * checked at the end.
 */
#include "Cache.h"
#include "Config.h"
#include "ImageWrapper.h"
#include "ViewerFixtures.h"

#include <QtTest>

using namespace ViewerFixtures;

namespace {
// Atomic because messages can be logged from any thread.
QAtomicInt earlyDeletes;
QtMessageHandler previousHandler = nullptr;

// The phrase must stay in step with the logged warning, or the counter stays at zero whatever
// happens. The message is still passed on to the handler that was installed before.
void countEarlyDeletes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains("deleted while loading"))
        earlyDeletes.ref();
    previousHandler(type, context, message);
}

} // namespace

// Qt Test runs the private slots in declaration order, with init() before each test. picture() and
// dir stand in the plain private section, so they are not taken for tests.
class TestViewerCache : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void recyclesTheOnlyWrapper();
    void samePathSameWrapperWithoutTask();
    void preReadMovesCachedWrapperBehindCurrent();
    void touchedFileIsDecodedAgain();
    void emptyMissingAndBrokenFilesAreReadyAtOnce();
    void iconShowsLargestThenSteps();
    void svgStillAndAnimated();
    void loweringTheLevelDeletesAfterLoads();

private:
    QString picture(const QString &name, int size = 16);
    QTemporaryDir dir;
};

void TestViewerCache::initTestCase()
{
    // Must come before the first Config::instance(), so that standard paths looked up from there
    // on are test locations and not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(Config::instance());
    previousHandler = qInstallMessageHandler(countEarlyDeletes);
}

void TestViewerCache::init()
{
    Cache::clear();
    Config::instance()->preReading = false;
    Cache::setCacheNumber(0);
}

void TestViewerCache::cleanupTestCase()
{
    // Clearing first lets deletions of the last wrappers count as well.
    Cache::clear();
    QCOMPARE(int(earlyDeletes), 0);
}

QString TestViewerCache::picture(const QString &name, int size)
{
    const QString path = dir.filePath(name);
    // A file is made once per name, so size matters only on the first call: b.png, made 24 pixels
    // wide, stays so when later tests ask for it with the default of 16.
    if (!QFileInfo::exists(path))
        solid(size, size, QColor(Qt::darkGreen)).save(path);
    return path;
}

void TestViewerCache::recyclesTheOnlyWrapper()
{
    ImageWrapper *first = Cache::getWrapper(picture("a.png"));
    QVERIFY(waitReady(first));
    ImageWrapper *second = Cache::getWrapper(picture("b.png", 24));
    // At level 0 without pre-reading there is room for one wrapper, so the second file must load
    // into the same object. Ready has to be reset by then; otherwise the wait below would end at
    // once on the old picture.
    QCOMPARE(second, first);
    QCOMPARE(Cache::wrappers().size(), 1);
    QVERIFY(waitReady(second));
    QCOMPARE(second->filePath(), dir.filePath("b.png"));
    QCOMPARE(second->currentImage().width(), 24);
}

void TestViewerCache::samePathSameWrapperWithoutTask()
{
    Cache::setCacheNumber(2);
    ImageWrapper *a = Cache::getWrapper(picture("a.png"));
    ImageWrapper *b = Cache::getWrapper(picture("b.png"));
    // Taken after both requests but before any wait, so the repeated request may meet a load still
    // running and must not start a second one.
    const int tasks = Cache::startedTasks();
    QCOMPARE(Cache::getWrapper(picture("a.png")), a);
    QCOMPARE(Cache::startedTasks(), tasks);
    // The list runs from the latest request to the oldest: b was in front until a was asked for
    // again.
    QCOMPARE(Cache::wrappers(), (QList<ImageWrapper *>{a, b}));
    QVERIFY(waitReady(a) && waitReady(b));
    QVERIFY(a->loadThread() && a->loadThread() != QThread::currentThread());
    QVERIFY(b->loadThread() && b->loadThread() != QThread::currentThread());
}

void TestViewerCache::preReadMovesCachedWrapperBehindCurrent()
{
    Config::instance()->preReading = true;
    Cache::setCacheNumber(2);
    ImageWrapper *a = Cache::getWrapper(picture("a.png"));
    ImageWrapper *b = Cache::getWrapper(picture("b.png"));
    ImageWrapper *c = Cache::getWrapper(picture("c.png"));
    const int tasks = Cache::startedTasks();
    // Before this call the order is c, b, a. Pre-reading a cached file moves its wrapper to second
    // place, behind the current picture, and starts no task.
    Cache::preRead(picture("a.png"));
    QCOMPARE(Cache::startedTasks(), tasks);
    QCOMPARE(Cache::wrappers(), (QList<ImageWrapper *>{c, a, b}));

    Cache::preRead(picture("d.png"));
    QCOMPARE(Cache::startedTasks(), tasks + 1);
    // Level 2 gives three places and pre-reading adds a fourth. Turning it off below brings the
    // list back to three.
    QCOMPARE(Cache::wrappers().size(), 4);
    QCOMPARE(Cache::wrappers().at(0), c);

    Config::instance()->preReading = false;
    Cache::preRead(picture("e.png"));
    QCOMPARE(Cache::startedTasks(), tasks + 1);
    Cache::setPreReading(false);
    QCOMPARE(Cache::wrappers().size(), 3);
}

void TestViewerCache::touchedFileIsDecodedAgain()
{
    // Level 1 has room for two wrappers, so the old one need not be recycled and the two pointers
    // can differ.
    Cache::setCacheNumber(1);
    const QString path = picture("touched.png");
    ImageWrapper *before = Cache::getWrapper(path);
    QVERIFY(waitReady(before));
    const quint32 oldKey = before->key;
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Only the time changes, not the content, so the differing key shows that the modification
        // time is part of it. Five seconds also exceed a coarse file system clock.
        QVERIFY(f.setFileTime(QFileInfo(path).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    }
    QVERIFY(Cache::cacheKey(path) != oldKey);
    const int tasks = Cache::startedTasks();
    ImageWrapper *after = Cache::getWrapper(path);
    QCOMPARE(Cache::startedTasks(), tasks + 1);
    QVERIFY(after != before);
    QVERIFY(waitReady(after));
}

void TestViewerCache::emptyMissingAndBrokenFilesAreReadyAtOnce()
{
    Cache::setCacheNumber(2);
    const int tasks = Cache::startedTasks();
    // An empty path and a missing file both get key 0 and are ready on return, with no task
    // started.
    for (const QString &path : {QString(), dir.filePath("missing.png")}) {
        ImageWrapper *w = Cache::getWrapper(path);
        QCOMPARE(w->key, 0u);
        QVERIFY(w->ready.load());
        QVERIFY(w->currentImage().isNull());
    }
    QCOMPARE(Cache::startedTasks(), tasks);

    const QString broken = dir.filePath("broken.png");
    QVERIFY(writeFile(broken, QByteArray("not a picture at all")));
    ImageWrapper *w = Cache::getWrapper(broken);
    // An existing file has to be tried, so this one needs a wait. It ends ready without an image,
    // yet its attribute text still names the file.
    QVERIFY(waitReady(w));
    QVERIFY(w->currentImage().isNull());
    QVERIFY(w->formatName().isEmpty());
    QCOMPARE(w->frames(), 0);
    QVERIFY(w->attributeText().startsWith("File name: broken.png"));
}

void TestViewerCache::iconShowsLargestThenSteps()
{
    const QString path = dir.filePath("three.ico");
    QVERIFY(writeFile(path, icoFile({16, 48, 32})));
    ImageWrapper *w = Cache::getWrapper(path);
    QVERIFY(waitReady(w));
    QCOMPARE(w->formatName(), QString("ico"));
    QCOMPARE(w->frames(), 3);
    // Of the widths 16, 48, 32 the largest is at index 1. Steps follow file order and wrap round:
    // 32, then 16, then 48 again.
    QCOMPARE(w->iconIndex(), 1);
    QCOMPARE(w->currentImage().width(), 48);
    QVERIFY(w->attributeText().contains("Frame count: 3"));

    QSignalSpy stepped(w, &ImageWrapper::frameUpdated);
    w->nextFrame();
    QCOMPARE(w->currentImage().width(), 32);
    QVERIFY(w->attributeText().contains("Image size: 32 x 32"));
    w->nextFrame();
    QCOMPARE(w->currentImage().width(), 16);
    w->nextFrame();
    QCOMPARE(w->currentImage().width(), 48);
    QCOMPARE(stepped.count(), 3);
}

void TestViewerCache::svgStillAndAnimated()
{
    // At level 0 the second request would recycle the first wrapper, and both pointers would show
    // the same file.
    Cache::setCacheNumber(2);
    const QString still = dir.filePath("still.svg");
    QVERIFY(writeFile(still, "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                             "<rect width='30' height='20' fill='red'/></svg>"));
    const QString moving = dir.filePath("moving.svg");
    QVERIFY(writeFile(moving, "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='10'>"
                              "<rect width='10' height='10' fill='blue'>"
                              "<animateTransform attributeName='transform' type='rotate' from='0' to='360' dur='1s' repeatCount='indefinite'/>"
                              "</rect></svg>"));
    ImageWrapper *a = Cache::getWrapper(still);
    ImageWrapper *b = Cache::getWrapper(moving);
    QVERIFY(waitReady(a) && waitReady(b));
    QCOMPARE(a->currentImage().size(), QSize(30, 20));
    QCOMPARE(a->attributeBits(), 0);
    QCOMPARE(b->attributeBits(), int(ImageWrapper::AnimatedSvg));
    QCOMPARE(b->currentImage().size(), QSize(40, 10));
}

void TestViewerCache::loweringTheLevelDeletesAfterLoads()
{
    Config::instance()->preReading = true;
    // Level 5 plus the current picture plus pre-reading makes seven places, so the seven requests
    // give seven separate wrappers. The large pictures make it likely that loads are still running
    // when the level drops.
    Cache::setCacheNumber(5);
    QList<ImageWrapper *> wrappers;
    for (int i = 0; i < 7; ++i)
        wrappers << Cache::getWrapper(picture(QString("big%1.png").arg(i), 2500));
    QCOMPARE(Cache::wrappers().size(), 7);
    int destroyed = 0;
    for (ImageWrapper *w : qAsConst(wrappers))
        connect(w, &QObject::destroyed, this, [&destroyed] { ++destroyed; });

    Cache::setCacheNumber(0);
    // No events are served in between, so the five deletions must be done when setCacheNumber()
    // returns. Two places remain, current and pre-read, and their loads must still finish at full
    // size.
    QCOMPARE(destroyed, 5);
    QCOMPARE(Cache::wrappers().size(), 2);
    QCOMPARE(int(earlyDeletes), 0);
    for (ImageWrapper *w : Cache::wrappers()) {
        QVERIFY(waitReady(w));
        QVERIFY(w->loadThread() != QThread::currentThread());
        QCOMPARE(w->currentImage().width(), 2500);
    }
}

QTEST_MAIN(TestViewerCache)
#include "tst_viewer_cache.moc"
