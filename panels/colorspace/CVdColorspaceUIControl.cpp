/*
 * Keeps the user's colour-space choices, fills the profile lists the pages show, and decides which
 * ICC profile an opened file gets. Settings are read at construction, while the profile scan waits
 * for FirstFrameGate or for the first method that calls ensureProfiles. The list models link pages
 * and code: a profile is looked up by its row name, and its bytes are read from the row's path
 * when wanted. checkOpenFileProfile runs the policy, asking through modal dialogs whose answers
 * arrive in member fields that are reset after use. The destructor saves the settings.
 */
#include "CVdColorspaceUIControl.h"
#include "DialogPages.h"
#include "ColorspaceNames.h"

#include "CObjectListModel.h"
#include "CPnLcmsManager.h"
#include "CVDAppSetting.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "CVdColorspaceManager.h"
#include "FileDialogs.h"
#include "FirstFrameGate.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IPanelHost.h"
#include "SettingsFile.h"
#include "WriteFailure.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

namespace {

using ColorspaceNames::kRgb;
using ColorspaceNames::kCmyk;
const QString kMismatchPage = QStringLiteral("VdColorSpaceMismatch.qml");
const QString kMissingPage = QStringLiteral("VdColorSpaceMissing.qml");
const QString kGroup = QStringLiteral("ColorspaceSetting");
// Marks an answer field as unset. The steps below have no branch for 4, so an unanswered dialog
// leaves the resulting profile empty.
constexpr int kNoAnswer = 4;
constexpr int kAccepted = 1;
constexpr int kCancelled = 2;
constexpr int kCmykSpace = 1;
constexpr int kShortNameLimit = 22;
constexpr int kShortNameHead = 18;

// Page data "k=v&…" with each value encoded once.
QString pageData(const QList<QPair<QString, QString>> &values)
{
    QStringList parts;
    // File and profile names may contain "&" or "=", which would split the text in the wrong
    // place; "A&B" travels as "A%26B".
    for (const auto &value : values)
        parts << value.first + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value.second));
    return parts.join(QLatin1Char('&'));
}

QString rowName(const CObjectListModel *model, int index)
{
    // A null model and an index outside the rows, -1 included, both give an empty name.
    if (!model || index < 0 || index >= model->length())
        return QString();
    return model->get(index, QStringLiteral("name")).toString();
}

} // namespace

CVdColorspaceUIControl::CVdColorspaceUIControl(IPanelHost *window, IFramework *framework, const QString &folder)
    : m_window(window)
    , m_framework(framework)
    , m_folder(folder)
{
    // Without a window the controller owns two list models as child objects; with one, model()
    // hands out the window's models instead.
    if (!m_window) {
        m_ownRgbModel = new CObjectListModel(this);
        m_ownCmykModel = new CObjectListModel(this);
    }
    // The settings must be in place before the scan, because initModels looks up the saved CMYK
    // name.
    readSettings();
    // If another method has triggered the scan by then, ensureProfiles finds the manager set and
    // returns at once.
    FirstFrameGate::instance()->whenOpen(this, [this] { ensureProfiles(); });
}

CVdColorspaceUIControl::~CVdColorspaceUIControl()
{
    // Saving uses only the fields and static names of the manager class, so the manager can go
    // first.
    m_manager.reset();
    saveSettings();
}

void CVdColorspaceUIControl::ensureProfiles() const
{
    if (m_manager)
        return;
    // m_manager has to be set before initModels runs: the list methods called there come back to
    // ensureProfiles, and the early return above is what ends that recursion. The scan can start
    // from a const lookup, hence the cast on the next line.
    m_manager = std::make_unique<CVdColorspaceManager>(m_window ? m_window->windowWidget() : nullptr, m_folder);
    const_cast<CVdColorspaceUIControl *>(this)->initModels();
}

CVdColorspaceManager *CVdColorspaceUIControl::manager() const
{
    ensureProfiles();
    return m_manager.get();
}

QString CVdColorspaceUIControl::settingsPath()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("colorspaceSetting.ini");
}

CObjectListModel *CVdColorspaceUIControl::model(const QString &mode) const
{
    // Any text other than "RGB" selects the CMYK model, so methods that must refuse other modes
    // test for them before calling this.
    if (m_window)
        return mode == kRgb ? m_window->rgbProfileModel() : m_window->cmykProfileModel();
    return mode == kRgb ? m_ownRgbModel : m_ownCmykModel;
}

