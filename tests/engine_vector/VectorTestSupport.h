#pragma once

#include "CBaseObject.h"
#include "CImageKindsCallback.h"
#include "CMathObject.h"
#include "CPageInteraction.h"
#include "CPenSettings.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IShapeToolController.h"
#include "IVdPage.h"

#include <QDataStream>

// The engine's own factory with the application's tool table.
class VectorCallback : public CImageKindsCallback
{
public:
    int getObjectTypeByTool(int tool) override
    {
        switch (tool) {
        case 104: return 2230;
        case 106: return 1040;
        case 201: return 1100;
        case 202: return 1150;
        case 203: return 1151;
        case 301: return 10310;
        case 306: return 13001;
        case 307: return 13002;
        case 312: return 13003;
        default: return 0;
        }
    }
};

class FakeShapeTool : public IShapeToolController
{
public:
    QVariantMap getShapeToolParams() override { return params; }
    bool isStandardShapeEnabled() override { return standard; }
    void setShapeObjectToolMode(int, CVDRootObject *) override {}
    void setShapeEnableFillColor(bool) override {}
    void syncFromSelectedShape() override {}

    QVariantMap params{{QStringLiteral("shape_type"), 0},
                       {QStringLiteral("stroke_color"), QStringLiteral("#ff0000ff")},
                       {QStringLiteral("stroke_width"), 4},
                       {QStringLiteral("stroke_style"), 0},
                       {QStringLiteral("sides"), 5},
                       {QStringLiteral("fillParams"), QVariantMap{{QStringLiteral("fill_color"), QStringLiteral("#ff00ff00")},
                                                                 {QStringLiteral("mFillIndex"), 1},
                                                                 {QStringLiteral("subFillIndex"), 0}}}};
    bool standard = false;
};

class StrokeNotify : public IFrameworkNotify
{
public:
    void onStrokeRecognize(IVdPage *, CVDRootObject *obj, int flag, const QVector<QPointF> &stroke) override
    {
        recognised.append(obj);
        flags.append(flag);
        strokes.append(stroke);
    }
    void onBezierCursorChanged(int cursor) override { cursors.append(cursor); }
    QList<int> cursors; // the Bezier pen's cursor reports
    QList<CVDRootObject *> recognised;
    QList<int> flags;
    QList<QVector<QPointF>> strokes;
};

// A framework with one blank 300 x 200 document and the page's interaction.
struct VectorFixture
{
    IFramework *framework = nullptr;
    IDocument *document = nullptr;
    IVdPage *page = nullptr;
    CPageInteraction *ui = nullptr;
    VectorCallback callback;
    FakeShapeTool shapeTool;
    StrokeNotify notify;

    void setUp()
    {
        shapeTool = FakeShapeTool();
        notify = StrokeNotify();
        framework = CreateFramework(0);
        framework->setCallback(&callback);
        framework->registerNotify(&notify);
        framework->registerShapeToolController(&shapeTool);
        framework->setScreenSize(300, 200);
        document = framework->createDocument(1, QString(), true);
        page = document->getCurrentPage();
        ui = CPageInteraction::forPage(page);
    }
    void tearDown() { ReleaseFramework(); }

    void click(QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ui->press(at, mods);
        ui->release(at, mods);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ui->press(from, mods);
        ui->move((from + to) / 2, mods);
        ui->release(to, mods);
    }

    // Drags under a tool; answers the object it added, or null.
    CVDRootObject *draw(int tool, const QVector<QPointF> &path, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        framework->setCurrentTool(tool, false);
        const int before = page->getObjects().size();
        ui->press(path.first(), mods);
        for (int i = 1; i + 1 < path.size(); ++i)
            ui->move(path.at(i), mods);
        ui->release(path.last(), mods);
        const QList<CVDRootObject *> objs = page->getObjects();
        return objs.size() > before ? objs.last() : nullptr;
    }

    // One object of every drawn kind, each restyled away from its defaults, the .svg at
    // svgPath among them; empty when one of them was not made.
    QList<CVDRootObject *> drawEveryKind(const QString &svgPath)
    {
        framework->getPenSettings()->setPenWidth(5, 104);
        framework->getPenSettings()->setPenColor(Qt::magenta, 104);
        setDefault(1100, 105, QVariantList{1, 3});
        setDefault(10310, 5009, 1);
        setDefault(10310, 5010, QColor(0, 0, 255, 120));
        setDefault(2230, 101, 2);
        QList<CVDRootObject *> objs;
        objs << draw(201, {{10, 10}, {60, 40}});
        objs << draw(202, {{70, 10}, {120, 15}});
        objs << draw(203, {{130, 40}, {180, 10}});
        objs << draw(301, {{190, 10}, {240, 50}});
        setDefault(10310, 5002, 15);
        objs << draw(301, {{250, 10}, {290, 50}});
        shapeTool.params.insert(QStringLiteral("shape_type"), 13);
        objs << draw(307, {{10, 60}, {60, 110}});
        objs << draw(312, {{70, 70}, {100, 90}, {120, 70}});
        objs << draw(104, {{130, 60}, {150, 90}, {170, 70}, {190, 100}});
        objs << draw(106, {{200, 60}, {220, 100}, {210, 80}, {250, 70}});
        framework->setCurrentTool(ToolCode::BezierPen, false);
        click({200, 120});
        drag({260, 130}, {280, 150});
        click({230, 180});
        click({200, 120});
        objs << page->getObjects().last();
        CVDRootObject *svg = framework->createObjectFromFile(11500, svgPath, -1, true, page);
        if (svg)
            page->addObject(svg, QPointF(150, 150), false, false);
        objs << svg;
        CVDRootObject *polygon = framework->createObject(10310, -1, true, page);
        QByteArray block;
        QDataStream out(&block, QIODevice::WriteOnly);
        out << qint32(2) << QPointF(0, 0) << QPointF(40, 30) << 0.0 << qint32(50) << qint32(3) << QPointF(20, 0)
            << QPointF(40, 30) << QPointF(0, 30) << false;
        polygon->SetSpecialProperty(CMathObject::kPolygonCode, block, false);
        page->addObject(polygon, QPointF(10, 130), false, false);
        objs << polygon;
        objs.last()->rotateObj(30, false);
        return objs.contains(nullptr) ? QList<CVDRootObject *>() : objs;
    }

    void setDefault(int type, int code, const QVariant &value)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        if (value.type() == QVariant::Color)
            out << value.value<QColor>();
        else if (value.type() == QVariant::List)
            for (const QVariant &v : value.toList())
                out << qint32(v.toInt());
        else
            out << qint32(value.toInt());
        QDataStream in(bytes);
        framework->setDefaultSpecialProperty(type, code, in, false);
    }
};
