/*
 * Checks the file helpers against real files and folders: filtering, making and removing paths,
 * turning ids and foreign names into file names, creating files without replacing others, the
 * start folder of dialogs, and bounded JSON reading and writing. A slot ending in _data supplies
 * the rows for the slot of the same name, and Qt Test runs the latter once per row. File cases
 * work in temporary folders of their own. The dialog case uses state that FileDialogs keeps
 * between calls, so it clears that state at its start and end.
 */
#include "FileDialogs.h"
#include "FileUtil.h"
#include "JsonFile.h"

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
    void safeIdName_data();
    void safeIdName();
    void safeFileName_data();
    void safeFileName();
    void freeFileNeverReplaces();
    void dialogsStartInPicturesThenTheLastFolder();
    void jsonFiles_data();
    void jsonFiles();
    void jsonWriteKeepsTheOldFileOnFailure();
};

// QVERIFY returns from this helper only: a failed open marks the test as failed, but the calling
// test runs on.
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
    // The folder and the missing path come first, so the check also shows that dropping them
    // leaves the order of the files as it was.
    const QStringList in{dir.filePath("sub"), dir.filePath("missing"), dir.filePath("a"), dir.filePath("b")};
    QCOMPARE(filterFiles(in), (QStringList{dir.filePath("a"), dir.filePath("b")}));
}

void TestFileUtil::makePathCreatesMissingLevels()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/one/two";
    QCOMPARE(makePath(path), path);
    QVERIFY(QFileInfo(path).isDir());
    // The path comes back as it was given, closing slash included; callers can go on appending
    // names to it.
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
    // The read-only file sits at the deepest level, so the removal has to deal with it before any
    // folder above can go. The hidden file covers entries that a plain directory listing leaves
    // out.
    QFile::setPermissions(root + "/a/b/f.txt", QFile::ReadOwner);
    removeFolder(root);
    QVERIFY(!QFileInfo::exists(root));
}

void TestFileUtil::removeFolderDoesNotFollowLinks()
{
    // This folder lies outside the tree, so keep.txt can vanish only if the removal walks through
    // a link.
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
    // Resolves to "/", so comparing the text of the path with "/" would not catch it.
    QTest::newRow("root with dots") << "/tmp/..";
    QTest::newRow("home") << QDir::homePath();
}

void TestFileUtil::refusesUnsafePaths()
{
    QFETCH(QString, path);
    // The check alone is called here; nothing is removed, whatever it answers.
    QVERIFY(!isSafeToRemove(path));
}

void TestFileUtil::safeIdName_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("kept");
    QTest::newRow("account number") << "u_123-AB" << true;
    // The longest id that is kept as it is; one more character makes it a hash.
    QTest::newRow("128 characters") << QString(128, 'a') << true;
    QTest::newRow("129 characters") << QString(129, 'a') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent step") << "../../etc" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("dot") << "." << false;
}

void TestFileUtil::safeIdName()
{
    QFETCH(QString, id);
    QFETCH(bool, kept);
    // The leading :: is needed: inside this class the plain name means the test slot.
    const QString name = ::safeIdName(id);
    if (kept) {
        QCOMPARE(name, id);
    } else {
        // A refused id becomes the SHA-1 of its UTF-8 bytes, 20 bytes written as 40 hex digits.
        // The same id therefore maps to the same name each time, and no character of the id
        // reaches the path. The empty id gets such a name too.
        QCOMPARE(name.size(), 40);
        QCOMPARE(name, QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex()));
    }
}

