/*
 * Checks the conversion of QVariant values to tagged JSON and back through the shared object from
 * GetJsonUtil, together with the names and digests it makes for images and files. Values travel
 * through JSON text, and in one case on through a QDataStream, and must return with the same type
 * and content. Bytes and pictures can go to a ResourceStore instead, in which case the JSON
 * carries a reference and the same store is needed to read it. Malformed input has to give an
 * empty or invalid value, with a warning where the table names one.
 */
#include "CJsonUtil.h"

#include <QRegion>
#include <QtTest>

#include <cmath>

class TestJsonUtil : public QObject
{
    Q_OBJECT
private slots:
    void variantRoundTrip_data();
    void variantRoundTrip();
    void mapSurvivesSavedJsonAndStream();
    void fixedForms();
    void plainValueForms();
    void resourceStore();
    void malformedJson_data();
    void malformedJson();
    void imageNames();
    void fileDigests();
    void oneUtilForAllThreads();
};

static QImage testImage(QImage::Format format, int w, int h)
{
    QImage image(w, h, format);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        // The colour depends on both x and y, so swapped lines or columns change the picture and
        // its name. The alpha of 200 has an effect just in formats that keep alpha.
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 40) % 256, (y * 70) % 256, (x + y) % 256, 200));
    }
    return image;
}

void TestJsonUtil::variantRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QByteArray binary;
    // All 256 byte values, the zero byte and bytes that are not valid UTF-8 included, so the bytes
    // cannot pass through JSON as plain text.
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    QTest::newRow("point") << QVariant(QPointF(1.25, -3.5));
    QTest::newRow("int point") << QVariant(QPoint(-7, 9));
    QTest::newRow("size") << QVariant(QSizeF(10.5, 0.25));
    QTest::newRow("int size") << QVariant(QSize(640, 480));
    QTest::newRow("rect") << QVariant(QRectF(1.5, 2.5, 30.25, 40.75));
    QTest::newRow("int rect") << QVariant(QRect(-1, -2, 3, 4));
    QTest::newRow("colour with alpha") << QVariant(QColor(255, 0, 0, 128));
    QTest::newRow("invalid colour") << QVariant(QColor());
    QTest::newRow("string") << QVariant(QStringLiteral("text \"quoted\" \u00e9"));
    // An empty string that is not null, unlike a default QString.
    QTest::newRow("empty string") << QVariant(QString(""));
    QTest::newRow("double") << QVariant(0.1);
    // JSON numbers cannot express infinity, so this value needs a form other than a plain number.
    QTest::newRow("infinity") << QVariant(qInf());
    QTest::newRow("float") << QVariant(1.5f);
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("int") << QVariant(-42);
    QTest::newRow("uint") << QVariant(4000000000u);
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. Written as
    // a JSON number it would come back one too small.
    QTest::newRow("large int64") << QVariant(qlonglong(9007199254740993LL));
    QTest::newRow("uint64") << QVariant(qulonglong(18446744073709551615ULL));
    QTest::newRow("binary bytes") << QVariant(binary);
    QTest::newRow("string list") << QVariant(QStringList{"a", "", "c"});
    QTest::newRow("date time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 16), Qt::UTC));
    QTest::newRow("url") << QVariant(QUrl("https://example.org/a%20b?x=1"));
    // This type and the next are carried as QDataStream bytes inside the JSON, together with the
    // type name.
    QTest::newRow("polygon by stream") << QVariant(QPolygonF(QVector<QPointF>{QPointF(1, 2), QPointF(3, 4)}));
    QTest::newRow("region by stream") << QVariant(QRegion(QRect(1, 2, 30, 40)).united(QRect(50, 60, 5, 5)));
    QTest::newRow("list") << QVariant(QVariantList{1, QPointF(1, 2), QVariantList{true, QString("x")}});
    // The keys include t, which is also the name of the tag member. A user's map with such a key
    // must not be mistaken for a tagged value.
    QTest::newRow("map") << QVariant(QVariantMap{{"t", "not a tag"}, {"n", qlonglong(5)}, {"c", QColor(1, 2, 3, 4)}});
    QTest::newRow("invalid") << QVariant();
}

