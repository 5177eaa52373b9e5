#include "CVDTranslator.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
CVDTranslator *theTranslator = nullptr;
const char *const Context = "pelloryn";
const char *const LanguageFiles[] = {"translator_enu.qm", "translator_chs.qm"};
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

CVDTranslator::CVDTranslator() = default;

CVDTranslator::~CVDTranslator()
{
    if (m_app && m_translator)
        m_app->removeTranslator(m_translator.get());
}

int CVDTranslator::GetOSLanguage()
{
    return QLocale::system().language() == QLocale::Chinese ? 1 : 0;
}

void CVDTranslator::InitialTranslator(QCoreApplication *app, const QString &languageFolder, int language)
{
    m_app = app;
    m_folder = languageFolder;
    SetLanguage(language);
}

bool CVDTranslator::SetLanguage(int language)
{
    if (language < 0 || language > 1)
        return false;
    if (m_app && m_translator)
        m_app->removeTranslator(m_translator.get());
    m_translator = std::make_unique<QTranslator>();
    m_language = language;
    const bool loaded = m_translator->load(QString::fromLatin1(LanguageFiles[language]), m_folder);
    if (loaded && m_app)
        m_app->installTranslator(m_translator.get());
    return loaded;
}

QString CVDTranslator::getString(const QString &id, const QString &def) const
{
    if (m_translator) {
        const QString text = m_translator->translate(Context, id.toUtf8().constData());
        if (!text.isEmpty())
            return text;
    }
    return def;
}
