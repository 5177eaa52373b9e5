#pragma once

#include <QUrl>

class QQmlEngine;

// The QML engine of the window's main view. Start-up makes it early and has the type
// loader read and compile the main view's files on its own thread while the rest of
// start-up and the window's constructor run; the window's view takes it over.
class MainViewEngine
{
public:
    static QUrl mainViewUrl();
    // Sets what every QML engine made later in this process reads from the environment;
    // call before any other thread starts, since the environment is not guarded.
    static void configureProcess();
    // Makes the engine and starts compiling the main view; the application owns it until
    // taken. Call once the application's name is final: the QML disk cache and the
    // engine's storage folders are named after it.
    static void prepare();
    // The prepared engine, or a new one; the caller owns it.
    static QQmlEngine *take();
};
