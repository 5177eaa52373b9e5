#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <future>

// The program's entry point: start-up, event loop and shutdown. It and the registration
// build the main window, so they live beside it (mainwindow/core/ApplicationRun.cpp).
int runApplication(int argc, char **argv);
// The application's own QML types.
void registerQmlTypes();

// Makes the document framework for a screen of that size and resolution.
void configureFramework(int width, int height, const QSizeF &dpi);
// The home page's first texts find their fonts on a worker while the window is built.
std::future<void> prepareFirstPageFonts();

// Folders and setting values the document framework asks the application for.
QString frameworkPathCallback(int kind);
QVariant frameworkSettingCallback(const QString &key);

// Appends every regular file below folder whose suffix is one of suffixes (case-sensitive).
void scanFontFiles(const QString &folder, QStringList &files, const QStringList &suffixes);
// The suffix list of the font.suffix setting: ";" and ":" both separate.
QStringList fontSuffixes(const QString &setting);
void initializeCustomFonts();
void initCrashHandler();
