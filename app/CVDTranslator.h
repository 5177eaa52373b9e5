#pragma once

#include "ILocalize.h"

#include <QObject>
#include <QTranslator>
#include <memory>

class QCoreApplication;

// Every user-visible text is looked up by an IDS_ id with an English default.
class CVDTranslator : public QObject, public ILocalize
{
    Q_OBJECT
public:
    static CVDTranslator *GetInstance();
    static void ReleaseInstance();

    // 1 (simplified Chinese) on a Chinese system, else 0 (English).
    static int GetOSLanguage();

    void InitialTranslator(QCoreApplication *app, const QString &languageFolder, int language);
    Q_INVOKABLE bool SetLanguage(int language);
    Q_INVOKABLE int GetLanguage() const { return m_language; }
    Q_INVOKABLE QString getString(const QString &id, const QString &def = QString()) const;

    QString getLocalizedString(const QString &id, const QString &def) override { return getString(id, def); }

private:
    CVDTranslator();
    ~CVDTranslator() override;

    QCoreApplication *m_app = nullptr;
    QString m_folder;
    int m_language = 0;
    std::unique_ptr<QTranslator> m_translator;
};
