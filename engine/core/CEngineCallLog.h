/*
 * Formats an engine call as one line of text and stores it; while logging is off, record returns
 * after reading the flag and formats nothing.
 */
#pragma once

#include <QDebug>
#include <QString>
#include <QStringList>

// Test hook: when enabled, public engine operations and every outgoing notification
// append one line "<iface>.<op>(<args>)". Off by default.
class CEngineCallLog
{
public:
    static void setEnabled(bool on);
    static bool isEnabled();
    static void append(const QString &line);
    static QStringList lines();
    static void clear();

    template <typename... Args>
    static void record(const char *iface, const char *op, const Args &...args)
    {
        if (!isEnabled())
            return;
        QString text;
        {
            // QDebug may buffer its output, so this scope destroys it and completes text before
            // the text is used.
            QDebug debug(&text);
            // Automatic spaces are off because addArg writes the separators itself.
            debug.nospace().noquote();
            bool first = true;
            (void)std::initializer_list<int>{(addArg(debug, first, args), 0)...};
            (void)first;
        }
        append(QStringLiteral("%1.%2(%3)").arg(QLatin1String(iface), QLatin1String(op), text));
    }

private:
    template <typename T>
    static void addArg(QDebug &debug, bool &first, const T &arg)
    {
        if (!first)
            debug << ", ";
        first = false;
        debug << arg;
    }
};
