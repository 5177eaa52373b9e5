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
};