void TestJsonUtil::variantRoundTrip()
{
    QFETCH(QVariant, value);
    const CJsonUtil *util = GetJsonUtil();
    const QJsonObject json = util->variantToJson(value);
    // Through the text, as a file would carry it.
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    const QVariant back = util->jsonToVariant(reread);
    // The type is compared on its own because QVariant equality may convert between types, so an
    // int that came back as a double could pass the next line.
    QCOMPARE(back.userType(), value.userType());
    QCOMPARE(back, value);

    // The same trip through the form for single values, where strings, doubles and booleans are
    // written without a tag. They must keep their type there too.
    const QVariant viaValue = util->jsonValueToVariant(util->variantToJsonValue(value));
    QCOMPARE(viaValue.userType(), value.userType());
    QCOMPARE(viaValue, value);
}

void TestJsonUtil::mapSurvivesSavedJsonAndStream()
{
    const QImage image = testImage(QImage::Format_ARGB32, 5, 3);
    // The length of 3 is given because the first byte is zero and would end a C string at once.
    const QVariantMap original{{"fill_data", QByteArray("\x00\x01\xff", 3)},
                               {"color", QColor(10, 20, 30, 40)},
                               {"pos", QPointF(0.5, 1.5)},
                               {"count", 3},
                               {"ratio", 0.75},
                               {"name", "layer"},
                               {"thumb", image},
                               {"nested", QVariantMap{{"ids", QVariantList{1, 2, 3}}}}};
    const CJsonUtil *util = GetJsonUtil();
    const QByteArray text = QJsonDocument(util->variantToJson(original)).toJson(QJsonDocument::Compact);
    const QVariantMap restored = util->jsonToVariant(QJsonDocument::fromJson(text).object()).toMap();

    QCOMPARE(restored.value("thumb").value<QImage>(), image);
    // The restored map is streamed as well: each value must have come back in a type that
    // QDataStream writes and reads, with count still an int and not a double.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << restored;
    }
    QVariantMap streamed;
    QDataStream in(bytes);
    in >> streamed;
    QCOMPARE(streamed, original);
}

void TestJsonUtil::fixedForms()
{
    const CJsonUtil *util = GetJsonUtil();
    // Pins the exact tags and member names. Text written earlier depends on them, so a changed tag
    // would make it unreadable.
    QCOMPARE(util->variantToJson(QPointF(1.5, 2)), (QJsonObject{{"t", "pt"}, {"x", 1.5}, {"y", 2}}));
    QCOMPARE(util->variantToJson(QColor(255, 0, 0, 128)), (QJsonObject{{"t", "color"}, {"v", "#80ff0000"}}));
    // Whole numbers of 64 bits are written as text, because a JSON number read as a double would
    // lose digits.
    QCOMPARE(util->variantToJson(qlonglong(7)), (QJsonObject{{"t", "i64"}, {"v", "7"}}));
    QCOMPARE(util->jsonToVariant(QJsonObject{{"t", "pt"}, {"x", 3}, {"y", 4}}), QVariant(QPointF(3, 4)));
    // Hex digits are read in either case, with alpha first: FF means opaque, which equals a QColor
    // made without alpha.
    QCOMPARE(util->jsonToVariant(QJsonObject{{"t", "color"}, {"v", "#FF00FF00"}}), QVariant(QColor(0, 255, 0)));
}

