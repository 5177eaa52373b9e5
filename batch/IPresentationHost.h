#pragma once

#include <QString>

// What the presentation window needs of the main window while it exports a recorded
// show. GUI thread only.
class IPresentationHost
{
public:
    virtual ~IPresentationHost() = default;

    // The progress dialog of the video export; closing it cancels the export.
    virtual void showVideoExportProgress() = 0;
    virtual void exportVideoProgress(int percent) = 0;
    // Closes the progress dialog.
    virtual void finishVideoExportProgress() = 0;
    // Modal box; 0 OK or Yes, 1 No, 2 Cancel or Escape, 4 Open.
    virtual int showMessage(const QString &title, const QString &text, const QString &buttons, const QString &icon,
                            bool scrollText) = 0;
};
