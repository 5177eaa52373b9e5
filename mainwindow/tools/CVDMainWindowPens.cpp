// Tools family: the pen record and the pen tools, the adjust pens, the art pen, motion
// paths and the folding of finished strokes into one layer.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CLayerController.h"
#include "CPadController.h"
#include "CPenSettings.h"
#include "CStampImageSet.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformPaths.h"
#include "ImageUtil.h"

#include <QDataStream>
#include <QDebug>
#include <QGraphicsItem>
#include <QImageReader>

namespace {

// Turns pen choices from the panels into engine tools, colours, widths, brush styles and stamps.
// The pen record is the shared state: it is filled on first use, passed through setPenParameter
// and updated there, while the application settings hold the current colour and width that the pen
// kinds read back. Selecting a tool therefore comes with a fixed order, colour and width first and
// the kind after them. Art pens skip the record and hand stamp images to the pen settings. Motion
// paths borrow the plain pen, and finished strokes can be merged on the page.
constexpr int kBrushStyleProperty = 101;
constexpr int kImagePenIndex = 4;
constexpr int kDefaultPenWidth = 16;
constexpr int kStampSide = 128;

// The tool that is selected and the code that stores its colour may differ: the three rows with a
// brush style all keep colour and width under ToolCode::ChinaBrush, and the style tells them
// apart.
struct PenKind {
    int kind;
    int tool;
    int colorCode;
    int brushStyle; // 0: none
};

// By pen kind: the tool it selects, the code that receives colour and width, the brush style.
const PenKind PenKinds[] = {
    {0, ToolCode::Pen, ToolCode::Pen, 0},
    {1, ToolCode::Marker, ToolCode::ChinaBrush, 2},
    {5, ToolCode::SmartPen, ToolCode::SmartPen, 0},
    {6, ToolCode::ChinaColor, ToolCode::ChinaBrush, 3},
    {7, ToolCode::ChinaHair, ToolCode::ChinaBrush, 1},
};

// Gives nullptr for a kind without a row, such as 2, 3 or 4, so the result must be checked before
// use.
const PenKind *penKindOf(int kind)
{
    for (const PenKind &pen : PenKinds)
        if (pen.kind == kind)
            return &pen;
    return nullptr;
}

// The position is the index that selectPenArtPenType receives, so reordering the names changes
// which picture a given type shows.
const char *const ArtPenPatterns[] = {"pen/butterfly.png", "pen/mapleleaf.png", "pen/music.png", "pen/sun.png",
                                      "pen/sunflower.png"};

// Reads the object without a null check; the caller has to filter out null first.
bool isBrushStroke(const CVDRootObject *obj)
{
    const int type = obj->GetType();
    return type == ObjectType::BrushStroke || type == ObjectType::BaseScribble || type == ObjectType::FreePaint;
}

} // namespace

// The defaults are built only while the record is empty. After that the stored record is returned
// as it is, so later changes to "graffitiparam" do not reach it through here.
QVariantMap CVDMainWindow::getPenParameter()
{
    if (!d->m_penAttribute.isEmpty())
        return d->m_penAttribute;
    d->m_penAttribute.insert(QStringLiteral("type"), QStringLiteral("pen"));
    d->m_penAttribute.insert(QStringLiteral("pen_width"), kDefaultPenWidth);
    d->m_penAttribute.insert(QStringLiteral("pen_color"), getToolColor(QStringLiteral("pencolor")));
    d->m_penAttribute.insert(QStringLiteral("pen_style"), 1);
    d->m_penAttribute.insert(QStringLiteral("fill_color"), getToolColor(QStringLiteral("fillcolor")));
    const QVariantMap graffiti = d->m_userRecordMap.value(QStringLiteral("graffitiparam")).toMap();
    if (graffiti.contains(QStringLiteral("pen_color"))) {
        QColor color(graffiti.value(QStringLiteral("pen_color")).toString());
        // Transparency saved with the colour is dropped: "#80ff0000" comes back as fully opaque
        // red.
        color.setAlpha(255);
        d->m_penAttribute.insert(QStringLiteral("pen_color"), color);
    }
    if (graffiti.contains(QStringLiteral("pen_width")))
        d->m_penAttribute.insert(QStringLiteral("pen_width"), graffiti.value(QStringLiteral("pen_width")));
    return d->m_penAttribute;
}

