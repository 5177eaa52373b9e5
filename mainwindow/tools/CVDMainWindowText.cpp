// Text family: the text and art-text records that the text panels bind to, editing a text
// with preview, confirm and cancel, and putting text and art text on the page.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"
#include "CVDMsgBox.h"

#include "CAttributeCommand.h"
#include "CBaseObject.h"
#include "CLayerController.h"
#include "CObjectHelper.h"
#include "CPadController.h"
#include "CPageBgProp.h"
#include "CPageInteraction.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QDataStream>
#include <QDebug>
#include <QFontDatabase>
#include <QGraphicsItem>
#include <QMutexLocker>

namespace {

// Sent to a text object as special properties, without any payload: the first when doInsertArtText
// opens a new text for typing, the second from doTextEndEdit.
constexpr int kStartEditingCode = 101;
constexpr int kEndEditingCode = 102;
// The box of a new art text is 500 by 80; placeArtText swaps the two for upright text.
constexpr int kArtTextLength = 500;
constexpr int kArtTextThickness = 80;
// The AI text takes a sixth of the page's width and a fifth of its height, placed a
// twentieth and a tenth of the page from its corner.
constexpr int kAiWidthDivisor = 6;
constexpr int kAiHeightDivisor = 5;
constexpr int kAiLeftDivisor = 20;
constexpr int kAiTopDivisor = 10;
constexpr int kShadowAlpha = 128;
constexpr int kOpaque = 255;

const QString kFillData = QStringLiteral("fill_data");
const QString kFillType = QStringLiteral("fill_type");

// Callers differ in the fallback: the panel defaults pass an empty name, new texts pass "song".
QString defaultFontFamily(const QString &fallback)
{
    return translated(QStringLiteral("IDS_TEXT_DEFAULT_FONT1"), fallback);
}

// The record's defaults; the art-text record has neither size nor direction.
QVariantMap recordDefaults(bool artText)
{
    // Colours are written alpha first: "#00000000" is a fully transparent outline, "#FFFF0000" an
    // opaque red fill and "#80000000" a half transparent black shadow.
    QVariantMap map{{"defaultword", 0},
                    {"font_family", defaultFontFamily(QString())},
                    {"font_bold", false},
                    {"font_italic", false},
                    {"font_letterspacing", 100},
                    {"font_rowspacing", 100},
                    {"pen_width", 1},
                    {"pen_color", "#00000000"},
                    {"fill_color", "#FFFF0000"},
                    {"shadow_enable", false},
                    {"shadow_color", "#80000000"},
                    {"shadow_offsetX", 0},
                    {"shadow_offsetY", 0},
                    {"textalignment", 1}};
    if (!artText) {
        map.insert(QStringLiteral("font_pointsize"), 20);
        map.insert(QStringLiteral("text_horizontal"), true);
    }
    return map;
}

// Keys of the source win, and keys found just in the target survive. A record that must lose old
// keys has to be replaced or cleared instead.
void mergeInto(QVariantMap &target, const QVariantMap &source)
{
    for (auto it = source.begin(); it != source.end(); ++it)
        target.insert(it.key(), it.value());
}

// The fill record of a "fill_data" entry; one that does not load reports the empty record.
void loadFill(CPageBgProp &prop, const QVariant &bytes)
{
    // Loading goes into a second object so that bytes that fail halfway cannot leave the caller's
    // record partly filled.
    CPageBgProp loaded;
    if (loaded.fromBytes(bytes.toByteArray()))
        prop.CopyData(&loaded);
}

bool isType(CVDRootObject *object, int type)
{
    return object && object->GetType() == type;
}

// No object gives an empty id. dropTextSnapshot relies on this: an empty selection then differs
// from the id of the snapshot.
QString objectIdOf(CVDRootObject *object)
{
    return object ? CLayerController::objectId(object) : QString();
}

void logAction(const QVariantMap &params)
{
    if (params.contains(kAction))
        qDebug().noquote() << "action = " << params.value(kAction).toString();
}

// The record's value when it holds the key, whatever the value; else the fallback.
void takeOr(QVariantMap &map, const QVariantMap &record, const char *key, const QVariant &fallback)
{
    // The test is for the key and not for a useful value, so a stored 0, false or empty text is
    // kept. A stored "transparent" of 0 thus stays 0 and does not become full opacity.
    const QString name = QString::fromLatin1(key);
    map.insert(name, record.contains(name) ? record.value(name) : fallback);
}

// What a new text and a new art text take alike from the user's last settings.
void takeCommonKeys(QVariantMap &map, const QVariantMap &record)
{
    takeOr(map, record, "transparent", FullOpacity);
    takeOr(map, record, "font_letterspacing", 100);
    takeOr(map, record, "font_rowspacing", 0);
    takeOr(map, record, "font_bold", false);
    takeOr(map, record, "font_italic", false);
}

// Called at the end of the insert methods that announce a tool, once the tool is settled. A
// missing application instance or pad is tolerated.
void checkPadPage()
{
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    CPadController *pad = app ? app->getPadController() : nullptr;
    if (pad && !pad->isCurrentFocusEditingPageVisible())
        pad->setCurrentFocusEditingPageVisible(false, false);
}

} // namespace

