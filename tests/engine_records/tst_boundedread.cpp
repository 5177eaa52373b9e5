/*
 * Checks the BoundedRead functions from both sides: values written by Qt's own stream operators
 * must read back equal, and cut or forged bytes must be refused with the caller's output left as
 * it was. Small builders make values with many non-default fields, and bytesOf and streamed turn
 * them into bytes. Those bytes go through the tagged variant form, which starts with a type id and
 * a null flag, or through the bare form the typed, path and image readers expect. The hostile rows
 * are written field by field, so they depend on the layout of Qt's stream format.
 */
#include "BoundedRead.h"

#include <QBrush>
#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <QtEndian>
#include <QUrl>
#include <QtTest>

#include <QTextFormat>

#include <functional>
#include <limits>

namespace {

using Writer = std::function<void(QDataStream &)>;

// The stream keeps Qt's default version and double precision. The reading streams in the tests do
// the same, and the byte offsets and hand-written records below hold only for that format.
QByteArray bytesOf(const Writer &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

// A QVariant argument gets the tagged form, with type id and null flag first; any other type gets
// just its own bytes. Wrapping a value in QVariant or not therefore decides which reader can take
// the result.
template<class T>
QByteArray streamed(const T &value)
{
    return bytesOf([&](QDataStream &s) { s << value; });
}

// The fields differ from a default pen's, so a reader that drops or swaps one yields a pen that
// compares unequal.
QPen dashedPen()
{
    QPen pen(QBrush(Qt::red), 3.5, Qt::CustomDashLine, Qt::RoundCap, Qt::SvgMiterJoin);
    pen.setDashPattern({1, 2, 4, 8});
    pen.setDashOffset(0.5);
    pen.setCosmetic(true);
    return pen;
}

// Kind 0 is linear, 1 radial, and any other number conical. The three store different geometry
// after the stops: two points, two points and a radius, or a point and an angle. Spread and
// coordinate mode are each changed in one kind only.
QBrush gradientBrush(int kind)
{
    QGradientStops stops{{0.0, Qt::black}, {0.25, QColor(1, 2, 3, 4)}, {1.0, Qt::white}};
    QBrush brush;
    if (kind == 0) {
        QLinearGradient g(0, 0, 100, 50);
        g.setStops(stops);
        g.setSpread(QGradient::ReflectSpread);
        brush = QBrush(g);
    } else if (kind == 1) {
        QRadialGradient g(QPointF(10, 20), 30, QPointF(12, 22));
        g.setStops(stops);
        g.setCoordinateMode(QGradient::ObjectMode);
        brush = QBrush(g);
    } else {
        QConicalGradient g(QPointF(5, 5), 45);
        g.setStops(stops);
        brush = QBrush(g);
    }
    brush.setTransform(QTransform().rotate(30).translate(4, 5));
    return brush;
}

// The quadratic curve is stored as a cubic, so the path holds two runs of curve elements. The
// second moveTo starts a new subpath, and the winding rule differs from the default odd-even one.
QPainterPath curvedPath()
{
    QPainterPath path;
    path.moveTo(1, 2);
    path.lineTo(30, 2);
    path.cubicTo(40, 10, 50, 20, 30, 40);
    path.closeSubpath();
    path.moveTo(100, 100);
    path.quadTo(120, 80, 140, 100);
    path.setFillRule(Qt::WindingFill);
    return path;
}

// One entry for each of many value kinds, with awkward cases among them: an integer above 32 bits,
// a byte array that starts with a zero byte and so needs its explicit length, an empty string
// inside a list, a leap day, a region of two rectangles, and an invalid variant inside a nested
// list.
QVariantMap richMap()
{
    return QVariantMap{{"n", 5},
                       {"big", qlonglong(1) << 40},
                       {"f", 0.5f},
                       {"text", "é"},
                       {"bytes", QByteArray("\x00\x01", 2)},
                       {"names", QStringList{"a", "", "c"}},
                       {"when", QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3), Qt::UTC)},
                       {"day", QDate(2020, 1, 1)},
                       {"url", QUrl("https://example.org/a b")},
                       {"tint", QColor(10, 20, 30, 40)},
                       {"shape", QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(3, 4)})},
                       {"cells", QPolygon(QVector<QPoint>{QPoint(1, 1)})},
                       {"area", QRegion(QRect(1, 2, 3, 4)).united(QRect(10, 10, 2, 2))},
                       {"pen", dashedPen()},
                       {"brush", gradientBrush(1)},
                       {"matrix", QTransform(1, 2, 3, 4, 5, 6, 7, 8, 9)},
                       {"frame", QRectF(1, 2, 3, 4)},
                       {"line", QLineF(0, 0, 5, 5)},
                       {"list", QVariantList{1, QVariantMap{{"deep", true}}, QVariant()}}};
}