void TestJsonUtil::plainValueForms()
{
    const CJsonUtil *util = GetJsonUtil();
    QCOMPARE(util->variantToJsonValue(QString("a")), QJsonValue("a"));
    QCOMPARE(util->variantToJsonValue(2.5), QJsonValue(2.5));
    QCOMPARE(util->variantToJsonValue(false), QJsonValue(false));
    QVERIFY(util->variantToJsonValue(QVariant()).isNull());
    // Hand-written JSON without tags reads as plain values.
    const QJsonObject plain = QJsonDocument::fromJson(R"({"a":1,"b":[true,"x"],"c":{"d":null}})").object();
    const QVariantMap map = util->jsonToVariant(plain).toMap();
    // JSON has a single number type, so an untagged 1 reads as the double 1.0 and not as an int.
    QCOMPARE(map.value("a"), QVariant(1.0));
    QCOMPARE(map.value("b").toList(), (QVariantList{true, "x"}));
    // A null member stays in the map as a key, so it can be told from a member that was not given.
    QVERIFY(map.value("c").toMap().contains("d"));
}

namespace {
// Keeps what it is given in two lists and hands out references that carry the list index. The part
// before the digit, such as resources/b, is 11 characters long, so the getters read the digit at
// position 11. One digit is read, which is enough for ten entries of each sort.
class FakeStore : public CJsonUtil::ResourceStore
{
public:
    QString putBytes(const QByteArray &b) override
    {
        bytes.append(b);
        // The entry is already in the list here, so its index is the size less one: the first gets
        // b0.
        return QStringLiteral("resources/b%1.bin").arg(bytes.size() - 1);
    }
    QString putImage(const QImage &i) override
    {
        images.append(i);
        return QStringLiteral("resources/i%1.png").arg(images.size() - 1);
    }
    // An index past the list gives an empty array, since value does not fail on it.
    QByteArray getBytes(const QString &ref) override { return bytes.value(ref.mid(11, 1).toInt()); }
    QImage getImage(const QString &ref) override { return images.value(ref.mid(11, 1).toInt()); }
    QList<QByteArray> bytes;
    QList<QImage> images;
};
} // namespace

void TestJsonUtil::resourceStore()
{
    FakeStore store;
    const QImage image = testImage(QImage::Format_RGB32, 4, 4);
    const QVariantMap map{{"data", QByteArray("abc")}, {"picture", image}};
    const QJsonObject json = GetJsonUtil()->variantToJson(map, &store);
    QCOMPARE(store.bytes.size(), 1);
    QCOMPARE(store.images.size(), 1);
    // With a store the content must leave the JSON altogether; b64 is the member that would
    // otherwise carry it.
    QVERIFY(!QJsonDocument(json).toJson().contains("b64"));
    const QVariantMap back = GetJsonUtil()->jsonToVariant(json, &store).toMap();
    QCOMPARE(back.value("data").toByteArray(), QByteArray("abc"));
    QCOMPARE(back.value("picture").value<QImage>(), image);
    // Without a store a reference cannot be resolved: empty, not a crash.
    QVERIFY(GetJsonUtil()->jsonToVariant(json).toMap().value("data").toByteArray().isEmpty());
}

