// Tools family: blank image layers, art-pen stamp objects from stamp brush files, the
// classroom objects chosen by subject and row, and the pen shortcut; the quick picture
// commands (picked pictures, animated pictures) and the camera with its device check.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "CBaseObject.h"
#include "CPadController.h"
#include "CPlatformAPI.h"
#include "CScribbleStampObj.h"
#include "CStampImageSet.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CVoiceToTextController.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformCamera.h"
#include "PlatformPaths.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QImage>

#include <functional>
#include <memory>

namespace {

constexpr int ArtPenDynamics = 175;
// Rows 0 to 4 are the centred math objects. The constant also sizes MathCentredSubtypes, so the
// two change together.
constexpr int MathCentredRows = 5;
constexpr int MathLineRow = -1;
// Equal to MathCentredRows, so row 5, the first after the centred ones, gets subtype 0.
constexpr int MathRowOffset = 5;
// One past the last row in PhysicsRuns, 67. A run added there without raising this is turned away
// by educationKind.
constexpr int PhysicsRows = 68;
// One past the last row in ChemistryRuns, 55, for the same range check.
constexpr int ChemistryRows = 56;
constexpr int PeriodicTableRow = 0;
// Starts with a slash because it is appended directly to the common skin path.
const QString PeriodicTable = QStringLiteral("/items/chemistry/periodic_table_of_elements.png");

// Subtypes of the math objects placed at the page centre, by row.
constexpr int MathCentredSubtypes[MathCentredRows] = {4, 2, 1, 0, 3};

// A run of rows, both ends included, whose subtypes rise by one per row from subtypeOfFirst.
struct RowRange {
    int first;
    int last;
    int subtypeOfFirst;
};

// The physics rows come in runs of consecutive subtypes.
constexpr RowRange PhysicsRuns[] = {{0, 14, 100},  {15, 22, 200}, {23, 25, 300}, {26, 33, 600},
                                    {34, 41, 400}, {42, 52, 500}, {53, 67, 700}};
// The runs follow on without a gap from row 0 to row 55. Rows 10 to 40, for example, map to 204 to
// 234.
constexpr RowRange ChemistryRuns[] = {{0, 0, 0},      {1, 1, 100},    {2, 2, 10200},  {3, 5, 101},  {6, 6, 200},
                                      {7, 7, 201},    {8, 8, 2210},   {9, 9, 2220},   {10, 40, 204}, {41, 51, 300},
                                      {52, 54, 400},  {55, 55, 0}};

// Finds the run holding the row and adds the row's distance from the start of that run. Physics
// row 17 lies in {15, 22, 200}, so it yields 200 + 17 - 15 = 202.
template<size_t N>
int subtypeOf(const RowRange (&runs)[N], int row)
{
    for (const RowRange &run : runs) {
        if (row >= run.first && row <= run.last)
            return run.subtypeOfFirst + row - run.first;
    }
    // Reached when no run holds the row; educationKind checks the range before calling.
    return 0;
}

// Type and subtype of an education row; false when the row is outside its subject's list.
bool educationKind(const QString &subject, int row, int &type, int &subtype)
{
    // Preset for the branches that set just the type, such as the math line and English.
    subtype = 0;
    if (subject == QLatin1String("math")) {
        if (row >= 0 && row < MathCentredRows) {
            type = ObjectType::EducationObject;
            subtype = MathCentredSubtypes[row];
        } else if (row == MathLineRow) {
            // Row -1 is a valid math row, so negative indexes cannot be turned away before this
            // test.
            type = ObjectType::MathLine;
        } else if (row >= MathCentredRows) {
            // Row 7 becomes a MathEducation object with subtype 7 - 5 = 2.
            type = ObjectType::MathEducation;
            subtype = row - MathRowOffset;
        } else {
            return false;
        }
        return true;
    }
    if (subject == QLatin1String("physics")) {
        if (row < 0 || row >= PhysicsRows)
            return false;
        type = ObjectType::PhysicsObject;
        subtype = subtypeOf(PhysicsRuns, row);
        return true;
    }
    if (subject == QLatin1String("chemistry")) {
        if (row < 0 || row >= ChemistryRows)
            return false;
        // Rows 2, 8 and 9 have object types of their own and keep subtype 0; the other rows are
        // chemistry objects with a computed subtype.
        switch (row) {
        case 2: type = ObjectType::ChemistryEquipment; break;
        case 8: type = ObjectType::Fire; break;
        case 9: type = ObjectType::Candle; break;
        default:
            type = ObjectType::ChemistryObject;
            subtype = row == PeriodicTableRow ? 0 : subtypeOf(ChemistryRuns, row);
        }
        return true;
    }
    // The row is not looked at here: whatever its value, the result is an English object with
    // subtype 0.
    if (subject == QLatin1String("english")) {
        type = ObjectType::EnglishObject;
        return true;
    }
    return false;
}

const QString CameraPage = QStringLiteral("VdCamera.qml");

} // namespace

