// Tools family: whether a tool may work on what is selected. A refusal is told before the
// answer; a fill layer may be turned into an image first when the user agrees.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CLayerController.h"
#include "CObjectData.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IVdPage.h"
#include "ToolTable.h"

#include <QGraphicsItem>
#include <QJSEngine>
#include <QQmlEngine>

namespace {

// Icon codes handed to showMsgBox: a plain refusal carries the first, the convert question the
// second.
constexpr int kWarningIcon = 4;
constexpr int kQuestionIcon = 2;

// Every message passes through here with its text id and an English fallback, and the translator
// picks the wording. An id used without a fallback sends an empty one.
QString lookup(const char *id, const char *fallback = "")
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

QString infoTitle()
{
    return lookup("IDS_MSGBOX_INFO_TITLE", "info");
}

// English wording for the messages the language files may not carry.
const char SelectObjectText[] = "Please select an object first.";
const char OneLayerText[] = "This tool works on one layer at a time. Please select a single layer.";
const char AdjustmentLayerText[] = "This tool cannot be used on an adjustment or fill layer.";
const char FillLayerText[] = "This tool cannot be used on a fill layer. Convert the layer into an image?";
const char UnselectedText[] = "This function requires an image object to be selected, please confirm.";
const char ConvertObjectText[] = "This function works on images. Convert the selected object into an image?";

// Splits the effect types for Painting tools in effectRules: 1005, for example, leads to the
// convert question, while 1006 gets the plain refusal.
bool isFillLayer(int effectType)
{
    return effectType == 1004 || effectType == 1005 || effectType == 1008;
}

bool oneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// A tool name with no row in the table gives false for whichever check is asked about, so
// effectRules lets such a tool through.
bool checks(const QString &tool, ToolTable::Check check)
{
    const ToolTable::Row *row = ToolTable::byCheckName(tool);
    return row && row->check == check;
}

// The one layer a person means when none is chosen: the object the canvas shows selected,
// else the layer the brush made and paints on.
CVDRootObject *soleCandidate(IVdPage *page, CVDGraphicsView *view)
{
    // Objects shown selected on the canvas settle the matter alone. One is returned, while two or
    // more give nullptr without the brush's layer being tried, because the choice would be a
    // guess.
    const QList<CVDRootObject *> objects = page->getObjects();
    QList<CVDRootObject *> shown;
    for (CVDRootObject *object : objects) {
        QGraphicsItem *item = object->GetGraphicsItemPtr();
        if (item && item->isSelected())
            shown.append(object);
    }
    if (!shown.isEmpty())
        return shown.size() == 1 ? shown.first() : nullptr;
    CVDRootObject *painted = view ? view->getPainterObject() : nullptr;
    // The painter object must still belong to this page and have painterLayer set. Membership is
    // tested first, so the data of an object from elsewhere is not read.
    return painted && objects.contains(painted) && painted->getObjectData().painterLayer ? painted : nullptr;
}

} // namespace

// How one variant tells the user: a warning box or the platform alert.
struct CVDMainWindow::ToolCheckVoice {
    CVDMainWindow *window;
    bool alert;

    void tell(const char *id, const char *fallback = "") const
    {
        if (alert)
            window->showAlertDialog(infoTitle(), lookup(id, fallback), lookup("IDS_BTN_CONFIRM", "Confirm"), QString());
        else
            window->showMsgBox(infoTitle(), lookup(id, fallback), CVDMsgBox::ButtonsOk, kWarningIcon, false);
    }
};

// Waits for the message box and returns true only for Yes. True means the conversion was started;
// its own outcome is not looked at here.
bool CVDMainWindow::askConvertToImage(const char *questionId, const char *fallback, CVDRootObject *object)
{
    const int answer = showMsgBox(infoTitle(), lookup(questionId, fallback), CVDMsgBox::ButtonsYesNo, kQuestionIcon, false);
    if (answer != CVDMsgBox::ResultYes)
        return false;
    // The object asked about is the one converted, whatever the canvas selection was.
    if (IVdPage *page = GetCurrentPage()) {
        // The selection is replaced unless it is already exactly this object. With A and B
        // selected and A asked about, it becomes A alone. A null object leaves the selection as it
        // is.
        if (object && page->getSelectedObjects() != QList<CVDRootObject *>{object})
            page->setSelection({object});
    }
    doMenuproConvertToImage(true);
    return true;
}

