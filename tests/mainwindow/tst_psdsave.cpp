// Layered PSD files written by the window: their tables, layer walk, styles, text and
// adjustments, and their round trips.
#include "SaveExportFixture.h"
#include "CUndoRedo.h"

namespace SaveExportTest {

// A setting of each kind's editor changed as its page changes it, and that setting in words.
QString editedSetting(int kind, const QString &json)
{
    // A kind with no case here gets its JSON back untouched, and psdAdjustmentRowOpensItsEditor
    // takes that equality as the sign that there is nothing to edit and ends early. A new case
    // must therefore move its setting away from the default, or the test would stop before editing
    // anything.
    switch (kind) {
    case CEffectLayerParams::EL_Level: {
        CELLevelParams p;
        p.fromJson(json);
        // The value has to differ from the default and has to sit at index 0, where settingOf
        // looks: after this edit it answers "low input 30".
        p.lowInput[0] = 30;
        return p.toJson();
    }
    case CEffectLayerParams::EL_Curve: {
        CELCurveParams p;
        p.fromJson(json);
        // The middle point lifts 128 to 170 while both ends stay put. settingOf searches for
        // exactly QPoint(128, 170), so the two functions must be changed together.
        p.points[0] = {QPoint(0, 0), QPoint(128, 170), QPoint(255, 255)};
        return p.toJson();
    }
    case CEffectLayerParams::EL_BrightContrast: {
        CELBrightContrastParams p;
        p.fromJson(json);
        p.bright = 40;
        return p.toJson();
    }
    case CEffectLayerParams::EL_HslAdjust: {
        CELHslAdjustParams p;
        p.fromJson(json);
        // Plain indexing relies on fromJson having filled at least one row of five entries.
        // settingOf reads the same cell through value(), which yields a default instead when the
        // row or the entry is absent.
        p.paramData[0][4] = 25;
        return p.toJson();
    }
    }
    return json;
}

// Boils the JSON down to the one value editedSetting changes, so that the comparisons after undo,
// redo and reopening ignore other fields and the way the JSON is spelt. A kind without a case
// gives a null string, which would compare equal to any other such kind; the test returns before
// that can matter.
QString settingOf(int kind, const QString &json)
{
    switch (kind) {
    case CEffectLayerParams::EL_Level: {
        CELLevelParams p;
        p.fromJson(json);
        return QStringLiteral("low input %1").arg(p.lowInput.value(0));
    }
    case CEffectLayerParams::EL_Curve: {
        CELCurveParams p;
        p.fromJson(json);
        // Answers 1 or 0 for the exact point, not for a curve passing near it: a file that brought
        // the point back as (128, 169) would count as having lost the edit.
        return QStringLiteral("point at 128: %1").arg(p.points.value(0).contains(QPoint(128, 170)));
    }
    case CEffectLayerParams::EL_BrightContrast: {
        CELBrightContrastParams p;
        p.fromJson(json);
        // The setting is a floating-point number, so it is rounded before it goes into words:
        // 39.9999 read back from a file still compares as 40.
        return QStringLiteral("brightness %1").arg(qRound(p.bright));
    }
    case CEffectLayerParams::EL_HslAdjust: {
        CELHslAdjustParams p;
        p.fromJson(json);
        return QStringLiteral("hue %1").arg(qRound(p.paramData.value(0).value(4)));
    }
    }
    return QString();
}

// Most tests here build a page with the fixture's helpers, write it with CPsdSaveHelper and then
// look at the file in one of two ways: CPePsdParser gives the raw layer records, openDocument
// gives a page that can be drawn and compared. A few call the helper's static conversion functions
// directly, with no page. The window is shared, so opening a file changes what current() and
// GetCurrentPage() return.
class TestPsdSave : public SaveExportFixture
{
    Q_OBJECT

private slots:
    // Qt Test finds these four slots by name: the two with TestCase run once around the whole
    // class, init and cleanup around each test function and each of its data rows. The base class
    // must be named in the call, since a bare init() would call itself without end.
    void initTestCase() { SaveExportFixture::initTestCase(); }
    void init() { SaveExportFixture::init(); }
    void cleanup() { SaveExportFixture::cleanup(); }
    void cleanupTestCase() { SaveExportFixture::cleanupTestCase(); }

    // ---- Layered PSD files ---------------------------------------------------------------------

    void psdBlendTables_data()
    {
        // The function ending in _data fills the table for the test of the same name, which then
        // runs once for each row. A column's type here must match the type its QFETCH asks for.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("layerKey");
        QTest::addColumn<QString>("effectValue");
        // Each row holds a blend mode's name, the key expected in a layer record and the value
        // expected inside a layer effect. Keys shorter than four characters are padded with
        // spaces, so the blank at the end of "mul " or "hue " is part of the expected text.
        const char *rows[][3] = {
            {"PassThrough", "pass", "Nrml"}, {"SourceOver", "norm", "Nrml"}, {"Dissolve", "diss", "Dslv"},
            {"Darken", "dark", "Drkn"}, {"Multiply", "mul ", "Mltp"}, {"ColorBurn", "idiv", "CBrn"},
            {"LinerBurn", "lbrn", "linearBurn"}, {"DarkenColor", "dkCl", "darkerColor"}, {"Lighten", "lite", "Lghn"},
            {"Screen", "scrn", "Scrn"}, {"ColorDodge", "div ", "CDdg"}, {"LinearDodge", "lddg", "linearDodge"},
            {"LighterColor", "lgCl", "lighterColor"}, {"Overlay", "over", "Ovrl"}, {"SoftLight", "sLit", "SftL"},
            {"HardLight", "hLit", "HrdL"}, {"VividLight", "vLit", "vividLight"}, {"LinearLight", "lLit", "linearLight"},
            {"PinLight", "pLit", "pinLight"}, {"HardMix", "hMix", "hardMix"}, {"Difference", "diff", "Dfrn"},
            {"Exclusion", "smud", "Xclu"}, {"Substraction", "fsub", "blendSubtraction"},
            {"Divide", "fdiv", "blendDivide"}, {"Hue", "hue ", "H   "}, {"Saturation", "sat ", "Strt"},
            {"Color", "colr", "Clr "}, {"Luminosity", "lum ", "Lmns"},
            // Unknown, and known in another letter case.
            {"Glow", "norm", "Nrml"}, {"multiply", "norm", "Nrml"}};
        // The mode name serves as the row's title as well, so a failure names the mode at once.
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                                  << QString::fromLatin1(row[2]);
    }

    void psdBlendTables()
    {
        QFETCH(QString, name);
        QFETCH(QString, layerKey);
        QFETCH(QString, effectValue);
        // Two separate lookups share one set of names. A failing QCOMPARE leaves the function, so
        // when the layer key is wrong the effect value of that row is not looked at.
        QCOMPARE(CPsdSaveHelper::psdBlendKey(name), layerKey);
        QCOMPARE(CPsdSaveHelper::effectBlendMode(name), effectValue);
    }

    void psdOpacityAndTurns()
    {
        // The percentage is scaled to 255 and cut, not rounded: 50 * 255 / 100 is 127.5 and must
        // give 127, while 80 gives exactly 204. A value over 100 is held at 255, as 130 shows.
        const QList<QPair<int, int>> opacities{{0, 0}, {50, 127}, {80, 204}, {100, 255}, {130, 255}};
        for (const auto &pair : opacities)
            QCOMPARE(int(CPsdSaveHelper::opacityByte(pair.first)), pair.second);
        // Truncated as the canvas does: whole negative turns count as turned.
        const QList<QPair<double, bool>> turns{{2.5, true},    {0.5, false},  {-0.5, false}, {-1.2, true},
                                               {720, false},   {360.3, false}, {0.995, true}, {-0.999, false},
                                               {359.995, false}, {-360, true}};
        // The loop has no data rows to name the case, so the angle itself is the failure message.
        for (const auto &pair : turns)
            QVERIFY2(CPsdSaveHelper::isRotated(pair.first) == pair.second, qPrintable(QString::number(pair.first)));
    }

