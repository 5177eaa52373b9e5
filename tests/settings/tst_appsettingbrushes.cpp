/*
 * Checks the brush data that the settings singleton hands out as lists and maps: families,
 * presets, blend modes, the current selection and the advanced parameters. Each test runs between
 * init(), which sets up a fixture and a folder override and then fetches the singleton, and
 * cleanup(), which drops the fixture. Read-only tests compare lists with fixed counts and names,
 * some through data tables, and one opens the files those lists point to. The later tests write
 * through the same object and read back, so there the order of get and change calls matters.
 */
#include "CVDAppSetting.h"
#include "SettingsFixture.h"
#include "TestHelpers.h"

#include <QtTest>

#include <memory>

// The brush catalogue as shipped, with the run-time data folder as application folder.
class TestAppSettingBrushes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void familiesForBrushAndEraser();
    void presetsOfFamily_data();
    void presetsOfFamily();
    void presetNames_data();
    void presetNames();
    void shippedFilesExist();
    void compositeModes();
    void unknownTypes();
    void currentSelection();
    void advancedParametersStoredApart();
    void advancedChangeSharedAcrossFamilies();
    void changeBeforeAnyRequest();

private:
    QVariantMap entryNamed(const QVariantList &entries, const QString &name);
    std::unique_ptr<SettingsFixture> m_fx;
    // Borrowed from GetInstance() and not deleted here; init() assigns it again before each test.
    CVDAppSetting *m_setting = nullptr;
};

// QtTest calls this before each test function and, for data-driven tests, before each row, so one
// row's fixture is not carried into the next.
void TestAppSettingBrushes::init()
{
    m_fx = std::make_unique<SettingsFixture>();
    // The override is in place before the settings object is fetched, so paths built from the
    // application folder lead to the run-time data.
    PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
    m_setting = CVDAppSetting::GetInstance();
}

void TestAppSettingBrushes::cleanup()
{
    m_fx.reset();
}

// Linear search in which the first match wins. Without a match the map is empty and its "name"
// reads as an empty string, so the caller's comparison fails instead of crashing.
QVariantMap TestAppSettingBrushes::entryNamed(const QVariantList &entries, const QString &name)
{
    for (const QVariant &entry : entries) {
        if (entry.toMap().value("name").toString() == name)
            return entry.toMap();
    }
    return {};
}

void TestAppSettingBrushes::familiesForBrushAndEraser()
{
    const QString common = m_setting->getCommonSkinPath();
    // The trailing slash matters: the checks below append relative paths such as
    // "brush/icon_normal/..." directly to this URL.
    QVERIFY(common.startsWith("file:///") && common.endsWith("/common/"));

    // The family argument plays no part for "catalog": a made-up word here and an empty string
    // below both give full lists. The last argument picks the list, 12 families for the eraser and
    // 14 for the brush.
    const QVariantList eraser = m_setting->get_painter_param("catalog", "ignored", true);
    QCOMPARE(eraser.size(), 12);
    QVariantMap first = eraser.first().toMap();
    QCOMPARE(first.value("name").toString(), QString("basic"));
    // Without a language file the family's name reads as words.
    QCOMPARE(first.value("display_name").toString(), QString("Basic"));
    QCOMPARE(first.value("icon_normal").toString(), common + "brush/icon_normal/image_brush_basic.svg");
    QCOMPARE(first.value("icon_action").toString(), common + "brush/icon_action/image_brush_basic_act.svg");
    QCOMPARE(eraser.last().toMap().value("name").toString(), QString("shape"));

    const QVariantList brush = m_setting->get_painter_param("catalog", "", false);
    QCOMPARE(brush.size(), 14);
    first = brush.first().toMap();
    QCOMPARE(first.value("name").toString(), QString("recommend"));
    // This family mixes formats, .png for the normal icon and .svg for the active one, so the
    // suffix cannot be assumed from its neighbours.
    QCOMPARE(first.value("icon_normal").toString(), common + "brush/icon_normal/image_brush_recommend.png");
    QCOMPARE(first.value("icon_action").toString(), common + "brush/icon_action/image_brush_recommend_act.svg");
    QCOMPARE(brush.last().toMap().value("name").toString(), QString("calligraphy"));
}

