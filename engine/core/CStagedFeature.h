#pragma once

#include <QString>

// Requests for features this engine answers "not yet": each kind is reported once per
// run, as a warning, so a log shows what a document or window asked for.
class CStagedFeature
{
public:
    // Returns false, so callers can answer with it.
    static bool warnOnce(const QString &kind);
};