    void psdGradientGeometry_data()
    {
        // begin and end are "x,y" pairs in fractions of the filled box, with y growing downwards.
        // The last three columns are what gradientGeometry must make of them: degrees, a
        // percentage, and an offset from the box's centre in percent.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QPoint>("offset");
        // A linear gradient's scale is the length of its line against the box's diagonal: 1 /
        // 1.414 is 0.707, cut to 70.
        QTest::newRow("linear across") << 0 << "0,0.5" << "1,0.5" << 0 << 70 << QPoint();
        // The line runs from y = 1 up to y = 0, which is +90 degrees: angles count anticlockwise
        // although y grows downwards.
        QTest::newRow("linear bottom to top") << 0 << "0.5,1" << "0.5,0" << 90 << 70 << QPoint();
        // From corner to corner the length equals the diagonal, hence 100 percent. Running down to
        // the right makes the angle -45.
        QTest::newRow("linear diagonal") << 0 << "0,0" << "1,1" << -45 << 100 << QPoint();
        // A radial gradient is measured against half the box: a radius of 0.5 is 100 percent.
        QTest::newRow("radial from the centre") << 1 << "0.5,0.5" << "1,0.5" << 0 << 100 << QPoint();
        // The radius of 1.414 would come to about 283 percent and is held at 150. The offset is
        // taken from the begin point, the gradient's centre: (0 - 0.5) * 100 is -50 on both axes.
        QTest::newRow("radial clamped") << 1 << "0,0" << "1,1" << -45 << 150 << QPoint(-50, -50);
        // A line without length has no direction, so the angle is 0, and the scale stops at 10
        // instead of falling to 0. The offset still follows the position: (0.3 - 0.5) * 100 is
        // -20.
        QTest::newRow("coincident points") << 0 << "0.3,0.3" << "0.3,0.3" << 0 << 10 << QPoint(-20, -20);
        // The diamond follows the linear rule. Its length is the root of 0.09 + 0.04, about 0.36,
        // and divided by 1.414 gives 25 after cutting; the angle of 33.69 degrees is cut to -33.
        // The offset comes from the middle of the line, (0.25, 0.25), which is -25 from the centre
        // on both axes.
        QTest::newRow("diamond off centre") << 4 << "0.1,0.15" << "0.4,0.35" << -33 << 25 << QPoint(-25, -25);
        QTest::newRow("angle") << 2 << "0.5,0.5" << "1,0.5" << 0 << 100 << QPoint();
        // A type the function does not handle ignores both points, even though these would give
        // -45 degrees for a linear gradient, and yields angle 0, scale 10 and no offset.
        QTest::newRow("other type") << 7 << "0,0" << "1,1" << 0 << 10 << QPoint();
    }

    void psdGradientGeometry()
    {
        QFETCH(int, type);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        // The function reports through these three. Because the scale starts at 0, the row with
        // the unhandled type, which expects 10, also shows that the function writes its result
        // there instead of leaving the caller's value.
        int angle = 0;
        int scale = 0;
        QPoint offset;
        CPsdSaveHelper::gradientGeometry(type, begin, end, angle, scale, offset);
        // QTEST fetches the expected value from the named column itself, which is why angle, scale
        // and offset have no QFETCH above.
        QTEST(angle, "angle");
        QTEST(scale, "scale");
        QTEST(offset, "offset");
    }

    void psdGradientStopsAndAngles()
    {
        PSDGradient gradient;
        // An eight-digit colour name starts with its alpha, so "#c000ff00" is green with alpha
        // 192. One stop in the JSON becomes two in the gradient, a colour stop and a transparency
        // stop at the same index.
        QVERIFY(CPsdSaveHelper::parseGradientStops(
            gradient, QStringLiteral("[{\"position\": 0.2, \"color\": \"#c000ff00\"}, {\"position\": 0.8, \"color\": \"#0000ff\"}]")));
        QCOMPARE(gradient.colorStops.size(), 2);
        // 192 / 255 is 75.3 percent, expected as a whole 75. The colour stop beside it is compared
        // with an opaque green, so the alpha must not stay in the colour as well.
        QCOMPARE(gradient.transparencyStops[0].opacity, 75.0);
        QCOMPARE(gradient.colorStops[0].color, QColor(0, 255, 0));
        QCOMPARE(gradient.colorStops[0].location, 0.2);
        QCOMPARE(gradient.transparencyStops[1].opacity, 100.0);
        QCOMPARE(gradient.colorStops[1].color, QColor(0, 0, 255));
        // Text that is no list of stops is refused, and the gradient passed in keeps the two stops
        // it had; a caller may go on using it after a false.
        QVERIFY(!CPsdSaveHelper::parseGradientStops(gradient, QStringLiteral("none")));
        QCOMPARE(gradient.colorStops.size(), 2);
        // Angles are folded into the range above -180 up to and including 180 by taking off a full
        // turn: 200 - 360 is -160 and 270 - 360 is -90. 180 itself stays, and
        // psdEffectLayersAndStyles relies on both ends for its shadow and its bevel.
        QCOMPARE(CPsdSaveHelper::foldedAngle(200), -160);
        QCOMPARE(CPsdSaveHelper::foldedAngle(270), -90);
        QCOMPARE(CPsdSaveHelper::foldedAngle(180), 180);
        QCOMPARE(CPsdSaveHelper::foldedAngle(-30), -30);
    }

    void psdEffectLayerKinds()
    {
        // The position in the list is the type less 1000, so the entries must stay in order and
        // number exactly 17. Types 1009 and 1015 have no kind and give -1, just as the number
        // outside the range does below.
        const QList<int> kinds{5, 4, 11, 6, 1, 2, 10, 16, 3, -1, 17, 18, 8, 7, 20, -1, 12};
        for (int type = 1000; type <= 1016; ++type)
            QCOMPARE(CPsdSaveHelper::effectLayerKind(type), kinds.at(type - 1000));
        QCOMPARE(CPsdSaveHelper::effectLayerKind(0), -1);
    }

