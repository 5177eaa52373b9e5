/*
 * Runs synthetic strokes through CShapeRecognizer::recognize and checks both the verdict and the
 * shape it hands back. The helpers build outlines with sharp corners or an even curve and then
 * jitter them. strokes_data pairs each stroke with the expected answer, and strokes judges every
 * row by the same rules. Rows that must be refused carry kind 0, which is not compared.
 */
#include "CShapeRecognizer.h"

#include <QRandomGenerator>
#include <QtMath>
#include <QtTest>

namespace {

// A hand's wobble: the same for every run.
QVector<QPointF> wobble(const QVector<QPointF> &points, double amount)
{
    // A new generator with a fixed seed on each call keeps a row's stroke independent of the other
    // rows. Each coordinate shifts by at most half of amount, so 4.0 moves a point up to 2 units
    // per axis.
    QRandomGenerator random(7);
    QVector<QPointF> out;
    for (const QPointF &p : points)
        out.append(p + QPointF((random.generateDouble() - 0.5) * amount, (random.generateDouble() - 0.5) * amount));
    return out;
}

// Each side contributes its start but not its end, so shared corners are not doubled, and the last
// corner is added once. Five corners at 20 per side give 81 points. The list must not be empty.
QVector<QPointF> along(const QVector<QPointF> &corners, int perSide)
{
    QVector<QPointF> out;
    for (int i = 0; i + 1 < corners.size(); ++i)
        for (int k = 0; k < perSide; ++k)
            out.append(corners.at(i) + (corners.at(i + 1) - corners.at(i)) * (double(k) / perSide));
    out.append(corners.last());
    return out;
}

// Running i up to and including n brings the stroke back to its start, giving n + 1 points.
QVector<QPointF> ellipseStroke(QPointF c, double a, double b, int n)
{
    QVector<QPointF> out;
    for (int i = 0; i <= n; ++i)
        out.append(c + QPointF(a * std::cos(2 * M_PI * i / n), b * std::sin(2 * M_PI * i / n)));
    return out;
}

} // namespace

class TestRecognizer : public QObject
{
    Q_OBJECT

private slots:
    void strokes_data()
    {
        QTest::addColumn<QVector<QPointF>>("stroke");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<int>("kind");
        // Hand-drawn: a little wobble and ends that do not quite meet.
        QTest::newRow("rectangle") << wobble(along({{10, 10}, {210, 12}, {208, 110}, {12, 108}, {14, 16}}, 20), 4.0)
                                   << true << int(CShapeRecognizer::Rectangle);
        QTest::newRow("line") << wobble(along({{0, 0}, {150, 80}}, 30), 3.0) << true << int(CShapeRecognizer::Line);
        QTest::newRow("ellipse") << wobble(ellipseStroke({100, 60}, 90, 50, 60), 3.0) << true
                                 << int(CShapeRecognizer::Ellipse);
        QTest::newRow("triangle") << wobble(along({{100, 0}, {200, 150}, {0, 150}, {98, 4}}, 20), 3.0) << true
                                  << int(CShapeRecognizer::Triangle);
        QVector<QPointF> zigzag;
        for (int i = 0; i < 40; ++i)
            zigzag.append(QPointF(i * 5.0, (i % 2) * 60.0));
        QTest::newRow("scribble") << zigzag << false << 0;
        QVector<QPointF> knot;
        for (int i = 0; i < 80; ++i)
            knot.append(QPointF(100 + 80 * std::cos(i * 0.9), 100 + 60 * std::sin(i * 1.7)));
        QTest::newRow("knot") << knot << false << 0;
        QTest::newRow("under eight points") << QVector<QPointF>{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}}
                                            << false << 0;
        // Only one coordinate of an otherwise good line is NaN, so a refusal can come only from
        // that point.
        QVector<QPointF> bad = along({{0, 0}, {150, 80}}, 30);
        bad[5] = QPointF(qQNaN(), 1);
        QTest::newRow("not a number") << bad << false << 0;
        QTest::newRow("one spot") << QVector<QPointF>(20, QPointF(3, 3)) << false << 0;
    }

    void strokes()
    {
        QFETCH(QVector<QPointF>, stroke);
        QFETCH(bool, recognised);
        QFETCH(int, kind);
        CShapeRecognizer::Result result;
        QCOMPARE(CShapeRecognizer::recognize(stroke, result), recognised);
        // The score must stay in range for refused strokes too, so this comes before the early
        // return.
        QVERIFY(result.score >= 0.0 && result.score <= 1.0);
        if (!recognised)
            return;
        QCOMPARE(result.kind, kind);
        QVERIFY2(result.score >= CShapeRecognizer::kMinScore, qPrintable(QString::number(result.score)));
        if (kind == CShapeRecognizer::Line) {
            QCOMPARE(result.shape.size(), 2);
        } else {
            // Closed shapes repeat their first point at the end: a rectangle has five points, a
            // triangle four.
            QVERIFY(result.shape.size() >= 4);
            QCOMPARE(result.shape.first(), result.shape.last());
        }
        if (kind == CShapeRecognizer::Rectangle)
            QCOMPARE(result.shape.size(), 5);
        if (kind == CShapeRecognizer::Triangle)
            QCOMPARE(result.shape.size(), 4);
    }
};

// The recognizer works on plain points, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestRecognizer)
#include "tst_engine_recognizer.moc"
