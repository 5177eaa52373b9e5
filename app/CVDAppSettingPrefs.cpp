// Further preferences: object insertion, AI tool bar and window, presentation
// playback, supported file kinds and the mobile resource list.
#include "CVDAppSetting.h"
#include "WriteFailure.h"

#include <QSaveFile>

// With save false the value changes in memory only, which lets a caller set several preferences
// and write the settings once. The two setters after this one follow the same pattern.
void CVDAppSetting::setClassroomMode(bool mClassroomMode, bool save)
{
    m_classroomMode = mClassroomMode;
    if (save)
        saveSetting();
}

void CVDAppSetting::setAddObjSelected(bool flag, bool save)
{
    m_addObjSelected = flag;
    if (save)
        saveSetting();
}

void CVDAppSetting::setAddObjKeepPrint(bool flag, bool save)
{
    m_addObjKeepPrint = flag;
    if (save)
        saveSetting();
}

void CVDAppSetting::setOpenBottomToolBar(bool open)
{
    m_openBottomToolBar = open;
    saveWhenModify();
}

void CVDAppSetting::setReplaceDefFileRecord(bool replace)
{
    m_replacedDefFileRecord = replace;
    saveWhenModify();
}

// Changes memory and tells listeners, without asking for a save; the signal is sent even for an
// unchanged status.
void CVDAppSetting::setRightAIGCWindowStatus(int status)
{
    m_rightAigcWindowStatus = status;
    emit rightAIGCWindowStatusChanged();
}

void CVDAppSetting::setTopMenuText(bool showTopMenuText)
{
    m_showTopMenuText = showTopMenuText;
    emit topMenuTextChanged(showTopMenuText);
}

void CVDAppSetting::setEnabledHardAcc(bool enable)
{
    m_enabledHardAcc = enable;
    saveWhenModify();
}

// The four playback setters from here on stay silent on a repeated value, so a control bound in
// both directions settles after one round. None of them requests a save.
void CVDAppSetting::setPlayRange(int value)
{
    if (value == m_playRange)
        return;
    m_playRange = value;
    emit playRangeChanged();
}

void CVDAppSetting::setPlayMode(int value)
{
    if (value == m_playMode)
        return;
    m_playMode = value;
    emit playModeChanged();
}

void CVDAppSetting::setAutoplayType(int value)
{
    if (value == m_autoType)
        return;
    m_autoType = value;
    emit autoplayTypeChanged();
}

void CVDAppSetting::setCustomizedSec(int value)
{
    if (value == m_customizedSec)
        return;
    m_customizedSec = value;
    emit customizedSecChanged();
}

bool CVDAppSetting::supportFileFormat(const QString &fileName) const
{
    // An empty name has to be turned away first: every string contains the empty string, so the
    // search below would report it as supported.
    if (fileName.isEmpty())
        return false;
    // A substring search over the list text, pieces of entries included.
    static const QString list = QStringLiteral(
        ".pvd .pvt .pnd .pnt .jpg .jpeg .png .tif .tiff .bmp .psd .pvg .pdf .gif .eps .webp *.crw *.nef *.raf "
        "*.orf *.mrw *.dcr *.mos *.raw *.pef *.srf *.dng *.x3f *.cr2 *.erf *.sr2 *.kdc *.mfw *.mef *.arw *.nrw "
        "*.rw2 *.rwl *.iiq *.3fr *.fff *.srw *.gpr *.dxo *.arq *.cr3 .pcx .tga .dds .svg.svg ");
    // The text from the last dot on is searched in lower case: "Trip.01.JPG" becomes ".jpg", and
    // "a.CR2" becomes ".cr2", which is found inside "*.cr2". With no dot the whole text is
    // searched, so a bare "png" is accepted too.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = (dot < 0 ? fileName : fileName.mid(dot)).toLower();
    return list.contains(suffix);
}

void CVDAppSetting::exportQrcForIos()
{
    // The plain path is needed, without URL header, because it is used to list folders and its
    // length is cut off each file name below. It must end in a slash, since names are appended
    // directly.
    const QString root = getRootPath(false);
    QStringList files;
    collectFilesRecursively(files, root + QStringLiteral("android/assets"));
    QString text = QStringLiteral("<RCC>\r\n  <qresource prefix=\"/\">\r\n");
    // Entries are written relative to the root, where the list file itself is placed: with root
    // "/app/" the file "/app/android/assets/a.png" becomes "android/assets/a.png". This needs an
    // absolute root, as the collected paths are absolute.
    for (const QString &file : qAsConst(files))
        text += QStringLiteral("    <file>") + file.mid(root.length()) + QStringLiteral("</file>\r\n");
    text += QStringLiteral("  </qresource>\r\n</RCC>");
    // QSaveFile writes to a temporary file and replaces the target on commit, so a write that
    // breaks off leaves an earlier list intact.
    QSaveFile out(root + QStringLiteral("file.qrc"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    out.write(text.toUtf8());
    WriteFailure::commit(out);
}