    // Groups nested two deep with the page's last object inside both, the flags, blends,
    // turns and masks each once: the file holds them in the walk's order.
    void psdLayerWalk()
    {
        window()->setDocInfo({{"docWidth", 500}, {"docHeight", 400}, {"docRatio", 150}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        // The new document announces the engine's own resolution.
        window()->setDocInfo({{"docRatio", 150}});
        IVdPage *page = window()->GetCurrentPage();
        QVERIFY(page);
        CVDRootObject *hidden = psdPicture("hidden", QRect(10, 10, 40, 30), Qt::red);
        // A hidden picture must still be written, as a record that is not visible, so it appears
        // in the expected walk.
        hidden->setShowContent(false, false, false, false);
        psdPicture("locked", QRect(60, 10, 40, 30), Qt::green)->setLocked(true, false, false);
        psdPicture("base", QRect(110, 10, 60, 60), Qt::blue);
        CVDRootObject *clipped = psdPicture("clipped", QRect(130, 30, 60, 60), Qt::yellow);
        // The clipped picture is created straight after "base", which lies right below it. Only
        // the upper one of the pair carries the clipping mark in the file.
        page->setClipMask(clipped, false);
        CVDRootObject *fade = psdPicture("fade", QRect(200, 10, 50, 50), Qt::magenta);
        fade->setOpacity(80);
        fade->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Hue"));
        // Written in lower case on purpose: blend names are matched with their case, so this one
        // counts as unknown and must reach the file as "norm", not "scrn".
        psdPicture("screen", QRect(260, 10, 50, 50), Qt::cyan)
            ->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("screen"));
        CVDRootObject *turned = psdPicture("turned", QRect(20, 120, 80, 40), Qt::darkRed);
        // The two turns lie on either side of isRotated's limit. At 2.5 degrees the record must
        // take the larger frame of the turned picture; at 0.5 degrees the picture counts as
        // straight and keeps its own 80 by 40 frame.
        turned->rotateObj(2.5, false);
        CVDRootObject *tilted = psdPicture("tilted", QRect(120, 120, 80, 40), Qt::darkGreen);
        tilted->rotateObj(0.5, false);
        QImage grey(30, 20, QImage::Format_Grayscale8);
        grey.fill(200);
        CVDRootObject *inverted = psdPicture("inverted", QRect(220, 120, 30, 20), Qt::darkBlue);
        // The first flag switches the mask on and the second inverts it, as the checks further
        // down show. The grey of 200 makes inversion visible, since it turns into 55; a mid grey
        // would hardly move.
        QVERIFY(inverted->addMaskImage(grey, true, true, QRectF(220, 120, 30, 20), 0, false, false));
        // Only this mask gets a density, 128 of 255, and a feather of 3. The mask of "off" is left
        // without, so the test covers records with and without parameters.
        inverted->setMaskParameters(CMaskItem::packParameters(CMaskItem::kHasDensity | CMaskItem::kHasFeather, 128), 3);
        CVDRootObject *off = psdPicture("off", QRect(260, 120, 30, 20), Qt::darkYellow);
        QVERIFY(off->addMaskImage(grey, false, false, QRectF(260, 120, 30, 20), 0, false, false));
        CVDRootObject *outer = page->createGroup(nullptr, nullptr, QStringLiteral("outer"));
        psdPicture("a", QRect(20, 200, 40, 40), Qt::gray, outer);
        CVDRootObject *inner = page->createGroup(outer, nullptr, QStringLiteral("inner"));
        inner->setOtherParams(QStringLiteral("obj_expand"), false);
        psdPicture("deep", QRect(80, 200, 40, 40), Qt::black, inner);
        // This checks the setup and not the save: the outer group ends the flat object list
        // although "inner" and "deep" were created after it. A save that simply followed creation
        // order would not give the walk expected below.
        QCOMPARE(page->getAllObjects().last(), outer);
        current()->getGuideManager()->addGuide({{"direction", 1}, {"position", 250}}, false);

        const QString path = tmp(QStringLiteral("walk.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));

        CPePsdParser parser;
        // The three steps must run in this order, and the records may be read after waitForRead
        // alone. Passing true reads the layers; the flattened picture is read further down by a
        // second parser with false.
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        QCOMPARE(parser.getResolution().x(), 150.0);
        QCOMPARE(parser.getGuideLineInfo().size(), 1);
        // The guide was added with direction 1 and is 0 in the file, which numbers the two
        // directions differently from the guide manager; the position is unchanged.
        QCOMPARE(parser.getGuideLineInfo().first().direction, 0);
        QCOMPARE(parser.getGuideLineInfo().first().position, 250.0);
        QHash<QString, PSDLayerRecord *> byName;
        QStringList walk;
        const QVector<PSDLayerRecord *> layers = parser.getLayerInfo()->layers;
        // The file lists its records from the bottom up, so going backwards gives the order of the
        // layer panel, top first. The closing records of both groups share one name and overwrite
        // each other in the hash, which does no harm because they are not looked up there.
        for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
            walk << (*it)->name;
            byName.insert((*it)->name, *it);
        }
        const QString end = QStringLiteral("</Layer group>");
        // A closing record lies below the members of its group, so seen from the top it follows
        // them: the first one ends "inner" after "deep", the second ends "outer" after "a". The
        // page's background comes as a last layer of its own.
        QCOMPARE(walk, QStringList({"outer", "inner", "deep", end, "a", end, "off", "inverted", "tilted", "turned",
                                    "screen", "fade", "clipped", "base", "locked", "hidden", "BackGround"}));
        QCOMPARE(byName["outer"]->sectionKind, int(psd_section_open));
        // "inner" was given obj_expand false above, so a folded group stays folded in the file.
        QCOMPARE(byName["inner"]->sectionKind, int(psd_section_closed));
        QCOMPARE(int(byName["fade"]->opacity), 204);
        QCOMPARE(byName["fade"]->blendKey, QStringLiteral("hue "));
        QCOMPARE(byName["screen"]->blendKey, QStringLiteral("norm"));
        QCOMPARE(int(byName["clipped"]->clipping), 1);
        QCOMPARE(int(byName["base"]->clipping), 0);
        QVERIFY(!byName["hidden"]->visible);
        QVERIFY(byName["locked"]->locked);
        QCOMPARE(byName["turned"]->bounds(), turned->getRotateObjPos().toRect());
        // The comparison before this would also hold if neither side had been turned. A width
        // beyond the picture's own 80 shows that the turn took place.
        QVERIFY(byName["turned"]->bounds().width() > 80);
        QCOMPARE(byName["tilted"]->bounds(), QRect(120, 120, 80, 40));

        PSDLayerRecord *maskInverted = byName["inverted"];
        // The default colour stands for the area outside the mask's rectangle. Inverting the mask
        // has to invert it too, hence 255 here against 0 for "off"; otherwise the layer's
        // surroundings would change from shown to masked.
        QCOMPARE(int(maskInverted->maskDefaultColor), 255);
        QVERIFY(!maskInverted->maskDisabled);
        QRect rect;
        quint8 flags = 0;
        double parameter = 0;
        // The rectangle, flags and parameter are filled in by the call, so the rectangle is worth
        // checking only after the picture has proved present.
        const QImageEx *written = parser.getLayerMaskImage(maskInverted->layerId, rect, flags, parameter);
        QVERIFY(written && !written->isNull());
        QCOMPARE(rect, QRect(220, 120, 30, 20));
        // The file stores the pixels already inverted: 255 - 200 is 55.
        QCOMPARE(qGray(written->pixel(5, 5)), 55);
        // Density and feather go back as the mask's parameters.
        QVERIFY(maskInverted->maskHasParameters);
        // Both low bits are set, one each for density and feather. The density is held as a
        // fraction, so 128 is read as about 0.502 and must be scaled by 255 and rounded to
        // compare.
        QCOMPARE(int(maskInverted->maskParameterFlags), 0x03);
        QCOMPARE(qRound(maskInverted->maskDensity * 255), 128);
        QCOMPARE(maskInverted->maskFeather, 3.0);
        QVERIFY(byName["off"]->maskDisabled);
        QVERIFY(!byName["off"]->maskHasParameters);
        QCOMPARE(int(byName["off"]->maskDefaultColor), 0);

        PSDLayerRecord *background = byName["BackGround"];
        QVERIFY(background->locked);
        QCOMPARE(background->bounds(), QRect(0, 0, 500, 400));
        // What the canvas draws is the yardstick for the flattened picture, both for this
        // program's parser and for ImageMagick below. Both sides are brought to one pixel format
        // first.
        const QImage render = page->renderAreaToImage(QRectF(0, 0, 500, 400), Qt::transparent)
                                  .convertToFormat(QImage::Format_ARGB32);
        // The flattened picture is a read of its own.
        CPePsdParser flat;
        QVERIFY(flat.openPsd(path) && flat.startReadData(false) && flat.waitForRead());
        QVERIFY(flat.mergedImage());
        const QImage composite = flat.mergedImage()->convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(composite.size(), render.size());
        QVERIFY(psdWithin(composite, render, 1));

        // Another program reads the same flattened picture and every layer by its name.
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            QSKIP("ImageMagick is not installed");
        // In ImageMagick's naming "[0]" picks the first image of a PSD, which is the flattened
        // picture; the layers follow after it.
        const QString flattened = tmp(QStringLiteral("walk-composite.png"));
        QCOMPARE(QProcess::execute(QStringLiteral("convert"), {path + QStringLiteral("[0]"), flattened}), 0);
        QVERIFY(psdWithin(QImage(flattened).convertToFormat(QImage::Format_ARGB32), render, 1));
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[label]\n"), path});
        QVERIFY(identify.waitForFinished(60000));
        const QStringList labels = QString::fromUtf8(identify.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The output is split into lines before the search, so each name has to match a whole
        // label: "a" is not satisfied by the letter inside "base".
        for (const char *name : {"deep", "a", "off", "inverted", "tilted", "turned", "fade", "base", "BackGround"})
            QVERIFY2(labels.contains(QLatin1String(name)), qPrintable(labels.join(QLatin1Char('|'))));
    }

    // The transparent page of an opened PSD gets no background layer of its own.
    void psdTransparentPageHasNoBackgroundLayer()
    {
        newCanvas(64, 48);
        IVdPage *page = window()->GetCurrentPage();
        CPageBgProp none(page);
        // Switching the fill off is what makes the page transparent, and the check that no
        // background image is left confirms it before anything is saved. Without that, the layer
        // count below could be wrong for another reason.
        none.setFillEnable(false);
        page->setBackground(&none, false);
        QVERIFY(page->getBackgroundImage().isNull());
        psdPicture("only", QRect(4, 4, 10, 10), Qt::red);
        const QString path = tmp(QStringLiteral("clear.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        // A single record means that neither a background nor the enclosing group that
        // psdAdjustmentsReachOnlyThePageLayers expects was written: without a background there is
        // nothing to keep the layers apart from.
        QCOMPARE(parser.getLayerInfo()->layers.size(), 1);
        QCOMPARE(parser.getLayerInfo()->layers.first()->name, QStringLiteral("only"));
    }

    void psdCmykDocumentIsWrittenInCmyk()
    {
        newCanvas(64, 48);
        current()->setColorSpace(1);
        psdPicture("ink", QRect(4, 4, 20, 20), Qt::cyan);
        const QString path = tmp(QStringLiteral("cmyk.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        // The header is available as soon as the file is open, so this test needs no read of the
        // layers.
        QVERIFY(parser.openPsd(path));
        // Four ink channels and one more.
        QCOMPARE(parser.getPsdHeader()->channels, 5);
        QCOMPARE(int(parser.getPsdHeader()->colorMode), int(psd_color_mode_cmyk));
    }

    void psdSaveAsBelowAFileFailsAndSaysSo()
    {
        newCanvas(64, 48);
        // An ordinary file takes the name the target path needs for its folder, so that folder can
        // neither exist nor be created and the save has to fail on any system, whatever the user's
        // rights.
        QFile plain(tmp(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString target = tmp(QStringLiteral("plain/art.psd"));
        answer(target, QStringLiteral("*.psd"));
        // Set beforehand so that the last check means something: a failed save must leave the
        // document marked as changed, or the user could close it and lose the work.
        current()->setModified(true);
        QVERIFY(!window()->doSaveAsDocument());
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(lastWarning(), folderWarning(target));
        QVERIFY(current()->isModified());
    }

    // Adjustment layers keep their settings, styles become effects, and a style whose
    // gradient stops cannot be read is dropped for its layer alone.
    void psdEffectLayersAndStyles()
    {
        newCanvas(200, 100);
        IVdPage *page = window()->GetCurrentPage();
        const CELLevelParams levels = sampleLevels();
        psdEffectLayer("levels", levels.toJson());
        psdEffectLayer("invert", CELReverseParams().toJson());
        // Type 1009 is one of those effectLayerKind answers with -1. Such a layer has no
        // counterpart in the file and must be left out, without making the save fail.
        psdEffectLayer("none", QStringLiteral("{\"effecttype\":1009}"));
        psdEffectLayer("patch", CELPureColorParams().toJson())
            ->setOtherParams(CEffectLayerObject::fillRectKey(), QRectF(20, 30, 50, 40));

        CLSLayerStyleAllParams style;
        ShadowParams shadow;
        shadow.enable = true;
        // Lies outside the range the file uses, so foldedAngle must turn it into -160, the value
        // expected further down. The bevel's 180 is the opposite case, the limit that must stay as
        // it is.
        shadow.angle = 200;
        style.dropShadows << shadow;
        StrokeParams stroke;
        stroke.enable = true;
        stroke.filltype = 3;
        style.strokes << stroke;
        style.bevel.contains = true;
        style.bevel.angle = 180;
        psdPicture("styled", QRect(10, 10, 40, 40), Qt::red)
            ->setOtherParams(QStringLiteral("layerStyleData"), style.paramsToJson());
        CLSLayerStyleAllParams broken;
        // This shadow is the same enabled one that "styled" carries, so if it is missing from
        // "broken" the unreadable gradient beside it is the cause.
        broken.dropShadows << shadow;
        GradientOverlayParams overlay;
        overlay.color.stops = QStringLiteral("none");
        broken.gradientOverlays << overlay;
        psdPicture("broken", QRect(60, 10, 40, 40), Qt::blue)
            ->setOtherParams(QStringLiteral("layerStyleData"), broken.paramsToJson());
        Q_UNUSED(page)

        const QString path = tmp(QStringLiteral("effects.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        QHash<QString, PSDLayerRecord *> byName;
        for (PSDLayerRecord *record : parser.getLayerInfo()->layers)
            byName.insert(record->name, record);
        QVERIFY(!byName.contains(QStringLiteral("none")));
        // A fill over part of the page keeps its bounds; one over the page has none.
        const PSDLayerRecord *patch = byName["patch"];
        // The fill becomes a true fill layer and not a picture of one; its bounds come from the
        // rectangle stored under fillRectKey.
        QCOMPARE(int(patch->layerKind), int(psd_layer_type_solid_color));
        QCOMPARE(patch->bounds(), QRect(20, 30, 50, 40));
        QCOMPARE(byName["levels"]->width(), 0);
        QCOMPARE(int(byName["invert"]->layerKind), int(psd_layer_type_invert));
        PSDLayerRecord *levelsLayer = byName["levels"];
        QCOMPARE(int(levelsLayer->layerKind), int(psd_layer_type_levels));
        QVERIFY(levelsLayer->adjustment);
        QCOMPARE(levelsLayer->adjustment->levelCount, 29);
        QCOMPARE(int(levelsLayer->adjustment->levels[0].inputFloor), 10);
        QCOMPARE(int(levelsLayer->adjustment->levels[0].inputCeiling), 240);
        QCOMPARE(levelsLayer->adjustment->levels[0].gamma, 1.5);

        // The record keeps ownership of its effects, so this pointer is good only as long as the
        // parser. It is tested before use, since a layer without a style has none.
        PSDLayerEffects *effects = byName["styled"]->effects.get();
        QVERIFY(effects);
        QCOMPARE(effects->dropShadows.size(), 1);
        QCOMPARE(effects->dropShadows[0].angle, -160);
        QCOMPARE(effects->strokes.size(), 1);
        // The stroke was given fill type 3, which must arrive as a pattern.
        QCOMPARE(effects->strokes[0].fillType, int(psd_fill_pattern));
        QCOMPARE(effects->bevels.size(), 1);
        QCOMPARE(effects->bevels[0].angle, 180);
        // The whole style goes, not just the gradient overlay: its readable shadow must not appear
        // either. A record with no effects at all and one with an empty list are both accepted.
        QVERIFY(!byName["broken"]->effects || byName["broken"]->effects->dropShadows.isEmpty());
    }

    // Text objects become text layers whose engine data another editor reads back.
    void psdTextLayers()
    {
        newCanvas(400, 300, 144);
        window()->setDocInfo({{"docRatio", 144}});
        const TextLayerRecord point = psdTextRecord();
        CVDRootObject *horizontal = CObjectHelper::instance()->createTextObject(point);
        QVERIFY(horizontal);
        horizontal->setOtherParams(QStringLiteral("object_name"), QStringLiteral("hey"));
        // The same text once more, this time vertical and set in a box of 80 by 150, so the
        // differences checked at the end come from these fields alone.
        TextLayerRecord box = point;
        box.boxText = true;
        box.orientation = 2;
        box.left = 200;
        box.boxRect = QRectF(0, 0, 80, 150);
        box.boxBounds = QRectF(0, 0, 80, 150);
        CVDRootObject *vertical = CObjectHelper::instance()->createTextObject(box);
        QVERIFY(vertical);
        vertical->setOtherParams(QStringLiteral("object_name"), QStringLiteral("down"));
        CVDRootObject *broken = CObjectHelper::instance()->createTextObject(point);
        QVERIFY(broken);
        broken->setOtherParams(QStringLiteral("object_name"), QStringLiteral("broken"));
        // The JSON lacks its closing brace and cannot be parsed. The save must still succeed and
        // write the object as a layer that has bounds but no text data, so the user loses the
        // editing and not the picture.
        broken->setOtherParams(QStringLiteral("document_data"), QStringLiteral("{\"fragment\": 3"));

        const QString path = tmp(QStringLiteral("text.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        QHash<QString, PSDLayerRecord *> byName;
        for (PSDLayerRecord *record : parser.getLayerInfo()->layers)
            byName.insert(record->name, record);

        QVERIFY(byName.contains("broken"));
        QVERIFY(!byName["broken"]->textData);
        QVERIFY(!byName["broken"]->bounds().isEmpty());

        PSDTextData *text = byName["hey"]->textData.get();
        QVERIFY(text);
        QCOMPARE(text->text, QStringLiteral("Hey\ryo"));
        QCOMPARE(text->orientation, QStringLiteral("Hrzn"));
        const PsdValue &engine = text->engineDict;
        // The runs count characters including the paragraph mark: "Hey" and its return make 4. The
        // second run is 3 although "yo" has two letters, because the engine's text ends with a
        // return of its own that the layer's text does not show.
        QCOMPARE(engine.at("ParagraphRun/RunLengthArray/0").toInt(), 4);
        QCOMPARE(engine.at("ParagraphRun/RunLengthArray/1").toInt(), 3);
        QCOMPARE(engine.at("StyleRun/RunLengthArray/0").toInt(), 4);
        QCOMPARE(engine.at("StyleRun/RunLengthArray/1").toInt(), 3);
        QCOMPARE(engine.at("StyleRun/RunArray/0/StyleSheet/StyleSheetData/FontSize").toDouble(), 36.0);
        QCOMPARE(engine.at("ParagraphRun/RunArray/0/ParagraphSheet/Properties/Justification").toInt(), 4);
        QCOMPARE(engine.at("ParagraphRun/RunArray/1/ParagraphSheet/Properties/Justification").toInt(), 1);
        QCOMPARE(engine.at("ParagraphRun/RunArray/0/ParagraphSheet/Properties/Kinsoku").toInt(), 0);
        QCOMPARE(engine.at("ParagraphRun/RunArray/1/ParagraphSheet/Properties/Mojikumi").toInt(), 3);
        QCOMPARE(engine.at("ParagraphRun/RunArray/0/ParagraphSheet/Properties/SpaceAfter").toDouble(), 20.0);
        // The preset "AnCr".
        QCOMPARE(engine.at("AntiAlias").toInt(), 1);
        QStringList fonts;
        const PsdValue fontSet = text->resourceDict.value("FontSet");
        for (const PsdValue &entry : fontSet.items())
            fonts << entry.value("Name").toString();
        // Two fonts are used by the text, and two fixed entries follow them. They must come last,
        // because the runs point into this list by position.
        QCOMPARE(fonts.size(), 4);
        QCOMPARE(fonts.mid(2), QStringList({"AdobeInvisFont", "AdobeHeitiStd-Regular"}));
        // Each run names its own entry: the family, then the family with its face.
        QCOMPARE(engine.at("StyleRun/RunArray/0/StyleSheet/StyleSheetData/Font").toInt(), 0);
        QCOMPARE(engine.at("StyleRun/RunArray/1/StyleSheet/StyleSheetData/Font").toInt(), 1);
        const QVector<PsdValue> red = engine.at("StyleRun/RunArray/0/StyleSheet/StyleSheetData/FillColor/Values").items();
        // The colour has four parts with the alpha in front, so index 1 is red and index 2 is
        // green.
        QCOMPARE(red.size(), 4);
        QCOMPARE(red[1].toDouble(), 1.0);
        QCOMPARE(red[2].toDouble(), 0.0);

        PSDTextData *down = byName["down"]->textData.get();
        QVERIFY(down);
        QCOMPARE(down->orientation, QStringLiteral("Vrtc"));
        QCOMPARE(down->engineDict.at("Rendered/Shapes/WritingDirection").toInt(), 2);
        QCOMPARE(down->engineDict.at("Rendered/Shapes/Children/0/Lines/WritingDirection").toInt(), 1);
        // Shape type 1 marks text in a box. Index 2 of the bounds is the right edge, which equals
        // the width of 80 because the box starts at 0.
        QCOMPARE(down->shapeType(), 1);
        QCOMPARE(down->boxBounds().size(), 4);
        QCOMPARE(down->boxBounds().at(2), 80.0);
    }

    // Saved and opened again, keeping the text editable: the page comes back as it was.
    void psdRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // The first value is the name of an object that saveRoundTripPage puts on its page, the
        // second the property of that object to compare. A name missing from that page fails the
        // test before the file is opened.
        QTest::newRow("levels") << "levels" << "effectlayer_params";
        QTest::newRow("gradient fill") << "gradient" << "effectlayer_params";
        QTest::newRow("radial gradient fill") << "glow" << "effectlayer_params";
        QTest::newRow("drop shadow") << "shadowed" << "layerStyleData";
        QTest::newRow("stroke") << "outlined" << "layerStyleData";
        QTest::newRow("horizontal text") << "hey" << "document_data";
        QTest::newRow("vertical text") << "down" << "document_data";
    }

    void psdRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        const QString path = tmp(QStringLiteral("round.psd"));
        QVERIFY(saveRoundTripPage(path));
        IDocument *saved = current();
        const QList<CVDRootObject *> before = saved->getPage(0)->getObjects();
        CVDRootObject *original = named(saved->getPage(0)->getAllObjects(), name);
        QVERIFY(original);

        // Any question the window asks while opening is answered with No, so the test cannot wait
        // on a dialog.
        window()->messageAnswer = CVDMsgBox::ResultNo;
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
        IDocument *opened = current();
        // The opened document must be another object than the saved one. Otherwise every
        // comparison below would hold a page against itself and pass whatever the file contains.
        QVERIFY(opened && opened != saved);
        const QList<CVDRootObject *> after = opened->getPage(0)->getObjects();
        QCOMPARE(treeOf(after), treeOf(before));
        QCOMPARE(opened->getGuideManager()->getGuides(), saved->getGuideManager()->getGuides());
        QCOMPARE(window()->getDocInfo().value(QStringLiteral("docRatio")).toInt(), 144);

        CVDRootObject *copy = named(opened->getPage(0)->getAllObjects(), name);
        QVERIFY(copy);
        QJsonObject was = jsonObjectOf(original->getOtherParams(key));
        QJsonObject is = jsonObjectOf(copy->getOtherParams(key));
        // Two empty objects would show no difference, so a property that was missing from the
        // start must not be taken for a successful round trip.
        QVERIFY(!was.isEmpty());
        double tolerance = 0;
        bool bothKeys = true;
        if (key == QLatin1String("document_data")) {
            // The text comes back with every setting spelt out.
            bothKeys = false;
            QCOMPARE(copy->getCreateType(), int(ObjectType::Text));
            // Only the blocks and the fragments are compared, both sides cut down to those two
            // keys in the same way. Keys found on the read-back side alone are let through by
            // bothKeys, and numbers may differ by a thousandth.
            was = QJsonObject{{"block", was.value("block")}, {"fragment", was.value("fragment")}};
            is = QJsonObject{{"block", is.value("block")}, {"fragment", is.value("fragment")}};
            tolerance = 1e-3;
        }
        if (name == QLatin1String("gradient") || name == QLatin1String("glow")) {
            // The file keeps the points as angle, scale and offset only.
            QJsonObject wasInfo = was.value("colorInfos").toObject();
            QJsonObject isInfo = is.value("colorInfos").toObject();
            int wasAngle = 0, wasScale = 0, isAngle = 0, isScale = 0;
            QPoint wasOffset, isOffset;
            // Different pairs of points can stand for the same gradient, so both are turned into
            // the three values that the file holds and these are compared. The points themselves
            // are then taken out, or the comparison of the whole JSON would still report them.
            CPsdSaveHelper::gradientGeometry(wasInfo.value("type").toInt(), wasInfo.value("beginPos").toString(),
                                             wasInfo.value("endPos").toString(), wasAngle, wasScale, wasOffset);
            CPsdSaveHelper::gradientGeometry(isInfo.value("type").toInt(), isInfo.value("beginPos").toString(),
                                             isInfo.value("endPos").toString(), isAngle, isScale, isOffset);
            QCOMPARE(isAngle, wasAngle);
            QCOMPARE(isScale, wasScale);
            QCOMPARE(isOffset, wasOffset);
            for (const char *point : {"beginPos", "endPos"}) {
                wasInfo.remove(point);
                isInfo.remove(point);
            }
            // The stops are kept as JSON text inside a string. Parsed into an array they are
            // compared by value, so spacing or the order of keys in that text makes no difference.
            for (QJsonObject *info : {&wasInfo, &isInfo})
                info->insert("stops", QJsonDocument::fromJson(info->value("stops").toString().toUtf8()).array());
            was.insert("colorInfos", wasInfo);
            is.insert("colorInfos", isInfo);
        }
        const QString difference = jsonDifference(was, is, tolerance, bothKeys);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Each kind of layer the application makes, on a white page with pictures and a hidden
    // layer below it: saved and opened again, the page looks as it did and lists the same
    // layers; the page background stays paper that adjustment layers leave alone.
    void psdLayerKindsReadBackAsShown_data()
    {
        QTest::addColumn<QString>("kind");
        // Each name must match a key of the adjustments map or one of the branches in the test,
        // letter for letter. Any other name ends in the last branch and would test a text object
        // under a wrong title.
        for (const char *kind : {"invert", "levels", "brightness and contrast", "curves", "exposure", "saturation",
                                 "hue and saturation", "colour balance", "black and white", "posterize", "threshold",
                                 "selective colour", "solid fill", "gradient fill", "drop shadow", "stroke", "mask",
                                 "clipping", "group at 48 % multiplied", "text", "stroked shapes"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void psdLayerKindsReadBackAsShown()
    {
        QFETCH(QString, kind);
        constexpr int Width = 160;
        constexpr int Height = 120;
        newCanvas(Width, Height, 144);
        window()->setDocInfo({{"docRatio", 144}});
        IVdPage *page = window()->GetCurrentPage();
        psdPicture("left", QRect(10, 10, 60, 90), QColor(200, 60, 30));
        // Half transparent and partly over "left", so the page offers opaque, mixed and bare
        // areas, and an adjustment applied in the wrong order or to the paper shows up in the
        // pixels.
        psdPicture("shade", QRect(50, 30, 70, 60), QColor(20, 120, 220, 128));
        psdPicture("hidden", QRect(90, 20, 40, 40), Qt::green)->setShowContent(false, false, false, false);
        CELBrightContrastParams brightness;
        brightness.bright = 40;
        brightness.contrast = 20;
        CELExposureParams exposure;
        exposure.exposure = 0.5;
        CELSaturationParams saturation;
        saturation.saturation = -60;
        CELColorBalanceParams balance;
        balance.cyanMidtones = 40;
        CELPosterizeParams posterize;
        CELThresholdParams threshold;
        CELPureColorParams solid;
        solid.color = QColor(255, 200, 0, 160);
        const CELGradiantColorParams gradient = sampleGradient();
        const CELLevelParams levels = sampleLevels();
        const QMap<QString, QString> adjustments{{"invert", CELReverseParams().toJson()},
                                                 {"levels", levels.toJson()},
                                                 {"brightness and contrast", brightness.toJson()},
                                                 {"curves", CELCurveParams().toJson()},
                                                 {"exposure", exposure.toJson()},
                                                 {"saturation", saturation.toJson()},
                                                 {"hue and saturation", CELHslAdjustParams().toJson()},
                                                 {"colour balance", balance.toJson()},
                                                 {"black and white", CELBlackWhiteParams().toJson()},
                                                 {"posterize", posterize.toJson()},
                                                 {"threshold", threshold.toJson()},
                                                 {"selective colour", CELSelectiveColorParams().toJson()},
                                                 {"solid fill", solid.toJson()},
                                                 {"gradient fill", gradient.toJson()}};
        if (adjustments.contains(kind)) {
            psdEffectLayer("adjustment", adjustments.value(kind));
        } else if (kind == QLatin1String("drop shadow") || kind == QLatin1String("stroke")) {
            CLSLayerStyleAllParams style;
            if (kind == QLatin1String("stroke")) {
                StrokeParams stroke;
                stroke.enable = true;
                style.strokes << stroke;
            } else {
                ShadowParams shadow;
                shadow.enable = true;
                shadow.angle = 120;
                style.dropShadows << shadow;
            }
            psdPicture("styled", QRect(60, 60, 40, 30), Qt::yellow)
                ->setOtherParams(QStringLiteral("layerStyleData"), style.paramsToJson());
        } else if (kind == QLatin1String("mask")) {
            QImage mask(40, 30, QImage::Format_Grayscale8);
            // The mask is a ramp from 0 at the left to 39 * 6 = 234 at the right, within the range
            // of a byte. A mask that came back reversed, shifted or reduced to black and white
            // would change the picture.
            for (int x = 0; x < mask.width(); ++x)
                for (int y = 0; y < mask.height(); ++y)
                    mask.setPixel(x, y, qRgb(x * 6, x * 6, x * 6));
            QVERIFY(psdPicture("masked", QRect(60, 60, 40, 30), Qt::magenta)
                        ->addMaskImage(mask, true, false, QRectF(60, 60, 40, 30), 0, false, false));
        } else if (kind == QLatin1String("clipping")) {
            page->setClipMask(psdPicture("clipped", QRect(30, 50, 80, 60), Qt::darkGreen), false);
        } else if (kind == QLatin1String("group at 48 % multiplied")) {
            CVDRootObject *folder = page->createGroup(nullptr, nullptr, QStringLiteral("folder"));
            psdPicture("member", QRect(20, 40, 60, 40), Qt::cyan, folder);
            psdPicture("over", QRect(60, 60, 60, 40), Qt::darkMagenta, folder)->setOpacity(70);
            // Opacity and blend mode belong to the group as a whole, and one member has an opacity
            // of its own. The two members overlap, so applying 48 percent to each of them
            // separately would give other pixels than applying it to the finished group.
            folder->setOpacity(48);
            folder->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        } else if (kind == QLatin1String("stroked shapes")) {
            // Their strokes reach past their frames.
            const QMap<QString, QRect> shapes{{"box", QRect(6, 8, 148, 70)}, {"bar", QRect(10, 92, 140, 14)}};
            // A QMap is walked in the order of its keys, so "bar" is created before "box",
            // whatever the order in the list above.
            for (auto it = shapes.cbegin(); it != shapes.cend(); ++it) {
                CVDRootObject *shape = GetFramework()->createObject(ObjectType::Shape, 0, true, page);
                QVERIFY(shape && page->insertObject(nullptr, nullptr, shape, false, false, false));
                shape->setOtherParams(QStringLiteral("object_name"), it.key());
                shape->setPos(it.value().topLeft(), false);
                shape->setSize(it.value().size(), false, true);
            }
        } else {
            QVERIFY(psdText("hey", psdTextRecord(LineEndAlignment)));
        }
        const QRectF area(0, 0, Width, Height);
        // Drawn and listed before the file is opened, because afterwards the window's current page
        // is another one.
        const QImage shown = page->renderAreaToImage(area, Qt::transparent).convertToFormat(QImage::Format_ARGB32);
        const QString layers = treeOf(page->getObjects());
        const QString path = tmp(QStringLiteral("kind.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));

        window()->messageAnswer = CVDMsgBox::ResultNo;
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
        IVdPage *opened = window()->GetCurrentPage();
        QVERIFY(opened && opened != page);
        QCOMPARE(treeOf(opened->getObjects()), layers);
        const QImage again = opened->renderAreaToImage(area, Qt::transparent).convertToFormat(QImage::Format_ARGB32);
        // The sizes must agree before the loop below, which reads both pictures at the same
        // coordinates.
        QCOMPARE(again.size(), shown.size());
        // A text's edges are drawn again: a few of their pixels may differ.
        constexpr int Tolerance = 3;
        // One pixel in two hundred: 160 * 120 / 200 is 96. The allowance holds for all kinds, not
        // just for text, so a change within a small area can pass.
        constexpr int EdgePixels = Width * Height / 200;
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                const QRgb q = again.pixel(x, y);
                if (qAbs(qRed(p) - qRed(q)) > Tolerance || qAbs(qGreen(p) - qGreen(q)) > Tolerance
                    || qAbs(qBlue(p) - qBlue(q)) > Tolerance || qAbs(qAlpha(p) - qAlpha(q)) > Tolerance) {
                    // Just the first difference is logged, with its place and both colours; the
                    // total goes into the failure message.
                    if (!differing)
                        qInfo("first difference at %d,%d: %08x shown, %08x read back", x, y, p, q);
                    ++differing;
                }
            }
        QVERIFY2(differing <= EdgePixels, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }

    // Files written elsewhere with gradient fills, levels, brightness and contrast, masked
    // pass-through groups and fill opacity: the page shows what their own flattened
    // picture shows, when opened and again after a save as PSD and reopening.
    void psdAdjustmentsDrawAsTheirComposite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("gradient fill of each style, RGB") << QStringLiteral("adjusted-gradients-rgb");
        QTest::newRow("gradient fill of each style, greyscale") << QStringLiteral("adjusted-gradients-grey");
        QTest::newRow("levels in a greyscale file") << QStringLiteral("adjusted-levels-grey");
        QTest::newRow("brightness and contrast, old formula") << QStringLiteral("adjusted-brightness-legacy");
        QTest::newRow("brightness and contrast, newer formula") << QStringLiteral("adjusted-brightness-current");
        QTest::newRow("adjustments in and beside a masked pass-through group") << QStringLiteral("adjusted-pass-through");
        QTest::newRow("fill opacity of pixel, text and gradient fill layers") << QStringLiteral("adjusted-fill-opacity");
    }

    void psdAdjustmentsDrawAsTheirComposite()
    {
        QFETCH(QString, name);
        // The folder comes from the environment. If the variable is unset the path starts at
        // "/psd", no picture is found there, and the check below fails with the reader's own
        // message.
        const QString source = qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/psd/%1.psd").arg(name);
        QString error;
        const QImage composite = CPsdPageBuilder::flattenedPicture(source, &error);
        QVERIFY2(!composite.isNull(), qPrintable(error));
        const QRectF area(QPointF(0, 0), composite.size());
        constexpr int Tolerance = 3;
        // Opens a file as the user would and draws it over the area of the reference picture. If
        // no page results, it hands back a null image, so the comparison reports the failure and
        // nothing is drawn through a null pointer.
        auto shownAfterOpening = [&](const QString &path) {
            window()->messageAnswer = CVDMsgBox::ResultNo;
            window()->d->m_pageIndex = 0;
            window()->openDocument(path, false, true, true, 0, QString());
            IVdPage *page = window()->GetCurrentPage();
            return page ? page->renderAreaToImage(area, Qt::transparent) : QImage();
        };
        const QImage opened = shownAfterOpening(source);
        QString difference = PictureCompare::worstDifference(opened, composite, Tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("opened: ") + difference));

        const QString saved = tmp(name + QStringLiteral(".psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(saved));
        // Compared with the original file's flattened picture once more and not with the first
        // drawing, so small deviations of the two passes cannot add up unnoticed.
        difference = PictureCompare::worstDifference(shownAfterOpening(saved), composite, Tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("saved and reopened: ") + difference));
    }

    // An adjustment layer read from a file opens its kind's editor from its layer row, as one
    // made here does, and a picture's row puts it away; an edit there is drawn, is one step
    // of History, and reaches the file. A kind without an editor here is announced as itself.
    void psdAdjustmentRowOpensItsEditor_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("levels") << int(CEffectLayerParams::EL_Level);
        QTest::newRow("curves") << int(CEffectLayerParams::EL_Curve);
        QTest::newRow("brightness and contrast") << int(CEffectLayerParams::EL_BrightContrast);
        QTest::newRow("hue and saturation") << int(CEffectLayerParams::EL_HslAdjust);
        QTest::newRow("exposure, no editor here") << int(CEffectLayerParams::EL_Exposure);
    }

    void psdAdjustmentRowOpensItsEditor()
    {
        QFETCH(int, kind);
        const QRect pageRect(0, 0, 120, 80);
        newCanvas(pageRect.width(), pageRect.height());
        // The picture covers the whole page since adjustments leave the paper alone, and its
        // colour is neither grey nor extreme, so that levels, curves, brightness and a shifted hue
        // each change it visibly.
        psdPicture("below", pageRect, QColor(90, 120, 150));
        const std::unique_ptr<CEffectLayerParams> made = CEffectLayerParams::create(kind);
        QVERIFY(made);
        psdEffectLayer("adjusted", made->toJson());
        const QString path = tmp(QStringLiteral("adjusted.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        // Returns whatever document is current after opening. A failed opening could leave the
        // earlier one in place, which is why the second use also checks that the result is a
        // different document.
        const auto open = [this](const QString &file) {
            window()->messageAnswer = CVDMsgBox::ResultNo;
            window()->d->m_pageIndex = 0;
            window()->openDocument(file, false, true, true, 0, QString());
            return current();
        };
        IDocument *opened = open(path);
        QVERIFY(opened);
        IVdPage *page = opened->getPage(0);
        CVDRootObject *read = named(page->getAllObjects(), QStringLiteral("adjusted"));
        CVDRootObject *below = named(page->getAllObjects(), QStringLiteral("below"));
        QVERIFY(read && below);
        // The layer must come back as an adjustment and not as a picture of its effect; otherwise
        // it would have no settings to edit.
        QCOMPARE(read->GetType(), int(ObjectType::EffectLayer));

        window()->updateObjectList(true, true);
        // The spy has to exist before the first row is chosen, since it records only signals sent
        // after it was made. The argument of the last one is the kind whose editor is to be shown.
        QSignalSpy shown(window(), SIGNAL(notifyClickAdjustLayer(int)));
        const auto chooseRow = [this](CVDRootObject *obj) {
            window()->adjustObjectByObjId(CLayerController::objectId(obj), QStringLiteral("select"), QString());
        };
        chooseRow(read);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last().first().toInt(), kind);
        // A picture's row announces 0, the value that puts the editor away.
        chooseRow(below);
        QCOMPARE(shown.last().first().toInt(), 0);
        // Selecting the adjustment again is needed for more than the signal: setEffectLayerParam
        // names no object, so the edits below go to the layer chosen here.
        chooseRow(read);
        QCOMPARE(shown.last().first().toInt(), kind);
        // Kinds for which editedSetting has no case end here; for exposure the test thus covers
        // the announcement and not the editing.
        if (editedSetting(kind, made->toJson()) == made->toJson())
            return;

        const QString key = QStringLiteral("effectlayer_params");
        const QString before = read->getOtherParams(key).toString();
        const QString after = editedSetting(kind, before);
        // One pixel in the middle is enough, because a single colour lies under the whole
        // adjustment.
        const QPointF middle = QRectF(pageRect).center();
        const QRectF spot(middle, QSizeF(1, 1));
        const QRgb drawnBefore = page->renderAreaToImage(spot, Qt::transparent).pixel(0, 0);
        CUndoRedo *undo = CUndoRedo::GetInstance();
        // Emptied so that the count below covers this edit alone. Preview and confirm carry the
        // same settings and together must leave a single step, or the user would have to undo
        // twice.
        undo->clear();
        window()->setEffectLayerParam(after, QStringLiteral("preview"));
        window()->setEffectLayerParam(after, QStringLiteral("confirm"));
        QCOMPARE(undo->count(), 1);
        const QRgb drawnAfter = page->renderAreaToImage(spot, Qt::transparent).pixel(0, 0);
        QVERIFY2(drawnAfter != drawnBefore, qPrintable(QString::number(drawnAfter, 16)));
        undo->undo();
        QCOMPARE(settingOf(kind, read->getOtherParams(key).toString()), settingOf(kind, before));
        // Undo must restore the drawing as well as the stored setting; a layer that kept its old
        // cached look would fail here although its JSON is right.
        QCOMPARE(page->renderAreaToImage(spot, Qt::transparent).pixel(0, 0), drawnBefore);
        undo->redo();
        QCOMPARE(settingOf(kind, read->getOtherParams(key).toString()), settingOf(kind, after));

        // Saved after the redo, so the file must hold the edited setting and not the one undone
        // before.
        const QString saved = tmp(QStringLiteral("adjusted-edited.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(saved));
        IDocument *reopened = open(saved);
        QVERIFY(reopened && reopened != opened);
        CVDRootObject *copy = named(reopened->getPage(0)->getAllObjects(), QStringLiteral("adjusted"));
        QVERIFY(copy);
        QCOMPARE(settingOf(kind, copy->getOtherParams(key).toString()), settingOf(kind, after));
    }

    // The picture browser shows a PSD by the flattened picture it stores, within the size asked.
    void psdBrowsesAsItsFlattenedPicture()
    {
        newCanvas(400, 200);
        psdPicture("left", QRect(0, 0, 200, 200), Qt::red);
        psdPicture("right", QRect(200, 0, 200, 200), Qt::blue);
        // The blank, "#" and "&" in the name are there on purpose: unescaped in the address, "#"
        // would start a fragment and "&" a new parameter, and the path would be cut short.
        const QString path = tmp(QStringLiteral("browsed #1 & more.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        const QString url = QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString()));
        const QImage shown = window()->requestImage(
            QStringLiteral("layeredpicture?url=%1&width=100&height=100").arg(url), nullptr, QSize());
        // 400 by 200 fitted into 100 by 100 keeps its proportions: the width sets the scale of a
        // quarter, giving 100 by 50. The seam of the two colours falls at x = 50, and both samples
        // stay 40 pixels away from it.
        QCOMPARE(shown.size(), QSize(100, 50));
        QCOMPARE(QColor(shown.pixel(10, 25)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(90, 25)), QColor(Qt::blue));
        // A file that does not exist must give a null image, so that the browser can tell it from
        // a picture.
        QVERIFY(window()->requestImage(QStringLiteral("layeredpicture?url=%1&width=100&height=100")
                                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(tmp("none.psd")))),
                                       nullptr, QSize())
                    .isNull());
    }

    // Other programs apply an adjustment layer to every layer below it, the page background
    // included, which the canvas leaves alone: written as PSD, the page's layers sit in a
    // normal group of their own above the background. Read back, that group is no layer.
    void psdAdjustmentsReachOnlyThePageLayers()
    {
        newCanvas(64, 48, 72);
        IVdPage *page = window()->GetCurrentPage();
        psdPicture("picture", QRect(8, 8, 20, 20), Qt::red);
        psdEffectLayer("invert", CELReverseParams().toJson());
        // Noted before the save, without any trace of the enclosing group. The list from the
        // reopened page must equal it, which shows that the group was taken apart again on
        // reading.
        const QString layers = treeOf(page->getObjects());
        const QString path = tmp(QStringLiteral("paper.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));

        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        const QVector<PSDLayerRecord *> records = parser.getLayerInfo()->layers;
        QCOMPARE(records.size(), 5);
        // Bottom first: the background, the group's closing record, its two layers, its opening.
        QVERIFY(!records.at(0)->pageBackground.isEmpty());
        QCOMPARE(records.at(1)->sectionKind, int(psd_section_divider));
        QCOMPARE(records.at(2)->name, QStringLiteral("picture"));
        QCOMPARE(records.at(3)->name, QStringLiteral("invert"));
        QCOMPARE(records.at(4)->sectionKind, int(psd_section_open));
        QCOMPARE(records.at(4)->blendKey, QStringLiteral("norm"));
        // This mark tells the enclosing group from one the user made. It is a normal group and not
        // a pass-through one, so an adjustment inside acts on the group's own layers and stops
        // there.
        QVERIFY(records.at(4)->pageLayers);
        QVERIFY(parser.getGroupInfo().isEmpty());

        window()->messageAnswer = CVDMsgBox::ResultNo;
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
        IVdPage *opened = window()->GetCurrentPage();
        QVERIFY(opened && opened != page);
        QCOMPARE(treeOf(opened->getObjects()), layers);
    }

    // Shape layers of another editor (fill layers bounded by vector masks, pictures cut by
    // them): opened, the canvas shows the file's own flattened picture; saved as PSD and
    // opened again, it still does, the new file's flattened picture with it, and every
    // outline is kept as a vector mask.
    void psdShapesDrawAsTheirComposite_data()
    {
        // The second column is the number of layers that must still carry a vector mask after
        // saving, not the number of figures drawn: two rectangles combined in one layer count
        // once.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("outlines");
        QTest::newRow("two rectangles combined") << "shape-combine" << 1;
        QTest::newRow("the front rectangle subtracted") << "shape-subtract" << 1;
        QTest::newRow("the rectangles intersected") << "shape-intersect" << 1;
        QTest::newRow("the overlap excluded") << "shape-exclude" << 1;
        QTest::newRow("a shape with an empty layer rectangle") << "shape-empty-bounds" << 1;
        QTest::newRow("half-transparent circles") << "shape-circles" << 3;
        QTest::newRow("a vector mask at half density") << "shape-half-density" << 1;
        QTest::newRow("a picture with an inverted outline") << "shape-inverted-picture" << 1;
        // Both written again as read.
        QTest::newRow("a picture with a raster mask and an outline") << "shape-raster-and-outline" << 1;
    }

    void psdShapesDrawAsTheirComposite()
    {
        QFETCH(QString, name);
        QFETCH(int, outlines);
        const QString fixture = QFINDTESTDATA(QStringLiteral("../data/psd/") + name + QStringLiteral(".psd"));
        QVERIFY(!fixture.isEmpty());
        const QString path = tmp(name + QStringLiteral(".psd"));
        // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
        // Working on a copy keeps the fixture itself untouched.
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture, path));
        const QImage composite = CPsdPageBuilder::flattenedPicture(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!composite.isNull());
        const QRectF area(QPointF(0, 0), composite.size());
        const auto openedCanvas = [&](const QString &file) {
            window()->messageAnswer = CVDMsgBox::ResultNo;
            window()->d->m_pageIndex = 0;
            window()->openDocument(file, false, true, true, 0, QString());
            IVdPage *page = window()->GetCurrentPage();
            return page ? page->renderAreaToImage(area, Qt::white) : QImage();
        };
        // Edges are left out of the comparison because two renderers smooth an outline
        // differently; the areas inside and outside it must agree.
        const QString opened = differsAwayFromEdges(openedCanvas(path), composite);
        QVERIFY2(opened.isEmpty(), qPrintable(QStringLiteral("opened: ") + opened));

        const QString again = tmp(name + QStringLiteral("-again.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(again));
        // Three things are held against the same reference: the first opening, the flattened
        // picture in the new file, and the reopening of that file. The prefix in each message
        // tells which of them went wrong.
        const QString written = differsAwayFromEdges(CPsdPageBuilder::flattenedPicture(again), composite);
        QVERIFY2(written.isEmpty(), qPrintable(QStringLiteral("written flattened picture: ") + written));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(again) && parser.startReadData(true) && parser.waitForRead());
        // Counting the records with a vector mask catches a save that turns shapes into pixels,
        // which would look right in all the pictures compared here.
        int kept = 0;
        for (const PSDLayerRecord *record : parser.getLayerInfo()->layers)
            kept += record->vectorMask ? 1 : 0;
        QCOMPARE(kept, outlines);
        const QString reopened = differsAwayFromEdges(openedCanvas(again), composite);
        QVERIFY2(reopened.isEmpty(), qPrintable(QStringLiteral("reopened: ") + reopened));
    }

    // Another program reads every layer of the round-trip file with its opacity, and its composite.
    void psdRoundTripFileReadsElsewhere()
    {
        const QString path = tmp(QStringLiteral("round.psd"));
        QVERIFY(saveRoundTripPage(path));
        if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
            QSKIP("ImageMagick is not installed");
        QProcess identify;
        identify.start(QStringLiteral("identify"),
                       {QStringLiteral("-format"), QStringLiteral("%[label]|%[psd:layer.opacity]|%q\n"), path});
        QVERIFY(identify.waitForFinished(60000));
        // The opacity is told on the reader's own scale, 2^depth - 1 for opaque.
        QMap<QString, int> opacities;
        // The output ends with a line break, so the last row is empty and has one field; the size
        // check drops it. The unnamed flattened picture is dropped by its empty label. At depth 16
        // an opacity of 52428 gives 52428 * 255 / 65535 = 204.
        for (const QString &row : QString::fromUtf8(identify.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList fields = row.split(QLatin1Char('|'));
            if (fields.size() == 3 && !fields[0].isEmpty())
                opacities.insert(fields[0], qRound(fields[1].toDouble() * 255 / ((1 << fields[2].toInt()) - 1)));
        }
        // Only "member" is translucent: 80 percent is 204 of 255.
        const QMap<QString, int> expected{{"photo", 255}, {"member", 204}, {"shadowed", 255},
                                          {"outlined", 255}, {"hey", 255}, {"down", 255}};
        // A layer missing from the output gives -1, which equals none of the expected values, so a
        // lost layer fails like one with a wrong opacity.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(opacities.value(it.key(), -1) == it.value(), qPrintable(it.key()));

        const QImage render = window()->GetCurrentPage()->renderAreaToImage(QRectF(0, 0, 400, 300), Qt::transparent)
                                  .convertToFormat(QImage::Format_ARGB32);
        const QString flattened = tmp(QStringLiteral("round-composite.png"));
        QCOMPARE(QProcess::execute(QStringLiteral("convert"), {path + QStringLiteral("[0]"), flattened}), 0);
        QVERIFY(psdWithin(QImage(flattened).convertToFormat(QImage::Format_ARGB32), render, 1));
    }
};

} // namespace SaveExportTest

using SaveExportTest::TestPsdSave;
// The using declaration lets the macro name the class without its namespace. The moc output is
// included after it because a class with Q_OBJECT defined in a .cpp file has no header from which
// moc could build a unit of its own.
QTEST_MAIN(TestPsdSave)
#include "tst_psdsave.moc"
