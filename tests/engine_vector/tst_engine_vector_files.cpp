/*
 * Checks that vector objects survive saving, loading, copying and pasting, that an SVG file
 * becomes an object whose elements can be picked and restyled, and that damaged input costs only
 * the object it sits in. The round-trip tests draw a set of objects through the fixture and
 * compare the results index by index, so the order of the objects counts too. The damage tests
 * work one level lower: they save an object's body, alter it, wrap it in an envelope and read it
 * back. Files go to one temporary folder, where a later write under the same name replaces the
 * earlier one.
 */
#include "EngineCodes.h"
#include "VectorTestSupport.h"

#include "CPenSettings.h"
#include "QImageEx.h"

#include "CMathObject.h"
#include "CSvgMemberObject.h"
#include "CSvgObject.h"
#include "CObjectLoader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// QTest::ignoreMessage compares the whole text, so this must match the engine's warning to the
// letter once the kind is filled in.
const char kDropped[] = "engine: dropped an object of kind %1 that did not load";

// The body is streamed as a QByteArray, which puts its length in front. A reader can therefore
// step over a body that makes no sense and still find the next envelope.
QByteArray envelope(int createType, int createArg, const QByteArray &body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CObjectLoader::kEnvelopeMagic << qint32(createType) << qint32(createArg) << body;
    return bytes;
}

QByteArray bodyOf(CVDRootObject *obj)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    obj->save(out);
    return body;
}

// Every object the envelopes hold, as a paste or a group load reads them.
QList<CVDRootObject *> readAll(const QByteArray &bytes)
{
    QList<CVDRootObject *> objs;
    QDataStream in(bytes);
    while (!in.atEnd()) {
        // A null object alone does not end the loop: with framed set, it is an object that was
        // dropped, and reading goes on. Only a missing frame stops it, since the start of the next
        // envelope is then unknown.
        bool framed = false;
        CVDRootObject *obj = CObjectLoader::readEnvelope(in, nullptr, &framed);
        if (!framed)
            break;
        if (obj)
            objs.append(obj);
    }
    return objs;
}

// The tests rely on these places: the box covers 5 to 45 both ways, the circle is centred on (72,
// 25) and the line runs along y = 48. That makes three elements, the last one inside a group.
const char kSvg[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">\n"
    "  <rect id=\"box\" x=\"5\" y=\"5\" width=\"40\" height=\"40\" fill=\"#0000ff\"/>\n"
    "  <circle cx=\"72\" cy=\"25\" r=\"20\" style='fill:#ff0000'/>\n"
    "  <g><path d=\"M 0 48 L 100 48\" stroke=\"#000000\" stroke-width=\"2\"/></g>\n"
    "</svg>\n";

// The object must also be a QObject, which the cast finds at run time. As metaObject() is virtual,
// the name is that of the actual class and not of the base pointer.
QString className(CVDRootObject *obj) { return QString::fromLatin1(dynamic_cast<QObject *>(obj)->metaObject()->className()); }

} // namespace

class TestEngineVectorFiles : public QObject
{
    Q_OBJECT

    VectorFixture fx;
    QTemporaryDir m_dir;