// Makes a transparent image with the size and position of pOriObj and inserts it into the current
// page. Returns null when the original, the page or the framework is missing, or when creation or
// insertion fails.
CVDRootObject *CVDMainWindow::creatNewBlankObj(CVDRootObject *pOriObj)
{
    IVdPage *page = GetCurrentPage();
    if (!pOriObj || !page || !d->m_framework)
        return nullptr;
    // The cast leaves null here if the original is not a CBaseObject.
    d->m_aiMagicPenObject = dynamic_cast<CBaseObject *>(pOriObj);
    const QSizeF size = pOriObj->getSize();
    // An image needs whole pixels, so fractions are cut off: a width of 200.7 becomes 200.
    QImage blank(int(size.width()), int(size.height()), QImage::Format_ARGB32);
    // QImage leaves new pixels uninitialised, so this fill is what makes the layer transparent.
    blank.fill(Qt::transparent);
    std::unique_ptr<CVDRootObject> object(
        d->m_framework->createObjectFromImage(ObjectType::Image, blank, -1, true, nullptr));
    if (!object)
        return nullptr;
    object->setOtherParams(QStringLiteral("name"), QStringLiteral("%1 %2").arg(
        translated("IDS_USER_NULL_IMAGENAME", "Blank image"), QString::number(d->m_blankObjectIndex)));
    ++d->m_blankObjectIndex;
    object->setOtherParams(QStringLiteral("image_type"), QStringLiteral("blank_image"));
    object->setPos(pOriObj->getPos(), false);
    // The unique_ptr owns the object until the page accepts it and deletes it on refusal, so
    // release() must come after this test.
    if (!page->insertObject(nullptr, nullptr, object.get(), true, true, true))
        return nullptr;
    CVDRootObject *added = object.release();
    added->setVisible(true, false);
    return added;
}

// The two unnamed int parameters are ignored: no size is passed on to the page.
void CVDMainWindow::createBlankImage(const QString &strObjName, int, int, const QColor &inputBgColor,
                                     bool bAddToUndo, bool selectObject, bool useEmptyImage)
{
    d->m_switchingTool = true;
    if (IVdPage *page = GetCurrentPage()) {
        if (CVDRootObject *blank = page->createBlankImage(strObjName, inputBgColor, bAddToUndo, selectObject, useEmptyImage)) {
            updateObjectList(true, true);
            // The new layer is the one the brush paints into next.
            setObjLayerListCurrent(blank);
        }
    }
    d->m_switchingTool = false;
}

