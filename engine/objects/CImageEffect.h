#pragma once

#include "fx/FxFocusBlur.h"
#include "fx/FxTone.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// One image effect read from a command block (code, key, action, parameters) or from a
// thumbnail block (code, parameters): what it does to a picture, its parameters read
// with every length checked against the bytes left and clamped to sound values.
class CImageEffect
{
public:
    enum class Status {
        Ok,
        Malformed, // short block, bad lengths, stream error
        Unknown,   // no effect has this code and key
        Staged,    // a known effect this engine does not apply yet
    };
    using Kernel = std::function<bool(QImage &argb, const Fx::StopFlag *stop)>;

    static CImageEffect fromCommand(const QByteArray &block);
    // scale: the thumbnail's size over the picture's, by which pixel distances shrink.
    static CImageEffect fromThumbnail(const QByteArray &block, double scale = 1.0);

    // Applies the effect to a Format_ARGB32 picture; false when stopped or not Ok.
    bool run(QImage &argb, const Fx::StopFlag *stop) const;
    // The id of the undo step's name: a dialog's own title id as it came, else one made
    // from the key.
    QString historyNameId() const;

    Status status = Status::Malformed;
    int code = -1;
    QString key;
    QString action;
    bool cmyk = false; // the block names a CMYK document
    // The document's CMYK profile for a CMYK block, filled in by its caller before it runs.
    std::shared_ptr<QByteArray> cmykProfile = std::make_shared<QByteArray>();
    // The parameter bytes, so a confirm can reuse the preview of the same parameters.
    QByteArray parameters;
    // False when previews run on a reduced copy, so a confirm must compute anew.
    bool exactPreview = true;
    Kernel kernel;
    // The region of a focus blur block.
    Fx::FocusRegion focus;
    // Where a focus blur keeps its blurred levels and whose pixels they are; set by the caller.
    struct FocusCache
    {
        std::shared_ptr<Fx::FocusLevels> levels;
        quint64 sourceKey = 0;
    };
    std::shared_ptr<FocusCache> focusCache = std::make_shared<FocusCache>();
};