// ---- Records ---------------------------------------------------------------------------------

void CVDMainWindow::setTextAttribute(const QVariantMap &attrs)
{
    // Merges without a signal; callers emit updateTextAttribute themselves once their other
    // changes are done.
    mergeInto(d->m_textAttribute, attrs);
}

void CVDMainWindow::setArtTextAttribute(const QVariantMap &attrs)
{
    mergeInto(d->m_arttextAttribute, attrs);
}

void CVDMainWindow::setShadowAttribute(const QVariantMap &attrs)
{
    // Unlike the text and art-text setters this one signals by itself, so an empty map is turned
    // away first to spare the panels a pointless update.
    if (attrs.isEmpty())
        return;
    mergeInto(d->m_shadowAttribute, attrs);
    emit updateShadowAttribute();
}

// Returns the text record, after refreshing it from the selected text if there is one. With any
// other selection the last known values come back and no signal is sent. The defaults are filled
// in just once, while the record is empty.
QVariantMap CVDMainWindow::getTextParam()
{
    if (d->m_textAttribute.isEmpty())
        d->m_textAttribute = recordDefaults(false);
    CVDRootObject *object = getSelectedObject();
    if (isType(object, ObjectType::Text)) {
        // The object's attributes are laid over the record, so keys the object does not report
        // keep their earlier value. getArttextParam replaces its record instead.
        mergeInto(d->m_textAttribute, object->getAllAttributes());
        // The opacity is asked for separately and written after the merge, so it overrides a
        // "transparent" among the attributes.
        d->m_textAttribute.insert(QStringLiteral("transparent"), object->getOpacityEx());
        if (d->m_textAttribute.contains(kFillData)) {
            CPageBgProp fill;
            loadFill(fill, d->m_textAttribute.value(kFillData));
            d->m_textAttribute.insert(kFillType, fill.fillType());
        }
        syncShadowAttribute(object);
        emit updateTextAttribute();
    }
    return d->m_textAttribute;
}

QVariantMap CVDMainWindow::getArttextParam()
{
    if (d->m_arttextAttribute.isEmpty())
        d->m_arttextAttribute = recordDefaults(true);
    CVDRootObject *object = getSelectedObject();
    if (isType(object, ObjectType::ArtText)) {
        // Replaces the record whole. Gradient keys added below for an earlier selection therefore
        // disappear when the next art text has a plain fill, and keys the object does not report
        // are gone as well.
        d->m_arttextAttribute = object->getAllAttributes();
        if (d->m_arttextAttribute.contains(kFillData)) {
            CPageBgProp fill;
            loadFill(fill, d->m_arttextAttribute.value(kFillData));
            d->m_arttextAttribute.insert(kFillType, fill.fillType());
            // The gradient is spread over single keys, with the points split into x and y; for
            // other fills these keys are not added.
            if (fill.fillType() == CPageBgProp::FillGradient) {
                d->m_arttextAttribute.insert(QStringLiteral("fill_stops"), fill.gradientStops());
                d->m_arttextAttribute.insert(QStringLiteral("fill_radient_type"), fill.gradientKind());
                d->m_arttextAttribute.insert(QStringLiteral("fill_beginx"), fill.gradientStart().x());
                d->m_arttextAttribute.insert(QStringLiteral("fill_beginy"), fill.gradientStart().y());
                d->m_arttextAttribute.insert(QStringLiteral("fill_endx"), fill.gradientEnd().x());
                d->m_arttextAttribute.insert(QStringLiteral("fill_endy"), fill.gradientEnd().y());
            }
        }
        emit updateArtTextAttribute();
        syncShadowAttribute(object);
    }
    return d->m_arttextAttribute;
}