void TestAppSettingBrushes::presetsOfFamily_data()
{
    // One row per family key, with the expected number of presets and the name of the first. An
    // empty key must give the basic family, while an unknown key must give an empty list, for
    // which firstName is never compared.
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("empty key is basic") << "" << 8 << "Basic_1";
    QTest::newRow("recommend") << "recommend" << 11 << "Texture_Large_Splat";
    QTest::newRow("cartoon") << "cartoon" << 6 << "Ink-1_Precision";
    QTest::newRow("eraser") << "eraser" << 3 << "Eraser_Circle";
    QTest::newRow("markpen") << "markpen" << 3 << "Marker_Chisel_Smooth";
    QTest::newRow("oil_painting") << "oil_painting" << 8 << "Wet_Bristles";
    QTest::newRow("pixel") << "pixel" << 3 << "Pixel_Art_Dithering";
    QTest::newRow("propene_dry") << "propene_dry" << 7 << "Bristles-1_Details";
    QTest::newRow("seal") << "seal" << 17 << "Stamp_Bokeh";
    QTest::newRow("shape") << "shape" << 5 << "Shapes_Fill";
    QTest::newRow("sketch") << "sketch" << 12 << "Pencil-HB";
    QTest::newRow("texture") << "texture" << 17 << "Screentone_Moire";
    QTest::newRow("watercolour") << "watercolour" << 4 << "Watercolor_Fringe";
    QTest::newRow("effect") << "effect" << 7 << "curvebrush";
    QTest::newRow("calligraphy") << "calligraphy" << 4 << "Shufa_langhao_cu";
    QTest::newRow("unknown") << "nosuch" << 0 << "";
}

void TestAppSettingBrushes::presetsOfFamily()
{
    QFETCH(QString, family);
    QFETCH(int, count);
    QFETCH(QString, firstName);
    const QVariantList items = m_setting->get_painter_param("item", family, false);
    QCOMPARE(items.size(), count);
    // The unknown family is finished here; first() must not be called on an empty list.
    if (!count)
        return;
    const QVariantMap first = items.first().toMap();
    QCOMPARE(first.value("name").toString(), firstName);
    // mid(6) below cuts off the six characters of "/share", because getPainterSharePath() already
    // covers that part: "/share/presets/" becomes "/presets/". Only the effect family keeps its
    // presets under "/defaultpresets/".
    const QString folder = family == "effect" ? "/share/defaultpresets/" : "/share/presets/";
    for (const QVariant &item : items) {
        const QString path = item.toMap().value("file_path").toString();
        QVERIFY2(path.startsWith(m_setting->getPainterSharePath() + folder.mid(6)), qPrintable(path));
        QVERIFY(path.endsWith(".kpp"));
    }
    // Preview folders carry the family's name, so the empty key has to be mapped to "basic" to
    // form "brush/catalog/basic/".
    const QString shownFamily = family.isEmpty() ? "basic" : family;
    QVERIFY(first.value("preview_path").toString().startsWith(m_setting->getCommonSkinPath() + "brush/catalog/"
                                                             + shownFamily + "/"));
}

