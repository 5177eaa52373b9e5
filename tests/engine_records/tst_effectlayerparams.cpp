/*
 * Checks the parameter objects of the effect layers, which are chosen by a numeric effect type and
 * read from and written to JSON text and a binary stream. A case usually asks
 * CEffectLayerParams::create for the object of a type, feeds it text through fromJson and compares
 * what toJson gives back. Around that path stand the rules for bad input: unreadable text resets
 * to the defaults, numbers are kept inside a range, unknown members survive, and a cut stream is
 * refused. The tables drive most cases, so a new kind or member mainly needs new rows.
 */
#include "CEffectLayerParams.h"
#include "effectlayer/CELBlackWhiteParams.h"
#include "effectlayer/CELCurveParams.h"
#include "effectlayer/CELGradiantColorParams.h"
#include "effectlayer/CELLevelParams.h"
#include "effectlayer/CELPureColorParams.h"
#include "effectlayer/CELSelectiveColorParams.h"
#include "effectlayer/CEffectLayerAdjuster.h"

#include <QtTest>

class TestEffectLayerParams : public QObject
{
    Q_OBJECT
private slots:
    void creationDefaults_data();
    void creationDefaults();
    void roundTrips_data();
    void roundTrips();
    void malformedTextGivesDefaults_data();
    void malformedTextGivesDefaults();
    void typeOf_data();
    void typeOf();
    void unknownKindsHaveNoClass();
    void unknownMembersAreKept();
    void curvePointsAreSanitised();
    void outOfRangeNumbersStayInRange_data();
    void outOfRangeNumbersStayInRange();
    void colourTexts();
    void truncatedStreamIsRefused();
};

static QJsonObject parse(const QString &json)
{
    // Text that is not a JSON object gives an empty object here, so a broken toJson shows up as
    // missing members in the comparisons.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

static QJsonValue parseValue(const char *json)
{
    // A JSON document holds an array or an object at its top level, so a bare value such as 128 or
    // false is wrapped in an array and taken out again.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

void TestEffectLayerParams::creationDefaults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");
    // The expected value is written as JSON text, so numbers, lists, booleans and strings can
    // share one column and be compared as QJsonValue.
    const auto row = [](const char *name, int type, const char *key, const char *value) {
        QTest::newRow(name) << type << QString::fromLatin1(key) << parseValue(value);
    };
    row("levels gamma", 1000, "gamma", "[1,1,1,1,1]");
    row("levels low input", 1000, "low_input", "[0,0,0,0,0]");
    row("levels high input", 1000, "high_input", "[255,255,255,255,255]");
    row("levels low output", 1000, "low_output", "[0,0,0,0,0]");
    row("levels high output", 1000, "high_output", "[255,255,255,255,255]");
    row("levels clamp", 1000, "clamp_input", "false");
    row("brightness", 1001, "bright", "0");
    row("contrast", 1001, "contrast", "0");
    row("balance shift", 1002, "magenta_midtones", "0");
    row("balance luminosity", 1002, "preserve_luminosity", "true");
    // The channel count of 5 goes together with the members points_0 to points_4; the rows below
    // check the first and the last of them.
    row("curve channels", 1003, "channel_count", "5");
    row("curve composite", 1003, "points_0", "[[0,0],[255,255]]");
    row("curve channel 4", 1003, "points_4", "[[0,0],[255,255]]");
    row("colour fill", 1004, "color", "\"ff000000\"");
    row("gradient scale", 1005, "scale", "100");
    row("gradient style", 1005, "style", "0");
    row("hue master", 1006, "param_data_0", "[0,0,0,0,0,0,0]");
    // The range of the reds runs across the zero of the hue circle, so its four bounds are 315,
    // 345, 15 and 45 and do not rise throughout. Code that reads them cannot assume ascending
    // order.
    row("hue reds", 1006, "param_data_1", "[315,345,15,45,0,0,0]");
    row("hue magentas", 1006, "param_data_6", "[255,285,315,345,0,0,0]");
    row("hue colorize", 1006, "colorize", "false");
    row("pattern file", 1008, "texturefile", "\"\"");
    row("posterize", 1010, "levels", "4");
    row("threshold", 1011, "level", "128");
    row("vibrance", 1012, "vibrance", "0");
    row("exposure", 1013, "exposure", "0");
    row("exposure gamma", 1013, "gamma", "1");
    row("selective method", 1014, "method", "0");
    row("black white reds", 1016, "reds", "40");
    row("black white yellows", 1016, "yellows", "60");
    row("black white greens", 1016, "greens", "40");
    row("black white cyans", 1016, "cyans", "60");
    row("black white blues", 1016, "blues", "20");
    row("black white magentas", 1016, "magentas", "80");
    row("black white tint", 1016, "tint", "false");
}

void TestEffectLayerParams::creationDefaults()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);
    // create hands over ownership and gives null for a type it does not know, so the pointer is
    // checked before use.
    const std::unique_ptr<CEffectLayerParams> params = CEffectLayerParams::create(type);
    QVERIFY(params);
    QCOMPARE(params->getEffectType(), type);
    const QJsonObject obj = parse(params->toJson());
    QCOMPARE(obj.value("effecttype").toInt(), type);
    // The default is read from the written text, not from a field, so this also proves that toJson
    // writes the member under this key.
    QCOMPARE(obj.value(key), expected);
}