void CVDMainWindow::syncShadowAttribute(CVDRootObject *object)
{
    if (!object)
        return;
    // Replaced, not merged, so nothing of the previously selected object's shadow remains.
    d->m_shadowAttribute = object->getOtherParams();
    emit updateShadowAttribute();
    // A map with exactly one entry counts as having no shadow, whatever that entry says. An empty
    // map ends up the same way, since a missing shadow_enable reads as false.
    const bool shadow = d->m_shadowAttribute.size() != 1 && d->m_shadowAttribute.value(QStringLiteral("shadow_enable")).toBool();
    emit objectSwitched(shadow);
}

// Changes the object alone. The record the shadow panel shows is a separate step,
// setShadowAttribute, which placeArtText calls with the same map.
void CVDMainWindow::setShadowParam(CVDRootObject *object, const QVariantMap &params)
{
    if (object)
        object->setOtherParams(params, false);
}

void CVDMainWindow::dropTextSnapshot()
{
    // The snapshot survives as long as its object stays selected, and is dropped when another
    // object or none is selected.
    if (d->m_textParamsObjId.isEmpty() || objectIdOf(getSelectedObject()) == d->m_textParamsObjId)
        return;
    // The id says whose values the maps hold, so the four are cleared together; maps left without
    // their id could be taken for another object's.
    d->m_textParamsObjId.clear();
    d->m_textParams.clear();
    d->m_textCancelParams.clear();
    d->m_textFillPreviewId.clear();
}

// ---- Editing ---------------------------------------------------------------------------------

void CVDMainWindow::setTextParam(const QVariantMap &params)
{
    // Applies an edit of the selected text, steered by the action in the map. "startview" takes a
    // snapshot, further values show a preview without an undo step, "confirm" pushes one undo
    // step, and "cancel" puts the snapshot back. A map without an action is treated like a
    // confirm.
    qDebug().noquote() << "call setTextParam2";
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    QVariantMap work = params;
    const bool hasAction = params.contains(kAction);
    const QString action = params.value(kAction).toString();
    logAction(params);
    const QString objId = objectIdOf(object);
    // The snapshot belongs to one object: another object's would undo into this one.
    if (action == QLatin1String("startview") || d->m_textParamsObjId != objId) {
        // Cleared just for a change of object, because the merge below would keep keys of the
        // former one that the new object does not report.
        if (d->m_textParamsObjId != objId)
            d->m_textParams.clear();
        mergeInto(d->m_textParams, object->getAllAttributes());
        // On the first snapshot of an object this copy is made before the loop below adds empty
        // cursor entries, so a cancel writes back what the object itself reported.
        d->m_textCancelParams = d->m_textParams;
        d->m_textParamsObjId = objId;
    }
    if (hasAction) {
        // The editing flag and the cursor range come from the snapshot even if the caller passed
        // its own. A key the snapshot lacks is added as an invalid value and passed on like that.
        for (const char *key : {"text_editflag", "textcursor_start", "textcursor_end"}) {
            const QString name = QString::fromLatin1(key);
            if (!d->m_textParams.contains(name))
                d->m_textParams.insert(name, QVariant());
            work.insert(name, d->m_textParams.value(name));
        }
        // Comes after the loop because it discards the whole working map, the three keys included,
        // in favour of the saved state.
        if (action == QLatin1String("cancel"))
            work = d->m_textCancelParams;
    }
    if (hasAction && action != QLatin1String("confirm")) {
        object->setAllAttributes(work, false);
    } else {
        // The old values are those of the snapshot and not the object's present ones, which
        // previews have already altered. If the size was 20 at the start, previews showed 24 and
        // 30, and 30 is confirmed, undo leads back to 20 in one step.
        auto *command = new CAttributeCommand(object, work, d->m_textParams);
        if (object->setAllAttributes(work, true))
            CUndoRedo::GetInstance()->push(command);
        else
            delete command;
    }
    // The panel record follows the object: a cancel restores the saved values, "startview" changes
    // nothing, and any other call merges what was passed in.
    if (action == QLatin1String("cancel")) {
        setTextAttribute(d->m_textCancelParams);
        emit updateTextAttribute();
    } else if (action != QLatin1String("startview")) {
        setTextAttribute(params);
        emit updateTextAttribute();
    }
}

