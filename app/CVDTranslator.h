#pragma once

#include "ILocalize.h"

#include <QList>
#include <QCoreApplication>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QTranslator>

class QLocale;

// Every user-visible text is looked up by an IDS_ id with an English default; the
// translation files hold, in the context "pelloryn", the id as source text.
class CVDTranslator : public QObject, public ILocalize
{
    Q_OBJECT
public:
    static CVDTranslator *GetInstance();
    static void ReleaseInstance();

    Q_INVOKABLE void InitialTranslator(QCoreApplication *app, const QString &languageFolder, int language);
    Q_INVOKABLE QString getString(const QString &id, const QString &defaultString) const;
    Q_INVOKABLE QString getString(const QString &id) const { return getString(id, QString()); }
    Q_INVOKABLE void SetLanguage(int language);
    Q_INVOKABLE int GetLanguage() const { return m_language; }
    // 1 (simplified Chinese) on a Chinese system, else 0 (English).
    Q_INVOKABLE static int GetOSLanguage();
    Q_INVOKABLE int GetLanguageCount() const { return m_available.size(); }
    // The language id at that index of the installed languages; -1 outside the list.
    Q_INVOKABLE int GetLanguageByIndex(int index) const;
    Q_INVOKABLE void ReloadTranslator();

    // The display name of a font family of the built-in table; other families unchanged.
    static QString GetFontName(const QString &family);

    static int languageOfLocale(const QLocale &locale);

    QString getLocalizedString(const QString &id, const QString &def) override { return getString(id, def); }

private:
    CVDTranslator();
    ~CVDTranslator() override;

    QString translate(const QString &id) const;
    int effectiveLanguage(int language) const;

    QTranslator m_translator;
    // Worker threads read texts while the GUI thread may reload the file.
    mutable QReadWriteLock m_lock;
    QPointer<QCoreApplication> m_app;
    QString m_folder;
    int m_language = 0;
    QMap<int, QString> m_codes;
    QList<int> m_available;
};

// The text of a string id in the current language, or the fallback when it has none.
inline QString translated(const QString &id, const QString &fallback = QString())
{
    return CVDTranslator::GetInstance()->getString(id, fallback);
}

// The same for the ids and English fallbacks written in the code.
inline QString translated(const char *id, const char *fallback = "")
{
    return translated(QString::fromLatin1(id), QString::fromUtf8(fallback));
}