void TestFileUtil::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "IMG_0001.jpg" << "IMG_0001.jpg";
    // Shown right to left, this one reads "exe.png".
    QTest::newRow("bidirectional override") << QString::fromUtf8("\u202Egnp.exe") << "gnp.exe";
    QTest::newRow("isolates and marks") << QString::fromUtf8("a\u2066b\u2069\u200F.png") << "ab.png";
    QTest::newRow("zero width") << QString::fromUtf8("a\u200Bb\uFEFF.jpg") << "ab.jpg";
    // This character takes two UTF-16 units, so looking at one QChar at a time would not recognise
    // it.
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("a\U000E0041.jpg") << "a.jpg";
    // An empty result means that no usable name is left, so a caller has to be ready for one.
    QTest::newRow("nothing but format characters") << QString::fromUtf8("\u202E\u202C") << "";
    // The dots are judged after the format character is gone; judged before, ".." would come out
    // as the parent folder.
    QTest::newRow("dots behind a format character") << QString::fromUtf8("\u200B..") << "";
    // A control character refuses the whole name, while format characters are merely dropped from
    // it.
    QTest::newRow("control character") << "a\nb.jpg" << "";
    // The escapes are decoded before the folders are cut off, so the part after the last decoded
    // slash is what stays.
    QTest::newRow("encoded folders") << "..%2F..%2Fx.jpg" << "x.jpg";
    // Drawn like separators, these would show one name as a path.
    QTest::newRow("fullwidth solidus") << QString::fromUtf8("..\uFF0F..\uFF0Fx.png") << ".._.._x.png";
    QTest::newRow("division slash") << QString::fromUtf8("a\u2215b.png") << "a_b.png";
    QTest::newRow("fraction slash and fullwidth reverse solidus") << QString::fromUtf8("a\u2044b\uFF3Cc.png")
                                                                  << "a_b_c.png";
    // Line and paragraph separators turn into spaces, unlike the control in the next row, which
    // refuses the name.
    QTest::newRow("line separators") << QString::fromUtf8("a\u2028b\u2029c.png") << "a b c.png";
    QTest::newRow("next line, a control") << QString::fromUtf8("a\u0085b.png") << "";
    QTest::newRow("letters of other scripts stay") << QString::fromUtf8("\u05D0\u05D1.jpg")
                                                   << QString::fromUtf8("\u05D0\u05D1.jpg");
}

void TestFileUtil::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(::safeFileName(name), safe);
}

void TestFileUtil::freeFileNeverReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("IMG_0001.jpg");
    {
        // The inner scope closes the file, so its text is on disk before createFreeFile meets the
        // name.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // The first pass really creates "(2)" and does not just propose it, so the second pass has to
    // go on to "(3)".
    for (const char *expected : {"IMG_0001 (2).jpg", "IMG_0001 (3).jpg"}) {
        const std::unique_ptr<QFile> file = createFreeFile(path);
        QVERIFY(file && file->isWritable());
        QCOMPARE(file->fileName(), dir.filePath(expected));
        // Group and others get no access to the new file, so the mask must leave nothing.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFileInfo(file->fileName()).permissions() & others, QFileDevice::Permissions());
    }
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // No suffix, and a name that is free at once.
    touch(dir.filePath("README"));
    QCOMPARE(createFreeFile(dir.filePath("README"))->fileName(), dir.filePath("README (2)"));
    QCOMPARE(createFreeFile(dir.filePath("new.png"))->fileName(), dir.filePath("new.png"));
    // A folder that is not there: nothing is made.
    QVERIFY(!createFreeFile(dir.filePath("missing/a.png")));
}