void TestEffectLayerParams::roundTrips_data()
{
    // Each text has to list all members its kind writes, because the test compares whole objects:
    // a member that toJson adds and the row lacks makes the row fail.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("json");
    const auto row = [](const char *name, int type, const char *json) {
        QTest::newRow(name) << type << QString::fromUtf8(json);
    };
    row("levels", 1000,
        R"({"effecttype":1000,"clamp_input":true,"clamp_output":false,"gamma":[1.5,1,0.8,1,1],)"
        R"("low_input":[10,0,0,0,0],"high_input":[240,255,250,255,255],"low_output":[0,5,0,0,0],)"
        R"("high_output":[255,255,255,200,255]})");
    row("brightness", 1001, R"({"effecttype":1001,"bright":-40,"contrast":12.5})");
    row("balance", 1002,
        R"({"effecttype":1002,"cyan_shadows":-10,"cyan_midtones":20,"cyan_highlights":0,"magenta_shadows":5,)"
        R"("magenta_midtones":0,"magenta_highlights":-100,"yellow_shadows":100,"yellow_midtones":1,)"
        R"("yellow_highlights":2,"preserve_luminosity":false})");
    row("curve", 1003,
        R"({"effecttype":1003,"channel_count":5,"points_0":[[0,0],[64,90],[255,255]],"points_1":[[0,20],[255,230]],)"
        R"("points_2":[[0,0],[255,255]],"points_3":[[0,0],[128,100],[255,255]],"points_4":[[0,0],[255,255]]})");
    // Colours are compared as text, so spelling counts: the fill is written without a leading #
    // and the tint colour of black and white with one.
    row("colour fill", 1004, R"({"effecttype":1004,"color":"ff3366cc"})");
    // The stops are JSON text inside a string, hence the escaped quotes. The string must come back
    // unchanged, with position still ahead of color, so it may not be parsed and written anew.
    row("gradient", 1005,
        R"({"effecttype":1005,"angle":45,"scale":80,"opacity":90,"style":1,"colorInfos":{"stops":)"
        R"("[{\"position\":0.2,\"color\":\"#00ffff\"}]","type":1,"beginPos":"0.5,0.5","endPos":"1,0.5","alpha":200}})");
    // The colorize values have a member of their own beside param_data_0 to param_data_6, so
    // switching colorize on must not overwrite the master values.
    row("hue", 1006,
        R"({"effecttype":1006,"colorize":true,"param_data_colorize":[0,0,0,0,30,25,0],)"
        R"("param_data_0":[0,0,0,0,10,-20,5],"param_data_1":[315,345,15,45,1,2,3],"param_data_2":[15,45,75,105,0,0,0],)"
        R"("param_data_3":[75,105,135,165,0,0,0],"param_data_4":[135,165,195,225,0,0,0],)"
        R"("param_data_5":[195,225,255,285,0,0,0],"param_data_6":[255,285,315,345,0,0,-9]})");
    row("invert", 1007, R"({"effecttype":1007})");
    // The nested textureInfo object has to come back whole, with its inner member.
    row("pattern", 1008,
        R"({"effecttype":1008,"textureid":"t12","angle":30,"scale":150,"texturefile":"/tmp/p.png","textureInfo":{"w":8}})");
    row("posterize", 1010, R"({"effecttype":1010,"levels":7})");
    row("threshold", 1011, R"({"effecttype":1011,"level":90})");
    row("vibrance", 1012, R"({"effecttype":1012,"vibrance":30,"saturation":-15})");
    row("exposure", 1013, R"({"effecttype":1013,"exposure":1.5,"offset":-0.1,"gamma":0.9})");
    row("selective colour", 1014,
        R"({"effecttype":1014,"method":1,"colors":[{"c":1,"m":2,"y":3,"k":4},{"c":0,"m":0,"y":0,"k":0},)"
        R"({"c":0,"m":0,"y":0,"k":0},{"c":0,"m":0,"y":0,"k":0},{"c":-5,"m":0,"y":0,"k":0},{"c":0,"m":0,"y":0,"k":0},)"
        R"({"c":0,"m":0,"y":0,"k":0},{"c":0,"m":0,"y":0,"k":0},{"c":0,"m":0,"y":0,"k":100}]})");
    row("black and white", 1016,
        R"({"effecttype":1016,"reds":10,"yellows":20,"greens":30,"cyans":40,"blues":50,"magentas":60,)"
        R"("tint":true,"tint_color":"#ff102030"})");
}

void TestEffectLayerParams::roundTrips()
{
    QFETCH(int, type);
    QFETCH(QString, json);
    const std::unique_ptr<CEffectLayerParams> params = CEffectLayerParams::create(type);
    QVERIFY(params);
    QVERIFY(params->fromJson(json));
    // Every member the editor wrote comes back with its value.
    QCOMPARE(parse(params->toJson()), parse(json));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        params->save(out);
    }
    const std::unique_ptr<CEffectLayerParams> back = CEffectLayerParams::create(type);
    QDataStream in(bytes);
    QVERIFY(back->load(in));
    // Compared as text this time, so a loaded object must also write its members in the same order
    // and spelling.
    QCOMPARE(back->toJson(), params->toJson());

    // The base class reads the bytes a kind class saved and learns the type from them. Both must
    // therefore keep to one stream layout, and a change in a kind's save has to stay readable
    // here.
    CEffectLayerParams plain;
    QDataStream again(bytes);
    QVERIFY(plain.load(again));
    QCOMPARE(plain.getEffectType(), type);
}