void CVDMainWindow::setTextParam(const QVariantMap &params, const QString &action)
{
    if (!d->m_graphicsView)
        return;
    // Needed for the log line alone; a value that is no colour gives an invalid colour there,
    // while the helper receives the original map.
    const QVariant pen = params.value(QStringLiteral("pen_color"));
    const QColor color = pen.canConvert<QColor>() ? pen.value<QColor>() : QColor();
    qDebug().noquote() << QStringLiteral("call setTextParam1 action=%1,alphaF=%2").arg(action).arg(color.alphaF() * 100);
    CObjectHelper *helper = CObjectHelper::instance();
    const bool done = helper->setTextParamAction(params, action, nullptr);
    // After a successful confirm the page view gets the keyboard focus back, provided the helper
    // reports the text flag.
    if (done && action == QLatin1String("confirm") && helper->testTextFlag(0, nullptr))
        d->m_graphicsView->setFocus(Qt::OtherFocusReason);
}

void CVDMainWindow::setArtTextParam(const QVariantMap &params, bool)
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    logAction(params);
    // Any action other than "confirm" changes the object without an undo step. A confirm, or a map
    // without an action, takes the other branch.
    if (params.contains(kAction) && params.value(kAction).toString() != QLatin1String("confirm")) {
        object->setAllAttributes(params, false);
    } else {
        const QVariantMap current = object->getAllAttributes();
        QVariantMap old;
        // The old map gets exactly the keys of the new one, so undo touches nothing else. A key
        // the object does not report is stored as an invalid value.
        for (auto it = params.begin(); it != params.end(); ++it)
            old.insert(it.key(), current.value(it.key()));
        auto *command = new CAttributeCommand(object, params, old);
        if (object->setAllAttributes(params, true))
            CUndoRedo::GetInstance()->push(command);
        else
            delete command;
    }
    setArtTextAttribute(params);
    emit updateArtTextAttribute();
}

// Without a single selected object the neutral answer stands: horizontal and a scale of 1 in both
// directions.
QVariantMap CVDMainWindow::getTextScaleValue()
{
    bool horizontal = true;
    double xx = 1.0;
    double yy = 1.0;
    CObjectHelper *helper = CObjectHelper::instance();
    if (CVDRootObject *object = helper->singleSelectedObject())
        helper->getTextTransform(object, horizontal, xx, yy);
    return {{"bHorizontal", horizontal}, {"transform_xx", xx}, {"transform_yy", yy}};
}

QStringList CVDMainWindow::getFontFamilies()
{
    QStringList families = QFontDatabase().families(QFontDatabase::Any);
    families.removeAll(QString());
    return families;
}

// The position refers to the list getFontFamilies returns, with empty names already removed, and
// not to the raw font database. An unknown family gives -1.
int CVDMainWindow::getFontFamilyIndex(const QString &fontFamily)
{
    return getFontFamilies().indexOf(fontFamily);
}

QStringList CVDMainWindow::getFontStyles(const QString &family)
{
    return QFontDatabase().styles(family);
}

// ---- Inserting text --------------------------------------------------------------------------