void CVDMainWindow::createArtPenImages(const QString &path, const QString &strBaseName)
{
    // The stamps are loaded before an object is made, so an unreadable file ends in the message
    // box with page and tool unchanged.
    CStampImageSet stamps;
    stamps.setFilePath(PlatformPaths::toLocalPath(path));
    stamps.setScale(1.0);
    stamps.setOpacity(100);
    if (!stamps.loadStampFile()) {
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_MSGBOX_WARN_TITLE"), stamps.errorString(), CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return;
    }
    IVdPage *page = GetCurrentPage();
    std::unique_ptr<CVDRootObject> object(
        d->m_framework ? d->m_framework->createObject(ObjectType::StampStroke, -1, false, nullptr) : nullptr);
    if (object && page) {
        // With the page's size here and the page's top left corner as position below, the stroke
        // object covers the whole page.
        object->setSize(page->getPageSize(), true, true);
        if (auto *stamp = dynamic_cast<CScribbleStampObj *>(object.get()))
            stamp->SetImages(stamps.getStampImages(false));
        // A name the object already carries is kept; strBaseName fills in an empty one.
        if (object->getOtherParams(QStringLiteral("object_name")).toString().isEmpty())
            object->setOtherParams(QStringLiteral("object_name"), strBaseName);
        CVDRootObject *group = nullptr;
        CVDRootObject *anchor = nullptr;
        getLayerAndParentOfSelection(page, group, anchor);
        object->setPos(page->getPageRect().topLeft(), false);
        if (page->insertObject(group, anchor, object.get(), true, true, true)) {
            CVDRootObject *added = object.release();
            added->setVisible(true, false);
            added->setShowHandles(added->GetGraphicsItemPtr(), true, true);
            added->setAllAttributes({{QStringLiteral("DynamicsBitsetFlag"), ArtPenDynamics}}, false);
        }
    }
    // Runs whether or not the object went in, so the Select tool follows in both cases.
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    doAfterToolChanged(ToolCode::Select);
}

// Turns subject and row into an object type through educationKind, then places the object at the
// page centre for math rows 0 to 4 and at the insert position otherwise. Chemistry row 0 is tried
// as a picture first.
void CVDMainWindow::doInsertEduObject(const QString &strSubject, int nIndex)
{
    doSelectObject();
    // Fetched anew and stored, so the other commands that use the member see the same framework.
    d->m_framework = GetFramework();
    if (!d->m_framework)
        return;
    d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    int type = 0;
    int subtype = 0;
    if (!educationKind(strSubject, nIndex, type, subtype)) {
        // A known subject with a row outside its list returns quietly; an unknown subject is
        // logged.
        if (strSubject != QLatin1String("math") && strSubject != QLatin1String("physics")
            && strSubject != QLatin1String("chemistry") && strSubject != QLatin1String("english"))
            qDebug() << "unknown subject";
        return;
    }
    IVdPage *page = GetCurrentPage();
    // educationKind gives EducationObject for math rows 0 to 4 alone, so the type is enough to
    // tell the centred objects.
    const bool centred = type == ObjectType::EducationObject;
    // If the picture cannot be loaded or added, control falls through and the row is created as a
    // ChemistryObject of subtype 0.
    if (strSubject == QLatin1String("chemistry") && nIndex == PeriodicTableRow) {
        const QString picture = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getCommonSkinPath())
            + PeriodicTable;
        std::unique_ptr<CVDRootObject> table(
            d->m_framework->createObjectFromFile(ObjectType::Image, picture, -1, true, nullptr));
        if (table && page && page->addObject(table.get(), getObjInsertPos(), true, true)) {
            table.release()->setVisible(true, false);
            emit objectSelectionChanged(QStringLiteral("image"));
            return;
        }
    }
    std::unique_ptr<CVDRootObject> object(d->m_framework->createObject(type, subtype, true, nullptr));
    if (object && page) {
        page->clearSelection();
        const QPointF position = centred ? page->getPageRect().center() : getObjInsertPos();
        if (page->addObject(object.get(), position, true, true))
            object.release();
    }
    // Centred objects stop here, without the tool follow-up and the text parameters the others
    // get.
    if (centred)
        return;
    doAfterToolChanged(ToolCode::Select);
    getTextParam();
}

void CVDMainWindow::doExchangeEduObjValue(const QString &strEduObjId, const QString &strEduObjValue)
{
    // Emptied first, so the list holds one entry, the latest exchange, when the signal goes out.
    d->m_eduObjValue.clear();
    d->m_eduObjValue.append(QVariantMap{{QStringLiteral("id"), strEduObjId}, {QStringLiteral("value"), strEduObjValue}});
    emit eduObjValueChanged();
}

void CVDMainWindow::doInsertPen()
{
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Pen, true, nullptr);
}