// With a "type" the tool, style and kind are switched; without one the current kind stays and only
// colour and width are renewed. For "china_brush_hair" the path is: ChinaBrush is selected, style
// 1 is set and the kind becomes 7, then applyPenKind finds row 7 and ends on the ChinaHair tool. A
// type that matches no branch is still recorded, but the kind does not change.
void CVDMainWindow::setPenParameter(const QVariantMap &params)
{
    int toolCode = ToolCode::Pen;
    int penKind = d->m_penKind;
    const bool hasType = params.contains(QStringLiteral("type"));
    if (hasType) {
        const QString type = params.value(QStringLiteral("type")).toString();
        d->m_penAttribute.insert(QStringLiteral("type"), type);
        if (type == QLatin1String("pen")) {
            selectPenTool(ToolCode::Pen);
            penKind = 0;
        } else if (type == QLatin1String("smart_pen")) {
            selectPenTool(ToolCode::SmartPen);
            penKind = 5;
            toolCode = ToolCode::SmartPen;
        } else if (type == QLatin1String("china_brush_hair")) {
            selectPenTool(ToolCode::ChinaBrush);
            setChinaBrushStyle(1);
            penKind = 7;
            toolCode = ToolCode::ChinaBrush;
        } else if (type == QLatin1String("china_brush_draw")) {
            selectPenTool(ToolCode::ChinaBrush);
            setChinaBrushStyle(2);
            penKind = 1;
            toolCode = ToolCode::ChinaBrush;
        } else if (type == QLatin1String("china_brush_color")) {
            selectPenTool(ToolCode::ChinaBrush);
            setChinaBrushStyle(3);
            penKind = 6;
            toolCode = ToolCode::ChinaBrush;
        }
        CVDAppSetting::GetInstance()->setCurrentToolType(0, toolCode);
    }
    // Must run before applyPenKind, which reads colour and width back from the application
    // settings. In the other order the kind would get the previous values.
    applyPenColorAndWidth(params, true);
    d->m_penKind = penKind;
    applyPenKind(penKind, hasType);
    if (d->m_framework) {
        const int current = d->m_framework->getCurrentTool();
        // A record without a width gains an empty one here, and the cursor is built for 0.
        if (current >= ToolCode::Pen && current <= ToolCode::ChinaHair)
            createPenCursor(d->m_penAttribute[QStringLiteral("pen_width")].toInt(), false);
    }
}

// A missing key leaves its value alone. Without a framework the record and the application
// settings are still updated and only the engine's pen is passed over. The engine values go to
// ToolCode::Pen here; applyPenKind copies them to the code of the kind.
void CVDMainWindow::applyPenColorAndWidth(const QVariantMap &params, bool refreshCursor)
{
    CPenSettings *pen = d->m_framework ? d->m_framework->getPenSettings() : nullptr;
    CVDAppSetting *settings = CVDAppSetting::GetInstance();
    if (params.contains(QStringLiteral("pen_color"))) {
        QColor color(params.value(QStringLiteral("pen_color")).toString());
        if (params.contains(QStringLiteral("pen_alpha")))
            color.setAlpha(params.value(QStringLiteral("pen_alpha")).toInt());
        // Stored with alpha in the name, so transparency survives the trip through text: "#ff0000"
        // with a pen_alpha of 128 is kept as "#80ff0000".
        d->m_penAttribute.insert(QStringLiteral("pen_color"), color.name(QColor::HexArgb));
        if (pen)
            pen->setPenColor(color, ToolCode::Pen);
        settings->setCurrentPenColor(color);
    }
    if (params.contains(QStringLiteral("pen_width"))) {
        const int width = params.value(QStringLiteral("pen_width")).toInt();
        d->m_penAttribute.insert(QStringLiteral("pen_width"), width);
        if (pen)
            pen->setPenWidth(width, ToolCode::Pen);
        settings->setCurrentPenWidth(width);
        if (refreshCursor)
            createPenCursor(width, false);
    }
}

