// File names that are not valid UTF-8 keep their bytes through every road a name takes:
// decoding and encoding, folder listings, files written and read, the hand-over block.
#include "FileNameCodec.h"
#include "InstanceHandoffBlock.h"

#include <QImage>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class TestFileNames : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Joins the name as bytes, because a detour through QString would send it through the very
    // codec that is being tested.
    QByteArray rawPath(const QByteArray &name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }

private slots:
    void initTestCase()
    {
        // Has to come before the first name is decoded, as all the tests below rely on this codec.
        FileNameCodec::install();
        QVERIFY(m_dir.isValid());
    }

    void namesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("utf8"); // how a valid name reads; empty for an invalid one
        QTest::newRow("ascii") << QByteArray("photo.png") << QString("photo.png");
        QTest::newRow("CJK") << QByteArray("绘画.pvt") << QString::fromUtf8("绘画.pvt");
        QTest::newRow("beyond the BMP") << QByteArray("\xF0\x9F\x8E\xA8.png") << QString::fromUtf8("\xF0\x9F\x8E\xA8.png");
        // In UTF-8 the byte E9 announces two more bytes of the same character, but a plain dot
        // follows.
        QTest::newRow("latin-1") << QByteArray("caf\xE9.png") << QString();
        QTest::newRow("lone continuation") << QByteArray("\x80x") << QString();
        // C0 AF would decode to 2F, a slash, and so turn one name into two path parts. The literal
        // is split because the b would otherwise be read as another hex digit.
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << QString();
        // These three bytes work out to D800, half of a surrogate pair, which UTF-8 does not
        // allow.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QString();
        QTest::newRow("cut sequence") << QByteArray("ab\xE4\xB8") << QString();
        // Works out to 110000 hex, one past the last code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QString();
    }
    void namesKeepTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, utf8);
        const QString name = QFile::decodeName(bytes);
        // How invalid bytes look once decoded is left open. They only have to come back unchanged
        // and must not become U+FFFD, which would make different names look the same.
        QCOMPARE(QFile::encodeName(name), bytes);
        if (!utf8.isEmpty())
            QCOMPARE(name, utf8);
        else
            QVERIFY(!name.contains(QChar::ReplacementCharacter));
    }

    // A stream read in pieces decodes a character cut between two pieces.
    void streamsJoinCutCharacters()
    {
        // One decoder serves all the calls because it has to remember the unfinished bytes; the
        // seven bytes are one letter and two characters of three bytes each.
        QTextDecoder decoder(QTextCodec::codecForLocale());
        const QByteArray text = QByteArray("a\xE7\xBB\x98") + "\xE7\x94\xBB";
        QString read;
        for (const char byte : text)
            read += decoder.toUnicode(&byte, 1);
        QCOMPARE(read, QString::fromUtf8("a绘画"));
    }

    void filesOpenListAndSaveUnderTheirOwnName()
    {
        const QByteArray existing = rawPath("caf\xE9.png");
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        {
            // Created by the system call, so the name on disk holds the raw byte E9 whatever Qt
            // makes of it.
            const int fd = ::open(existing.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        QVERIFY(picture.save(QFile::decodeName(existing), "PNG"));
        const QStringList listed = QDir(m_dir.path()).entryList(QDir::Files);
        // Still one file: the save above wrote into the existing one and did not create a second
        // under another spelling. This count needs the shared folder to be empty when the test
        // starts.
        QCOMPARE(listed.size(), 1);
        const QString path = m_dir.filePath(listed.first());
        QCOMPARE(QFile::encodeName(path), existing);
        QCOMPARE(QImage(path).size(), QSize(4, 3));

        const QByteArray saved = rawPath("\xFC" "ber.png");
        QVERIFY(QImage(path).save(QFile::decodeName(saved)));
        // Asks the system with the raw bytes, so an encoding mistake in Qt's file functions cannot
        // hide itself.
        QVERIFY(::access(saved.constData(), F_OK) == 0);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);
    }

    void theHandOverKeepsTheBytes()
    {
        QByteArray block(InstanceHandoffBlock::Size, '\0');
        const QString path = QFile::decodeName(rawPath("caf\xE9.png"));
        InstanceHandoffBlock::write(block.data(), {path}, true);
        QCOMPARE(InstanceHandoffBlock::readPaths(block.constData()), QStringList{path});
        // Reading back could undo a change made while writing, so the original bytes are also
        // looked for in the block itself.
        QVERIFY(block.contains(rawPath("caf\xE9.png")));
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