// Judges the one selected object by its effect type. Type 0 passes at once. For other types a
// Region tool is refused, a Painting tool is refused or offered the conversion, and a tool with
// neither check passes.
bool CVDMainWindow::effectRules(const QString &toolName, CVDRootObject *object, const ToolCheckVoice &voice)
{
    const int effect = getEffectLayerType(object);
    if (effect == 0)
        return true;
    if (checks(toolName, ToolTable::Check::Region)) {
        voice.tell("IDS_ADJUST_LAYER_TIP", AdjustmentLayerText);
        return false;
    }
    if (checks(toolName, ToolTable::Check::Painting)) {
        if (isFillLayer(effect))
            return askConvertToImage("IDS_ADJUST_LAYER_TIP2", FillLayerText, object);
        voice.tell("IDS_ADJUST_LAYER_TIP", AdjustmentLayerText);
        return false;
    }
    return true;
}

// Brings the page selection and the layer controller's main layer into step before a check reads
// them. The checks below call it first because some read the selection and others the main layer.
void CVDMainWindow::adoptSoleLayer()
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_layerController)
        return;
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    CVDRootObject *main = mainLayerObject();
    // Left alone are a selection that already has a main layer beside it and a selection of
    // several objects, which must stay whole so that selectionRules can refuse it.
    if (!selected.isEmpty() && (main || selected.size() > 1))
        return;
    // Three cases get here: a main layer with nothing selected takes the main layer, nothing at
    // all takes soleCandidate's guess, and one selected object without a main layer takes that
    // object.
    CVDRootObject *layer = main ? main : selected.isEmpty() ? soleCandidate(page, d->m_graphicsView) : selected.first();
    if (!layer)
        return;
    const QString id = CLayerController::objectId(layer);
    // A layer the brush has just made may not be listed yet.
    if (d->m_layerController->getIndexByObjId(id) < 0)
        updateObjectList(false, false);
    // Selecting goes by id through the layer list, so it has to follow the refresh above, which
    // lists a layer that was missing.
    adjustObjectByObjId(id, QStringLiteral("select"), QString());
}

// The main layer wins over the selection. Callers must expect nullptr when there is no main layer
// and the selection is empty or holds several objects.
CVDRootObject *CVDMainWindow::pictureLayerForTool()
{
    adoptSoleLayer();
    if (CVDRootObject *layer = mainLayerObject())
        return layer;
    return getSelectedObjectsNumber() == 1 ? getSelectedObject() : nullptr;
}

bool CVDMainWindow::adjustLayerWhetherSupportTools(const QString &toolName)
{
    adoptSoleLayer();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return true;
    // The selection is read after adoptSoleLayer, which may have changed it. The two null
    // arguments choose the base variant of selectionRules.
    return selectionRules(toolName, page->getSelectedObjects(), ToolCheckVoice{this, false}, nullptr, nullptr);
}

bool CVDMainWindow::adjustLayerWhetherSupportToolsPC(const QString &toolName)
{
    adoptSoleLayer();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return true;
    return selectionRules(toolName, page->getSelectedObjects(), ToolCheckVoice{this, true}, "IDS_LABEL_UNSELECTED_IMAGE",
                          UnselectedText);
}

// The base variant (no lockedId) neither refuses the AI magic pen without a selection nor
// looks at locks.
bool CVDMainWindow::selectionRules(const QString &toolName, const QList<CVDRootObject *> &selected,
                                   const ToolCheckVoice &voice, const char *lockedId, const char *lockedText)
{
    const bool base = lockedId == nullptr;
    if (selected.isEmpty()) {
        // With nothing selected, LASSO and BUCKETPEN are refused in both variants and aiMagicPen
        // only outside the base one. Other tools pass, so an empty selection is not an error in
        // itself.
        if (oneOf(toolName, {"LASSO", "BUCKETPEN"}) || (!base && toolName == QLatin1String("aiMagicPen"))) {
            if (base)
                voice.tell("IDS_MSGINFO_SELECTOBJECT_WARNING", SelectObjectText);
            else
                voice.tell("IDS_LABEL_UNSELECTED_IMAGE", UnselectedText);
            return false;
        }
        return true;
    }
    if (selected.size() > 1) {
        voice.tell("IDS_ADJUST_LAYER_TIP3", OneLayerText);
        return false;
    }
    CVDRootObject *object = selected.first();
    if (!object)
        return true;
    // The lock is tested before the effect rules, so a locked fill layer is refused outright and
    // the user is not asked to convert it.
    if (!base && oneOf(toolName, {"BUCKETPEN", "aiMagicPen", "ERASEBRUSH"}) && object->isLocked()) {
        voice.tell(lockedId, lockedText);
        return false;
    }
    return effectRules(toolName, object, voice);
}

