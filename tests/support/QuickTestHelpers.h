#pragma once

#include <QPoint>
#include <QQuickItem>
#include <QStringList>
#include <QtGlobal>

namespace QuickTestHelpers {

// The first item, depth first, that matches. Delegates are visual children only, so the
// search follows the item tree.
template <typename Match>
QQuickItem *findItemWhere(QQuickItem *from, const Match &match)
{
    if (!from)
        return nullptr;
    if (match(from))
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItemWhere(child, match))
            return found;
    }
    return nullptr;
}

inline QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    return findItemWhere(from, [&name](QQuickItem *item) { return item->objectName() == name; });
}

inline QPoint centreOf(QQuickItem *target)
{
    if (!target)
        return QPoint(-1, -1);
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

// Collects every warning of a QML page; an icon name the theme lacks counts as a fault too.
class WarningRecorder
{
public:
    static void install()
    {
        warnings().clear();
        previous() = qInstallMessageHandler(record);
    }
    static void uninstall() { qInstallMessageHandler(previous()); }
    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg
            || message.startsWith(QLatin1String("IconImageProvider:")))
            warnings() << message;
        previous()(type, context, message);
    }
};

} // namespace QuickTestHelpers