void TestJsonUtil::malformedJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("type");
    // The exact warning that must appear, or an empty text for rows that expect none.
    QTest::addColumn<QString>("warning");
    const QString dropped = QStringLiteral("CJsonUtil: dropped a stream value of type \"%1\"");
    const QString unreadable = QStringLiteral("CJsonUtil: dropped an unreadable stream value of type \"%1\"");
    QTest::newRow("bad integer") << QByteArray(R"({"t":"i32","v":"12x"})") << int(QMetaType::UnknownType) << QString();
    // The tag decides the type even when the content is bad: the result is still a QImage, whereas
    // the bad integer above gives an invalid value.
    QTest::newRow("bad image") << QByteArray(R"({"t":"image","b64":"!!!not png"})") << int(QMetaType::QImage)
                               << QString();
    QTest::newRow("unknown stream type") << QByteArray(R"({"t":"stream","type":"NoSuchType","b64":""})")
                                         << int(QMetaType::UnknownType) << dropped.arg("NoSuchType");
    QTest::newRow("truncated stream value") << QByteArray(R"({"t":"stream","type":"QPolygonF","b64":"AAAAZA=="})")
                                            << int(QMetaType::UnknownType) << unreadable.arg("QPolygonF");
    QTest::newRow("stream count beyond its bytes") << QByteArray(R"({"t":"stream","type":"QPolygonF","b64":"f////w=="})")
                                                   << int(QMetaType::UnknownType) << unreadable.arg("QPolygonF");
    // Refused for its type and not for its bytes, hence the dropped warning instead of the
    // unreadable one. The picture below is treated the same way.
    QTest::newRow("variant list in stream form")
        << QByteArray(R"({"t":"stream","type":"QVariantList","b64":"f////wAAAAIAAAAAAQ=="})") << int(QMetaType::UnknownType)
        << dropped.arg("QVariantList");
    QTest::newRow("region count beyond its bytes")
        << QByteArray(R"({"t":"stream","type":"QRegion","b64":"AAAACAAAAAp/////"})") << int(QMetaType::UnknownType)
        << unreadable.arg("QRegion");
    QTest::newRow("picture in stream form") << QByteArray(R"({"t":"stream","type":"QImage","b64":"AAAAAA=="})")
                                            << int(QMetaType::UnknownType) << dropped.arg("QImage");
    QTest::newRow("unknown tag") << QByteArray(R"({"t":"zzz","v":1})") << int(QMetaType::UnknownType) << QString();
    QTest::newRow("point of strings") << QByteArray(R"({"t":"pt","x":"a","y":[1]})") << int(QMetaType::QPointF)
                                      << QString();
    const QString outOfRange = QStringLiteral("CJsonUtil: dropped an out-of-range value of type \"%1\"");
    // y alone fits an int, but y plus the height of 4 does not, so the far edge has to be checked
    // as well.
    QTest::newRow("rectangle whose far edge passes int") << QByteArray(R"({"t":"recti","x":0,"y":2147483647,"w":1,"h":4})")
                                                          << int(QMetaType::UnknownType) << outOfRange.arg("recti");
    QTest::newRow("rectangle left of int's range") << QByteArray(R"({"t":"recti","x":-1e12,"y":0,"w":0,"h":0})")
                                                    << int(QMetaType::UnknownType) << outOfRange.arg("recti");
    // The number fits an int and is refused all the same. The accepted range is narrower than int,
    // yet still takes in the 10000000 of the rectangle further down.
    QTest::newRow("whole point far off the page") << QByteArray(R"({"t":"pti","x":2147483647,"y":0})")
                                                  << int(QMetaType::UnknownType) << outOfRange.arg("pti");
    QTest::newRow("whole size past int") << QByteArray(R"({"t":"szi","w":4e9,"h":1})") << int(QMetaType::UnknownType)
                                         << outOfRange.arg("szi");
    QTest::newRow("whole rectangle at the edge of the page")
        << QByteArray(R"({"t":"recti","x":-10000000,"y":10000000,"w":10000000,"h":0})") << int(QMetaType::QRect) << QString();
    QTest::newRow("list not array") << QByteArray(R"({"t":"list","v":5})") << int(QMetaType::QVariantList) << QString();
    // A t that is not text is no tag, so the object reads as a plain map.
    QTest::newRow("tag not text") << QByteArray(R"({"t":5})") << int(QMetaType::QVariantMap) << QString();
}

void TestJsonUtil::malformedJson()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    QFETCH(QString, warning);
    // Has to come before the conversion. Qt Test then also fails the row if the announced warning
    // does not appear.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const QVariant v = GetJsonUtil()->jsonToVariant(QJsonDocument::fromJson(json).object());
    QCOMPARE(v.userType(), type);
}

void TestJsonUtil::imageNames()
{
    const CJsonUtil *util = GetJsonUtil();
    const QImage a = testImage(QImage::Format_ARGB32, 7, 5);
    const QString name = util->nameFromImage(a);
    QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(name).hasMatch());
    // A copy has its own memory, so the name must come from the content and not from the address
    // or a cache key.
    QCOMPARE(util->nameFromImage(a.copy()), name);

    // The same pixels laid out with wider lines.
    QByteArray padded(5 * 64, '\x5a');
    // Each line holds 7 pixels of 4 bytes, 28 in all, in a row of 64. The other 36 bytes keep
    // their filler, which must not enter the name.
    for (int y = 0; y < 5; ++y)
        memcpy(padded.data() + y * 64, a.constScanLine(y), size_t(7 * 4));
    // The image uses the buffer without copying it, so padded has to live as long as wide.
    const QImage wide(reinterpret_cast<const uchar *>(padded.constData()), 7, 5, 64, QImage::Format_ARGB32);
    QCOMPARE(util->nameFromImage(wide), name);

    QImage changed = a.copy();
    // Changes just the last pixel of the last line, which a digest that stops too early would
    // miss.
    changed.setPixelColor(6, 4, QColor(1, 2, 3, 4));
    QVERIFY(util->nameFromImage(changed) != name);
    QVERIFY(util->nameFromImage(a.convertToFormat(QImage::Format_ARGB32_Premultiplied)) != name);
    // A 5 by 7 picture has as many pixels as the 7 by 5 one; rows beyond the source are filled in
    // by copy.
    QVERIFY(util->nameFromImage(a.copy(0, 0, 5, 7)) != name);
    // A null image still gets a name of full length, so callers need no special case for it.
    QCOMPARE(util->nameFromImage(QImage()).size(), 40);
}

