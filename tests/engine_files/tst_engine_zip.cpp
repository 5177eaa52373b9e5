/*
 * Checks zip writing, listing and extraction on real files in temporary directories. One test
 * writes an archive with zipCreate, reads it back, then repeats the calls under a file size limit
 * and with a missing entry. The other passes data rows of Python statements to makeArchive, which
 * runs them in a child interpreter, and expects zipExtractFile to turn the whole archive down
 * before it writes anything.
 */
#include "ZipUtil.h"

#include "FileSizeLimit.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Hostile archives are written with Python's zipfile, which stores names as given.
bool makeArchive(const QString &path, const QStringList &pythonEntries)
{
    // The system's interpreter first: a version manager's wrapper on PATH costs a second a call.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return false;
    QString script = QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n");
    // Entries are whole Python statements run in order at top level, so one line can set a
    // variable that a later line uses, as the symlink row does with i.
    for (const QString &entry : pythonEntries)
        script += entry + QLatin1Char('\n');
    script += QStringLiteral("z.close()\n");
    // The path travels as sys.argv[1], so it needs no quoting inside the script. execute waits for
    // the process and gives a negative number if it cannot start, which counts as failure here.
    return QProcess::execute(python, {QStringLiteral("-c"), script, path}) == 0;
}

} // namespace

class TestEngineZip : public QObject
{
    Q_OBJECT

private slots:
    void roundTripListAndExtract()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        QVERIFY(zipCreate(archive, {{QStringLiteral("a.txt"), "alpha"}, {QStringLiteral("sub/b.txt"), "beta"}}));
        QStringList names;
        QVERIFY(zipGetFileList(archive, names));
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("a.txt"), QStringLiteral("sub/b.txt")}));

        QStringList all;
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(zipExtractFile(out, archive, all));
        all.sort();
        QCOMPARE(all, names);
        QFile b(out + QStringLiteral("/sub/b.txt"));
        QVERIFY(b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), QByteArray("beta"));

        // The disk fills up: no archive is replaced by a cut one.
        const qint64 whole = QFileInfo(archive).size();
        {
            // One byte less than the present archive. The new contents are ten bytes against nine,
            // so the rewrite runs into the limit; the block ends the limit before the archive is
            // read again.
            const FileSizeLimit full(whole - 1);
            QVERIFY(full.isActive());
            QVERIFY(!zipCreate(archive, {{QStringLiteral("a.txt"), "gamma"}, {QStringLiteral("sub/b.txt"), "delta"}}));
        }
        QCOMPARE(QFileInfo(archive).size(), whole);
        QVERIFY(zipGetFileList(archive, names));

        // A listed entry the archive lacks: the others still come out, the answer is false,
        // and no older file of that name survives.
        const QString one = dir.filePath(QStringLiteral("one"));
        QDir().mkpath(one);
        QFile stale(one + QStringLiteral("/missing.txt"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QStringList some{QStringLiteral("a.txt"), QStringLiteral("missing.txt")};
        QVERIFY(!zipExtractFile(one, archive, some));
        QVERIFY(QFile::exists(one + QStringLiteral("/a.txt")));
        QVERIFY(!QFile::exists(one + QStringLiteral("/missing.txt")));

        // names still holds two entries here, so the call must clear the list when it fails.
        QVERIFY(!zipGetFileList(dir.filePath(QStringLiteral("nothing.zip")), names));
        QVERIFY(names.isEmpty());
    }

    void refusesEscapingEntries_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("dot dot") << QStringList{QStringLiteral("z.writestr('ok.txt','1')"),
                                                QStringLiteral("z.writestr('../x','evil')")};
        QTest::newRow("nested dot dot") << QStringList{QStringLiteral("z.writestr('a/../../x','evil')")};
        QTest::newRow("absolute") << QStringList{QStringLiteral("z.writestr('/tmp/x','evil')")};
        // The upper half of external_attr is the Unix mode: octal 120777 marks a symbolic link,
        // and the entry's data is the link's target.
        QTest::newRow("symlink") << QStringList{
            QStringLiteral("i=zipfile.ZipInfo('link'); i.create_system=3; i.external_attr=(0o120777<<16)"),
            QStringLiteral("z.writestr(i,'/etc/passwd')"), QStringLiteral("z.writestr('ok.txt','1')")};
    }
    void refusesEscapingEntries()
    {
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("evil.zip"));
        if (!makeArchive(archive, entries))
            QSKIP("python3 is needed to write the hostile archive");
        // Two levels down, so that '../x' would land in deep/x, still inside the temporary
        // directory where the test can look for it.
        const QString out = dir.filePath(QStringLiteral("deep/out"));
        QStringList files;
        // Must be set before the call; the test also fails if no such warning comes.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^zip: refused the archive for the entry ")));
        QVERIFY(!zipExtractFile(out, archive, files));
        QVERIFY(files.isEmpty());
        // Nothing at all is written, inside or outside the target.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("deep/x"))));
        // In the first row ok.txt precedes the bad entry, so this fails if entries are checked one
        // at a time while extracting.
        QVERIFY(!QFile::exists(out + QStringLiteral("/ok.txt")));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/link")));
    }
};

QTEST_GUILESS_MAIN(TestEngineZip)
#include "tst_engine_zip.moc"
