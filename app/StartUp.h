#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The program's entry point: start-up, event loop and shutdown.
int runApplication(int argc, char **argv);
// The application's own QML types.
void registerQmlTypes();

// Folders and setting values the document framework asks the application for.
QString frameworkPathCallback(int kind);
QVariant frameworkSettingCallback(const QString &key);

// Appends every regular file below folder whose suffix is one of suffixes (case-sensitive).
void scanFontFiles(const QString &folder, QStringList &files, const QStringList &suffixes);
// The suffix list of the font.suffix setting: ";" and ":" both separate.
QStringList fontSuffixes(const QString &setting);
void initializeCustomFonts();
void initCrashHandler();
