/*
 * Answers font-name questions by querying fontconfig afresh on each call. A query puts one
 * property into a pattern, lists the matching faces with just the properties named in an object
 * set, and copies the strings out before the handles are released. familyFromPostScript and
 * hasFamily both rest on faces(), while abbrFamily runs its own query because it also needs the
 * weight to rank faces.
 */
#include "CFontDatabase.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {
// These deleters let unique_ptr release fontconfig's handles on each early return.
struct PatternDeleter {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet *s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet *s) const { FcFontSetDestroy(s); }
};
} // namespace

CFontDatabase *CFontDatabase::instance()
{
    static CFontDatabase database;
    return &database;
}

QString CFontDatabase::abbrFamily(const QString &family) const
{
    if (family.isEmpty())
        return QString();
    const QByteArray name = family.toUtf8();
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    if (!pattern)
        return QString();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    // FcFontList fills its results with only the properties listed here, so whatever the loop
    // reads must be in this set. The end marker is a typed null because the call is variadic.
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_STYLE, FC_WEIGHT, static_cast<char *>(nullptr)));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts)
        return QString();
    // The regular face names the family; any face will do when there is none.
    QString chosen;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8 *psName = nullptr;
        // psName points into the face's pattern, which fonts owns, hence the copy into a QString
        // below.
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &psName) != FcResultMatch || !psName)
            continue;
        // If the lookup fails, weight stays 0, which is not FC_WEIGHT_REGULAR, so the face can
        // serve only as the fallback.
        int weight = 0;
        FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
        FcChar8 *style = nullptr;
        FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style);
        const QString candidate = QString::fromUtf8(reinterpret_cast<const char *>(psName));
        if (chosen.isEmpty())
            chosen = candidate;
        // Weight alone is not enough: an italic face can have regular weight too, and its style
        // text tells it apart.
        if (weight == FC_WEIGHT_REGULAR && style
            && QString::fromUtf8(reinterpret_cast<const char *>(style)) == QLatin1String("Regular"))
            return candidate;
    }
    return chosen;
}

QVector<QPair<QString, QString>> CFontDatabase::faces(const char *property, const QString &value) const
{
    QVector<QPair<QString, QString>> found;
    if (value.isEmpty())
        return found;
    const QByteArray text = value.toUtf8();
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    if (!pattern)
        return found;
    FcPatternAddString(pattern.get(), property, reinterpret_cast<const FcChar8 *>(text.constData()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, FC_STYLE, static_cast<char *>(nullptr)));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts)
        return found;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8 *family = nullptr;
        FcChar8 *style = nullptr;
        // A face without a family is dropped, but one without a style is kept with an empty style.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family)
            continue;
        FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style);
        found.append({QString::fromUtf8(reinterpret_cast<const char *>(family)),
                      style ? QString::fromUtf8(reinterpret_cast<const char *>(style)) : QString()});
    }
    return found;
}

bool CFontDatabase::familyFromPostScript(const QString &postScriptName, QString *family, QString *style) const
{
    // Several faces may match; the first in fontconfig's order wins. The outputs are written only
    // on success, and either pointer may be null.
    const QVector<QPair<QString, QString>> found = faces(FC_POSTSCRIPT_NAME, postScriptName);
    if (found.isEmpty())
        return false;
    if (family)
        *family = found.first().first;
    if (style)
        *style = found.first().second;
    return true;
}

bool CFontDatabase::hasFamily(const QString &family) const { return !faces(FC_FAMILY, family).isEmpty(); }