    // Returns an empty path when the file cannot be opened or is written only in part. Empty
    // content counts as success, because 0 bytes written equals a size of 0.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Returns null, and adds nothing to the page, when the file gives no object, so callers check
    // the result first.
    CVDRootObject *openSvg(QPointF at)
    {
        CVDRootObject *svg = fx.framework->createObjectFromFile(11500, writeFile(QStringLiteral("a.svg"), kSvg), -1, true,
                                                                fx.page);
        if (svg)
            fx.page->addObject(svg, at, false, false);
        return svg;
    }

private slots:
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    void saveAndLoadGiveTheSameObjects()
    {
        const QList<CVDRootObject *> objs = fx.drawEveryKind(writeFile(QStringLiteral("a.svg"), kSvg));
        QCOMPARE(objs.size(), 12);
        // Rendered before saving, so that a change made to the page by the save itself would also
        // show up in the comparison below.
        const QImage before = fx.page->renderPageImage(false, true);
        const QString path = m_dir.filePath(QStringLiteral("kinds.pvd"));
        QCOMPARE(fx.document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = fx.framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        const QList<CVDRootObject *> again = loaded->getCurrentPage()->getObjects();
        QCOMPARE(again.size(), objs.size());
        for (int i = 0; i < objs.size(); ++i) {
            QCOMPARE(again.at(i)->GetType(), objs.at(i)->GetType());
            QCOMPARE(again.at(i)->GetSubType(), objs.at(i)->GetSubType());
            QCOMPARE(className(again.at(i)), className(objs.at(i)));
            QCOMPARE(again.at(i)->getAllAttributes(), objs.at(i)->getAllAttributes());
        }
        QCOMPARE(loaded->getCurrentPage()->renderPageImage(false, true), before);

        // The engine's command line, with its own factory, draws the same page.
        const QString runtime = qEnvironmentVariable("INKVANE_RUNTIME_DIR");
        // The comparisons above have already run by now; without the folder only the command-line
        // part is left out, though the test is then reported as skipped.
        if (runtime.isEmpty())
            QSKIP("no runtime folder");
        const QString png = m_dir.filePath(QStringLiteral("kinds.png"));
        QProcess cli;
        cli.start(runtime + QStringLiteral("/inkvane-engine"), {QStringLiteral("render"), path, png});
        // Also fails when the program could not be started, so the exit code below belongs to a
        // real run.
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        // QImage treats pictures of different formats as unequal, so both sides are brought to one
        // format before the pixels are compared.
        QCOMPARE(QImage(png).convertToFormat(QImage::Format_ARGB32),
                 loaded->getCurrentPage()->renderPageImage(true, true).convertToFormat(QImage::Format_ARGB32));
    }

    void copyAndPasteGiveTheSameObjects()
    {
        const QList<CVDRootObject *> objs = fx.drawEveryKind(writeFile(QStringLiteral("a.svg"), kSvg));
        QVERIFY(!objs.isEmpty());
        fx.framework->copy(objs);
        IDocument *other = fx.framework->createDocument(1, QString(), true);
        QList<CVDRootObject *> pasted;
        // The target is a page of a second document, so the pasted objects cannot lean on the page
        // they were copied from. Positions are not compared, only kind, class and picture.
        QVERIFY(fx.framework->pasteObjects(other->getCurrentPage(), QPoint(150, 100), pasted));
        QCOMPARE(pasted.size(), objs.size());
        for (int i = 0; i < objs.size(); ++i) {
            QCOMPARE(pasted.at(i)->GetType(), objs.at(i)->GetType());
            QCOMPARE(pasted.at(i)->GetSubType(), objs.at(i)->GetSubType());
            QCOMPARE(className(pasted.at(i)), className(objs.at(i)));
            QCOMPARE(QImage(pasted.at(i)->getImage()), QImage(objs.at(i)->getImage()));
        }
    }

    void svgFileShowsAndItsElementsArePickedAndRestyled()
    {
        CVDRootObject *svg = openSvg(QPointF(10, 10));
        QVERIFY(svg);
        QCOMPARE(svg->GetType(), int(ObjectType::SvgObject));
        QCOMPARE(svg->getCreateArg(), -1);
        QCOMPARE(svg->getSize(), QSizeF(100, 50));
        const QList<CVDRootObject *> members = svg->getChildObjects(1);
        QCOMPARE(members.size(), 3);
        QCOMPARE(dynamic_cast<CSvgMemberObject *>(members.first())->elementId(), QStringLiteral("box"));
        QImage page = fx.page->renderPageImage(false, true);
        // With the object at (10, 10), page point (30, 30) is (20, 20) in the SVG, inside the box,
        // and (82, 35) is (72, 25), the circle's centre.
        QCOMPARE(page.pixelColor(30, 30), QColor(Qt::blue));
        QCOMPARE(page.pixelColor(82, 35), QColor(Qt::red));
        // Every member draws its own element.
        QCOMPARE(QImage(members.at(1)->getImage()).pixelColor(20, 20), QColor(Qt::red));

        fx.framework->setCurrentTool(ToolCode::Select, false);
        // The whole SVG is selected first; the clicks that follow then reach the element under the
        // pointer.
        fx.page->setSelection({svg});
        fx.click({82, 35});
        QCOMPARE(fx.page->getSelectedObjects(), QList<CVDRootObject *>{members.at(1)});
        fx.click({30, 30});
        QCOMPARE(fx.page->getSelectedObjects(), QList<CVDRootObject *>{members.at(0)});
        QCOMPARE(svg->getPos(), QPointF(10, 10)); // a click on an element moves nothing

        // Empties the history so that the restyling is the only step in it; after a single undo,
        // canUndo() must then be false.
        fx.document->clearUndo();
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The attribute takes its value from a stream, here a map with one entry. Qt reads eight
        // hex digits as alpha, red, green, blue, so this is opaque green.
        out << QVariantMap{{QStringLiteral("fill_color"), QStringLiteral("#ff00ff00")}};
        QDataStream in(bytes);
        QVERIFY(members.at(1)->SetAttribute(10003, in, true));
        page = fx.page->renderPageImage(false, true);
        QCOMPARE(page.pixelColor(82, 35), QColor(Qt::green));
        QCOMPARE(page.pixelColor(30, 30), QColor(Qt::blue));
        fx.framework->undo();
        QVERIFY(!fx.framework->canUndo());
        QCOMPARE(fx.page->renderPageImage(false, true).pixelColor(82, 35), QColor(Qt::red));
        fx.framework->redo();
        QCOMPARE(fx.page->renderPageImage(false, true).pixelColor(82, 35), QColor(Qt::green));
    }

    void badSvgFilesCreateNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not xml") << QByteArray("<svg><rect></svg");
        QTest::newRow("empty") << QByteArray();
        QByteArray big(kSvg);
        // Spaces before the closing tag keep the XML well formed, so size is the only reason to
        // refuse it: kMaxBytes of padding plus the text itself is over the limit.
        big.insert(big.indexOf("</svg>"), QByteArray(int(CSvgObject::kMaxBytes), ' '));
        QTest::newRow("over 16 MiB") << big;
    }

