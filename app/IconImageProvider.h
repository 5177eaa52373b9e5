#pragma once

#include <QPointer>
#include <QQuickImageProvider>
#include <QSet>

class CVDAppSetting;

// "image://icon/<name>": icons of the freedesktop icon theme that matches the skin.
// A pixmap provider, so Qt Quick calls it on the GUI thread only, where QIcon may render.
class IconImageProvider : public QQuickImageProvider
{
public:
    IconImageProvider();

    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

    // "breeze-dark" for the dark skin, "breeze" for every other one.
    static QString themeForSkin(const QString &skin);
    static const QString MissingIconName;

private:
    QPointer<CVDAppSetting> m_setting;
    QString m_theme;
    QSet<QString> m_reportedMissing;
};