// A kind without a row changes nothing, not even the tool. With selectTool false the colour, width
// and brush style are renewed while the active tool stays.
void CVDMainWindow::applyPenKind(int penKind, bool selectTool)
{
    const PenKind *kind = penKindOf(penKind);
    if (!kind)
        return;
    if (CPenSettings *pen = d->m_framework ? d->m_framework->getPenSettings() : nullptr) {
        CVDAppSetting *settings = CVDAppSetting::GetInstance();
        pen->setPenColor(settings->getCurrentPenColor(), kind->colorCode);
        pen->setPenWidth(settings->getCurrentPenWidth(), kind->colorCode);
        if (kind->brushStyle)
            setChinaBrushStyle(kind->brushStyle);
    }
    if (selectTool && d->m_framework)
        d->m_framework->setCurrentTool(kind->tool, true, nullptr);
}

void CVDMainWindow::selectPenTool(int toolCode)
{
    if (d->m_framework)
        d->m_framework->setCurrentTool(toolCode, true, nullptr);
    // The engine gets the exact tool, but the follow-up handling sees the three brush tools as one
    // ChinaBrush.
    const bool chinaBrush = toolCode == ToolCode::Marker || toolCode == ToolCode::ChinaColor || toolCode == ToolCode::ChinaHair;
    doAfterToolChanged(chinaBrush ? ToolCode::ChinaBrush : toolCode);
}

// The style travels as a serialized property. It is written as qint32 so that it takes exactly
// four bytes on every platform; a reader has to use the same type.
void CVDMainWindow::setChinaBrushStyle(int style)
{
    if (!d->m_framework)
        return;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(style);
    }
    QDataStream in(bytes);
    d->m_framework->setDefaultSpecialProperty(ObjectType::FreePaint, kBrushStyleProperty, in, false);
}

void CVDMainWindow::doSelectGraffiti()
{
    // The flag covers the whole switch, so code reached from the tool change can tell it apart. It
    // is cleared before the selection signal goes out.
    d->m_switchingTool = true;
    const QVariantMap graffiti = d->m_userRecordMap.value(QStringLiteral("graffitiparam")).toMap();
    if (graffiti.contains(QStringLiteral("pen_type_index"))
        && graffiti.value(QStringLiteral("pen_type_index")).toInt() == kImagePenIndex) {
        // The art pen chosen with the image pen stays.
        createPenCursor(graffiti.value(QStringLiteral("pen_width")).toInt(), false);
    } else {
        // The record carries a "type", so this also selects the tool again and does not just
        // refresh the colour and width.
        setPenParameter(getPenParameter());
    }
    d->m_switchingTool = false;
    emit objectSelectionChanged(QStringLiteral("Graffiti"));
}

void CVDMainWindow::doSelectSmartPen()
{
    d->m_switchingTool = true;
    // A copy is edited, with colour and width taken from the shape attributes. setPenParameter
    // then writes these values into the pen record, replacing the ones the former pen had there.
    QVariantMap pen = getPenParameter();
    pen.insert(QStringLiteral("type"), QStringLiteral("smart_pen"));
    pen.insert(QStringLiteral("pen_color"), d->m_shapeAttribute[QStringLiteral("pen_color")]);
    pen.insert(QStringLiteral("pen_width"), d->m_shapeAttribute[QStringLiteral("pen_width")]);
    setPenParameter(pen);
    d->m_switchingTool = false;
}

bool CVDMainWindow::isUsePainterForAdjustPen(const QString &penType)
{
    static const QStringList painterPens{QStringLiteral("bright"), QStringLiteral("dark"),
                                         QStringLiteral("blur_filter"), QStringLiteral("sharp_filter"),
                                         QStringLiteral("finger")};
    // The match is exact and case-sensitive. Names in the list are announced as "filterPen",
    // others as "adjustPen".
    return painterPens.contains(penType);
}

// Needs a selected object that passes the image check. On refusal the record mode is reset and no
// tool or signal changes here, though m_keyText already holds the new pen type. offSignal holds
// back only the last signal; the other two are still sent.
bool CVDMainWindow::doSelectAdjustPen(const QString &pentype, bool offSignal)
{
    d->m_keyText = pentype;
    if (!checkSelectObject(true) || !checkSelectedImageObject(true)) {
        resetRecordMode();
        return false;
    }
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::AdjustPen, false, nullptr);
    notifyCurrentToolChangedImpl(isUsePainterForAdjustPen(pentype) ? QStringLiteral("filterPen")
                                                                    : QStringLiteral("adjustPen"));
    if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController()) {
        if (!pad->isCurrentFocusEditingPageVisible())
            pad->setCurrentFocusEditingPageVisible(false, false);
    }
    emit objectSelectionChanged(QStringLiteral("adjustPen"));
    emit notifyAdjustPenClicked(pentype);
    if (!offSignal)
        emit notifyAdjustPenToolTypeClicked(pentype);
    return true;
}

