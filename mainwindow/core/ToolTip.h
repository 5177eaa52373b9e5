#pragma once

#include <QObject>

// The plain one-line tooltip of QML (published as mtoolTip): the platform tooltip at the
// cursor.
class ToolTip : public QObject
{
    Q_OBJECT
    // How long the pointer rests on an item before the item's tip shows.
    Q_PROPERTY(int restDelay READ restDelay WRITE setRestDelay NOTIFY restDelayChanged)
public:
    static constexpr int DefaultRestDelayMs = 700;

    using QObject::QObject;

    int restDelay() const { return m_restDelay; }
    void setRestDelay(int ms);

    Q_INVOKABLE void showToolTip(const QString &text);
    // An empty text hides a shown tooltip.
    Q_INVOKABLE void showToolTip();
    Q_INVOKABLE void setToolTipFont(const QString &inputFont);
    Q_INVOKABLE void hideToolTip();

signals:
    void restDelayChanged();

private:
    int m_restDelay = DefaultRestDelayMs;
};
