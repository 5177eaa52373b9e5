#include "PlatformScreen.h"

#include <QtTest>

class TestScreenPlacement : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
};

void TestScreenPlacement::placement_data()
{
    QTest::addColumn<int>("availableHeight");
    QTest::addColumn<bool>("normal");
    QTest::addColumn<QRect>("geometry");
    // Windows-style right/bottom edges count one past the last pixel.
    QTest::newRow("task bar visible") << 1040 << false << QRect();
    QTest::newRow("whole screen height") << 1080 << true << QRect(0, 0, 1921, 1079);
}

void TestScreenPlacement::placement()
{
    QFETCH(int, availableHeight);
    QFETCH(bool, normal);
    QFETCH(QRect, geometry);
    PlatformScreen::WorkArea area;
    area.right = 1920;
    area.bottom = availableHeight;
    QRect placed;
    QCOMPARE(PlatformScreen::placeWindowNormally(area, 1080, &placed), normal);
    QCOMPARE(placed, geometry);
}

QTEST_GUILESS_MAIN(TestScreenPlacement)
#include "tst_screenplacement.moc"