void TestEffectLayerParams::malformedTextGivesDefaults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("json");
    // The value fromJson must return. It tells whether the text was a JSON object at all; members
    // of a wrong type inside a proper object still count as read.
    QTest::addColumn<bool>("isObject");
    QTest::newRow("empty") << 1001 << QString() << false;
    QTest::newRow("truncated") << 1000 << QStringLiteral(R"({"effecttype":1000,"gamma":[2,2)") << false;
    QTest::newRow("array") << 1003 << QStringLiteral("[1,2,3]") << false;
    QTest::newRow("not json") << 1016 << QStringLiteral("none") << false;
    // Each member here has the wrong kind of value: text for a list, an object for a list, a list
    // for a boolean. They fall back one by one to the defaults and do not fail the read.
    QTest::newRow("wrong member types") << 1000
                                        << QStringLiteral(R"({"effecttype":1000,"gamma":"x","low_input":{"a":1},)"
                                                          R"("clamp_input":[true],"high_output":["y",null]})")
                                        << true;
    QTest::newRow("wrong curve types") << 1003
                                       << QStringLiteral(R"({"points_0":"x","points_1":[[1],[2,"a"]],"channel_count":"z"})")
                                       << true;
    QTest::newRow("wrong colours") << 1014 << QStringLiteral(R"({"method":"abs","colors":[1,"x",{"c":"q"}]})") << true;
    QTest::newRow("wrong fill colour") << 1004 << QStringLiteral(R"({"color":"zzzzzzzz"})") << true;
    QTest::newRow("wrong gradient") << 1005 << QStringLiteral(R"({"colorInfos":"x","angle":true})") << true;
}