// Never the working folder (the program's own, when started from its build): Pictures or
// home for a fresh user, then wherever the last dialog went.
void TestFileUtil::dialogsStartInPicturesThenTheLastFolder()
{
    QString asked;
    QStringList answer;
    // Answers in place of a dialog: it notes the start folder asked for and returns what answer
    // holds at that moment. An empty list plays a dialog left without a choice.
    FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
        asked = request.folder;
        return FileDialogs::Answer{answer, QString()};
    });
    FileDialogs::forgetLastFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QDir(pictures).removeRecursively();
    FileDialogs::getOpenFileName(nullptr, "Open", QString(), QString());
    QCOMPARE(asked, QDir::homePath());
    QVERIFY(QDir().mkpath(pictures));
    FileDialogs::getSaveFileName(nullptr, "Save", "/no/such/folder/picture.png", QString());
    // The folder named by the caller does not exist, so Pictures takes its place, but the file
    // name is kept.
    QCOMPARE(asked, pictures + "/picture.png");

    QTemporaryDir chosen;
    answer = QStringList {chosen.filePath("photo.jpg")};
    FileDialogs::getOpenFileName(nullptr, "Open", QString(), QString());
    // The choice above has made its folder the next start. Emptying the answer keeps the following
    // calls from choosing anything.
    answer.clear();
    FileDialogs::getOpenFileName(nullptr, "Open", "relative/name.png", QString());
    // A relative path is not resolved against the working folder; its file name alone is used,
    // under the last chosen folder.
    QCOMPARE(asked, chosen.filePath("name.png"));
    // A folder the caller names and that exists is kept; a chosen folder is the next start.
    FileDialogs::getSaveFileName(nullptr, "Save", pictures + "/a.png", QString());
    QCOMPARE(asked, pictures + "/a.png");
    answer = QStringList {chosen.path()};
    FileDialogs::getExistingDirectory(nullptr, "Folder", QString());
    answer.clear();
    FileDialogs::getOpenFileName(nullptr, "Open", QString(), QString());
    // For a folder dialog the chosen folder itself is the next start, not the folder above it.
    QCOMPARE(asked, chosen.path());
    QDir(pictures).removeRecursively();
    FileDialogs::forgetLastFolder();
    // The answerer refers to local variables of this function, so it must be gone before they are.
    FileDialogs::setAnswerer({});
}

// What one reader of the application's JSON files answers for each kind of file.
void TestFileUtil::jsonFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("missing") << "missing" << int(JsonFile::Missing);
    QTest::newRow("empty") << "empty" << int(JsonFile::Invalid);
    QTest::newRow("cut") << "cut" << int(JsonFile::Invalid);
    QTest::newRow("over the bound") << "large" << int(JsonFile::TooLarge);
    QTest::newRow("a folder") << "folder" << int(JsonFile::NotAFile);
    QTest::newRow("a pipe") << "pipe" << int(JsonFile::NotAFile);
    QTest::newRow("valid") << "valid" << int(JsonFile::Read);
}

void TestFileUtil::jsonFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    const QByteArray valid = R"({"list":[1,2,3]})";
    // Used by the kinds that need content. QVERIFY leaves the lambda only, not the test.
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The large file has 66 bytes, two brackets around 64 spaces. It is valid JSON, so nothing but
    // its size can refuse it.
    constexpr qint64 Bound = 64;
    // For "missing" no branch applies and no file is made. The cut file ends after "1,2,". The
    // pipe has no writer, so a plain blocking open for reading would wait for one; the reader has
    // to look at the kind of file first.
    if (kind == QLatin1String("empty"))
        write(QByteArray());
    else if (kind == QLatin1String("cut"))
        write(valid.left(valid.size() - 3));
    else if (kind == QLatin1String("large"))
        write("[" + QByteArray(Bound, ' ') + "]");
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {path}), 0);
    else if (kind == QLatin1String("valid"))
        write(valid);

    QJsonDocument document;
    QCOMPARE(int(JsonFile::read(path, document, Bound)), status);
    // The document is filled on success alone; after any other status here it is still null.
    QCOMPARE(document.isNull(), status != JsonFile::Read);
    if (status == JsonFile::Read)
        QCOMPARE(document.object().value("list").toArray().size(), 3);
}

void TestFileUtil::jsonWriteKeepsTheOldFileOnFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QVERIFY(JsonFile::write(path, QJsonDocument(QJsonObject{{"a", 1}})));
    // Without write permission on the folder no other file can be created beside data.json.
    QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // Root is not bound by the mode bits, so for root the second write succeeds and the expected
    // value is 2 instead of 1.
    const bool asRoot = QFileInfo(dir.path()).isWritable();
    const bool written = JsonFile::write(path, QJsonDocument(QJsonObject{{"a", 2}}));
    // The mode is put back before the checks: a failed QCOMPARE returns at once, and the temporary
    // folder could then not be emptied.
    QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(written, asRoot);
    QJsonDocument document;
    QCOMPARE(JsonFile::read(path, document), JsonFile::Read);
    QCOMPARE(document.object().value("a").toInt(), asRoot ? 2 : 1);
}

// No GUI application is needed, as the dialogs are answered by a callback. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFileUtil)
#include "tst_fileutil.moc"
