#pragma once

#include <QObject>

// The plain one-line tooltip of QML (published as mtoolTip): the platform tooltip at the
// cursor.
class ToolTip : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void showToolTip(const QString &text);
    // An empty text hides a shown tooltip.
    Q_INVOKABLE void showToolTip();
    Q_INVOKABLE void setToolTipFont(const QString &inputFont);
    Q_INVOKABLE void hideToolTip();
};