void TestEffectLayerParams::malformedTextGivesDefaults()
{
    QFETCH(int, type);
    QFETCH(QString, json);
    QFETCH(bool, isObject);
    const std::unique_ptr<CEffectLayerParams> defaults = CEffectLayerParams::create(type);
    // A second object of the same type next to the untouched one, which supplies the expected
    // values.
    const std::unique_ptr<CEffectLayerParams> params = CEffectLayerParams::create(type);
    // Start from non-default values so that a failed read shows as a reset.
    QVERIFY(params->fromJson(R"({"bright":3,"levels":9,"gamma":[3,3,3,3,3],"reds":1})"));
    QCOMPARE(params->fromJson(json), isObject);
    // None of the malformed texts may change the type that create gave the object.
    QCOMPARE(params->getEffectType(), type);
    const QJsonObject got = parse(params->toJson());
    const QJsonObject want = parse(defaults->toJson());
    // Walks the members of the default object, so extra members in the result are allowed, while
    // each default one must be there with its value.
    for (auto it = want.begin(); it != want.end(); ++it)
        QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key()));
}

void TestEffectLayerParams::typeOf_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("type");
    QTest::newRow("number") << QStringLiteral(R"({"effecttype":1003})") << 1003;
    QTest::newRow("double from QML") << QStringLiteral(R"({"effecttype":1004.0})") << 1004;
    // A type written as text is accepted when it reads as a number. A list, a missing member or
    // unreadable text gives 0.
    QTest::newRow("text") << QStringLiteral(R"({"effecttype":"1008"})") << 1008;
    // 1009 is reported although create has no class for it, so knowing the type does not mean an
    // object can be made.
    QTest::newRow("unknown kind kept") << QStringLiteral(R"({"effecttype":1009})") << 1009;
    QTest::newRow("missing") << QStringLiteral(R"({"bright":1})") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("garbage") << QStringLiteral("{effecttype:1000") << 0;
    QTest::newRow("wrong type") << QStringLiteral(R"({"effecttype":[1000]})") << 0;
}

void TestEffectLayerParams::typeOf()
{
    QFETCH(QString, json);
    QFETCH(int, type);
    QCOMPARE(CEffectLayerParams::typeOf(json), type);
    // Starts with 1000 so that an old type left behind would show. The rows that expect 0 need
    // fromJson to clear it even when the text cannot be read, which is why its result is not
    // checked here.
    CEffectLayerParams params(1000);
    params.fromJson(json);
    QCOMPARE(params.getEffectType(), type);
}

void TestEffectLayerParams::unknownKindsHaveNoClass()
{
    QVERIFY(!CEffectLayerParams::create(0));
    // 1009 and 1015 lie between known types, so a plain check of the lowest and highest number
    // would not do.
    QVERIFY(!CEffectLayerParams::create(1009));
    QVERIFY(!CEffectLayerParams::create(1015));
    QVERIFY(!CEffectLayerParams::create(-1));
}

void TestEffectLayerParams::unknownMembersAreKept()
{
    // The text is of type 1001 but goes to the levels class first, for which bright, editor_note
    // and extra are all foreign members.
    const QString json = QStringLiteral(R"({"effecttype":1001,"bright":5,"editor_note":"x","extra":[1,2]})");
    CELLevelParams levels;
    QVERIFY(levels.fromJson(json));
    const QJsonObject obj = parse(levels.toJson());
    QCOMPARE(obj.value("editor_note").toString(), QStringLiteral("x"));
    QCOMPARE(obj.value("extra").toArray().size(), 2);
    // A kind class keeps its own type whatever the text says.
    QCOMPARE(obj.value("effecttype").toInt(), 1000);

    // Without a kind class nothing is interpreted: the object takes its type from the text and
    // gives back all members, the effecttype included.
    CEffectLayerParams plain;
    QVERIFY(plain.fromJson(json));
    QCOMPARE(parse(plain.toJson()), parse(json));
}