// The index is the zero-based place in the family's list, so reordering presets breaks these rows.
// The shown name turns '-' and '_' into blanks and raises only the first letter: "Basic-3_Flow"
// gives "Basic 3 Flow", and "texture_big_cloud" gives "Texture big cloud".
void TestAppSettingBrushes::presetNames_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("previewFile");
    QTest::addColumn<QString>("shown");
    QTest::newRow("dotted") << "basic" << 2 << "Basic-3_Flow" << "basic_3_basic_3_flow.png" << "Basic 3 Flow";
    QTest::newRow("no dots") << "recommend" << 5 << "experimentbrush" << "experimentbrush.png" << "Experimentbrush";
    QTest::newRow("underscores") << "recommend" << 10 << "Shufa_langhao_xi" << "calligraphy_2_shufa_langhao_xi.png"
                                 << "Shufa langhao xi";
    // The picture's file name does not follow from the preset's name here, yet it is still
    // expected in the folder of the requested family, recommend.
    QTest::newRow("borrowed picture") << "recommend" << 0 << "Texture_Large_Splat" << "texture_7_splash.png"
                                      << "Texture Large Splat";
    QTest::newRow("pencil") << "sketch" << 1 << "Pencil-2B" << "sketch_2_pencil_2b.png" << "Pencil 2B";
    QTest::newRow("cloud") << "texture" << 16 << "texture_big_cloud" << "seal_18_cloud.png" << "Texture big cloud";
    QTest::newRow("effect") << "effect" << 0 << "curvebrush" << "curvebrush.png" << "Curvebrush";
}

void TestAppSettingBrushes::presetNames()
{
    QFETCH(QString, family);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, previewFile);
    QFETCH(QString, shown);
    // value(index) yields an empty QVariant when the index is out of range, so a list that is too
    // short shows up as a failed name comparison.
    const QVariantMap entry = m_setting->get_painter_param("item", family, false).value(index).toMap();
    QCOMPARE(entry.value("name").toString(), name);
    QCOMPARE(entry.value("display_name").toString(), shown);
    QVERIFY(entry.value("preview_path").toString().endsWith("/" + family + "/" + previewFile));
}

void TestAppSettingBrushes::shippedFilesExist()
{
    // Joins both lists, 14 + 12 = 26 entries, so families offered only for the eraser are covered
    // too. A family on both lists is simply checked twice.
    const QVariantList families = m_setting->get_painter_param("catalog", "", false)
        + m_setting->get_painter_param("catalog", "", true);
    for (const QVariant &family : families) {
        const QVariantMap map = family.toMap();
        for (const char *icon : {"icon_normal", "icon_action"}) {
            // Icons and previews are given as file URLs, which QFileInfo and QImage cannot open,
            // hence the conversion. The preset's file_path further down is used as it is.
            const QString path = PlatformPaths::toLocalPath(map.value(icon).toString());
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        }
        for (const QVariant &item : m_setting->get_painter_param("item", map.value("name").toString(), false)) {
            const QVariantMap entry = item.toMap();
            const QString preview = PlatformPaths::toLocalPath(entry.value("preview_path").toString());
            // Loading the picture proves more than its existence: a damaged or unsupported image
            // gives a null QImage.
            QVERIFY2(!QImage(preview).isNull(), qPrintable(preview));
            QFile preset(entry.value("file_path").toString());
            QVERIFY2(preset.open(QIODevice::ReadOnly), qPrintable(preset.fileName()));
            // A file that is not valid JSON gives an empty object, so it fails at the first key,
            // "radius".
            const QJsonObject values = QJsonDocument::fromJson(preset.readAll()).object();
            // isDouble() accepts any JSON number, whole ones included, but neither a missing key
            // nor a number written as a string.
            for (const char *key : {"radius", "hardness", "spacing", "flow"})
                QVERIFY2(values.value(key).isDouble(), qPrintable(preset.fileName() + ": " + key));
        }
    }
}

void TestAppSettingBrushes::compositeModes()
{
    const QVariantList modes = m_setting->get_painter_param("composite_mode", "", false);
    QCOMPARE(modes.size(), 28);
    QCOMPARE(modes.first().toMap().value("value").toString(), QString("normal"));
    QCOMPARE(modes.last().toMap().value("value").toString(), QString("inc_luminosity"));
    // Four mode values contain a blank, such as "hard mix"; they must come through unchanged and
    // not be turned into underscores like "inc_luminosity".
    int withBlank = 0;
    for (const QVariant &mode : modes)
        withBlank += mode.toMap().value("value").toString().contains(' ') ? 1 : 0;
    QCOMPARE(withBlank, 4);
    const QVariantMap hardMix = modes.value(19).toMap();
    QCOMPARE(hardMix.value("value").toString(), QString("hard mix"));
    QCOMPARE(hardMix.value("display_name").toString(), QString("hard mix"));
}