// The art pen tool is selected before the file is read, so it stays active when a stamp set fails
// to load. Scale and opacity are used only for a ".bie" set, not for a single picture.
void CVDMainWindow::selectArtPenImage(const QString &path, double stampscale, int stampopacity)
{
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::ArtPen, true, nullptr);
    const QString file = PlatformPaths::toLocalPath(path);
    QList<QImage> stamps;
    if (!file.contains(QLatin1String(".bie"))) {
        QImageReader reader(file);
        QImage image = readImageBounded(reader, file);
        if (image.isNull())
            qWarning().noquote() << "art pen: cannot read the picture" << file << reader.errorString();
        else if (image.width() > kStampSide || image.height() > kStampSide)
            image = image.scaled(kStampSide, kStampSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        stamps.append(image);
    } else {
        CStampImageSet set;
        set.setFilePath(file);
        set.setScale(stampscale);
        set.setOpacity(stampopacity);
        if (!set.loadStampFile()) {
            qWarning().noquote() << "art pen: stamps kept," << set.errorString();
            // Leaving here keeps the stamps the pen had before.
            return;
        }
        stamps = set.getStampImages(true);
    }
    if (CPenSettings *pen = d->m_framework ? d->m_framework->getPenSettings() : nullptr)
        pen->setStampImages(stamps);
}

void CVDMainWindow::selectPenArtPenType(int nType)
{
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::ArtPen, true, nullptr);
    // An index outside the pattern list still switches to the art pen, but the stamps remain as
    // they were.
    if (nType < 0 || nType >= int(std::size(ArtPenPatterns)))
        return;
    const QString skin = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getSkinPath(false));
    // The two parts are joined without a separator, so the skin path has to end with one.
    const QImage image(skin + QLatin1String(ArtPenPatterns[nType]));
    if (CPenSettings *pen = d->m_framework ? d->m_framework->getPenSettings() : nullptr)
        pen->setStampImages({image});
}

void CVDMainWindow::drawLineForPath()
{
    d->m_drawingMotionPath = true;
    // The owner is the object selected at this moment and may be null. The call below overwrites
    // the pen record with a plain pen of width 1.
    d->m_motionPathOwner = getSelectedObject();
    setPenParameter({{QStringLiteral("type"), QStringLiteral("pen")},
                     {QStringLiteral("pen_width"), 1},
                     {QStringLiteral("pen_color"), getToolColor(QStringLiteral("pencolor"))}});
}

// Collects a run of brush strokes from the start of the layer list and merges it once it has at
// least minCount members. The finished object and objects marked as path lines are passed over
// without ending the run. Returns true only if the merge was requested.
bool CVDMainWindow::mergeDrawLineForPath(CVDRootObject *finished, int minCount)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_layerController)
        return false;
    const QVariantList &rows = d->m_layerController->getList();
    if (rows.size() < minCount)
        return false;
    QList<CVDRootObject *> collected;
    for (const QVariant &row : rows) {
        CVDRootObject *obj = getObjectById(row.toMap().value(QStringLiteral("objId")).toString());
        if (!obj || obj == finished
            || obj->getOtherParams(QStringLiteral("drawLineForPath")).toString() == QLatin1String("true"))
            continue;
        if (isBrushStroke(obj)) {
            collected.append(obj);
            continue;
        }
        // Other objects ahead of the first stroke are skipped; after it, the first one ends the
        // run. If that one is an earlier merged image it joins, so with minCount 3 two strokes
        // followed by such an image are enough.
        if (collected.isEmpty())
            continue;
        if (obj->GetType() == ObjectType::Image && obj->GetSubType() == ObjectSubType::MergedStrokes)
            collected.append(obj);
        break;
    }
    // The first test only counted rows; this one counts what can really be merged.
    if (collected.size() < minCount)
        return false;
    QList<QGraphicsItem *> others;
    for (int i = collected.size(); i < rows.size(); ++i) {
        CVDRootObject *obj = getObjectById(rows.at(i).toMap().value(QStringLiteral("objId")).toString());
        QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
        if (item && item->isVisible())
            others.append(item);
    }
    page->mergeObjects(collected, others, nullptr, false, nullptr, true);
    return true;
}

