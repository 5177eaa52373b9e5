#pragma once

#include <QString>

class CVDMainWindow;

// Writes the current document as a layered PSD file.
class CPsdSaveHelper
{
public:
    explicit CPsdSaveHelper(CVDMainWindow *window);

    // True when the file was written.
    bool savePsd(const QString &path);

private:
    CVDMainWindow *m_window = nullptr;
};
