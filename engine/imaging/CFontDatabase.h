#pragma once

#include <QString>

// The system's fonts as the text objects and the layered-file export name them.
class CFontDatabase
{
public:
    static CFontDatabase *instance();

    // The short (PostScript) name of the family's regular face; "" when the family is
    // unknown.
    QString abbrFamily(const QString &family) const;

private:
    CFontDatabase() = default;
};
