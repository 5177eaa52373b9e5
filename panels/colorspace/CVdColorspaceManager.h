#pragma once

#include "IccProfileEntry.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVector>

// The RGB and CMYK profiles offered as working spaces: the colour-space folder scanned
// once, plus the profiles the user loads (in memory only).
class CVdColorspaceManager : public QObject
{
    Q_OBJECT
public:
    // folder: where to scan; empty means the application's colour-space folder.
    explicit CVdColorspaceManager(QObject *mainWindow, const QString &folder = QString());

    // False for a type other than "RGB" and "CMYK" and for a name already listed.
    bool addProfile(const IccProfileEntry &entry);
    // The RGB list for "RGB", the CMYK list for any other text.
    QVector<IccProfileEntry> getProfileList(const QString &mode) const;

    // "RGB", "CMYK" or empty (another colour space, or bytes that are no profile).
    static QString getProfileColorMode(const QByteArray &profile);
    static QString getProfileDescription(const QByteArray &profile);
    QString getColorspaceFolder() const { return m_folder; }
    // Where the load and export dialogs start; never scanned.
    static QString getSystemColorFolder();

    // The translated "Default" + " RGB - " + the sRGB description.
    static QString defaultRgbName();
    static QString srgbName();
    static QString defaultCmykName();
    // The CMYK default when it is listed, else the first listed CMYK profile: an installation
    // that ships another CMYK profile still has a working space.
    QString listedCmykDefault() const;
    // All bytes of a profile file; empty when unreadable or larger than a profile may be.
    static QByteArray readProfileFile(const QString &path);

private:
    void loadProfiles();
    static void findProfileFiles(const QString &folder, const QStringList &patterns, QStringList &out);
    static bool appendUniqueProfile(QVector<IccProfileEntry> &list, const IccProfileEntry &entry);

    QObject *m_mainWindow;
    QString m_folder;
    QVector<IccProfileEntry> m_rgb;
    QVector<IccProfileEntry> m_cmyk;
};