void TestAppSettingBrushes::unknownTypes()
{
    // Type names are case-sensitive, and an unknown one gives an empty list. The last line shows
    // that such requests leave the real catalogue intact.
    QVERIFY(m_setting->get_painter_param("Catalog", "", false).isEmpty());
    QVERIFY(m_setting->get_painter_param("ITEM", "basic", false).isEmpty());
    QCOMPARE(m_setting->get_painter_param("catalog", "", false).size(), 14);
}

void TestAppSettingBrushes::currentSelection()
{
    const QVariantMap zeros{{"catalog", 0}, {"item", 0}};
    QCOMPARE(m_setting->get_painter_current_param(false), zeros);
    // Brush and eraser keep separate selections: storing 2 and 5 for the brush must leave the
    // eraser at zeros.
    const QVariantMap chosen{{"catalog", 2}, {"item", 5}};
    m_setting->set_painter_current_param(chosen, false);
    QCOMPARE(m_setting->get_painter_current_param(false), chosen);
    QCOMPARE(m_setting->get_painter_current_param(true), zeros);
}

void TestAppSettingBrushes::advancedParametersStoredApart()
{
    QVariantMap eraser = m_setting->get_painter_advance_param("Eraser_Soft", true);
    QCOMPARE(eraser.size(), 16);
    QCOMPARE(eraser.value("radius").toInt(), 20);
    QCOMPARE(eraser.value("compositeOp").toString(), QString("normal"));
    QCOMPARE(eraser.value("spacing").toDouble(), 0.1);
    QCOMPARE(eraser.value("disable_pressure").toBool(), true);
    // The call names neither preset nor mode; it changes the set requested last, here Eraser_Soft
    // as eraser.
    m_setting->change_painter_advance_param("opacity", 0.5);

    // The same preset name as a brush has its own set, with radius 75 instead of 20 and opacity
    // still 1.0 after the eraser's change to 0.5.
    const QVariantMap brush = m_setting->get_painter_advance_param("Eraser_Soft", false);
    QCOMPARE(brush.value("radius").toInt(), 75);
    QCOMPARE(brush.value("opacity").toDouble(), 1.0);
    eraser = m_setting->get_painter_advance_param("Eraser_Soft", true);
    QCOMPARE(eraser.value("opacity").toDouble(), 0.5);
    QCOMPARE(eraser.value("radius").toInt(), 20);
}

void TestAppSettingBrushes::advancedChangeSharedAcrossFamilies()
{
    m_setting->get_painter_advance_param("Pencil-2B", false);
    m_setting->change_painter_advance_param("radius", 40);
    // Pencil-2B is listed under both sketch and recommend. Parameters are requested by name
    // without a family, so an edit is seen whichever family the preset was picked from.
    const QString fromRecommend =
        entryNamed(m_setting->get_painter_param("item", "recommend", false), "Pencil-2B").value("name").toString();
    QCOMPARE(fromRecommend, QString("Pencil-2B"));
    const QVariantMap params = m_setting->get_painter_advance_param(fromRecommend, false);
    QCOMPARE(params.value("radius").toInt(), 40);
    // Comparing whole maps proves that only the radius moved away from the defaults.
    QVariantMap expected = m_setting->default_painter_advance_param();
    expected.insert("radius", 40);
    QCOMPARE(params, expected);
}

void TestAppSettingBrushes::changeBeforeAnyRequest()
{
    // With no set requested yet, the change must land in the brush set stored under the empty
    // name, where the radius stays at its default of 75.
    m_setting->change_painter_advance_param("angle", 30);
    const QVariantMap params = m_setting->get_painter_advance_param("", false);
    QCOMPARE(params.value("angle").toInt(), 30);
    QCOMPARE(params.value("radius").toInt(), 75);
}

QTEST_MAIN(TestAppSettingBrushes)
#include "tst_appsettingbrushes.moc"
