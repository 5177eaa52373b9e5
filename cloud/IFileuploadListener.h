/*
 * A pure callback interface: an implementer overrides every handler, each given the upload's tag
 * first, with outcomes arriving as an UploadResult and errors as code and text.
 */
#pragma once

#include "UploadResult.h"

#include <QString>

// Receives the outcome of a chunked upload (CFileupload).
class IFileuploadListener
{
public:
    virtual ~IFileuploadListener() = default;
    virtual void uploadFinished(const QString &tag, const UploadResult &result) = 0;
    virtual void uploadProgress(const QString &tag, const QString &filePath, float ratio) = 0;
    virtual void uploadError(const QString &tag, const QString &filePath, int code, const QString &message) = 0;
    virtual void checkFileResult(const QString &tag, const UploadResult &result) = 0;
};