void TestJsonUtil::fileDigests()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("abc.bin");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file closes at the end of the block, which flushes the three bytes before the digest
        // is taken.
        f.write("abc");
    }
    const CJsonUtil *util = GetJsonUtil();
    QCOMPARE(util->fileMd5(path), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(util->nameFromFile(path), util->fileMd5(path));
    // A missing file, a directory and an empty path give an empty text, not the digest of no data.
    QCOMPARE(util->fileMd5(dir.filePath("missing")), QString());
    QCOMPARE(util->fileMd5(dir.path()), QString());
    QCOMPARE(util->fileMd5(QString()), QString());
    const QString empty = dir.filePath("empty");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement.
    QFile(empty).open(QIODevice::WriteOnly);
    // An empty file can be read, so it has the well-known MD5 of no data and is thereby told apart
    // from a failed read.
    QCOMPARE(util->fileMd5(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

void TestJsonUtil::oneUtilForAllThreads()
{
    QVERIFY(GetJsonUtil());
    QCOMPARE(GetJsonUtil(), GetJsonUtil());
    const QImage image = testImage(QImage::Format_ARGB32, 64, 64);
    // Worked out on the main thread before the others start, as the value they all have to reach.
    const QString expected = GetJsonUtil()->nameFromImage(image);
    QList<QString> names;
    QMutex mutex;
    QList<QThread *> threads;
    for (int i = 0; i < 4; ++i) {
        // i is captured by value because the loop changes it while the thread runs. The rest is
        // captured by reference, so the threads must end before this function's locals go away.
        threads.append(QThread::create([&, i] {
            for (int k = 0; k < 20; ++k) {
                const QString n = GetJsonUtil()->nameFromImage(image);
                const QVariant v = GetJsonUtil()->jsonToVariant(GetJsonUtil()->variantToJson(QPointF(k, i)));
                // Taken after the conversions, so the calls to the shared object can overlap and
                // the lock guards just the list.
                QMutexLocker lock(&mutex);
                // A wrong point adds an empty text, which then fails the comparison with the
                // expected name. No check is made inside the thread itself.
                names.append(v == QVariant(QPointF(k, i)) ? n : QString());
            }
        }));
        threads.last()->start();
    }
    for (QThread *t : threads) {
        // A thread may be deleted only after it has finished, so the wait comes first.
        QVERIFY(t->wait(30000));
        delete t;
    }
    // 4 threads with 20 rounds each; a smaller number would mean that some rounds were lost.
    QCOMPARE(names.size(), 80);
    for (const QString &n : names)
        QCOMPARE(n, expected);
}

QTEST_GUILESS_MAIN(TestJsonUtil)
#include "tst_jsonutil.moc"