void TestEffectLayerParams::curvePointsAreSanitised()
{
    CELCurveParams curve;
    QVERIFY(curve.fromJson(
        R"({"points_0":[[255,255],[10,300],[0,0],[10,40]],"points_1":[[5,5]],"points_2":[{"x":0,"y":9},{"x":255,"y":250}],)"
        R"("points_3":[[0,0],[1e10,100]],"points_4":[[-1e300,50],[128,-2e9]]})"));
    // Nodes are clamped, sorted by x and reduced to the first one given for an x. In points_0 the
    // node (10, 300) becomes (10, 255) and wins over (10, 40), and (0, 0) moves to the front.
    QCOMPARE(curve.points.size(), 5);
    QCOMPARE(curve.points.at(0), (QList<QPoint>{QPoint(0, 0), QPoint(10, 255), QPoint(255, 255)}));
    // A single node makes no curve, so points_1 falls back to the straight line.
    QCOMPARE(curve.points.at(1), (QList<QPoint>{QPoint(0, 0), QPoint(255, 255)}));
    // Nodes written as objects with x and y are read just like pairs.
    QCOMPARE(curve.points.at(2), (QList<QPoint>{QPoint(0, 9), QPoint(255, 250)}));
    // Coordinates past int land on the edge instead of wrapping onto another node.
    QCOMPARE(curve.points.at(3), (QList<QPoint>{QPoint(0, 0), QPoint(255, 100)}));
    // Here -1e300 becomes 0 and so does -2e9. The curve may end at 128: no node is added at 255.
    QCOMPARE(curve.points.at(4), (QList<QPoint>{QPoint(0, 50), QPoint(128, 0)}));
}

// Every number a reader keeps is finite and inside its kind's range whatever the text
// held, so nothing later converts a value that does not fit.
void TestEffectLayerParams::outOfRangeNumbersStayInRange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // One member to attack with bad numbers, the text around the number, and the range its kept
    // values have to stay in.
    struct Member
    {
        int type;
        const char *key;
        const char *value; // %1 stands for the number
        double low;
        double high;
    };
    // A double holds both limits of int exactly, so the comparison at the edge is not blurred by
    // rounding. These limits serve members that have no narrower range.
    const double intMin = std::numeric_limits<int>::min();
    const double intMax = std::numeric_limits<int>::max();
    const Member members[] = {
        {1000, "gamma", "[%1,%1,%1,%1,%1]", 0.01, 10},
        {1000, "low_input", "[%1,%1,%1,%1,%1]", 0, 255},
        {1000, "high_output", "[%1,%1,%1,%1,%1]", 0, 255},
        {1001, "bright", "%1", -127, 127},
        {1001, "contrast", "%1", -127, 127},
        {1002, "cyan_shadows", "%1", -100, 100},
        {1002, "yellow_highlights", "%1", -100, 100},
        {1003, "points_0", "[[0,0],[%1,%1]]", 0, 255},
        {1003, "points_2", R"([{"x":%1,"y":0},{"x":255,"y":%1}])", 0, 255},
        {1003, "channel_count", "%1", 0, 5},
        {1005, "angle", "%1", -360, 360},
        {1005, "scale", "%1", 1, 1000},
        {1005, "opacity", "%1", 0, 100},
        {1005, "style", "%1", intMin, intMax},
        {1005, "colorInfos", R"({"alpha":%1,"type":%1})", intMin, intMax},
        {1006, "param_data_1", "[%1,%1,%1,%1,%1,%1,%1]", -180, 360},
        {1006, "param_data_colorize", "[%1,%1,%1,%1,%1,%1,%1]", -180, 360},
        {1008, "angle", "%1", -360, 360},
        {1008, "scale", "%1", 1, 1000},
        {1010, "levels", "%1", 2, 255},
        {1011, "level", "%1", 0, 255},
        {1012, "vibrance", "%1", -100, 100},
        {1012, "saturation", "%1", -100, 100},
        {1013, "exposure", "%1", -20, 20},
        {1013, "offset", "%1", -1, 1},
        {1013, "gamma", "%1", 0.01, 10},
        {1014, "colors", R"([{"c":%1,"m":%1,"y":%1,"k":%1},{"c":%1}])", -100, 100},
        {1016, "reds", "%1", -200, 300},
        {1016, "magentas", "%1", -200, 300},
    };
    // The number is pasted in as text. The three quoted ones therefore reach the reader as JSON
    // strings, while 1e999 is no readable number and spoils the whole text, which leaves the
    // defaults to be checked.
    const char *numbers[][2] = {
        {"huge", "1e10"},          {"past doubles", "1e300"},     {"negative", "-1e300"},
        {"below int", "-2147483649"}, {"1e999, an unreadable text", "1e999"},      {"NaN text", R"("nan")"},
        {"infinity text", R"("inf")"}, {"minus infinity text", R"("-inf")"},
    };
    // Each member meets each number: 29 members and 8 numbers make 232 rows.
    for (const Member &m : members) {
        for (const auto &n : numbers) {
            // One arg call replaces all the %1 marks, so a list such as gamma gets the bad number
            // in each of its five places.
            const QString value = QString::fromLatin1(m.value).arg(QLatin1String(n[1]));
            // The name is built from type, member and number, which tells the rows apart in the
            // output. Key and value are then filled in by a single arg call, so a percent sign in
            // one could not be taken for the place of the other.
            QTest::addRow("%d %s %s", m.type, m.key, n[0])
                << m.type << QString::fromLatin1(m.key)
                << QStringLiteral(R"({"effecttype":%1,"%2":%3})").arg(m.type).arg(QLatin1String(m.key), value)
                << m.low << m.high;
        }
    }
}