void CVDMainWindow::doInsertTextV2()
{
    // Arms the text tool without creating an object here; doInsertText is the variant that puts a
    // text on the page at once.
    if (d->m_graphicsView) {
        QVariantMap record;
        {
            // The lock covers just the copy, so it is no longer held when the cursor and the tool
            // are changed below.
            QMutexLocker lock(&d->m_userRecordMutex);
            record = d->m_userRecordMap.value(QStringLiteral("textparam")).toMap();
        }
        const bool horizontal = record.value(QStringLiteral("text_horizontal"), true).toBool();
        setCustomCursor(horizontal ? QStringLiteral("text-horizontal") : QStringLiteral("text-vertical"), 0);
        // An existing record is left alone. If the stored settings are empty too, the record stays
        // empty and getTextParam fills in its defaults later.
        if (d->m_textAttribute.isEmpty())
            d->m_textAttribute = record;
    }
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    if (CPadController *pad = app ? app->getPadController() : nullptr)
        pad->enterTextInsertingMode();
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Text, false, nullptr);
    notifyCurrentToolChangedImpl(QStringLiteral("text"));
    checkPadPage();
}

void CVDMainWindow::doInsertText2()
{
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Text, true, nullptr);
}

// Creates a text, adds it to the page and then sets its attributes from the user's last settings,
// with fixed fallbacks for missing ones. The tool ends up as Select, and getTextParam afterwards
// reads the new text back if it was selected.
void CVDMainWindow::doInsertText()
{
    doSelectObject();
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    CVDRootObject *object = d->m_framework ? d->m_framework->createObject(ObjectType::Text, 0, true, nullptr) : nullptr;
    IVdPage *page = GetCurrentPage();
    if (object && page) {
        page->clearSelection();
        page->addObject(object, getObjInsertPos(), true, true);
        QVariantMap record;
        {
            QMutexLocker lock(&d->m_userRecordMutex);
            record = d->m_userRecordMap.value(QStringLiteral("textparam")).toMap();
        }
        QVariantMap map{{"shape", 0},
                        {"text", QString()},
                        {"defaultword", translated(QStringLiteral("IDS_TEXT_DEFAULT_WORD"),
                                                   QStringLiteral("please input text"))}};
        takeCommonKeys(map, record);
        takeOr(map, record, "font_family", defaultFontFamily(QStringLiteral("song")));
        takeOr(map, record, "pen_color", QStringLiteral("#FF0000FF"));
        takeOr(map, record, "textalignment", 1);
        takeOr(map, record, "font_pointsize", 11);
        takeOr(map, record, "text_horizontal", true);
        object->setAllAttributes(map, true);
        // Whether the new text is selected depends on the application setting; without that
        // selection getTextParam below does not read it back.
        if (CBaseObject::fromRoot(object) && CVDAppSetting::GetInstance()->getAddObjSelected()) {
            if (QGraphicsItem *item = object->GetGraphicsItemPtr())
                item->setSelected(true);
        }
    } else if (object) {
        // With no page to add it to, the created object still belongs to this method and has to be
        // destroyed.
        object->destroy();
    }
    doAfterToolChanged(ToolCode::Select);
    getTextParam();
    notifyCurrentToolChangedImpl(QStringLiteral("text"), true);
    checkPadPage();
}

void CVDMainWindow::doInsertWritingMaterial(const QString &strMaterial)
{
    doSelectObject();
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    CVDRootObject *object = getSelectedObject();
    IVdPage *page = GetCurrentPage();
    // Only a text takes the words; any other selection gets a new text beside it.
    const bool textSelected =
        object && (object->GetType() == ObjectType::Text || object->GetType() == ObjectType::ArtText);
    // Replaces the words in place when a text is selected and a page exists. A set
    // writing-material flag forces a new text even then; it acts once, as the other branch clears
    // it.
    if (textSelected && page && !d->m_writingMaterialFlag) {
        page->clearSelection();
        // The full attribute map is read, one key changed and all of it written back, so the look
        // of the text is kept.
        QVariantMap map = object->getAllAttributes();
        map.insert(QStringLiteral("text"), strMaterial);
        object->setAllAttributes(map, true);
        if (CBaseObject::fromRoot(object)) {
            if (QGraphicsItem *item = object->GetGraphicsItemPtr())
                item->setSelected(true);
        }
    } else {
        // The test is needed because doInsertArtText treats empty words as a request for a
        // placeholder that waits for typing. The flag is cleared either way.
        if (!strMaterial.isEmpty())
            doInsertArtText(strMaterial);
        d->m_writingMaterialFlag = false;
    }
    doAfterToolChanged(ToolCode::Select);
    getTextParam();
}

