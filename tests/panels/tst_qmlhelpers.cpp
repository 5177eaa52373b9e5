/*
 * Tests the small helper classes behind the user interface: image providers, the icon cache on
 * disk, a cached text file, a list of image URLs and a settings record. The icon tests share state
 * beyond their own objects: the skin in the CVDAppSetting singleton, the theme name in QIcon and
 * the cache folder. Each therefore sets the skin it needs before asking for an icon, and the cache
 * test clears the folder before and after itself.
 */
#include "CImageModel.h"
#include "CVDAppSetting.h"
#include "CVDFuncConfigModel.h"
#include "FileContent.h"
#include "IconImageProvider.h"
#include "ImageProvider.h"
#include "PlatformPaths.h"
#include "TestHelpers.h"

#include <QAbstractItemModelTester>
#include <QDirIterator>
#include <QIcon>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers with the id it was asked for, so forwarding can be seen.
class EchoProvider : public QQuickImageProvider
{
public:
    EchoProvider()
        : QQuickImageProvider(QQmlImageProviderBase::Image)
    {
    }
    QString lastId;
    QSize lastRequested;
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        lastId = id;
        lastRequested = requestedSize;
        if (size)
            *size = QSize(3, 2);
        // The image is 3x2 and the pixmap below 5x4, so the size alone tells which of the two
        // calls was forwarded. The pixels are never filled in, so only the size may be compared.
        return QImage(3, 2, QImage::Format_ARGB32);
    }
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        lastId = id;
        lastRequested = requestedSize;
        if (size)
            *size = QSize(5, 4);
        return QPixmap(5, 4);
    }
};

} // namespace

class TestQmlHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode moves the standard locations to folders of their own, so the cache test does
        // not delete the user's real icon cache.
        QStandardPaths::setTestModeEnabled(true);
        PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
    }

    void cleanupTestCase() { CVDAppSetting::ReleaseInstance(); }

    void forwardingProvider()
    {
        EchoProvider echo;
        // The provider gets a plain pointer to echo, which is declared first and so is destroyed
        // last.
        ImageProvider provider(&echo);
        QCOMPARE(provider.imageType(), QQmlImageProviderBase::Image);
        QSize size;
        const QImage image = provider.requestImage(QStringLiteral("objectList?objId=7&prviewId=1"), &size, QSize(8, 9));
        QCOMPARE(echo.lastId, QStringLiteral("objectList?objId=7&prviewId=1"));
        QCOMPARE(echo.lastRequested, QSize(8, 9));
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(size, QSize(3, 2));
        // The same size variable is used again: it still holds 3x2 from the image call, so 5x4
        // shows that the pixmap call writes it too.
        const QPixmap pixmap = provider.requestPixmap(QStringLiteral("original"), &size, QSize(1, 1));
        QCOMPARE(echo.lastId, QStringLiteral("original"));
        QCOMPARE(pixmap.size(), QSize(5, 4));
        QCOMPARE(size, QSize(5, 4));
    }

    void iconThemeFollowsTheSkin()
    {
        QCOMPARE(IconImageProvider::themeForSkin(QStringLiteral("dark")), QStringLiteral("breeze-dark"));
        QCOMPARE(IconImageProvider::themeForSkin(QStringLiteral("light")), QStringLiteral("breeze"));

        IconImageProvider icons;
        QCOMPARE(icons.imageType(), QQmlImageProviderBase::Pixmap);
        // The skin is changed after the provider was made, so the theme has to be chosen at the
        // request and not in the constructor.
        CVDAppSetting::GetInstance()->setThemePath(QStringLiteral("dark"));
        QSize size;
        const QPixmap eye = icons.requestPixmap(QStringLiteral("layer-visible-on"), &size, QSize(24, 24));
        QCOMPARE(QIcon::themeName(), QStringLiteral("breeze-dark"));
        QVERIFY(QIcon::hasThemeIcon(QStringLiteral("layer-visible-on")));
        QCOMPARE(eye.size(), QSize(24, 24));
        QCOMPARE(size, QSize(24, 24));
        CVDAppSetting::GetInstance()->setThemePath(QStringLiteral("light"));
        // Covers two edge cases at once: no pointer for the size, and a requested height of 0,
        // which must still give a picture.
        QVERIFY(!icons.requestPixmap(QStringLiteral("folder"), nullptr, QSize(16, 0)).isNull());
        QCOMPARE(QIcon::themeName(), QStringLiteral("breeze"));
    }

    // Rendered icons are kept on disk per theme and size; a later provider answers from there,
    // and a damaged file is rendered and written again.
    void iconsComeBackFromTheCache()
    {
        QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/icons"));
        // Files left by an earlier test or run would spoil the count of two below and could answer
        // in place of a fresh rendering.
        QVERIFY(cache.removeRecursively() || !cache.exists());
        auto cachedFiles = [&cache] {
            QStringList files;
            QDirIterator it(cache.path(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            return files;
        };
        const QString name = QStringLiteral("layer-visible-on");
        QImage rendered[2];
        {
            // The inner scope destroys the first provider before the second is made, so nothing
            // that it held in memory as a member can answer for the files.
            IconImageProvider icons;
            CVDAppSetting::GetInstance()->setThemePath(QStringLiteral("dark"));
            rendered[0] = icons.requestPixmap(name, nullptr, QSize(24, 24)).toImage();
            CVDAppSetting::GetInstance()->setThemePath(QStringLiteral("light"));
            rendered[1] = icons.requestPixmap(name, nullptr, QSize(24, 24)).toImage();
        }
        const QStringList files = cachedFiles();
        // One icon at one size under two themes gives one file for each theme.
        QCOMPARE(files.size(), 2);
        // The two pictures have to differ, or a cache that mixed up the themes would pass the
        // comparisons below.
        QVERIFY(rendered[0] != rendered[1]);

        IconImageProvider later;
        QSize size;
        CVDAppSetting::GetInstance()->setThemePath(QStringLiteral("dark"));
        QCOMPARE(later.requestPixmap(name, &size, QSize(24, 24)).toImage(), rendered[0]);
        QCOMPARE(size, QSize(24, 24));
        CVDAppSetting::GetInstance()->setThemePath(QStringLiteral("light"));
        QCOMPARE(later.requestPixmap(name, nullptr, QSize(24, 24)).toImage(), rendered[1]);

        // Both files stay in place but no longer hold an image, so finding a file is not enough:
        // the provider has to notice that it cannot be loaded.
        for (const QString &file : files)
            TestHelpers::writeBytes(file, "not a picture");
        CVDAppSetting::GetInstance()->setThemePath(QStringLiteral("dark"));
        QCOMPARE(later.requestPixmap(name, nullptr, QSize(24, 24)).toImage(), rendered[0]);
        // Only the dark icon was asked for again, so only its file must load as an image once
        // more. The filter picks it by the theme name at the start of a path part.
        const QStringList dark = files.filter(QStringLiteral("/breeze-dark-"));
        QCOMPARE(dark.size(), 1);
        QVERIFY(!QImage(dark.first()).isNull());
        CVDAppSetting::GetInstance()->setThemePath(QStringLiteral("light"));
        QVERIFY(cache.removeRecursively());
    }

    void unknownIconIsReportedOnce()
    {
        IconImageProvider icons;
        // The expected message has to be announced before the request that causes it; the test
        // fails if it does not come.
        QTest::ignoreMessage(QtDebugMsg, "IconImageProvider: no theme icon no-such-icon-here");
        const QPixmap missing = icons.requestPixmap(QStringLiteral("no-such-icon-here"), nullptr, QSize());
        const QPixmap again = icons.requestPixmap(QStringLiteral("no-such-icon-here"), nullptr, QSize());
        QCOMPARE(missing.size(), QSize(32, 32));
        QCOMPARE(again.toImage(), QIcon::fromTheme(IconImageProvider::MissingIconName).pixmap(32, 32).toImage());
    }

    void fileContent()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("none.txt"));
        FileContent content;
        content.setFileName(missing);
        // The text has to match character for character, with no space between the path and "is".
        // A missing file is reported in the same way as an empty one and reads as an empty string.
        QTest::ignoreMessage(QtDebugMsg, qPrintable("[Warning] FileContent: file " + missing + "is empty"));
        QCOMPARE(content.getContent(), QString());

        const QString path = dir.filePath(QStringLiteral("text.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("first");
        file.close();
        content.setFileName(path);
        QCOMPARE(content.getFileName(), path);
        // Read by name through the property system, as QML does, so this also fails if the
        // property is renamed.
        QCOMPARE(content.property("content").toString(), QStringLiteral("first"));

        // Cached: a change on disk is not seen until the cache is cleared.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Opening with WriteOnly truncates the file, so it now holds "second" alone while the
        // object still answers from its cache.
        file.write("second");
        file.close();
        QCOMPARE(content.getContent(), QStringLiteral("first"));
        content.clearContent();
        QCOMPARE(content.getContent(), QStringLiteral("second"));
    }

    void imageUrls()
    {
        CImageModel model;
        // The tester watches the model through every change below and turns a wrong signal or
        // index into a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // With false an image goes to the front: a, then b before it, gives b, a. The third call
        // repeats a path already listed, so it adds no row and moves nothing.
        model.addImage(QStringLiteral("/home/u/a.png"), true);
        model.addImage(QStringLiteral("/home/u/b.png"), false);
        model.addImage(QStringLiteral("/home/u/a.png"), false);
        QCOMPARE(model.urls(), (QStringList{"file:///home/u/b.png", "file:///home/u/a.png"}));
        QCOMPARE(inserted.size(), 2);
        // The arguments of rowsInserted are parent, first and last; the first row is 0 because b
        // went in at the front.
        QCOMPARE(inserted.at(1).at(1).toInt(), 0);
        QCOMPARE(model.data(model.index(1), CImageModel::UrlRole).toString(), QStringLiteral("file:///home/u/a.png"));
        QCOMPARE(model.roleNames().value(CImageModel::UrlRole), QByteArray("url"));
        // The call goes by name, so onImageFound must stay a slot or invokable method. It appends,
        // unlike addImage with false.
        QVERIFY(QMetaObject::invokeMethod(&model, "onImageFound", Q_ARG(QString, QStringLiteral("/home/u/c d.png"))));
        // The space stays as it is in the URL text instead of becoming %20, and QUrl still turns
        // that text back into the same path.
        QCOMPARE(model.urls().last(), QStringLiteral("file:///home/u/c d.png"));
        QCOMPARE(QUrl(model.urls().last()).toLocalFile(), QStringLiteral("/home/u/c d.png"));
    }

    void functionRecord()
    {
        CVDFuncConfigModel record(QStringLiteral("messagetimer"));
        QCOMPARE(record.name(), QStringLiteral("messagetimer"));
        QVERIFY(!record.isEnable());
        record.setEnable(true);
        record.setValue(QStringLiteral("600"));
        record.setInstruct(QStringLiteral("i"));
        record.setMemo(QStringLiteral("m"));
        QVERIFY(record.isEnable());
        QCOMPARE(record.getValue(), QStringLiteral("600"));
        QCOMPARE(record.instruct(), QStringLiteral("i"));
        QCOMPARE(record.getMemo(), QStringLiteral("m"));
        // The offset is the number of inherited methods, so an equal count means that the class
        // adds no signal, slot or invokable method of its own. The next line asks the same of
        // properties.
        QCOMPARE(record.metaObject()->methodCount(), record.metaObject()->methodOffset());
        QCOMPARE(record.metaObject()->propertyCount(), record.metaObject()->propertyOffset());
    }
};

QTEST_MAIN(TestQmlHelpers)
#include "tst_qmlhelpers.moc"