// Bitwise CRC-32 as PNG uses it, lowest bit first. The term 0u - (crc & 1u) is all ones when the
// low bit is set and zero otherwise, so the polynomial is mixed in without a branch.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG whose header claims the given size.
QByteArray pngClaiming(int width, int height)
{
    QImage small(2, 2, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type. Width therefore sits at 16 and height at 20, both big-endian.
    qToBigEndian<quint32>(quint32(width), png.data() + 16);
    qToBigEndian<quint32>(quint32(height), png.data() + 20);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right after them at 29. It must be computed after both sizes are patched, or the
    // header would be rejected as corrupt before its size mattered.
    qToBigEndian<quint32>(crc32Of(png.mid(12, 17)), png.data() + 29);
    return png;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestBoundedRead : public QObject
{
    Q_OBJECT

private slots:
    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("default pen") << QVariant(QPen());
        QTest::newRow("dashed pen") << QVariant(dashedPen());
        QTest::newRow("pen with gradient") << QVariant(QPen(gradientBrush(0), 2));
        QTest::newRow("solid brush") << QVariant(QBrush(Qt::blue, Qt::Dense4Pattern));
        QTest::newRow("linear gradient") << QVariant(gradientBrush(0));
        QTest::newRow("radial gradient") << QVariant(gradientBrush(1));
        QTest::newRow("conical gradient") << QVariant(gradientBrush(2));
        QTest::newRow("string list") << QVariant(QStringList{"x", "", "long text"});
        QTest::newRow("map of every kind") << QVariant(richMap());
        QTest::newRow("empty region") << QVariant(QRegion());
        QTest::newRow("invalid") << QVariant();
    }

    // What Qt's writers made reads back equal, through the variant form and the typed reader.
    void writtenValuesReadBack()
    {
        QFETCH(QVariant, value);
        QDataStream in(streamed(value));
        QVariant back;
        QVERIFY(BoundedRead::readVariant(in, back));
        // Reading must use up the whole record; leftover bytes would shift whatever follows in a
        // longer stream.
        QVERIFY(in.atEnd());
        QCOMPARE(back, value);

        // The same value again without the type id and null flag, which is the form the typed
        // readers take. An invalid variant has no such form, so nothing is written for it.
        const QByteArray raw = bytesOf([&](QDataStream &s) {
            if (value.isValid())
                QMetaType::save(s, value.userType(), value.constData());
        });
        QDataStream typed(raw);
        // Starts true so that kinds without a case below rest on the variant check above.
        bool read = true;
        switch (value.userType()) {
        case QMetaType::QPen: {
            QPen pen;
            read = BoundedRead::readPen(typed, pen) && pen == value.value<QPen>();
            break;
        }
        case QMetaType::QBrush: {
            QBrush brush;
            read = BoundedRead::readBrush(typed, brush) && brush == value.value<QBrush>();
            break;
        }
        case QMetaType::QStringList: {
            QStringList list;
            read = BoundedRead::readStringList(typed, list) && list == value.toStringList();
            break;
        }
        case QMetaType::QVariantMap: {
            QVariantMap map;
            read = BoundedRead::readVariantMap(typed, map) && map == value.toMap();
            break;
        }
        default: break;
        }
        QVERIFY(read);
    }

    // Every cut of a written value fails cleanly and leaves the stream in error.
    void everyTruncationFails()
    {
        for (const QVariant &value : {QVariant(richMap()), QVariant(dashedPen()), QVariant(gradientBrush(1))}) {
            const QByteArray whole = streamed(value);
            // Starts at the empty input and stops one byte short of the whole, since the full
            // record would succeed.
            for (int n = 0; n < whole.size(); ++n) {
                QDataStream in(whole.left(n));
                // The 42 is a marker: it must survive each failed read, which shows that no
                // half-read value reaches the caller.
                QVariant out(42);
                QVERIFY2(!BoundedRead::readVariant(in, out), qPrintable(QString::number(n)));
                QVERIFY(in.status() != QDataStream::Ok);
                QCOMPARE(out, QVariant(42));
            }
        }
        const QByteArray path = streamed(curvedPath());
        QPainterPath out;
        for (int n = 0; n < path.size(); ++n)
            QVERIFY(!BoundedRead::pathFromBytes(path.left(n), out));
    }

    void paths()
    {
        QPainterPath back;
        QVERIFY(BoundedRead::pathFromBytes(streamed(curvedPath()), back));
        QCOMPARE(back, curvedPath());
        // The path from the first read is still in back, so this also shows that an empty path
        // replaces old contents.
        QVERIFY(BoundedRead::pathFromBytes(streamed(QPainterPath()), back));
        QVERIFY(back.isEmpty());
    }

    void hostileBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind"); // a variant, or the path form (-1)
        const quint32 huge = 0x7fffffff;
        // Writes a colour the way Qt does: the spec byte, then five 16-bit fields with alpha
        // first. Spec 1 is RGB.
        const auto color = [](QDataStream &s, qint8 spec) { s << spec << quint16(0xffff) << quint16(0) << quint16(0) << quint16(0) << quint16(0); };
        // Writes a brush variant up to the point where the stop count follows: type id, null flag,
        // style, colour, gradient type, spread, coordinate mode and interpolation mode. The
        // gradient styles are consecutive, so adding the type to the linear one gives the matching
        // style.
        const auto gradientHead = [&](QDataStream &s, qint32 type) {
            s << quint32(QMetaType::QBrush) << qint8(0) << quint8(Qt::LinearGradientPattern + type);
            color(s, 1);
            s << type << qint32(0) << qint32(0) << qint32(0);
        };
        QTest::newRow("gradient stop count") << bytesOf([&](QDataStream &s) { gradientHead(s, 0); s << huge; }) << 0;
        // One stop at 2.0, outside the 0 to 1 range. The two end points and the nine matrix values
        // are still written, so the record does not fail just by running short.
        QTest::newRow("stop past one") << bytesOf([&](QDataStream &s) {
            gradientHead(s, 0);
            s << quint32(1) << 2.0;
            color(s, 1);
            s << 0.0 << 0.0 << 1.0 << 1.0;
            for (int i = 0; i < 9; ++i)
                s << 1.0;
        }) << 0;
        QTest::newRow("radius not finite") << bytesOf([&](QDataStream &s) {
            gradientHead(s, 1);
            s << quint32(0) << 0.0 << 0.0 << 0.0 << 0.0 << std::numeric_limits<double>::infinity();
            for (int i = 0; i < 9; ++i)
                s << 1.0;
        }) << 0;
        QTest::newRow("colour of no kind") << bytesOf([&](QDataStream &s) {
            s << quint32(QMetaType::QColor) << qint8(0);
            color(s, -1);
        }) << 0;
        QTest::newRow("texture brush") << bytesOf([&](QDataStream &s) {
            s << quint32(QMetaType::QBrush) << qint8(0) << quint8(Qt::TexturePattern);
            color(s, 1);
            s << quint32(0);
        }) << 0;
        QByteArray pen = streamed(QVariant(QPen()));
        // The dash count sits after the brush and the mitre limit.
        const int dashAt = pen.size() - 4 - 8 - 1;
        pen.replace(dashAt, 4, QByteArray::fromHex("7fffffff"));
        QTest::newRow("pen dash count") << pen << 0;
        QTest::newRow("string list count") << bytesOf([&](QDataStream &s) { s << quint32(QMetaType::QStringList) << qint8(0) << huge; }) << 0;
        // These bytes are well formed; they are refused because of their kind.
        QTest::newRow("text format") << streamed(QVariant(QTextFormat())) << 0;
        QTest::newRow("type by name") << bytesOf([&](QDataStream &s) { s << quint32(QMetaType::User) << qint8(0) << QByteArray("QPainterPath"); }) << 0;
        // The outer length is consistent: six 4-byte fields follow it, 24 bytes in all.
        QTest::newRow("nested region record") << bytesOf([&](QDataStream &s) {
            s << quint32(QMetaType::QRegion) << qint8(0) << quint32(24) << qint32(10) << quint32(0) << qint32(6) << quint32(12) << qint32(10) << quint32(0);
        }) << 0;
        QTest::newRow("maps nested too deep") << [] {
            QVariant v = QVariantMap{{"leaf", 1}};
            // The leaf map plus kMaxDepth + 2 wrappers makes kMaxDepth + 3 maps, so the row stays
            // over the limit if the constant changes.
            for (int i = 0; i < BoundedRead::kMaxDepth + 2; ++i)
                v = QVariantMap{{"k", v}};
            return streamed(v);
        }() << 0;
        // At the default precision a float takes eight bytes in the stream, so 1e300 can be stored
        // there although a float ends near 3.4e38.
        QTest::newRow("float past its range") << bytesOf([](QDataStream &s) { s << quint32(QMetaType::Float) << qint8(0) << 1e300; }) << 0;
        // 1e300 is a finite double, so a check for infinity and NaN alone would let it through.
        QTest::newRow("polygon point out of range") << streamed(QVariant(QPolygonF(QVector<QPointF>{QPointF(0, 1e300)}))) << 0;
        QTest::newRow("path count") << bytesOf([&](QDataStream &s) { s << qint32(huge); }) << -1;
        // Path bytes are an element count, then type, x and y for each element, then the subpath
        // start and fill rule. Type 1 is a line, and a path must open with a move, type 0.
        QTest::newRow("path starts with a line") << bytesOf([&](QDataStream &s) { s << qint32(1) << qint32(1) << 0.0 << 0.0 << qint32(0) << qint32(0); }) << -1;
        // A cubic curve takes three elements: type 2 and two data elements. Here the count ends
        // right after the first.
        QTest::newRow("curve without its data") << bytesOf([&](QDataStream &s) {
            s << qint32(2) << qint32(0) << 0.0 << 0.0 << qint32(2) << 1.0 << 1.0 << qint32(0) << qint32(0);
        }) << -1;
        QTest::newRow("path point not finite") << bytesOf([&](QDataStream &s) {
            s << qint32(1) << qint32(0) << std::numeric_limits<double>::quiet_NaN() << 0.0 << qint32(0) << qint32(0);
        }) << -1;
    }

    void hostileBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        if (kind < 0) {
            QPainterPath path;
            // Gives the path one element, so the count below shows that a failed read neither
            // clears nor extends it.
            path.moveTo(7, 7);
            QVERIFY(!BoundedRead::pathFromBytes(bytes, path));
            QCOMPARE(path.elementCount(), 1);
            return;
        }
        QDataStream in(bytes);
        QVariant out;
        QVERIFY(!BoundedRead::readVariant(in, out));
        QVERIFY(in.status() != QDataStream::Ok);
        QVERIFY(!out.isValid());
    }

    void images()
    {
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(QColor(1, 2, 3, 4));
        // The list writes a count and then its images back to back. The tail shows whether the
        // reader stops exactly at the end of a record, even after a null image.
        const QByteArray bytes = streamed(QList<QImage>{picture, QImage()}) + "tail";
        QDataStream in(bytes);
        quint32 count = 0;
        in >> count;
        // The second image starts non-null, so reading a null record has to overwrite it.
        QImage first, second(1, 1, QImage::Format_RGB32);
        QVERIFY(BoundedRead::readImage(in, first));
        QVERIFY(BoundedRead::readImage(in, second));
        QCOMPARE(first, picture);
        QVERIFY(second.isNull());
        QCOMPARE(in.device()->readAll(), QByteArray("tail"));

        // A picture claiming more pixels than allowed is refused before decoding.
        QDataStream huge(QByteArray::fromHex("00000001") + pngClaiming(40000, 40000));
        QImage out;
        // The test also fails if this exact warning never appears, so the text must change
        // together with the reader's message.
        QTest::ignoreMessage(QtWarningMsg,
                             "image: refused a stored picture: 40000 x 40000 pixels is over the limit of 256000000 pixels");
        QVERIFY(!BoundedRead::readImage(huge, out));
        QVERIFY(huge.status() != QDataStream::Ok);
    }

    void streamKinds()
    {
        QVERIFY(BoundedRead::isStreamKind(QMetaType::QPolygonF));
        QVERIFY(!BoundedRead::isStreamKind(QMetaType::QTextFormat));
        const QPolygonF polygon(QVector<QPointF>{QPointF(1, 2)});
        // The polygon is streamed bare, because the type is passed separately rather than read
        // from the bytes.
        QCOMPARE(BoundedRead::valueFromStream(QMetaType::QPolygonF, streamed(polygon)), QVariant(polygon));
        // A value must fill its bytes exactly.
        QVERIFY(!BoundedRead::valueFromStream(QMetaType::QPolygonF, streamed(polygon) + "x").isValid());
    }
};

QTEST_MAIN(TestBoundedRead)
#include "tst_boundedread.moc"
