#include "FileUtil.h"

#include <QtTest>

class TestFileUtil : public QObject
{
    Q_OBJECT
private slots:
    void filterFilesKeepsRegularFiles();
    void makePathCreatesMissingLevels();
    void removeFolderWithReadOnlyFiles();
    void removeFolderDoesNotFollowLinks();
    void refusesUnsafePaths_data();
    void refusesUnsafePaths();
};

static void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

void TestFileUtil::filterFilesKeepsRegularFiles()
{
    QTemporaryDir dir;
    touch(dir.filePath("a"));
    touch(dir.filePath("b"));
    QDir(dir.path()).mkdir("sub");
    const QStringList in{dir.filePath("sub"), dir.filePath("missing"), dir.filePath("a"), dir.filePath("b")};
    QCOMPARE(filterFiles(in), (QStringList{dir.filePath("a"), dir.filePath("b")}));
}

void TestFileUtil::makePathCreatesMissingLevels()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/one/two";
    QCOMPARE(makePath(path), path);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(makePath(dir.path() + "/three/"), dir.path() + "/three/");
    QVERIFY(QFileInfo(dir.path() + "/three").isDir());
}

void TestFileUtil::removeFolderWithReadOnlyFiles()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    QDir().mkpath(root + "/a/b");
    touch(root + "/a/b/f.txt");
    touch(root + "/.hidden");
    QFile::setPermissions(root + "/a/b/f.txt", QFile::ReadOwner);
    removeFolder(root);
    QVERIFY(!QFileInfo::exists(root));
}

void TestFileUtil::removeFolderDoesNotFollowLinks()
{
    QTemporaryDir outside;
    touch(outside.filePath("keep.txt"));
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    QDir().mkpath(root);
    QVERIFY(QFile::link(outside.path(), root + "/link"));
    removeFolder(root);
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(outside.filePath("keep.txt")));

    // A linked top folder loses its link, never the target's content.
    QVERIFY(QFile::link(outside.path(), dir.path() + "/toplink"));
    removeFolder(dir.path() + "/toplink");
    QVERIFY(QFileInfo::exists(outside.filePath("keep.txt")));
}

void TestFileUtil::refusesUnsafePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "some/folder";
    QTest::newRow("root") << "/";
    QTest::newRow("root with dots") << "/tmp/..";
    QTest::newRow("home") << QDir::homePath();
}

void TestFileUtil::refusesUnsafePaths()
{
    QFETCH(QString, path);
    QVERIFY(!isSafeToRemove(path));
}

QTEST_GUILESS_MAIN(TestFileUtil)
#include "tst_fileutil.moc"
