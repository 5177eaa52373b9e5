#pragma once

#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "Framework.h"
#include "PlatformPaths.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFrame>
#include <QStandardPaths>

#include <memory>

// The shipped run-time data as the application folder, an empty user data folder.
inline void prepareApplicationFolders()
{
    QStandardPaths::setTestModeEnabled(true);
    PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
}

inline QString userDataPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/inkvane/");
}

// Reads the window's protected state.
class InspectableWindow : public CVDMainWindow
{
public:
    using CVDMainWindow::forgetObject;
    using CVDMainWindow::m_aiMagicPenObject;
    using CVDMainWindow::m_currentObject;
    using CVDMainWindow::m_imageWorker;
    using CVDMainWindow::m_lastSelectedItem;
    using CVDMainWindow::m_motionPathOwner;
    using CVDMainWindow::m_objectMap;
    using CVDMainWindow::m_userRecordDirtyCount;
    using CVDMainWindow::m_showRuler;
    using CVDMainWindow::m_viewList;
    using CVDMainWindow::releaseQmlViews;

    // Members with their initial values as the rest of the window relies on them.
    QVariantMap snapshot() const
    {
        return {
            {"m_materialListToolbarShown", m_materialListToolbarShown},
            {"m_gradientInit", m_gradientInit},
            {"m_gradientRecord", m_gradientRecord},
            {"m_imageClipMode", m_imageClipMode},
            {"m_browseIndex", m_browseIndex},
            {"m_browseSource", m_browseSource},
            {"m_pageIndex", m_pageIndex},
            {"m_insertPdfFirst", m_insertPdfFirst},
            {"m_saveQuality", m_saveQuality},
            {"m_shortcutEnabled", m_shortcutEnabled},
            {"m_batchFilter", m_batchFilter},
            {"m_batchCurIndex", m_batchCurIndex},
            {"m_isMaximized", m_isMaximized},
            {"m_painterBrushSize", m_painterBrushSize},
            {"m_painterBrushOpacity", m_painterBrushOpacity},
            {"m_eraserSize", m_eraserSize},
            {"m_eraserOpacity", m_eraserOpacity},
            {"m_resizeBorder", m_resizeBorder},
            {"m_resizeRegion", m_resizeRegion},
            {"m_mousePressed", m_mousePressed},
            {"m_cutCanvasFlag", m_cutCanvasFlag},
            {"m_vpAnimatedType", m_vpAnimatedType},
            {"m_animatedPortraitIndex0", m_animatedPortraitIndex[0]},
            {"m_animatedPortraitIndex1", m_animatedPortraitIndex[1]},
            {"m_viewZoomIndex", m_viewZoomIndex},
            {"m_cursorName", m_cursorName},
            {"m_restoreCentered", m_restoreCentered},
            {"m_unnamedObjectIndex", m_unnamedObjectIndex},
            {"m_objectListAutoRefresh", m_objectListAutoRefresh},
            {"m_blankObjectIndex", m_blankObjectIndex},
            {"m_effectLayerIndex8", m_effectLayerIndex[8]},
            {"m_delEnabled", m_delEnabled},
            {"m_imgInsertPos", m_imgInsertPos},
            {"m_curAction", m_curAction},
            {"m_zoomIndexMax", m_zoomIndexMax},
            {"m_zoomIndex", m_zoomIndex},
            {"m_newDocumentState", m_newDocumentState},
            {"m_playRangeFrom", m_playRangeFrom},
            {"m_playRangeTo", m_playRangeTo},
            {"m_playRangeMax", m_playRangeMax},
            {"m_loadHandshake", m_loadHandshake},
            {"m_afterLoadState", m_afterLoadState},
            {"m_layerSelectionSync", m_layerSelectionSync},
            {"m_insertPageFlag", m_insertPageFlag},
            {"m_animatedPortraitEdit", m_animatedPortraitEdit},
            {"m_painterLoadStarted", m_painterLoadStarted},
            {"m_userRecordDirtyCount", m_userRecordDirtyCount},
            {"m_tabAddObject", m_tabAddObject},
            {"m_confirmOperation", m_confirmOperation},
            {"m_newDocumentFlag", m_newDocumentFlag},
            {"m_startUpComplete", m_startUpComplete},
            {"m_selectionInfo", m_selectionInfo},
            {"m_docDefaultMap", m_docDefaultMap},
            {"hasImageWorker", m_imageWorker != nullptr},
            {"hasUserRecordManage", m_userRecordManage != nullptr},
            {"hasQuickWidget", m_quickWidget != nullptr},
            {"hasMainFrame", m_mainFrame != nullptr},
            {"mainFrameName", m_mainFrame ? m_mainFrame->objectName() : QString()},
            {"m_currentObject", quintptr(m_currentObject)},
            {"hasGraphicsView", m_graphicsView != nullptr},
        };
    }
};

// Builds the window the way start-up does and tears it down in start-up's order.
struct WindowSession {
    std::unique_ptr<InspectableWindow> window;

    bool withFramework = false;

    explicit WindowSession(bool framework = false)
        : withFramework(framework)
    {
        if (withFramework)
            CreateFramework(0);
        CVDAppInstance::GetInstance()->init();
        window = std::make_unique<InspectableWindow>();
    }
    ~WindowSession()
    {
        // As the application's quit does: the QML views go before the services they read.
        window->releaseQmlViews();
        CVDAppInstance::ReleaseInstance();
        if (withFramework)
            ReleaseFramework();
        window.reset(); // releases the settings object
    }
};
