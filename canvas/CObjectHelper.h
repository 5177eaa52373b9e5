#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class CVDRootObject;
struct TextLayerRecord;

// What the window, the text tool bar and the layered-file road need of text objects,
// sent as the text kind's special properties.
class CObjectHelper
{
public:
    static CObjectHelper *instance();

    CVDRootObject *createTextObject(const TextLayerRecord &record);
    CVDRootObject *singleSelectedObject() const;
    void getTextTransform(CVDRootObject *object, bool &horizontal, double &xx, double &yy);
    bool setTextParamAction(const QVariantMap &params, const QString &action, CVDRootObject *object);
    void stopTextEditing(CVDRootObject *object);
    bool testTextFlag(int kind, CVDRootObject *object);
    // Applies the main window's saved text settings to a text object the user just made.
    void updateTextParam(CVDRootObject *object);
    // The same with the user record given.
    void updateTextParam(CVDRootObject *object, const QVariantMap &userRecord);

    // The payload that makes a text object from a text layer.
    static QByteArray textLayerPayload(const TextLayerRecord &record);

private:
    CObjectHelper() = default;
    CVDRootObject *textTarget(CVDRootObject *object) const;
};

// A font family's short name; the family itself when the font database knows none.
QString getAbbrFontFamily(const QString &family);