// Keeps the object and its look and blanks just its words, by writing back the full map with an
// empty text. The selection is cleared first and set again on the same item.
void CVDMainWindow::emptyWritingMaterial()
{
    doSelectObject();
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    CVDRootObject *object = getSelectedObject();
    IVdPage *page = GetCurrentPage();
    if (object && page) {
        page->clearSelection();
        QVariantMap map = object->getAllAttributes();
        map.insert(QStringLiteral("text"), QString());
        object->setAllAttributes(map, true);
        if (CBaseObject::fromRoot(object)) {
            if (QGraphicsItem *item = object->GetGraphicsItemPtr())
                item->setSelected(true);
        }
    }
    doAfterToolChanged(ToolCode::Select);
    getTextParam();
}

void CVDMainWindow::doTextEndEdit()
{
    if (CVDRootObject *object = getSelectedObject()) {
        // The property carries no data, but the call takes a stream, so it gets an empty one.
        QByteArray empty;
        QDataStream stream(&empty, QIODevice::ReadOnly);
        object->SetSpecialProperty(kEndEditingCode, stream, false);
    }
}

// Goes through the helper, so unlike doTextEndEdit it does not start from the window's selected
// object.
void CVDMainWindow::setTextObjectEndEdit()
{
    CObjectHelper::instance()->stopTextEditing(nullptr);
}

// Asks for the main layer, not for the selection as such, and accepts plain text alone: art text
// gives false, as does an empty layer id.
bool CVDMainWindow::isTextObjectMainSelected()
{
    const QString objId = d->m_layerController ? d->m_layerController->getLayerMain() : QString();
    if (objId.isEmpty())
        return false;
    return isType(getObjectById(objId), ObjectType::Text);
}

// The answer comes through the callback, so nothing is decided yet when this method returns. Yes
// turns the option on, while any other answer leaves it as it was; the handshake is set to 1 in
// both cases, which keeps a refusal from looking like a question still open.
void CVDMainWindow::textLayerOption()
{
    CVDMsgBoxQueue::instance()->ask(
        {translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
         translated(QStringLiteral("IDS_MSG_TEXT_RASTERIZATION_INFO"),
                    QStringLiteral("The file contains text layers. Yes imports them as pictures that look as they do "
                                   "in the file; their text can no longer be edited. No keeps them as editable text, "
                                   "laid out again with the fonts of this computer: sizes, line breaks and places "
                                   "may change, and text on a path is set on a straight line. Import text layers as "
                                   "pictures?")),
         CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion},
        this, [this](int answer) {
            if (answer == CVDMsgBox::ResultYes)
                d->m_textLayerOption = true;
            d->m_loadHandshake = 1;
        });
}

// ---- Art text --------------------------------------------------------------------------------