// Asks for one picture and adds it unfitted at the insert position, announced as key;
// toolStep runs after every chosen file, also when nothing could be added.
static void insertPickedPicture(CVDMainWindow *window, IFramework *framework, const QString &key,
                                const std::function<void()> &toolStep)
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return;
    // The lambda copies its captures, since the callback may run after this function has returned;
    // the window and the framework must still exist then.
    platform->GetAlbumImage(0, [=](const QString &path) {
        std::unique_ptr<CVDRootObject> object(
            framework ? framework->createObjectFromFile(ObjectType::Image, path, -1, true, nullptr) : nullptr);
        IVdPage *page = window->GetCurrentPage();
        // An unreadable file is reported. If the page is missing or refuses the object, the
        // unique_ptr deletes it without a message.
        if (!object) {
            window->showInsertReadError(path);
        } else if (page && page->addObject(object.get(), window->getObjInsertPos(), true, true)) {
            object.release()->setVisible(true, false);
            emit window->objectSelectionChanged(key);
        }
        toolStep();
    });
}

void CVDMainWindow::doInsertImage()
{
    // The tool step drops to Idle on the browse page and leaves the tool alone elsewhere.
    insertPickedPicture(this, d->m_framework, QStringLiteral("image"), [this] {
        if (d->m_framework && d->m_pageIndex == BrowsePageIndex)
            d->m_framework->setCurrentTool(ToolCode::Idle, true, nullptr);
    });
}

void CVDMainWindow::doInsertFrame()
{
    // Unlike doInsertImage, the step goes to Select whatever the page index, as it does for magic
    // and animation.
    insertPickedPicture(this, d->m_framework, QStringLiteral("frame"), [this] {
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    });
}

void CVDMainWindow::doInsertMagic()
{
    insertPickedPicture(this, d->m_framework, QStringLiteral("magic"), [this] {
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    });
}

// Loads through createObjectFromFile like a still picture; doInsertAnimatedImage is the one that
// calls createAnimatedImageObject.
void CVDMainWindow::doInsertAnimation()
{
    insertPickedPicture(this, d->m_framework, QStringLiteral("animation"), [this] {
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    });
}

void CVDMainWindow::doInsertAnimatedImage(const QString &strFilePath)
{
    if (!d->m_framework || strFilePath.isEmpty())
        return;
    const QString path = PlatformPaths::toLocalPath(strFilePath);
    std::unique_ptr<CVDRootObject> object(d->m_framework->createAnimatedImageObject(path));
    if (!object) {
        showInsertReadError(path);
        return;
    }
    if (IVdPage *page = GetCurrentPage()) {
        if (page->addObject(object.get(), getObjInsertPos(), true, true)) {
            CVDRootObject *added = object.release();
            added->setVisible(true, false);
            selectInsertedObject(added, true);
        }
    }
    // With a selection region present the current tool stays as it is.
    if (!hasSelectionRegion()) {
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
        doAfterToolChanged(ToolCode::Select);
    }
}

void CVDMainWindow::cameraCapture()
{
    showDialog(CameraPage, QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::cameraCaptureDone(const QString &strPath)
{
    // Hands the photo on as if a document picker had returned it, with the first two signal
    // arguments empty.
    if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
        emit pad->documentPickerResultSignal(QString(), QString(), PlatformPaths::toLocalPath(strPath));
}

// Shows the message itself, so a caller needs just the result.
bool CVDMainWindow::checkCameraAvailable()
{
    const bool available = PlatformCamera::available();
    if (!available)
        showMessageDialog(translated("IDS_MSGBOX_INFO_TITLE", "info"), translated("IDS_NO_CAMERA_TIPS", "No Camera"),
                          QStringLiteral("warning"));
    return available;
}

// With bPrompt false this is a silent check. A missing voice controller counts as no audio input.
bool CVDMainWindow::checkAudioInputAvailable(bool bPrompt)
{
    CVoiceToTextController *voice = CVDAppInstance::GetInstance()->getVoiceToTextController();
    const bool available = voice && voice->hasAudioInput();
    if (!available && bPrompt)
        showMessageDialog(translated("IDS_MSGBOX_INFO_TITLE", "info"),
                          translated("IDS_NO_AUDIOINPUT_TIPS", "No Audio Input Device"), QStringLiteral("warning"));
    return available;
}