static void collectNumbers(const QJsonValue &value, QVector<double> &into)
{
    // Walks lists and objects to any depth and keeps just the numbers. Text, booleans and nulls
    // are passed over, so a member may hold them beside its numbers.
    if (value.isDouble()) {
        into.append(value.toDouble());
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectNumbers(v, into);
    } else if (value.isObject()) {
        const QJsonObject obj = value.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            collectNumbers(it.value(), into);
    }
}

void TestEffectLayerParams::outOfRangeNumbersStayInRange()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QString, json);
    QFETCH(double, low);
    QFETCH(double, high);
    const std::unique_ptr<CEffectLayerParams> params = CEffectLayerParams::create(type);
    // The result is not checked, since the rows with unreadable text are refused and must still
    // leave values in range.
    params->fromJson(json);
    QVector<double> numbers;
    collectNumbers(parse(params->toJson()).value(key), numbers);
    // Without this check a member that vanished from the output would pass, because the loop below
    // would have nothing to look at.
    QVERIFY(!numbers.isEmpty());
    for (double v : qAsConst(numbers))
        QVERIFY2(std::isfinite(v) && v >= low && v <= high, qPrintable(QString::number(v)));

    // The adjustment itself converts the kept values.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 255));
    // The adjuster gets the raw text and not the object above, so it has to read and limit the
    // numbers itself. The picture is not compared; the call just has to get through.
    CEffectLayerAdjuster::apply(json, picture);
}

void TestEffectLayerParams::colourTexts()
{
    CELPureColorParams fill;
    QVERIFY(fill.fromJson(R"({"color":"80FF0000"})"));
    // Eight digits are read as alpha, red, green, blue: 80 is the alpha of 128 and FF the red.
    // Upper case is accepted, but the text is written back in lower case.
    QCOMPARE(fill.color, QColor(255, 0, 0, 128));
    QCOMPARE(parse(fill.toJson()).value("color").toString(), QStringLiteral("80ff0000"));
    QVERIFY(fill.fromJson(R"({"color":"#00ff00"})"));
    // Six digits carry no alpha, so the colour is opaque. The leading # is optional when reading.
    QCOMPARE(fill.color, QColor(0, 255, 0, 255));

    CELBlackWhiteParams bw;
    QVERIFY(bw.fromJson(R"({"tint":true,"tint_color":"ff102030"})"));
    QCOMPARE(bw.tintColor, QColor(0x10, 0x20, 0x30));

    CELGradiantColorParams gradient;
    QVERIFY(gradient.fromJson(R"({"colorInfos":{"stops":[{"position":0,"color":"#ff000000"}]}})"));
    // Stops given as a real list are turned into the compact text form that the field holds.
    // QJsonObject orders its members by key, so color now stands before position.
    QCOMPARE(gradient.stops, QStringLiteral(R"([{"color":"#ff000000","position":0}])"));
}

void TestEffectLayerParams::truncatedStreamIsRefused()
{
    CELSelectiveColorParams params;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        params.save(out);
    }
    // The cuts run from an empty stream to one that lacks just its last byte.
    for (int cut : {0, 1, 5, bytes.size() - 1}) {
        CELSelectiveColorParams back;
        QDataStream in(bytes.left(cut));
        QVERIFY(!back.load(in));
        // A refused load must leave one entry per colour family, so code that indexes colors by
        // family stays within the list.
        QCOMPARE(back.colors.size(), int(CELSelectiveColorParams::FamilyCount));
    }
}

// No GUI application is started; QImage and QColor work without one.
QTEST_GUILESS_MAIN(TestEffectLayerParams)
#include "tst_effectlayerparams.moc"