namespace {

// Builds the attributes of a new art text from the user's stored settings. For AI text two things
// are fixed: it has no placeholder words, and its alignment is 0 whatever was stored.
QVariantMap artTextMap(const QVariantMap &stored, const QString &text, bool aiText)
{
    QVariantMap map{{"shape", 0}, {"text", text}};
    takeCommonKeys(map, stored);
    // placeArtText reads this key back to decide whether the box stands upright.
    takeOr(map, stored, "font_somehow", false);
    map.insert(QStringLiteral("defaultword"),
               aiText ? QString()
                      : translated(QStringLiteral("IDS_TEXT_DEFAULT_INPUTWORD"), QStringLiteral("please input text")));
    takeOr(map, stored, "font_family", defaultFontFamily(QStringLiteral("song")));
    takeOr(map, stored, "pen_color", QStringLiteral("#00000000"));
    takeOr(map, stored, "pen_width", 1);
    // One colour serves as both "color" and "fillcolor", opaque red if none is stored.
    // placeArtText also takes the fill from it.
    const QVariant colour = stored.contains(QStringLiteral("color")) ? stored.value(QStringLiteral("color"))
                                                                     : QVariant(QColor(255, 0, 0, kOpaque));
    map.insert(QStringLiteral("color"), colour);
    map.insert(QStringLiteral("fillcolor"), colour);
    if (aiText)
        map.insert(QStringLiteral("textalignment"), 0);
    else
        takeOr(map, stored, "textalignment", 1);
    return map;
}

// Starts from the stored shadow settings but overrides the offsets and the switch, so a new art
// text begins with its shadow off while other stored keys survive.
QVariantMap artTextShadow(const QVariantMap &userRecord)
{
    const bool hasRecord = userRecord.contains(QStringLiteral("shadowparam"));
    QVariantMap shadow = userRecord.value(QStringLiteral("shadowparam")).toMap();
    QColor colour;
    // Three cases: without a stored record the colour stays invalid; a record with a colour has it
    // made opaque, so "#80000000" becomes solid black; a record without one gets black at alpha
    // 128.
    if (hasRecord) {
        if (shadow.contains(QStringLiteral("shadow_color"))) {
            colour = QColor(shadow.value(QStringLiteral("shadow_color")).toString());
            colour.setAlpha(kOpaque);
        } else {
            colour = QColor(0, 0, 0, kShadowAlpha);
        }
    }
    shadow.insert(QStringLiteral("shadow_color"), colour);
    shadow.insert(QStringLiteral("shadow_offsetX"), 0);
    shadow.insert(QStringLiteral("shadow_offsetY"), 0);
    shadow.insert(QStringLiteral("shadow_absoffsetX"), -1);
    shadow.insert(QStringLiteral("shadow_absoffsetY"), -1);
    shadow.insert(QStringLiteral("shadow_enable"), false);
    return shadow;
}

} // namespace

// Creates an art text and puts it on the current page for both the art-text and the AI-text
// insertion. Returns null when there is no page or the object could not be created, so callers
// must check before using the result.
CVDRootObject *CVDMainWindow::placeArtText(const QString &text, bool aiText)
{
    doSelectObject();
    d->m_framework = GetFramework();
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    CVDRootObject *object = d->m_framework ? d->m_framework->createObject(ObjectType::ArtText, 0, true, nullptr) : nullptr;
    IVdPage *page = GetCurrentPage();
    if (!page) {
        // The object was created before the page was checked and no page has taken it, so it is
        // destroyed here.
        if (object)
            object->destroy();
        return nullptr;
    }
    if (!object)
        return nullptr;
    page->clearSelection();
    QVariantMap userRecord;
    {
        // The whole record is copied once, so the text and shadow settings used below stem from
        // the same moment.
        QMutexLocker lock(&d->m_userRecordMutex);
        userRecord = d->m_userRecordMap;
    }
    const QVariantMap map = artTextMap(userRecord.value(QStringLiteral("arttextparam")).toMap(), text, aiText);
    object->setAllAttributes(map, true);
    const QSizeF pageSize = page->getPageSize();
    QSizeF size(kArtTextLength, kArtTextThickness);
    // The AI text scales with the page: on one of 1920 by 1080 it is 320 by 216 and lies at 96,
    // 108. Otherwise the box is 500 by 80, or 80 by 500 when font_somehow is set.
    if (aiText)
        size = QSizeF(pageSize.width() / kAiWidthDivisor, pageSize.height() / kAiHeightDivisor);
    else if (map.value(QStringLiteral("font_somehow")).toBool())
        size.transpose();
    object->setSize(size, false, true);
    const QVariantMap shadow = artTextShadow(userRecord);
    // The object and the panel record get the same map; setting just one would let the panel show
    // a shadow the object does not have.
    setShadowParam(object, shadow);
    setShadowAttribute(shadow);
    const QPointF position = aiText ? QPointF(pageSize.width() / kAiLeftDivisor, pageSize.height() / kAiTopDivisor)
                                    : getObjInsertPos();
    page->addObject(object, position, true, true);
    // An opacity of 0 means no fill at all and not a colour with zero alpha: the fill type changes
    // along with the colour.
    const bool clear = map.value(QStringLiteral("transparent")).toInt() == 0;
    const QVariantMap fill{{"action", "init"},
                           {"color", clear ? QVariant(QStringLiteral("transparent")) : map.value("color")}};
    setFillPropertyByParams(object, clear ? CPageBgProp::FillNone : CPageBgProp::FillColor, fill);
    // AI text is selected with its handles shown right here. For ordinary art text doInsertArtText
    // does the selecting, and just when it waits for typing.
    if (aiText) {
        if (QGraphicsItem *item = object->GetGraphicsItemPtr()) {
            item->setSelected(true);
            object->setShowHandles(item, true, true);
        }
    }
    setArtTextAttribute(map);
    emit updateArtTextAttribute();
    return object;
}

