#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// The system's fonts as the text objects and the layered-file export name them.
class CFontDatabase
{
public:
    static CFontDatabase *instance();

    // The short (PostScript) name of the family's regular face; "" when the family is
    // unknown.
    QString abbrFamily(const QString &family) const;
    // The family and style of the face with this PostScript name; false when no installed
    // face has it.
    bool familyFromPostScript(const QString &postScriptName, QString *family, QString *style) const;
    bool hasFamily(const QString &family) const;

private:
    CFontDatabase() = default;
    // Faces matching one property, with the family and style of each.
    QVector<QPair<QString, QString>> faces(const char *property, const QString &value) const;
};