// The check runs even when no callable callback was given, so its messages and a conversion still
// take place; only the report to QML is left out.
void CVDMainWindow::adjustLayerWhetherSupportToolsPad(const QString &toolName, QObject *receiver,
                                                      const QJSValue &on_finished)
{
    const bool result = padToolCheck(toolName);
    if (!on_finished.isCallable())
        return;
    // The engine is needed to build the answer object and is found through the receiver. Without
    // one the callback still runs, but its argument is undefined instead of an object with
    // "result".
    QJSEngine *engine = receiver ? qmlEngine(receiver) : nullptr;
    QJSValue answer;
    if (engine) {
        answer = engine->newObject();
        answer.setProperty(QStringLiteral("result"), result);
    }
    QJSValue callback(on_finished);
    callback.call({answer});
}

bool CVDMainWindow::padToolCheck(const QString &toolName)
{
    adoptSoleLayer();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return true;
    const ToolCheckVoice voice{this, true};
    // These two tools are judged by the main layer before the selection is looked at. Lock comes
    // first, then effect type 0 passes and a fill layer gets the question; other effect types fall
    // through to selectionRules.
    if (oneOf(toolName, {"NEWGRAFFITI", "ERASEBRUSH"})) {
        if (CVDRootObject *layer = mainLayerObject()) {
            if (layer->isLocked()) {
                voice.tell("IDS_LAYER_LOCKED", "The selected layer is locked.");
                return false;
            }
            const int effect = getEffectLayerType(layer);
            if (effect == 0)
                return true;
            if (isFillLayer(effect))
                return askConvertToImage("IDS_ADJUST_LAYER_TIP2", FillLayerText, layer);
        }
    }
    return selectionRules(toolName, page->getSelectedObjects(), voice, "IDS_LAYER_LOCKED",
                          "The selected layer is locked.");
}

// Without a framework it answers true before looking for a page. The warn flag only controls the
// message and does not change the result.
bool CVDMainWindow::checkSelectObject(bool warn)
{
    if (!d->m_framework)
        return true;
    adoptSoleLayer();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return false;
    if (!page->getSelectedObjects().isEmpty())
        return true;
    if (warn)
        ToolCheckVoice{this, false}.tell("IDS_MSGINFO_SELECTOBJECT_WARNING", SelectObjectText);
    return false;
}

// Needs a main layer, not just a selection. The warn flag silences only the missing-object
// message; the question about converting a non-image object is put either way.
bool CVDMainWindow::checkSelectedImageObject(bool warn)
{
    adoptSoleLayer();
    CVDRootObject *object = mainLayerObject();
    if (!object) {
        if (warn)
            ToolCheckVoice{this, false}.tell("IDS_MSGINFO_SELECTOBJECT_WARNING", SelectObjectText);
        return false;
    }
    if (object->GetType() == ObjectType::Image)
        return true;
    return askConvertToImage("IDS_MSGINFO_SELECTIMAGEOBJECT_WARNING", ConvertObjectText, object);
}

// Looks the main layer up afresh by its id on each call. Callers must handle nullptr, which stands
// for no layer controller as well as for no main layer.
CVDRootObject *CVDMainWindow::mainLayerObject()
{
    if (!d->m_layerController)
        return nullptr;
    const QString objId = d->m_layerController->getLayerMain();
    return objId.isEmpty() ? nullptr : getObjectById(objId);
}

void CVDMainWindow::closePaintBucketToolbarV2IfNeeded()
{
    closeDialog(QStringLiteral("./pad/toolbar/VdMePaintBucketToolBarPad.qml"), QVariantMap());
}