void CVDMainWindow::doInsertArtText(const QString &strInputText)
{
    // A second press while the new art text still waits for its words keeps that one
    // instead of stacking another placeholder on it.
    CVDRootObject *object = nullptr;
    // Only a call without words can reuse the selected art text, and only if that one is still
    // empty; a call with words creates a new one.
    if (strInputText.isEmpty()) {
        CVDRootObject *selected = getSelectedObject();
        if (selected && selected->GetType() == ObjectType::ArtText
            && selected->getAllAttributes().value(QStringLiteral("text")).toString().isEmpty())
            object = selected;
    }
    if (!object)
        object = placeArtText(strInputText, false);
    doAfterToolChanged(ToolCode::Select);
    getArttextParam();
    notifyCurrentToolChangedImpl(QStringLiteral("art_text"), true);
    checkPadPage();
    // The words are typed straight in, as into a text made with the text tool; the next
    // press on the page puts it there, a drag framing it, instead of acting on what lies there.
    if (object && strInputText.isEmpty()) {
        // Selection, keyboard and then the start of editing, in this order, apply to a fresh or
        // reused empty text. One that came with its words is already finished and skips all this.
        if (QGraphicsItem *item = object->GetGraphicsItemPtr())
            item->setSelected(true);
        takeKeyboard();
        object->SetSpecialProperty(kStartEditingCode, QByteArray(), false);
        if (CPageInteraction *interaction = CPageInteraction::forPage(GetCurrentPage()))
            interaction->placeOnNextPress(object);
    }
}

void CVDMainWindow::doInsertAIText(const QString &strText)
{
    // Returns before the tool or the selection is touched, so empty words leave the page as it
    // was.
    if (strText.isEmpty())
        return;
    QString text = strText;
    // An empty mark would put a line break between every two characters.
    for (const auto &mark : {qMakePair(QStringLiteral("IDS_CHINESE_COMMA_FLAG"), QStringLiteral("\uFF0C")),
                             qMakePair(QStringLiteral("IDS_CHINESE_PERIOD_FLAG"), QStringLiteral("\u3002"))}) {
        // The marks to break at are looked up as translations, with the full-width comma and full
        // stop as fallbacks. "A，B。" becomes A and B on lines of their own, the marks themselves
        // removed.
        const QString flag = translated(mark.first, mark.second);
        if (!flag.isEmpty())
            text.replace(flag, QStringLiteral("\n"));
    }
    // The text arrives complete, so the returned object is not needed and no typing is started.
    placeArtText(text, true);
    doAfterToolChanged(ToolCode::Select);
    getArttextParam();
}

// Swaps width and height, turning a box of 500 by 80 into 80 by 500; a second call restores it.
// The text attributes are not touched.
void CVDMainWindow::doArtTextSwitch()
{
    if (CVDRootObject *object = getSelectedObject()) {
        const QSizeF size = object->getSize();
        object->setSize(QSizeF(size.height(), size.width()), false, true);
    }
}