// ---- Settings ---------------------------------------------------------------------------

void CVdColorspaceUIControl::readSettings()
{
    const QString path = settingsPath();
    // With no settings file yet, the members keep their initial values, saveSettings fills in the
    // two working-space names, and the file is created from them.
    if (!QFileInfo::exists(path)) {
        saveSettings();
        return;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.beginGroup(kGroup);
    m_spaceRgb = settings.value(QStringLiteral("spaceRGB")).toString();
    m_spaceCmyk = settings.value(QStringLiteral("spaceCMYK")).toString();
    m_configModeRgb = settings.value(QStringLiteral("configModeRGB")).toInt();
    m_configModeCmyk = settings.value(QStringLiteral("configModeCMYK")).toInt();
    // saveSettings writes the key with this same spelling; changing it on one side only would lose
    // the stored choice.
    m_openAsk = settings.value(QStringLiteral("openAks")).toBool();
    m_pasteAsk = settings.value(QStringLiteral("pasteAsk")).toBool();
    m_missingAsk = settings.value(QStringLiteral("missingAsk")).toBool();
    // A missing key leaves the record at its initial value, whereas the plain reads above fall
    // back to 0, false or an empty text.
    if (settings.contains(QStringLiteral("missingRecord_RGB")))
        m_missingRecordRgb = settings.value(QStringLiteral("missingRecord_RGB")).toInt();
    if (settings.contains(QStringLiteral("missingRecord_CMYK")))
        m_missingRecordCmyk = settings.value(QStringLiteral("missingRecord_CMYK")).toInt();
    m_missingRecordNameRgb = settings.value(QStringLiteral("missingRecordName_RGB")).toString();
    m_missingRecordNameCmyk = settings.value(QStringLiteral("missingRecordName_CMYK")).toString();
}

void CVdColorspaceUIControl::saveSettings()
{
    // Empty names are replaced in the members too, not just in the file, so after any save both
    // working spaces have a name.
    if (m_spaceRgb.isEmpty())
        m_spaceRgb = CVdColorspaceManager::defaultRgbName();
    if (m_spaceCmyk.isEmpty())
        m_spaceCmyk = CVdColorspaceManager::defaultCmykName();
    // Gives "ColorspaceSetting/spaceRGB" and the like, the full form of the keys readSettings
    // reaches through beginGroup.
    const auto key = [](const char *name) { return kGroup + QLatin1Char('/') + QLatin1String(name); };
    // Checked before it replaces the file: a full disk keeps the earlier choices.
    SettingsFile::update(settingsPath(),
                         {{key("spaceRGB"), m_spaceRgb},
                          {key("spaceCMYK"), m_spaceCmyk},
                          {key("configModeRGB"), m_configModeRgb},
                          {key("configModeCMYK"), m_configModeCmyk},
                          {key("openAks"), m_openAsk},
                          {key("pasteAsk"), m_pasteAsk},
                          {key("missingAsk"), m_missingAsk},
                          {key("missingRecord_RGB"), m_missingRecordRgb},
                          {key("missingRecord_CMYK"), m_missingRecordCmyk},
                          {key("missingRecordName_RGB"), m_missingRecordNameRgb},
                          {key("missingRecordName_CMYK"), m_missingRecordNameCmyk}},
                         "UTF-8");
}

void CVdColorspaceUIControl::initModels()
{
    for (const QString &mode : {kRgb, kCmyk})
        if (CObjectListModel *m = model(mode))
            m->initRoles(QStringLiteral("path,name,type"));
    // The NewImage name asks for the plain profile rows, without the load and save rows of the
    // Setup page.
    getColorspaceModel(kRgb, DialogPages::NewImage);
    getColorspaceModel(kCmyk, DialogPages::NewImage);
    // Lookups by name go through the models, so both had to be filled first. If the saved profile
    // is no longer listed or can't be read, the listed default is tried; if that fails as well, an
    // empty array is passed on.
    QByteArray cmyk = getProfileDataByName(m_spaceCmyk, kCmyk);
    if (cmyk.isEmpty())
        cmyk = getProfileDataByName(m_manager->listedCmykDefault(), kCmyk);
    CPnLcmsManager::setDefaultCmykIcc(cmyk);
}

// ---- Lists ------------------------------------------------------------------------------

void CVdColorspaceUIControl::getColorspaceModel(const QString &mode, const QString &qmlName)
{
    ensureProfiles();
    CObjectListModel *m = model(mode);
    if (!m)
        return;
    const bool rgb = mode == kRgb;
    QVariantList rows;
    // The Setup page gets two action rows ahead of the profiles, load at row 0 and save at row 1,
    // so its profiles start at row 2. changeColorspace depends on these positions.
    if (qmlName == DialogPages::Setup) {
        rows << QVariantMap{{QStringLiteral("name"), translated(rgb ? QStringLiteral("IDS_COLORSPACE_LOAD_RGB")
                                                                  : QStringLiteral("IDS_COLORSPACE_LOAD_CMYK"))}}
             << QVariantMap{{QStringLiteral("name"), translated(rgb ? QStringLiteral("IDS_COLORSPACE_SAVE_RGB")
                                                                  : QStringLiteral("IDS_COLORSPACE_SAVE_CMYK"))}};
    }
    const QVector<IccProfileEntry> list = m_manager->getProfileList(rgb ? kRgb : kCmyk);
    for (const IccProfileEntry &entry : list)
        rows << QVariantMap{{QStringLiteral("path"), entry.path},
                            {QStringLiteral("name"), entry.name},
                            {QStringLiteral("type"), entry.type}};
    m->clear();
    m->append(rows);
}

int CVdColorspaceUIControl::getModelCurrentIndex(const QString &mode, bool setupPage)
{
    ensureProfiles();
    const bool rgb = mode == kRgb;
    // A reference, so that the fallback below changes the member itself: the working space for the
    // settings page, otherwise the profile last picked in the missing-profile dialog.
    QString &value = rgb ? (setupPage ? m_spaceRgb : m_missingRecordNameRgb)
                         : (setupPage ? m_spaceCmyk : m_missingRecordNameCmyk);
    CObjectListModel *m = model(rgb ? kRgb : kCmyk);
    if (!m)
        return -1;
    // An empty name is no choice, even where an action row has no text.
    const int found = value.isEmpty() ? -1 : m->findItem(QStringLiteral("name"), value);
    if (found >= 0)
        return found;
    // The saved name has no row, for instance because that profile was loaded from elsewhere in an
    // earlier run and lived in memory only. The default takes its place and is saved at once. The
    // result is still -1 if the default isn't listed either.
    value = rgb ? CVdColorspaceManager::defaultRgbName() : m_manager->listedCmykDefault();
    saveSettings();
    return m->findItem(QStringLiteral("name"), value);
}

QStringList CVdColorspaceUIControl::getColorspaceNameList(const QString &mode) const
{
    ensureProfiles();
    QStringList names;
    if (mode != kRgb && mode != kCmyk)
        return names;
    const CObjectListModel *m = model(mode);
    // The names are those now in the model, so after a fill for the Setup page the two action rows
    // are among them.
    for (int i = 0; m && i < m->length(); ++i)
        names << rowName(m, i);
    return names;
}

QByteArray CVdColorspaceUIControl::getProfileDataByName(const QString &name, const QString &mode) const
{
    ensureProfiles();
    if (mode != kRgb && mode != kCmyk)
        return QByteArray();
    const CObjectListModel *m = model(mode);
    if (!m || m->length() == 0)
        return QByteArray();
    // Goes from name to row to path to bytes. An unknown name leaves the path empty, which
    // readProfileFile answers with an empty array, as it does for a file that has since been moved
    // or deleted.
    const int row = m->findItem(QStringLiteral("name"), name);
    const QString path = row >= 0 ? m->get(row, QStringLiteral("path")).toString() : QString();
    return CVdColorspaceManager::readProfileFile(path);
}

QByteArray CVdColorspaceUIControl::getDefaultProfileData(const QString &mode) const
{
    return getProfileDataByName(mode == kRgb ? m_spaceRgb : m_spaceCmyk, mode == kRgb ? kRgb : kCmyk);
}

int CVdColorspaceUIControl::missingRecord(const QString &mode) const
{
    return mode == kRgb ? m_missingRecordRgb : m_missingRecordCmyk;
}

QString CVdColorspaceUIControl::missingRecordName(const QString &mode) const
{
    return mode == kRgb ? m_missingRecordNameRgb : m_missingRecordNameCmyk;
}

// ---- The settings page ------------------------------------------------------------------

void CVdColorspaceUIControl::changeConfigAsk(const QString &type)
{
    // This method flips a choice rather than setting it, so a single extra call while the page is
    // being built would invert it. Calls are ignored until m_settingsPageReady is set.
    if (!m_settingsPageReady)
        return;
    if (type == QLatin1String("open"))
        m_openAsk = !m_openAsk;
    else if (type == QLatin1String("paste"))
        m_pasteAsk = !m_pasteAsk;
    else
        m_missingAsk = !m_missingAsk;
}

void CVdColorspaceUIControl::changeDefaultConfigMode(const QString &type, int selectMode)
{
    if (!m_settingsPageReady)
        return;
    (type == kRgb ? m_configModeRgb : m_configModeCmyk) = selectMode;
}

void CVdColorspaceUIControl::changeColorspace(const QString &type, int index)
{
    ensureProfiles();
    if (!m_settingsPageReady)
        return;
    const QString name = rowName(model(type == kRgb ? kRgb : kCmyk), index);
    // Rows 0 and 1 are the action rows of the Setup page, not profiles, and must not end up as the
    // working space.
    if (index == 0 || index == 1) {
        if (index == 0)
            loadProfileFromFile(type);
        else
            saveProfileAs(type);
        // Sends the row of the current working space, so the page can move its selection off the
        // action row. After a successful load that is the row of the new profile; after a
        // cancelled dialog it is the earlier one.
        emit notifyColorspaceRecover(type, getModelCurrentIndex(type, true));
        return;
    }
    // An index outside the list stores an empty name here, which getModelCurrentIndex or
    // saveSettings later replaces with a default.
    QString &target = type == kRgb ? m_spaceRgb : m_spaceCmyk;
    if (target != name)
        target = name;
}

void CVdColorspaceUIControl::showError(const QString &text)
{
    // Without a window the message is dropped, and the caller carries on as if it had been shown.
    if (m_window)
        CVDMsgBoxQueue::instance()->ask({translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                                         text, CVDMsgBox::ButtonsOk, CVDMsgBox::IconError});
}

void CVdColorspaceUIControl::loadProfileFromFile(const QString &mode)
{
    ensureProfiles();
    const QString filter = QStringLiteral("ICC ") + translated(QStringLiteral("IDS_COLORSPACE_DIALOG_FILTER"))
        + QStringLiteral("(*.ICM *.ICC *.icm *.icc)");
    QString selected = filter;
    QWidget *parent = m_window ? m_window->windowWidget() : nullptr;
    const QString path = FileDialogs::getOpenFileName(parent, translated(QStringLiteral("IDS_COLORSPACE_LOAD"), QStringLiteral("Load")),
                                                      CVdColorspaceManager::getSystemColorFolder(), filter, &selected);
    if (path.isEmpty())
        return;
    const QByteArray bytes = CVdColorspaceManager::readProfileFile(path);
    if (bytes.isEmpty()) {
        showError(translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP13")));
        return;
    }
    // Bytes that are no profile have an empty mode, so they are refused here together with
    // profiles of the other colour space.
    if (CVdColorspaceManager::getProfileColorMode(bytes) != mode) {
        showError(translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP14")) + mode
                  + translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP15")) + mode
                  + translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP16")));
        return;
    }
    const QString name = CVdColorspaceManager::getProfileDescription(bytes);
    // addProfile refuses a name that is already listed. The name still becomes the working space
    // below, but its bytes then come from the path listed first, not from the file just picked.
    if (m_manager->addProfile({path, name, mode})) {
        getColorspaceModel(mode, DialogPages::Setup);
        emit notifyUpdateModel(mode);
    }
    (mode == kRgb ? m_spaceRgb : m_spaceCmyk) = name;
}

void CVdColorspaceUIControl::saveProfileAs(const QString &mode)
{
    const QString space = mode == kRgb ? m_spaceRgb : m_spaceCmyk;
    const QString suggested = CVdColorspaceManager::getSystemColorFolder() + QLatin1Char('/') + space
        + QStringLiteral(".icc");
    const QString filter = QStringLiteral("ICC ") + translated(QStringLiteral("IDS_COLORSPACE_DIALOG_FILTER"))
        + QStringLiteral("(*.ICC *.icc)");
    QString selected = filter;
    QWidget *parent = m_window ? m_window->windowWidget() : nullptr;
    const QString path = FileDialogs::getSaveFileName(
        parent, translated(QStringLiteral("IDS_FILE_SAVE_AS"), QStringLiteral("Save as")), suggested, filter, &selected);
    if (path.isEmpty())
        return;
    // The bytes come from the file behind the working space's row, so the export is a copy of that
    // profile.
    const QByteArray bytes = getProfileDataByName(space, mode == kRgb ? kRgb : kCmyk);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed open or
    // a short write leaves an earlier file of that name as it was. The three failures share one
    // message.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !WriteFailure::commit(file))
        showError(translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP12")));
}

void CVdColorspaceUIControl::selectColorspace(const QString &type, int index)
{
    ensureProfiles();
    const QString mode = type == kRgb ? kRgb : kCmyk;
    const QString name = rowName(model(mode), index);
    IDocument *document = m_window ? m_window->getCurrentDocument()
                                   : (m_framework ? m_framework->getCurrentDocument() : nullptr);
    // With neither a window nor a framework, or with no current document, the choice has no
    // effect.
    if (!document)
        return;
    document->setIccProfile(getProfileDataByName(name, mode));
    // Choosing CMYK also marks the document as loaded in that space, a value
    // transformObjectColorspace compares later. An RGB choice leaves the mark alone.
    if (type.compare(kCmyk, Qt::CaseInsensitive) == 0)
        document->setLoadedColorSpace(kCmykSpace);
}

// ---- Dialogs ----------------------------------------------------------------------------

QString CVdColorspaceUIControl::shortFileName(const QString &fileName)
{
    if (fileName.size() <= kShortNameLimit)
        return fileName;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? fileName.mid(dot + 1) : QString();
    // "a_rather_long_picture_name.png" has 30 characters and becomes "a_rather_long_pict... .png".
    // With a long suffix the head shrinks below 18, so that no part of the suffix appears twice.
    const int head = qMin(fileName.size() - suffix.size(), kShortNameHead);
    return fileName.left(head) + QStringLiteral("... .") + suffix;
}

void CVdColorspaceUIControl::showMismatchDialog(const QString &fileName, const QString &colorMode,
                                                const QString &srcIccName, const QString &dstIccName)
{
    const QString data = pageData({{QStringLiteral("fileName"), shortFileName(fileName)},
                                   {QStringLiteral("colorMode"), colorMode},
                                   {QStringLiteral("srcIccName"), srcIccName},
                                   {QStringLiteral("dstIccName"), dstIccName}});
    if (m_window) {
        const QSize size = m_window->getMainWindowSize();
        m_window->showDialog(kMismatchPage, data, true, 0, 0, size.width(), size.height(), true);
    }
}

void CVdColorspaceUIControl::showMissingDialog(const QString &fileName, const QString &colorMode,
                                               const QString &dstIccName)
{
    const QString data = pageData({{QStringLiteral("fileName"), shortFileName(fileName)},
                                   {QStringLiteral("colorMode"), colorMode},
                                   {QStringLiteral("dstIccName"), dstIccName}});
    if (m_window) {
        const QSize size = m_window->getMainWindowSize();
        m_window->showDialog(kMissingPage, data, true, 0, 0, size.width(), size.height(), true);
    }
}

void CVdColorspaceUIControl::setMissingValue(int value, const QString &profileName)
{
    // Stores the dialog's answer for missingStep to pick up once the modal wait ends. The profile
    // name counts only with answer 3; other answers leave the earlier name in place.
    m_missingAnswer = value;
    if (value == 3)
        m_missingAnswerProfile = profileName;
}

int CVdColorspaceUIControl::getDialodDefaltButtonMode(const QString &colorMode, const QString &qmlMode) const
{
    if (colorMode != kRgb && colorMode != kCmyk)
        return 0;
    // For a mismatch, mode 1 gives 0 and mode 2 gives 1, in line with the answers mismatchStep
    // reads as embedded profile and working space; mode 0 gives 2. For a missing profile, modes 1
    // and 2 offer the answer recorded last time.
    const int c = colorMode == kRgb ? m_configModeRgb : m_configModeCmyk;
    if (qmlMode == QLatin1String("mismatch"))
        return c == 0 ? 2 : (c == 2 ? 1 : 0);
    if (qmlMode == QLatin1String("missing"))
        return c == 1 || c == 2 ? missingRecord(colorMode) : 0;
    return 0;
}

// ---- The policy ---------------------------------------------------------------------------

bool CVdColorspaceUIControl::missingStep(const QString &filePath, const QString &mode, const QByteArray &embedded,
                                         int &status, QByteArray &result)
{
    // False means this step didn't deal with the file and the caller may try the mismatch step;
    // true means it did, even when the user cancelled.
    if (!embedded.isEmpty() || configMode(mode) == 0)
        return false;
    const QString working = workingSpace(mode);
    showMissingDialog(filePath, mode, working);
    // Without a window no dialog appears and nothing is waited for; whatever m_missingAnswer holds
    // at that point decides. Cancelling returns before the record changes.
    if (m_window && m_window->waitModalResult(kMissingPage) == QLatin1String("cancel")) {
        status = kCancelled;
        return true;
    }
    status = kAccepted;
    int &record = mode == kRgb ? m_missingRecordRgb : m_missingRecordCmyk;
    // Answer 1 takes the working space and 3 the profile picked in the dialog, whose name is
    // remembered for the next time. Other answers leave the result empty.
    if (m_missingAnswer == 1) {
        result = getProfileDataByName(working, mode);
    } else if (m_missingAnswer == 3) {
        result = getProfileDataByName(m_missingAnswerProfile, mode);
        (mode == kRgb ? m_missingRecordNameRgb : m_missingRecordNameCmyk) = m_missingAnswerProfile;
    }
    // The answer is copied to the record before the reset, and the reset keeps the next file from
    // inheriting it.
    record = m_missingAnswer;
    m_missingAnswer = kNoAnswer;
    return true;
}

bool CVdColorspaceUIControl::mismatchStep(const QString &filePath, const QString &mode, const QByteArray &embedded,
                                          int &status, QByteArray &result)
{
    if (embedded.isEmpty())
        return false;
    const QString working = workingSpace(mode);
    const QString source = CVdColorspaceManager::getProfileDescription(embedded);
    // The default RGB row carries a translated name that no embedded profile would have as its
    // description. Comparing with the plain name lets a file described as "sRGB IEC61966-2.1"
    // match that default without a question.
    const QString compared = working == CVdColorspaceManager::defaultRgbName() ? CVdColorspaceManager::srgbName()
                                                                               : working;
    // On a match the status stays 0, no dialog appears, and the file keeps its own profile.
    if (source == compared) {
        result = embedded;
        return true;
    }
    showMismatchDialog(filePath, mode, source, working);
    if (m_window && m_window->waitModalResult(kMismatchPage) == QLatin1String("cancel")) {
        status = kCancelled;
        return true;
    }
    status = kAccepted;
    // Answer 0 keeps the embedded profile and 1 takes the working space; any other leaves the
    // result empty.
    if (m_mismatchAnswer == 0)
        result = embedded;
    else if (m_mismatchAnswer == 1)
        result = getProfileDataByName(working, mode);
    m_mismatchAnswer = kNoAnswer;
    return true;
}

bool CVdColorspaceUIControl::checkOpenFileProfile(const QString &filePath, const QByteArray &embeddedProfile,
                                                  int colorMode)
{
    // Without a framework the file is let through and m_fileProfileData stays as it was.
    if (!m_framework)
        return true;
    const QString mode = colorMode != 0 ? kCmyk : kRgb;
    int status = 0;
    QByteArray result;
    if (m_missingAsk) {
        // The missing step goes first and returns false for a file with an embedded profile. For
        // such a file with both questions on, the mismatch step then compares the embedded profile
        // with the working space.
        if (!missingStep(filePath, mode, embeddedProfile, status, result) && m_openAsk)
            mismatchStep(filePath, mode, embeddedProfile, status, result);
    } else if (m_openAsk) {
        mismatchStep(filePath, mode, embeddedProfile, status, result);
    } else {
        // With both questions off, mode 1 keeps the embedded profile, even an empty one, mode 2
        // takes the working space, and any other mode gives an empty profile.
        const int c = configMode(mode);
        if (c == 1)
            result = embeddedProfile;
        else if (c == 2)
            result = getProfileDataByName(workingSpace(mode), mode);
    }
    if (status == kCancelled)
        return false;
    // Stored even when empty, so the profile of an earlier file doesn't carry over to this one. A
    // cancelled open returns above and changes nothing here.
    m_fileProfileData = result;
    return true;
}

void CVdColorspaceUIControl::transformObjectColorspace(IDocument *document) const
{
    // Acts only where the loaded and the current colour space differ. The document then gets the
    // working-space profile of its current space: 1 selects CMYK, any other value RGB.
    if (!document || document->getLoadedColorSpace() == document->getColorSpace())
        return;
    document->setIccProfile(getDefaultProfileData(document->getColorSpace() == kCmykSpace ? kCmyk : kRgb));
}
