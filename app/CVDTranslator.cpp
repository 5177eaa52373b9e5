/*
 * Keeps one QTranslator filled with the file of the current language and looks texts up in it by
 * id. InitialTranslator has to run first: it notes which languages have a file and stores the
 * application and folder that ReloadTranslator needs. SetLanguage afterwards only changes the
 * number and reloads. Loads hold the write lock and lookups the read lock, so getString never
 * meets a half-loaded file.
 */
#include "CVDTranslator.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
CVDTranslator *theTranslator = nullptr;
const char *const Context = "pelloryn";

struct FontName
{
    const char *id;
    const char *family;
};

const FontName FontNames[] = {
    {"IDS_FONT_STHEITI", "STHeiti"},
    {"IDS_FONT_LIHEI", "LiHei Pro Medium"},
    {"IDS_FONT_LISONG", "LiSong Pro Light"},
    {"IDS_FONT_BIAUKAI", "BiauKai"},
    {"IDS_FONT_LIGOTHIC", "Apple LiGothic Medium"},
    {"IDS_FONT_LISUNG", "Apple LiSung Light"},
    {"IDS_FONT_PMINGLIU", "PMingLiU"},
    {"IDS_FONT_MINGLIU", "MingLiU"},
    {"IDS_FONT_DFKAI-SB", "DFKai-SB"},
    {"IDS_FONT_SIMHEI", "SimHei"},
    {"IDS_FONT_SIMSUN", "SimSun"},
    {"IDS_FONT_NSIMSUN", "NSimSun"},
    {"IDS_FONT_FANGSONG", "FangSong"},
    {"IDS_FONT_KAITI", "KaiTi"},
    {"IDS_FONT_FANGSONG_GB2312", "FangSong_GB2312"},
    {"IDS_FONT_KAITI_GB2312", "KaiTi_GB2312"},
    {"IDS_FONT_JHENGHEI", "Microsoft JhengHei"},
    {"IDS_FONT_YAHEI", "Microsoft YaHei"},
    {"IDS_FONT_LISU", "LiSu"},
    {"IDS_FONT_YOUYUAN", "YouYuan"},
    {"IDS_FONT_STXIHEI", "STXihei"},
    {"IDS_FONT_STKAITI", "STKaiti"},
    {"IDS_FONT_STSONG", "STSong"},
    {"IDS_FONT_STZHONGSONG", "STZhongsong"},
    {"IDS_FONT_STFANGSONG", "STFangsong"},
    {"IDS_FONT_FZSHUTI", "FZShuTi"},
    {"IDS_FONT_FZYAOTI", "FZYaoti"},
    {"IDS_FONT_STCAIYUN", "STCaiyun"},
    {"IDS_FONT_STHUPO", "STHupo"},
    {"IDS_FONT_STLITI", "STLiti"},
    {"IDS_FONT_STXINGKAI", "STXingkai"},
    {"IDS_FONT_STXINWEI", "STXinwei"},
};

// Language 1 has the code chs and so the name translator_chs; QTranslator::load also tries the
// name with .qm appended.
QString fileOf(const QString &code)
{
    return QStringLiteral("translator_") + code;
}
} // namespace

CVDTranslator *CVDTranslator::GetInstance()
{
    if (!theTranslator)
        theTranslator = new CVDTranslator;
    return theTranslator;
}

void CVDTranslator::ReleaseInstance()
{
    delete theTranslator;
    theTranslator = nullptr;
}

CVDTranslator::CVDTranslator()
{
    m_codes.insert(0, QStringLiteral("enu"));
    m_codes.insert(1, QStringLiteral("chs"));
    m_codes.insert(2, QStringLiteral("cht"));
}

CVDTranslator::~CVDTranslator()
{
    // The QPointer is null once the application is gone, so only a living one is asked to let go
    // of the translator.
    if (m_app)
        m_app->removeTranslator(&m_translator);
}

int CVDTranslator::languageOfLocale(const QLocale &locale)
{
    // Any Chinese locale gives 1, Taiwan's included; 2 has to be chosen explicitly.
    return locale.language() == QLocale::Chinese ? 1 : 0;
}

int CVDTranslator::GetOSLanguage()
{
    return languageOfLocale(QLocale::system());
}

int CVDTranslator::effectiveLanguage(int language) const
{
    // A negative number means: follow the system.
    return language < 0 ? GetOSLanguage() : language;
}

void CVDTranslator::InitialTranslator(QCoreApplication *app, const QString &languageFolder, int language)
{
    m_app = app;
    m_folder = languageFolder;
    {
        QWriteLocker locker(&m_lock);
        m_available.clear();
        for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it) {
            // Loading is the test for an installed language, and each load replaces the one
            // before. With files for enu and cht alone the list is 0, 2, so index 1 stands for
            // language 2.
            if (m_translator.load(fileOf(it.value()), m_folder))
                m_available << it.key();
        }
    }
    m_language = effectiveLanguage(language);
    // The lock is not recursive: the block above must have ended, because this call takes it
    // again.
    ReloadTranslator();
}

void CVDTranslator::SetLanguage(int language)
{
    m_language = effectiveLanguage(language);
    ReloadTranslator();
}

int CVDTranslator::GetLanguageByIndex(int index) const
{
    if (index < 0 || index >= m_available.size())
        return -1;
    return m_available.at(index);
}

void CVDTranslator::ReloadTranslator()
{
    if (!m_app)
        return;
    bool loaded = false;
    {
        QWriteLocker locker(&m_lock);
        // A failed load leaves the translator empty, and getString then answers with its defaults.
        loaded = m_translator.load(fileOf(m_codes.value(m_language)), m_folder);
    }
    // Stays outside the lock: installing sends LanguageChange at once, and a handler fetching a
    // text would wait forever on a write lock held by its own thread.
    if (loaded)
        m_app->installTranslator(&m_translator);
}

QString CVDTranslator::translate(const QString &id) const
{
    QReadLocker locker(&m_lock);
    return m_translator.translate(Context, id.toLatin1().constData());
}

QString CVDTranslator::getString(const QString &id, const QString &defaultString) const
{
    const QString text = translate(id);
    return text.isEmpty() ? defaultString : text;
}

QString CVDTranslator::GetFontName(const QString &family)
{
    for (const FontName &row : FontNames) {
        // The match is exact, case included: simsun is not SimSun and comes back unchanged.
        if (family == QLatin1String(row.family))
            return GetInstance()->translate(QLatin1String(row.id));
    }
    return family;
}