    void badSvgFilesCreateNothing()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(QStringLiteral("bad.svg"), bytes);
        // Without this check a failed write would pass as a refused file, because an empty path
        // creates nothing either.
        QVERIFY(!path.isEmpty());
        QVERIFY(!fx.framework->createObjectFromFile(11500, path, -1, true, fx.page));
    }

    void damagedFormsDropOnlyThatObject_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("count past its bytes") << 0;
        QTest::newRow("not a number") << 1;
        QTest::newRow("out of range") << 2;
        QTest::newRow("cut short") << 3;
        QTest::newRow("unknown kind") << 4;
        QTest::newRow("missing svg bytes") << 5;
    }

    void damagedFormsDropOnlyThatObject()
    {
        QFETCH(int, damage);
        CVDRootObject *line = fx.draw(201, {{10, 10}, {60, 40}});
        CVDRootObject *sign = fx.draw(301, {{70, 10}, {120, 40}});
        // 4 bytes of count, two points of two 8-byte doubles and three 4-byte integers make 48
        // bytes, counted back from the end so that the fields before them do not matter.
        QByteArray body = bodyOf(line);
        // The line's tail: point count, two points, kind and heads.
        const int tail = 4 + 2 * 16 + 3 * 4;
        char *at = body.data() + body.size() - tail;
        switch (damage) {
        // The stream is big-endian. A count of 100000 would need 1,600,000 bytes of points, while
        // 44 bytes are left.
        case 0: qToBigEndian<qint32>(100000, at); break;
        // The first point's x follows the count at offset 4, and its y is at offset 12.
        case 1: qToBigEndian<double>(qQNaN(), at + 4); break;
        case 2: qToBigEndian<double>(5e8, at + 12); break;
        // Removes 42 of the 48 bytes, which leaves the count and 2 bytes of the first x.
        case 3: body.chop(tail - 6); break;
        default: break;
        }
        if (damage == 5) {
            // This object never had a file loaded, so its saved form has no SVG content.
            CSvgObject empty(-1);
            body = bodyOf(&empty);
        }
        QByteArray signBody = bodyOf(sign);
        if (damage == 4) {
            // The sign's kind is its last field.
            qToBigEndian<qint32>(777, signBody.data() + signBody.size() - 4);
        }
        // The damaged line or SVG comes first, so the sign is only found if reading resumes behind
        // it. For damage 4 it is the sign, in second place, that is dropped.
        const QByteArray bytes = envelope(damage == 5 ? 11500 : line->getCreateType(), line->getCreateArg(), body)
            + envelope(sign->getCreateType(), sign->getCreateArg(), signBody);
        const int droppedKind = damage == 4 ? 10310 : damage == 5 ? 11500 : 1100;
        // Has to be set before reading. The test also fails if the warning never comes, so this
        // checks that the drop is reported with the right kind.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QString::fromLatin1(kDropped).arg(droppedKind)));
        const QList<CVDRootObject *> pasted = readAll(bytes);
        QCOMPARE(pasted.size(), 1);
        QCOMPARE(pasted.first()->GetType(), damage == 4 ? 1100 : 10310);
        qDeleteAll(pasted);
    }

    void shapeRecordThatIsNotJsonIsDamage()
    {
        fx.shapeTool.params.insert(QStringLiteral("shape_type"), 3);
        CVDRootObject *shape = fx.draw(307, {{10, 10}, {60, 40}});
        QByteArray body = bodyOf(shape);
        const int at = body.lastIndexOf('{');
        QVERIFY(at > 0);
        // Replacing one byte leaves the lengths in the body as they were, so only the text stops
        // being JSON.
        body[at] = 'x';
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QString::fromLatin1(kDropped).arg(13002)));
        QVERIFY(readAll(envelope(13002, 0, body)).isEmpty());
    }
};

QTEST_MAIN(TestEngineVectorFiles)
#include "tst_engine_vector_files.moc"
