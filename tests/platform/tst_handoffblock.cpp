/*
 * Pins down the byte layout of the block that carries paths from one instance to another. Strings
 * are packed from byte 16 on, each closed by a zero byte, and an empty string ends the list. All
 * tests work on one block that is not reset between them, so write has to replace whatever the
 * test before has left.
 */
#include "InstanceHandoffBlock.h"

#include <QtTest>

class TestHandoffBlock : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void packingPositions();
    void emptyArgumentEndsList();
    void noHandOverClearsOnly();
    void takenLayout();
    void unterminatedStringEndsAtBlockEnd();

private:
    // The filler is not zero, so a byte that write fails to clear shows up.
    QByteArray m_block = QByteArray(InstanceHandoffBlock::Size, '\x55');
};

void TestHandoffBlock::roundTrip_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("read");
    // After the 16 bytes in front, 4079 characters and their zero end exactly at 4096. With one
    // character more the path does not fit and is left out whole, not cut short.
    const QString longest(4079, 'a');
    const QString tooLong(4080, 'a');
    QTest::newRow("non-ascii") << QStringList{"/home/u/Bilder/å ß 图.png"} << QStringList{"/home/u/Bilder/å ß 图.png"};
    QTest::newRow("longest alone") << QStringList{longest} << QStringList{longest};
    QTest::newRow("4080 bytes skipped") << QStringList{tooLong} << QStringList{};
    QTest::newRow("image and other") << QStringList{"a.png", "--flag"} << QStringList{"a.png", "--flag"};
    // The first two take 2001 and 2002 bytes and end at 4019; the third would need 2002 more. The
    // added letters show which path was dropped.
    const QString p2000(2000, 'p');
    QTest::newRow("three of 2000") << QStringList{p2000, p2000 + "q", p2000 + "r"}
                                   << QStringList{p2000, p2000 + "q"};
}

void TestHandoffBlock::roundTrip()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, read);
    InstanceHandoffBlock::write(m_block.data(), paths, true);
    QCOMPARE(InstanceHandoffBlock::readPaths(m_block.constData()), read);
}

void TestHandoffBlock::packingPositions()
{
    const QString p2000(2000, 'p');
    InstanceHandoffBlock::write(m_block.data(), {p2000, p2000, p2000}, true);
    // The first path fills 16 to 2015 with its zero at 2016, the second 2017 to 4016 with its zero
    // at 4017. The zero at 4018 ends the list, and nothing of the third path is written.
    QCOMPARE(m_block.at(16), 'p');
    QCOMPARE(m_block.at(2016), '\0');
    QCOMPARE(m_block.at(2017), 'p');
    QCOMPARE(m_block.at(4017), '\0');
    QCOMPARE(m_block.at(4018), '\0');
}

void TestHandoffBlock::emptyArgumentEndsList()
{
    InstanceHandoffBlock::write(m_block.data(), {"a.png", "", "b.png"}, true);
    QCOMPARE(InstanceHandoffBlock::readPaths(m_block.constData()), QStringList{"a.png"});
}

void TestHandoffBlock::noHandOverClearsOnly()
{
    InstanceHandoffBlock::write(m_block.data(), {"a.png"}, false);
    QCOMPARE(m_block, QByteArray(InstanceHandoffBlock::Size, '\0'));
}

void TestHandoffBlock::takenLayout()
{
    InstanceHandoffBlock::write(m_block.data(), {"a.png"}, true);
    InstanceHandoffBlock::markTaken(m_block.data(), 0x0102030405060708LL);
    // Two little-endian numbers: 1234 hex in four bytes, then the given value in eight. The path
    // written before is wiped.
    QCOMPARE(m_block.left(12), QByteArray::fromHex("341200000807060504030201"));
    QCOMPARE(m_block.mid(12), QByteArray(InstanceHandoffBlock::Size - 12, '\0'));
    QVERIFY(InstanceHandoffBlock::readPaths(m_block.constData()).isEmpty());
}

void TestHandoffBlock::unterminatedStringEndsAtBlockEnd()
{
    // No zero anywhere, so only the end of the block can stop the reader.
    m_block.fill('z');
    const QStringList read = InstanceHandoffBlock::readPaths(m_block.constData());
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().size(), InstanceHandoffBlock::Size - 16);
}

QTEST_GUILESS_MAIN(TestHandoffBlock)
#include "tst_handoffblock.moc"
