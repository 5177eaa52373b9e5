#pragma once

#include <QObject>
#include <QStringList>

// Platform services offered to QML as "platformAPI".
class CPlatformAPI : public QObject
{
    Q_OBJECT
public:
    explicit CPlatformAPI(QObject *parent = nullptr);

    // Application, skin base, language, sound and user data folders, each ending in "/".
    static QStringList queryAppFolders();
};
