/*
 * Checks the main window as its callers see it: the meta-object surface that QML and native code
 * reach by name, the QML bundle loaded against the window's context, and the window's own state
 * changes. One WindowSession, built in initTestCase and released in cleanupTestCase, is shared by
 * the test slots, so what one slot leaves behind is what the next one meets. A message handler
 * gathers QML warnings into a global list that the loading checks inspect. The string tables near
 * the top are split into one test row per signal or operation, and each row is looked up in a
 * static meta-object. Further slots read the bundle and the source tree as text and compare the
 * names written there with what exists.
 */
#include "MainWindowFixture.h"

#include "AlbumInfoManager.h"
#include "CAdvanceRawReader.h"
#include "CAIGCController.h"
#include "CAITaskScheduler.h"
#include "CAITaskSchedulerSetting.h"
#include "CBaseObject.h"
#include "CColorController.h"
#include "CCommunityController.h"
#include "CEvaluateController.h"
#include "CFrontendController.h"
#include "CLayerController.h"
#include "CLocalModelController.h"
#include "CMainController.h"
#include "COperGuideController.h"
#include "CPadController.h"
#include "CPePosterController.h"
#include "CShapeToolController.h"
#include "CVDPackageDownloadController.h"
#include "CVDSoundController.h"
#include "CVDSoundMaterial.h"
#include "CVdColorspaceUIControl.h"
#include "CVoiceToTextController.h"
#include "FileContent.h"
#include "CFuncParamManage.h"
#include "CLocalCacheManage.h"
#include "EngineCodes.h"
#include "CMaterialController.h"
#include "CPeMaterialManage.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CMultiPageController.h"
#include "CObjectListModel.h"
#include "CPageThumbnailView.h"
#include "CPlatformAPI.h"
#include "PlatformPaths.h"
#include "PnImage.h"
#include "CVDMainWindow_p.h"
#include "CVDTranslator.h"
#include "StartUp.h"
#include "ToolTip.h"
#include "VdQrcode.h"

#include "CImageWorker.h"
#include "IconImageProvider.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QMetaEnum>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Written by recordQmlWarnings, emptied by loadBundlePage before each of its loads.
// rootQmlLoadsWithEveryContextProperty reads it without emptying it, so in a full run it sees what
// has come up since initTestCase installed the handler.
QStringList g_qmlWarnings;
// Holds the handler that was active before the recording one. recordQmlWarnings forwards to it
// without asking whether it is set, so it has to be filled while the recorder is installed;
// cleanupTestCase puts it back.
QtMessageHandler g_previousHandler = nullptr;

// Once installed, Qt calls this for the messages of the whole process. It copies the ones that
// concern QML into g_qmlWarnings and passes every message on, so the test log still shows them.
void recordQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info output is left out: a console.log in a page does not count against it, while
    // console.warn and console.error arrive here as warning and critical messages and do.
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        // A message may come without a category, in which case the pointer is null; an empty text
        // takes its place so that the comparisons below can run on it.
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        // A message counts by where it comes from or by what it mentions. A category such as qml
        // or qml.compiler matches by its prefix, js has to match whole, and a warning under
        // another category still counts when its text holds .qml, as messages with a file position
        // do.
        if (category.startsWith(QLatin1String("qml")) || category == QLatin1String("js")
            || message.contains(QLatin1String(".qml")))
            g_qmlWarnings << message;
    }
    // Runs for recorded and unrecorded messages alike. Without it the earlier handler would hear
    // nothing for as long as the recorder is installed.
    g_previousHandler(type, context, message);
}

// Whether the text at offset stands in a Loader's source: binding (which may go on over lines
// that begin with the ? or : of a choice): such a name is read from its page's own folder.
bool loaderSource(const QString &text, int offset)
{
    // For a newline at position 40 the line starts at 41. When there is no newline before the
    // offset, lastIndexOf gives -1 and the added 1 makes that 0, the start of the text.
    int lineStart = text.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1;
    for (;;) {
        // Trimmed, so that indentation does not hide a leading source:, ? or : from the tests
        // below. On a last line without a newline the length comes out negative, and mid then runs
        // to the end of the text.
        const QString line = text.mid(lineStart, text.indexOf(QLatin1Char('\n'), lineStart) - lineStart).trimmed();
        if (line.startsWith(QLatin1String("source:")))
            return true;
        // Climbs just from a line that begins with ? or :, as such a line goes on from the one
        // above. With source: on the first line of a choice, ? "a.qml" on the second and : "b.qml"
        // on the third, an offset in the third climbs twice and gives true. A line that opens with
        // another property, or the first line of the text, ends the climb with false.
        if (lineStart == 0 || !(line.startsWith(QLatin1Char('?')) || line.startsWith(QLatin1Char(':'))))
            return false;
        // The newline at lineStart - 1 ends the line above, so the search for the newline before
        // that line begins at lineStart - 2. With newlines at 2 and 5 and lineStart 6 it starts at
        // 4, finds 2 and gives 3. Below 2 the start would be negative, which lastIndexOf counts
        // from the end of the text, so the result is set to 0 directly.
        lineStart = lineStart < 2 ? 0 : text.lastIndexOf(QLatin1Char('\n'), lineStart - 2) + 1;
    }
}

// The classes whose operations and signals QML and the web pages reach by name.
const QMetaObject *publishedMetaObject(const QByteArray &owner)
{
    // Built on the first call and kept. It holds static meta-objects, so a class can be checked
    // without an instance of it. A class that gets an entry in one of the tables below needs an
    // entry here too.
    static const QHash<QByteArray, const QMetaObject *> owners{
        {"CVDMainWindow", &CVDMainWindow::staticMetaObject},
        {"CPlatformAPI", &CPlatformAPI::staticMetaObject},
        {"CMultiPageController", &CMultiPageController::staticMetaObject},
        {"CLayerController", &CLayerController::staticMetaObject},
        {"CPadController", &CPadController::staticMetaObject},
        {"CColorController", &CColorController::staticMetaObject},
        {"CShapeToolController", &CShapeToolController::staticMetaObject},
        {"CVdColorspaceUIControl", &CVdColorspaceUIControl::staticMetaObject},
        {"FileContent", &FileContent::staticMetaObject},
        {"CVDPackageDownloadController", &CVDPackageDownloadController::staticMetaObject},
        {"CAIGCController", &CAIGCController::staticMetaObject},
        {"CEvaluateController", &CEvaluateController::staticMetaObject},
        {"CLocalModelController", &CLocalModelController::staticMetaObject},
        {"CVoiceToTextController", &CVoiceToTextController::staticMetaObject},
        {"CMaterialController", &CMaterialController::staticMetaObject},
        {"CVDSoundController", &CVDSoundController::staticMetaObject},
        {"CFrontendController", &CFrontendController::staticMetaObject},
        {"CCommunityController", &CCommunityController::staticMetaObject},
        {"COperGuideController", &COperGuideController::staticMetaObject},
        {"CPePosterController", &CPePosterController::staticMetaObject},
        {"CMainController", &CMainController::staticMetaObject},
        {"CVDAppSetting", &CVDAppSetting::staticMetaObject},
        {"CVDAppInstance", &CVDAppInstance::staticMetaObject},
        {"CVDTranslator", &CVDTranslator::staticMetaObject},
        {"CObjectListModel", &CObjectListModel::staticMetaObject},
        {"AlbumInfoManager", &AlbumInfoManager::staticMetaObject},
        {"CAdvanceRawReader", &CAdvanceRawReader::staticMetaObject},
        {"ToolTip", &ToolTip::staticMetaObject},
        {"CAITaskScheduler", &CAITaskScheduler::staticMetaObject},
        {"CAITaskSchedulerSetting", &CAITaskSchedulerSetting::staticMetaObject},
        {"VdQrcode", &VdQrcode::staticMetaObject},
        {"PnImage", &PnImage::staticMetaObject},
        {"CPageThumbnailView", &CPageThumbnailView::staticMetaObject},
        {"CFuncParamManage", &CFuncParamManage::staticMetaObject},
        {"CLocalCacheManage", &CLocalCacheManage::staticMetaObject},
        {"CVDSoundMaterial", &CVDSoundMaterial::staticMetaObject}};
    // A name that is not in the hash gives a null pointer. The slots that call this check for it,
    // so a row with an unknown owner fails there and is not passed over.
    return owners.value(owner);
}

// The controllers' and the other published objects' operations, one class per entry: "name/arguments"
// for each form.
const QList<QPair<const char *, const char *>> kControllerOperations{
            {"CAIGCController",
             "checkImageRatioVaild/1 checkImageSizeValid/1 deletUserAIGCRecordByGCID/3 "
             "doAIGCExtrasImg/1 doAIGCExtrasImgPro/1 doAIGCImgGenerateImg/1 doAIGCImgGenerateImgByPC/1 "
             "doAIGCImgGenerateImgByTurbo/1 doAIGCImgGenerateImgByTurboFlux/1 doAIGCTxtGenerateImg/1 "
             "doGetAIGCRandom/1 doGetAIGCStyleList/0 doGetAIGCStyleList/1 doGetUserShareUrl/1 "
             "doStartAIGCImageToVideo/3 getAIGCImageToVideoRecords/0 getAIGCRandom/0 "
             "getAIGCStyleModel/0 getAIGCStyleModelFlux/0 getAIGCStyleModelImgVideo/0 "
             "getAIGCStyleModelTurbo/0 getFineModeDenoisingMaxValue/0 getFineModeDenoisingMinValue/0 "
             "getUserAIGCRecordByGCID/1 getUserAIGCRecordsList/3 getUserAIGCRecordsListCurrPage/0 "
             "getUserAIGCRecordsListPageSize/0 imageCrop/3 initAiToVideoModelAll/1 saveFileByUrl/3 "
             "setUserAIGCRecordsListCurrPage/1"},
            {"CColorController",
             "colorFromHsv/4 colorFromName/1 notifyUpdateHsvUI/2 notifyUpdateRgbUI/2 "
             "notifyUpdateCmykUI/2 notifyUpdatePresetsPanelUI/1"},
            {"CCommunityController",
             "canceLikeProductById/3 cancelCollectProductById/3 cancelikeDiscussById/3 checkfileurl/3 "
             "collectProductById/3 deleteProductDetailsById/3 discussDeleteById/3 getDiscussList/6 "
             "getProductDetailsById/3 likeDiscussById/3 likeProductById/3 reportSave/7 saveDiscuss/6 "
             "userCancelFollowById/3 userFollowById/3"},
            {"CEvaluateController",
             "clearEvaluateInfoStack/0 doNotifyConfirmDialogAction/1 doNotifyUUID/1 "
             "downloadFileToLocalStorageDirectory/3 exitEvaluateModule/0 "
             "generateCanvasSnapShotForEvaluate/0 generateEvaluateForCanvasSnapShot/0 "
             "generateEvaluateForSameStylePicture/1 generateSameStylePictures/0 "
             "getCanvasSnapShotImagePath/0 getDimensionEvaluateList/0 getEvalluateState/0 "
             "getEvaluateHistoryList/0 getLastErrorMessage/0 getOverallEvaluate/0 getOverallScore/0 "
             "getPicDesc/0 getSameStylePictures/0 hasEvaluateHistoryData/0 isEvaluateModuleForeground/0 "
             "isPictureEvaluationEnable/0 popEvaluateInfoFromStack/0 pushEvaluateInfoToStack/0 "
             "readEvaluateHistoryDetail/1 readEvaluateHistoryList/0 showAlertMessage/2"},
            {"CFrontendController",
             "showCloudSpaceDialog/1 showCloudSpaceDialog/2 showOrHidAigcDialog/1 showOrHidCloudSpace/1 "
             "showOrHidCloudSpaceAnimation/1 showOrHidCloudSpaceUpBtn/1 showScalablePopWindow/3"},
            {"CLayerController",
             "addGroup/0 move2Group/3 setLayerExpand/2 setLayerMain/2 setLayerSelected/2"},
            {"CLocalModelController",
             "doAIGC/1 doAIGCGenerate/2 doLocalModelPrompt/2 downloadLMModel/0 modelIsReady/0 "
             "setModelPath/1"},
            {"CMultiPageController",
             "copyPage/1 deletePage/1 getMultiPageModel/0 getMultiPageSelectedModel/0 playPage/1"},
            {"COperGuideController",
             "autoShowOperGuide/0 closeOperGuide/0 getCurrentStepDemonstrate/0 getCurrentStepDesc/0 "
             "getCurrentStepIndex/0 getCurrentStepPanelArrowRelativeX/0 "
             "getCurrentStepPanelArrowRelativeY/0 getCurrentStepPanelHeight/0 "
             "getCurrentStepPanelOriginX/0 getCurrentStepPanelOriginY/0 "
             "getCurrentStepPanelRelativeConstraint/0 getCurrentStepPanelWidth/0 getCurrentStepTitle/0 "
             "getCurrentTargetCenterX/0 getCurrentTargetCenterY/0 getCurrentTargetHeight/0 "
             "getCurrentTargetWidth/0 getStepCount/0 goNextStepGuide/0 isSupportAutoOperGuide/0 "
             "isSupportManualOperGuide/0 manualShowOperGuide/0 recordStepLayoutInfoForTarget/8 "
             "shouldAutoShowOperGuide/0"},
            {"CPadController",
             "calculateCacheDataSize/0 calculateDataSizeInDirectories/2 calculateDraftDataSize/0 "
             "checkAvailableProjectionScreens/0 clearAppCacheData/0 clearCurrentFocusEditingPage/0 "
             "clearMaskObjectsForAIMagicPen/0 closeAIGCStyleList/1 closeAiDialog/0 closeDocumentAsync/3 "
             "closeSharePaintingDialog/1 convertToFormat/2 doColorSucker/2 doMenuSaveDocument/0 "
             "doMenuSaveFileWithFilePath/2 doMenuSaveFileWithType/2 doSaveDocument/1 "
             "doSaveDocumentAsync/1 doSavePict2VideoFile/1 documentPickerResultSlot/3 "
             "exitAiMagicPenAndEnterPainterTool/0 exportCurrentDocument/0 exportImageWithType/1 "
             "formattedDataSizeString/1 genCurTimeString/0 genExpVideoFileName/0 "
             "getAIInkVaneAvailable/0 getAIMagicPenWidth/0 getAllProductionSubPath/0 "
             "getCurrentCompositeOp/0 getCurrentDocumentFileName/0 getCurrentFocusEditingPageBgColor/0 "
             "getCuttentCanvasSnapShotPath/2 getDataForUploadToCloudSpace/0 "
             "getKeyPermissionStatusList/0 getPageRotationAngle/0 getProductionPath/0 "
             "getSavePict2VideoCommand/7 getSavePict2VideoTempFilePath/0 getScreenResolution/0 "
             "handleAccountCanceled/0 handleOpenCloudSpaceData/1 handleQiNiuUpload/1 "
             "handleThemeColorChanged/0 hideAiDialog/0 initPageDefaultObj/1 inputDialogResultSlot/3 "
             "insertTextObject/0 isAiDialogShown/0 isCurrentFocusEditingPageVisible/0 "
             "isEmptyCurrentFocusEditingPage/0 isPresentingCanvasEditingPage/0 isRawFormat/1 "
             "isSpecifiedFormatThumbnail/1 isTextInsertingMode/0 loadAdvanceParams/1 "
             "menuTypeFileRecords/2 onNotifyPaintPoster/1 onPosterFailed/0 onPosterFinished/1 "
             "onProcessTaskFromAITaskScheduler/2 onProcessTaskFromAITaskSchedulerLocal/2 "
             "onReplyAIGCImgGenerateImgByExtras/2 onReplyAIGCImgGenerateImgByPC/2 "
             "onReplyAIGCImgGenerateImgByTurbo/2 onReplyAIGCImgGenerateImgByTurboFlux/2 "
             "onReplyGetRemoteImage/3 prepareCanvasSnapshotDataForUploadToCloudSpace/0 "
             "prepareDataForUploadToCloudSpace/1 readingFileRecords/0 refreshKeyPermissionStatusList/0 "
             "saveImageToAlbumByPath/0 setAIGCModeChanged/1 setAIGCSelectedStyle/5 "
             "setAIInkVaneAvailable/1 setAIMagicPenWidth/1 setCurrentCompositeOp/1 "
             "setCurrentFocusEditingPageVisible/2 setDataForUploadToCloudSpace/1 setPageRotationAngle/1 "
             "shareAIPainting/1 showAiDialog/0 showCloudSpaceDialog/0 "
             "showObjBackgroundColorSelectorDialog/0 showPageTips/1 showSharePaintingDialog/2 "
             "syncSuckerColor/2 syncSuckerColorConfirm/2 enterTextInsertingMode/0 "
             "exitTextInsertingMode/0"},
            {"CShapeToolController",
             "doActivateShapeTool/0 doNotifyShapeTypeSelectorCloseAction/0 "
             "doNotifyStrokeStyleSelectorCloseAction/0 doSelectShapeObject/0 getCurrFillColor/0 "
             "getCurrShapeEnableFillColor/0 getCurrShapeIcon/0 getCurrShapeName/0 "
             "getCurrShapeSelectedIcon/0 getCurrShapeType/0 getCurrStrokeColor/0 getCurrStrokeStyle/0 "
             "getCurrStrokeWidth/0 getShapeTypeList/0 getTotalShapeTypeCount/0 isCurrFillColorNone/0 "
             "isCurrStrokeColorNone/0 isGenStandardShape/0 isShapeObjectMainSelected/0 "
             "isShapeToolActivated/0 setCurrFillColor/2 setCurrFillColorNone/2 setCurrShapeType/2 "
             "setCurrStrokeColor/2 setCurrStrokeColorNone/2 setCurrStrokeStyle/2 setCurrStrokeWidth/2 "
             "setGenStandardShape/2 showShapeToolbar/0 showShapeTypeSelector/2 "
             "showStrokeStyleSelector/2"},
            {"CVDPackageDownloadController",
             "downloadAiFile/0 downloadAiStyleFile/0 downloadVideoFile/0 hasAiFunction/0"},
            {"CVDSoundController",
             "confirmCutting/0 cuttingSeek/1 doFade/2 soundCutting/0"},
            {"CVdColorspaceUIControl",
             "changeColorspace/2 changeConfigAsk/1 changeDefaultConfigMode/2 getColorspaceModel/2 "
             "getColorspaceNameList/1 getDefaultConfigCMYK/0 getDefaultConfigRgb/0 "
             "getDialodDefaltButtonMode/2 getMissingAskState/0 getModelCurrentIndex/2 getOpenAskState/0 "
             "getPasteAskState/0 qmlNotifyInit/1 selectColorspace/2 setMismatchValue/1 "
             "setMissingValue/2 showMismatchDialog/4 showMissingDialog/3"},
            {"CVoiceToTextController",
             "startXfRecognizerListening/0 stopXfRecognizerListening/0"},
            {"FileContent",
             "clearContent/0 getContent/0 getFileName/0 setFileName/1"},
            {"CAITaskScheduler",
             "startScheduler/0 pauseScheduler/1 pauseScheduler/0 resumeScheduler/0 stopScheduler/0 "
             "restartScheduler/0 startAutoSchedulerTimer/0 stopAutoSchedulerTimer/0 isActive/0 "
             "isAutoModePaused/0 isAutoModeObservingCanvas/0 isAutoModeGeneratingContent/0 "
             "isInManualMode/0 isInAutoMode/0 isUsingRealTimeUpdatePolicy/0 "
             "needImmediateAddTaskAfterAutoModeResume/0 setNeedImmediateAddTaskAfterAutoModeResume/1 "
             "doCurrentTaskUUID/1 getCanvasSnapShotForAIGC/2 getCanvasSnapShotForAIGC/1 addTask/4 "
             "finishTask/2 getSuccessTaskHistoryList/0 getTaskInfoByUUID/1 "
             "refreshSuccessTaskHistoryList/0 clearLocalCacheDataForDocument/1 fetchExtrasAIGCImage/3 "
             "fetchExtrasAIGCImage/2 fetchExtrasAIGCImage/1 onUndoRedoStatusChanged/1 "
             "onUndoRedoStatusChanged/0"},
            {"CAITaskSchedulerSetting",
             "schedulerMode/0 setSchedulerMode/1 autoSchedulerPolicy/0 setAutoSchedulerPolicy/1 "
             "timerInterval/0 setTimerInterval/1 getDenoising/0 setDenoising/1 getSeedKey/0 "
             "setSeedKey/1 getSeedUUID/0 setSeedUUID/1 currentAIGCStyleName/0 currentAIGCStyleEName/0 "
             "currentAIGCStyleImage/0 currentAIGCStyleType/0 setAIGCSelectedStyle/4 "
             "resetAIGCSelectedStyle/0 isDsEnhanceEnable/0 setDsEnhanceEnable/1 fineModeEnabled/0 "
             "setFineModeEnabled/1 reset/0 loadCurrentDocumentSetting/0"},
            {"CFuncParamManage",
             "onGetSysFuncParam/2 getFuncConfigByName/1 getFuncEnable/1 getFuncDetail/1 getFuncValue/1 "
             "getFuncMemo/1"},
            {"CLocalCacheManage", "addCache/2 updateCache/3"},
            {"CVDSoundMaterial",
             "addSoundToAnalized/2 playSoundMaterial/3 playSoundMaterial/2 setIsPlaying/1 "
             "onAnalizedMediaStatusChanged/1 onAnalizedDurationChanged/1 onAnalizedMetaDataChanged/0 "
             "onStateChanged/1 onMediaStatusChanged/1"},
            {"VdQrcode", "invalidate/0"},
            {"CPageThumbnailView", "onNotifyUpdatePageScene/1"},
            {"CVDAppSetting",
             "OnDeskTopResize/1 OnLogicalDotsPerInchChanged/1 SetFontSizeRatio/1 addLike/1 "
             "change_painter_advance_param/2 checkLike/1 clearLike/0 emitLogin/0 "
             "exchangingColorValues/0 exportQrcForIos/0 getAIAutoSchedulerPolicy/0 "
             "getAISchedulerMode/0 getAITimerInterval/0 getAccountCenterUrl/0 getAccountNo/0 "
             "getAddObjKeepPrint/0 getAddObjSelected/0 getAigcWebUrl/0 getAlignAttributes/0 "
             "getAllowPersonalizedRecommend/0 getAllowReadClipboard/0 getAnroidSdcardPath/0 "
             "getAppDataPath/1 getAutoLogin/0 getAutoSave/0 getAutoSelect/0 getAutosaveMinutes/0 "
             "getBackEndUrl/0 getBackgroundColor/0 getChannelCode/0 getClassroomMode/0 "
             "getCloudPrintingUrl/0 getConfigPath/0 getCpuInfo/0 getCustomDataPath/0 "
             "getCustomMaskObjectPath/0 getDisplayAttributes/0 getDisplayCheck/0 getDocDataPath/0 "
             "getDownloadPath/0 getEmbeddedApp/0 getEnabledHardAcc/0 getFileExt/0 getFontFamily/0 "
             "getFontPlusSize/0 getFontSize/1 getFontSizeRatio/0 getForegroundColor/0 getHelpUrl/0 "
             "getHomepageApi/0 getHomepageUrl/0 getLangPath/1 getLanguageIndex/0 getLeftPanelSize/0 "
             "getLoginModel/0 getMobileFontFamily/0 getMobileFontSize/1 getObjectHeightRatio/0 "
             "getObjectWidthRatio/0 getOfficialWebsite/0 getOpenBottomToolBar/0 getOrreryUrl/0 "
             "getPrivacyPolicy/0 getQmlImageCachePath/1 getRegionIndex/0 getRegisterTime/0 "
             "getReplaceDefFileRecord/0 getRightAIGCWindowStatus/0 getRootPath/1 getRulerUnit/0 "
             "getSavePassWord/0 getScreenHeight/0 getScreenWidth/0 getShapeType/0 "
             "getShapeTypeAttributes/1 getShapeTypeName/1 getShowDeclaration/0 getShowDeformBox/0 "
             "getShowMsgWithCursor/0 getShowOpenedLocalService/0 getShowRuler/0 getShowStartUp/0 "
             "getShowToolBar/0 getSkinPath/1 getSkinSettings/0 getSoftWareVersion/0 getSoundPath/1 "
             "getSysInfo/0 getTempCachePath/1 getThemeIndex/0 getThemePath/0 getTopMenuText/0 "
             "getUndoLimit/0 getUpdatePrompt/0 getUserAvatar/0 getUserFlag/0 getUserId/0 "
             "getUserLicense/0 getUserLogon/0 getUserMessageNotRead/0 getUserName/0 getUserRealToken/0 "
             "getUserRecordMap/0 getUserToken/0 getUserType/0 getVectorShapeAttributes/0 "
             "getWeChatToken/0 getZeroPoint/0 get_painter_advance_param/2 get_painter_current_param/1 "
             "get_painter_param/3 isEnableAnimation/0 isEnableSound/0 isEnableVideo/0 "
             "isEnableVorezLM/0 isOnlineMode/0 isOpenClassroomVersion/0 isVerticalTablet/0 "
             "isVorezLMCheck/0 loadSetting/0 onUserLogin/0 reloadSetting/0 removeLike/1 "
             "resetRegionIndex/0 saveSetting/0 setAIAutoSchedulerPolicy/1 setAISchedulerMode/1 "
             "setAITimerInterval/1 setAccountNo/1 setAddObjKeepPrint/1 setAddObjKeepPrint/2 "
             "setAddObjSelected/1 setAddObjSelected/2 setAlignAttributes/2 "
             "setAllowPersonalizedRecommend/1 setAllowReadClipboard/1 setAutoLogin/1 setAutoSave/1 "
             "setAutoSelect/1 setAutosaveMinutes/1 setChannelCode/1 setClassroomMode/1 "
             "setClassroomMode/2 setCommonSkinPath/1 setCustomDataPath/1 setDisplayAttributes/2 "
             "setDisplayCheck/1 setDownloadPath/1 setEnabledHardAcc/1 setFontPlusSize/1 "
             "setFullSkinPath/1 setLanguageIndex/1 setLeftPanelSize/1 setLoginModel/1 "
             "setOpenBottomToolBar/1 setRegionIndex/1 setRegisterTime/1 setReplaceDefFileRecord/1 "
             "setRightAIGCWindowStatus/1 setRightPanelSize/1 setRightPanelSize/2 setRulerUnit/1 "
             "setSavePassWord/1 setSavePassWord/2 setSaveWhenModify/1 setShapeAttributeForType/3 "
             "setShapeType/1 setShowDeclaration/1 setShowDeformBox/1 setShowMsgWithCursor/1 "
             "setShowOpenedLocalService/1 setShowRuler/1 setShowStartUp/1 setShowToolBar/1 "
             "setThemeIndex/1 setThemePath/1 setTopMenuText/1 setUndoLimit/1 setUpdatePrompt/1 "
             "setUserAvatar/1 setUserFlag/1 setUserId/1 setUserLogon/1 setUserMessageNotRead/1 "
             "setUserName/1 setUserRecordMap/1 setUserToken/1 setUserType/1 setValue/2 "
             "setVorezLocalModelDir/1 setZeroPoint/1 set_painter_current_param/2 supportFileFormat/1 "
             "value/1 value/2 vorezLMDir/0 vorezLMVEname/0"},
            {"CVDAppInstance",
             "acceptFile/6 clearFilePath/0 doAIGCExtrasImg/1 doAIGCExtrasImgPro/1 "
             "doAIGCImgGenerateImg/1 doAIGCImgGenerateImgByPC/1 doAIGCImgGenerateImgByTurbo/1 "
             "doAIGCImgGenerateImgByTurboFlux/1 doAIGCTxtGenerateImg/1 doAIMagicPenEffect/1 "
             "doFaceBeauty/4 doFaceMakeup/4 doFaceTidyup/2 doGetAIGCRandom/0 doGetAIGCStyleList/0 "
             "doGetAIGCStyleList/1 doGetUserShareUrl/1 doLiquifyFace/2 doOnlineImageProcess/2 "
             "doQueryParamByName/2 doRetouchSkin/3 getBackEndSource/0 getUserInfo/0 "
             "getUserMessageList/0 getUserMessageList/1 loginUser/0 logoutUser/0 newDownload/0 "
             "onAddSendFile/2 onAddSendFiles/1 onBlinkTimeout/0 onClearSendFiles/0 onDownloadFinish/3 "
             "onDownloadProgress/3 onFileSendReponse/2 onFileSendRequest/7 onGetStorageFileFinish/2 "
             "onIconActivated/1 onImageProcessResult/4 onImageUserProcessResult/3 onMessageClicked/0 "
             "onMsgboxTimeout/0 onQueryParamByName/2 onRemoveSendFile/1 onReplyAIGCImgGenerateImg/2 "
             "onReplyAIGCImgGenerateImgByExtras/2 onReplyAIGCImgGenerateImgByPC/2 "
             "onReplyAIGCImgGenerateImgByTurbo/2 onReplyAIGCImgGenerateImgByTurboFlux/2 "
             "onReplyAIGCRandom/2 onReplyAIGCStyleList/3 onReplyAIGCTxtGenerateImg/2 "
             "onReplyAIMagicPenFilling/2 onReplyGetUserShareUrl/2 onReplyRetouchSkin/2 "
             "onReplyViewUserMessage/1 onUpdateSendFile/1 onUpdateUserInfo/3 onUploadFinish/3 "
             "onUploadProgress/3 onUploadRequest/4 onUserInfo/4 onUserLogin/5 onUserMessage/2 "
             "onUserMessageTimeout/0 onUserRegister/2 onUserUnregister/2 reconnectServer/0 "
             "resetCurrentSend/0 sendSelectedFile/0 setFilePath/1 setNewDownload/1 viewUserMessage/1"},
            {"CVDTranslator",
             "InitialTranslator/3 getString/2 getString/1 SetLanguage/1 GetLanguage/0 GetOSLanguage/0 "
             "GetLanguageCount/0 GetLanguageByIndex/1 ReloadTranslator/0"},
            {"CObjectListModel",
             "setItemValue/3 length/0 append/1 prepend/1 insert/2 remove/2 setProperty/3 modifyItem/2 "
             "get/2 get/1 clear/0 getList/0 move/3 setProperty/2 getProperty/0 findItem/2"},
            {"AlbumInfoManager",
             "append/1 clear/0 get/2 get/1 length/0 getList/0 getAuthorizationStatus/0 "
             "getAuthorizationStatusInt/0 setAuthorizationStatus/1 setAuthorizationStatusInt/1"},
            {"CAdvanceRawReader",
             "readWithThread/3 readWithThread/2 initForNewRawFile/0 getCameraInfoForQml/1"},
            {"ToolTip",
             "showToolTip/1 showToolTip/0 setToolTipFont/1 hideToolTip/0"},
};

// The controllers' and the other published objects' signals by name and parameter types.
const QList<QPair<const char *, const char *>> kControllerSignals{
            {"CAIGCController",
             "aiModeListChanged() aigcRandomNotifiUpParameter(int) "
             "notifyCurStyleChanged(QString,QString,QString,QString) notifyGenerateImgStop(int) "
             "notifyMessage(QString) replyAIGCImgGenerateImg(int,QJsonObject) "
             "replyAIGCImgGenerateImgByExtras(int,QVariantMap) "
             "replyAIGCImgGenerateImgByPC(int,QVariantMap) "
             "replyAIGCImgGenerateImgByTurbo(int,QVariantMap) "
             "replyAIGCImgGenerateImgByTurboFlux(int,QVariantMap) "
             "replyAIGCTxtGenerateImg(int,QJsonObject) replyGetUserAIGCRecordByGCID(int) "
             "replyGetUserShareUrl(int,QVariantMap) styleChanged()"},
            {"CColorController",
             "signalUpdateCmykUI(double,double,double,double,double) "
             "signalUpdateHsvUI(double,double,double,QString) signalUpdatePresetsPanelUI(QColor) "
             "signalUpdateRgbUI(QColor,double)"},
            {"CEvaluateController",
             "notifyConfirmDialogAction(QString) notifyEvaluateStateChanged(QString,int) "
             "notifyGenerateSameStylePicturesCompleted(QString) notifyHistoryDataChanged() "
             "notifyPicEvaluateCompleted(QString) notifyReadHistoryDetailCompleted(QString,bool) "
             "notifyReadHistoryListCompleted() notifyUUID(QString)"},
            {"CFrontendController",
             "sigCheckHttpStatusFinished(bool)"},
            {"CLocalModelController",
             "isEnviromentReadyChanged()"},
            {"CMainController",
             "addSendFile(CSendFileItem,bool) addSendFiles(QList<CSendFileItem>) clearSendFiles() "
             "downloadFinish(QString,bool,QString) downloadProgress(QString,qlonglong,qlonglong) "
             "fileSendReponse(QString,int) "
             "fileSendRequest(QString,QString,QString,int,QString,QString,bool) "
             "onlineImageProcess(int,int,QString,QString) onlineUserImageProcess(int,int,QJsonObject) "
             "p2pConnected(QString,bool) queryParamByName(int,QJsonArray) removeSendFile(QString) "
             "replyAIGCImgGenerateImg(int,QJsonObject) replyAIGCImgGenerateImgByExtras(int,QVariantMap) "
             "replyAIGCImgGenerateImgByPC(int,QVariantMap) "
             "replyAIGCImgGenerateImgByTurbo(int,QVariantMap) "
             "replyAIGCImgGenerateImgByTurboFlux(int,QVariantMap) replyAIGCRandom(int,QJsonObject) "
             "replyAIGCStyleList(int,QJsonObject,QJsonArray) replyAIGCTxtGenerateImg(int,QJsonObject) "
             "replyAIMagicPenFilling(int,QJsonObject) replyGetUserShareUrl(int,QVariantMap) "
             "replyLocalModelCheckfile(int,QString) replyLocalModelPrompt(int,QString) "
             "replyRetouchSkin(int,QJsonObject) replyViewUserMessage(int) updateSendFile(CSendFileItem) "
             "updateUserInfo(QString,bool,QString) uploadFinish(QString,bool,QString) "
             "uploadProgress(QString,qlonglong,qlonglong) "
             "uploadRequest(QString,QString,QString,QString) userInfo(bool,int,QString,QString) "
             "userLogin(bool,int,QString,QString,QString) userMessage(int,QJsonArray) "
             "userRegister(bool,int) userUnregister(bool,int)"},
            {"CMaterialController",
             "notifyMaterialDownloadFinished(QString,QString,QString,QString,QString,bool) "
             "notifyMessageSendResult(QString,QString,QString,int) "
             "notifyUpdateMaterialModel(QString,QString,QString,int,QJsonArray) "
             "notifyUpdateMaterialModelProperty(QString,QString,QString,QString,int)"},
            {"COperGuideController",
             "notifyRecordStepGeometryInfo()"},
            {"CPadController",
             "aigcModeChanged() aigcSelectedStyleChanged() aigcStyleClosed() "
             "aigcStyleSelectedPosChanged() aigcStyleSelectedTypePosChanged() "
             "alertDialogResultSignal(int) cuteThemeChanged() "
             "documentPickerResultSignal(QString,QString,QString) goLastEditedPage() "
             "goThirdPullUpLogin(QString,QString,QString,QString,bool) "
             "inputDialogResultSignal(int,QString,QString) multiScreenModeChanged() "
             "notifyAIInkVaneAvailable() notifyAlertDialogHandler(QString) notifyCacheSizeChanged() "
             "notifyClearCanvasComplete() notifyCloseDocumentAsyncComplete() "
             "notifyCommunityPhotoUploadComplete(QString,QString,bool) notifyEnterTextInsertingMode() "
             "notifyExitTextInsertingMode() notifyFailedUserShare() notifyInitImagePos() "
             "notifyOpenCloudSpaceData(QString) notifyQiNiuCancellationSignal() "
             "notifyQiNiuUpload(QString) notifyReplyGetRemoteImage(bool,QString,QString) "
             "notifyShareAIPainting(QString) notifyShowObjBackgroundColorSelectorDialog(QString) "
             "notifySuccessUserSharePoster(QString) notifyUpImageMatrix4x4(QMatrix4x4) "
             "notifyXfRecognizerEnd() notifyXfRecognizerResult(QString) "
             "replyAIGCImgGenerateImgByTurbo(int,QVariantMap) safeAreaInsetsMapChanged()"},
            {"CPePosterController",
             "sigPosterFailed() sigPosterFinished(QVariantMap)"},
            {"CShapeToolController",
             "currShapeTypeChanged() currShapeNameChanged() currShapeIconChanged() "
             "currShapeSelectedIconChanged() genStandardShapeChanged() notifyShapeTypeSelectorCloseAction() "
             "currStrokeColorChanged() currStrokeWidthChanged() currStrokeStyleChanged() "
             "currFillColorChanged() notifyStrokeStyleSelectorCloseAction() notifyCurrShapeEnableFillColor()"},
            {"CVDPackageDownloadController",
             "aiFileDownloaded() stylizeFileDownloaded() videoFileDownloaded()"},
            {"CVDSoundController",
             "isPlayingChanged()"},
            {"CVdColorspaceUIControl",
             "notifyColorspaceRecover(QString,int) notifyUpdateModel(QString)"},
            {"CAITaskScheduler",
             "notifyProcessTask(int,QVariantMap) notifyProcessTaskLocal(int,QVariantMap) "
             "notifyAddTaskForTimeIntervalUpdate() notifyAutoModePaused() notifyAutoModeResume() "
             "notifySchedulerStarted() notifySchedulerStopped() notifyBeginAIGeneratingContent() "
             "notifyEndAIGeneratingContent() notifyResultImageFinished(QString) "
             "notifyPaintPoster(QVariantMap) notifyAddTaskForUserAction() "
             "notifyRelinquishAddTaskForUserAction() notifyCurrentTaskUUID(QString) "
             "notifyCurrentTaskIndex(int)"},
            {"CAITaskSchedulerSetting",
             "notifySettingLoadFinished() notifySettingSeedKeyUUIDChanged() dsEnhanceEnabledChanged() "
             "fineModeEnabledChanged()"},
            {"CFuncParamManage", "loadSysFuncParamFinished()"},
            {"CVDSoundMaterial",
             "analizedResult(bool,QString,int,QString,qint64) isPlayingChanged(bool,QString,int,QString)"},
            {"VdQrcode", "qrcodeChanged()"},
            {"PnImage", "sourceChanged() fillModeChanged()"},
            {"CPageThumbnailView", "pageNoChanged()"},
            {"CVDAppSetting",
             "workAreaChanged() enableWebviewChanged() enablePuzzleChanged() afterUserLogin() "
             "afterUserLogout() userLogin() themeColorChanged() fontPlusSizeChanged() "
             "themePathChanged() fullSkinPathChanged() commonSkinPathChanged() playRangeChanged() "
             "playModeChanged() autoplayTypeChanged() customizedSecChanged() topMenuTextChanged(bool) "
             "widthRatioChanged() heightRatioChanged() desktopSizeChanged(QSize,QSize) "
             "fontSizesChanged() userTypeChanged() enableResetRegionChanged() showToolBarChanged(bool) "
             "foregroundColorChanged() backgroundColorChanged() showLoginDialog() zeroPointChanged() "
             "rightAIGCWindowStatusChanged() nofityShowDeclaration()"},
            {"CVDAppInstance",
             "appVersionChanged() usernameChanged() passwordChanged() qrcodeStringChanged() "
             "selectFileChanged() recentTargetChanged() localIPListChanged() localIPIndexChanged() "
             "currentSendTypeChanged() currentTargetChanged() autoReceiveChanged() autoOpenChanged() "
             "userLoginedChanged() userIMLoginedChanged() loginUserNameChanged() "
             "forMobileDeviceChanged() showMessageDialog(QString,QString) "
             "downloadFinish(QString,bool,QString) acceptNotify(QString,bool,QString,QString) "
             "iphoneSendEnd(QString,int) updateUserInfo(QString,bool,QString) "
             "updateUserMessage(QJsonArray) updateUserMessageStatus(bool) "
             "replyRetouchSkin(int,QJsonObject) replyAIGCStyleList(int,QJsonObject,QJsonArray) "
             "replyAIGCRandom(int,QJsonObject) replyAIGCTxtGenerateImg(int,QJsonObject) "
             "replyAIGCImgGenerateImg(int,QJsonObject) replyAIGCImgGenerateImgByTurbo(int,QVariantMap) "
             "replyAIGCImgGenerateImgByTurboFlux(int,QVariantMap) "
             "replyAIGCImgGenerateImgByExtras(int,QVariantMap) "
             "replyAIGCImgGenerateImgByPC(int,QVariantMap) queryParamByName(int,QJsonArray) "
             "replyGetUserShareUrl(int,QVariantMap) replyAIMagicPenFilling(int,QJsonObject)"},
            {"CAdvanceRawReader",
             "readedPercent(int) openRawFileFailed() notifyFailedMessage(QString)"},
            {"CPlatformAPI",
             "OnGetAlbumImage(QString) getAlbumImages(QStringList) OnGetCameraImage(QString) "
             "OnGetCaptureImage(QString) keyboardVisibleChanged(bool,int) wechatResponse(int,QString) "
             "capturePhotoResult(int,QString) iosImagePath(QString,QString) albumByIdentifier(QString) "
             "notifyFetchAlbumMediaList(QString) notifyCloseKeyboard(bool) notifyCloseKeyboard() "
             "notifyDidAlertAction(bool,QString) notifySliderPickerDone(double,QString) "
             "notifySliderPickerDidSelect(double,QString) notifyAccountCanceled() pict2VideoResponse(int,QString) "
             "notifyNetworkConnected() notifyNetworkDisconnected() storagePermissionGrantedForCreateDocument() "
             "storagePermissionGrantedForImagePicker() storagePermissionGrantedForDocumentPicker() "
             "storagePermissionDenied()"},
};

// Operations the pages and the other classes reach through the meta-object, by their result and
// parameter types, one per line; each form a default argument gives is a line of its own.
const QList<QPair<const char *, const char *>> kOperationSignatures{
            {"CPlatformAPI", R"(
QString getAppName()
QString GetAppVersion()
QString getAppVersion()
QString GetAppCurrentVersion()
QString GetAppVersionSpecies()
QString getOSVersion()
QString getOsType()
QString fetchChannelCode()
bool networkIsOK()
bool isBackground()
void ShowNotification(QString)
void openUrl(QString)
int GetVolumeValue()
int GetVolumeValueEx()
bool SetVolumeValue(int)
bool SetVolumeValueEx(int)
QStringList getAlbumImages(int)
void openImagePicker(QString)
void openImagePicker(QString,QString)
QImage getQImageByFilePath(QString)
QString getSdcardPath()
void showInfoMessageBox(QString,QString)
void closeInfoMessageBox()
int showQuestionBox(QString,QString,int)
void closeQuestionBox()
void showAlertDialog(QString,QString)
void showAlertDialog(QString,QString,QString,QString)
void showAlertDialog(QString,QString,QString,QString,QString)
void showErrorWithText(QString,QString,int)
void showSuccessWithText(QString,QString,int)
void uploadPublishedPict(QString,QString)
void NotifyKBEvent(int)
void SLOT_PlatformTimeout()
void SLOT_ScreenCaptureFinish(bool)
bool isMIUIOS()
bool isWXAppInstalled()
bool IsSupportGPS()
bool saveImageToAlbumByPath(QString)
bool shareAIImage(QString)
bool shareDocumentExportedImage(QString)
bool getStatusBarStyleLight()
bool startXfRecognizerListening()
bool isTabletDevice()
bool checkPermission(QString)
bool doTransmitPicture(QString)
bool hasLargeLayout()
bool checkStoragePermission()
bool isScreenRotationLock()
bool SaveImageToStorage(QString)
int getScreenWidth()
int getScreenHeight()
int getSystemVersion()
int ShowLoading(QString,bool,int)
int GetPushType()
float getStatusBarHeight()
float getSafeAreaInsetsBottom()
QPointF getLastTouchPoint()
QString GetPushToken()
QString getPhotoUrls()
QString getPictureSize(QString)
QString getImgPath()
QString getSystemLocaleCountryCode()
QString getInternalCachePath()
QString getAlbumByIdentifier(QString)
QString openUIPickerView()
QString openUIPickerView(double)
QString openUIPickerView(double,double)
QString openUIPickerView(double,double,double)
QString getLanguageCode()
QString getReceiveAccount()
QString getFilesNameByPath(QString)
QVariantMap getCaid()
QImage generateQrCode(QString,int)
QImage getQImageByPath(QString,QSize)
void ShowToast(QString)
void GetCameraImage()
void GetCaptureImage(bool,int)
void GetCaptureImage(bool,int,int)
void EndLoading(int)
void SetSoftKeyboardVisible(bool)
void ForceCloseSoftKeyboardVisible()
void installApk(QString)
void SetAppDirection(int)
void SetProcessBackBtn(bool)
void SetPushToken(QString)
void DoPushOperation(int)
void getLocalAlbumInfo()
void startCapturePhoto()
void startCapturePhoto(QString)
void runFFmpeg(QString)
void wechatLogin()
void wechatShareWebpage(QString,QString,QString,QString,int)
void wechatShareImage(QString,QString,QString,int)
void shareFile(QString)
void shareFileUri(QString)
void getAlbumByIdentifierAsynchronous(QString)
void getImagePathByIdentifier(QString,QString)
void showTextOnly(QString,QString,int)
void showLoadingWithText(QString,QString,int)
void showWaringWithText(QString,QString,int)
void showLoadingOnly(int)
void showSuccessOnly(int)
void showErrorOnly(int)
void showWaringOnly(int)
void changeHUDSetting(QString,QString,int,bool)
void changeHUDSettingWithType(QString,QString,int,int)
void hideLoadingView()
void setStatusBarStyleLight(bool)
void openDocumentPicker(QString)
void openDocumentPicker(QString,QString)
void openSystemAppSetting()
void showInputDialog(QString,QString,int)
void showInputDialog(QString,QString,int,QString)
void showInputDialog(QString,QString,int,QString,QString)
void updateUserinfo(QString,QString,bool)
void resetReceiveAccount()
void openWebView(QString,QString)
void openWebView(QString,QString,QString)
void openWebViewPopup(QString)
void openWebViewPopup(QString,QString)
void closeWebViewPopup()
void webViewEvaluateJavascript(QString)
void prepareDataForUploadToCloudSpace(QString)
void openScanQrCode()
void stopXfRecognizerListening()
void cancelXfRecognizerListening()
void requestStoragePermission()
void requestStoragePermissionWhenCreateDocument()
void showMissingStoragePermissionDialog()
void appleLogin()
void scrollRootView(int)
void doLoadImageByClipboard()
void impactFeedbackGenerator(int)
void openSettings()
void openPresentLimitedLibraryPicker()
void openPHPickerView(QString,QString)
void exitApp(bool)
void showNativeVdMeOpenFileView(int,int,int,int)
void setPopoverSourcePointF(QPointF)
void uploadFileToQinNiu(QString,QString,QString,QString,QString)
void updateCzjhTask()
void setScreenOrientation(int)
)"},
            {"CMainController", R"(
void uploadPublishedPict(QString,QString)
void onLogined(bool,int,QString,QString,QString)
void onGetUserInfo(int,QJsonObject)
void onUploadProgress(QString,QString,QString,qint64,qint64)
void onUploadFinish(QString,bool,QString,QString,QString)
void onDownloadProgress(QString,QString,QString,qint64,qint64)
void onDownloadFinish(QString,bool,QString,QString)
void onFaceSeparate(int,QString,QString)
void onStylizeImage(int,QString,QString)
void onOnlineCutout(int,QJsonObject)
void onOnSplitTheSky(int,QJsonObject)
void onOnlineSuperPoints(int,QJsonObject)
void onGetUserMessageList(int,QJsonArray)
void onReplyViewUserMessage(int)
void onQueryParamByName(int,QJsonArray)
void onReplyRetouchSkin(int,QJsonObject)
void onReplyAIGCStyleList(int,QJsonObject,QJsonArray)
void onReplyAIGCRandom(int,QJsonObject)
void onReplyAIGCTxtGenerateImg(int,QJsonObject)
void onReplyAIGCImgGenerateImg(int,QJsonObject)
void onReplyAIGCImgGenerateImgByTurbo(int,QVariantMap)
void onReplyAIGCImgGenerateImgByTurboFlux(int,QVariantMap)
void onReplyAIGCImgGenerateImgByExtras(int,QVariantMap)
void onReplyAIGCImgGenerateImgByPC(int,QVariantMap)
void onReplyGetUserShareUrl(int,QVariantMap)
void onReplyAIMagicPenFilling(int,QJsonObject)
void onReplyLocalModelPrompt(int,QString)
void onReplyLocalModelCheckfile(int,QString)
void onIMConnected()
void onIMDisconnected()
void onIMError(QAbstractSocket::SocketError)
void onIMHostFound()
void onIMStateChanged(QAbstractSocket::SocketState)
void onIMBytesWritten(qint64)
void onIMReadyRead()
void onAcceptError(QAbstractSocket::SocketError)
void onNewConnection()
void onServerConnected()
void onServerDisconnected()
void onServerError(QAbstractSocket::SocketError)
void onServerHostFound()
void onServerStateChanged(QAbstractSocket::SocketState)
void onServerBytesWritten(qint64)
void onServerReadyRead()
void onP2PConnected()
void onP2PDisconnected()
void onP2PError(QAbstractSocket::SocketError)
void onP2PHostFound()
void onP2PStateChanged(QAbstractSocket::SocketState)
void onP2PBytesWritten(qint64)
void onP2PReadyRead()
void onRegisterTimeout()
)"},
            {"CMaterialController", R"(
void onNotifyUpdateMaterialModel(QString,QString,QString,int,QJsonArray)
void onNotifyUpdateMaterialModelProperty(QString,QString,QString,QString,int)
void onNotifyMessageSendResult(QString,QString,QString,int)
void onNotifyMaterialDownloadFinished(QString,QString,QString,QString,QString,bool)
)"},
            {"CPePosterController", R"(
void onPosterFinished(QVariantMap)
void onReplyGetUserShareUrl(int,QVariantMap)
void onReplyGetRemoteImage(bool,QString,QString)
)"},
            {"CMultiPageController", R"(
CObjectListModel* getMultiPageModel()
CObjectListModel* getMultiPageSelectedModel()
void movePages(QList<int>,int)
void movePage(int,int)
void deletePage(int)
void copyPage(int)
void playPage(int)
)"},
            {"CLayerController", R"(
void addGroup()
void setLayerExpand(int,bool)
void move2Group(int,int,int)
void setLayerSelected(int,bool)
void setLayerMain(int,bool)
)"},
            {"CColorController", R"(
QColor colorFromHsv(double,double,double,double)
QColor colorFromName(QString)
void notifyUpdateHsvUI(QColor,QString)
void notifyUpdateRgbUI(QColor,double)
void notifyUpdateCmykUI(QColor,double)
void notifyUpdatePresetsPanelUI(QColor)
)"},
            {"CVDMainWindow", R"(
QVariantMap getMessageboxParam()
void messageboxDoModal(QString)
void showMessageDialog(QString,QString,QString)
void showMessageDialog(QString,QString,QString,bool)
int showMsgBox(QString,QString,int,int,bool)
void movePage(int,int)
void movePages(QList<int>,int)
bool getStretchMode()
void setStretchMode(bool)
void setStretchMode(bool,QString)
QVariantMap getStretchParams()
void setColorSelectorValue(QString)
void setColorSelectorValueForTextObject(QString)
)"},
};

} // namespace

// Qt Test runs the private slots in the order in which they stand here, and a slot whose name ends
// in _data fills the table for the slot named without that ending. Because the window is shared,
// the order carries meaning: initialState expects a docWidth of 1280, which
// docInfoMergesAndKeepsTheRest later sets to 640. A new slot that changes the window should put
// the state back or stand after the slots that read it.
class TestMainWindow : public QObject
{
    Q_OBJECT

    // Loads a page of the bundle with the main view's context properties: no error, no warning.
    void loadBundlePage(const QString &page)
    {
        // Warnings from earlier pages or from other slots would otherwise be counted against this
        // page.
        g_qmlWarnings.clear();
        QQuickWidget *view = window()->quickWidget();
        // The page is a path below the bundle's qml folder, such as pad/A.qml. It is read from the
        // compiled resources, so the component is ready or in error as soon as it is built, and
        // errorString then names the syntax error, type or import that stopped it.
        QQmlComponent component(view->engine(), QUrl(QStringLiteral("qrc:///qml/") + page));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // create gives null when the object cannot be built. The pointer owns the object and
        // destroys it when this function returns, which is after the warnings are checked, so
        // messages from taking the page down are not counted here, and the next call empties the
        // list.
        std::unique_ptr<QObject> item(component.create(view->rootContext()));
        // A failing check returns from this helper and not from the slot that called it. Both
        // callers have the call as their last statement, so nothing runs on after a failure; keep
        // it so in a new caller.
        QVERIFY(item);
        // Bindings that ran during create have reported by now. One that reads a property of an
        // undefined value, for instance, leaves the component ready and the object built, and
        // shows up just as a warning in this list.
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join('\n')));
    }

private slots:
    // Qt Test calls this before the first test slot. The handler goes in before the session is
    // built, so warnings raised while the window loads its root page are kept for
    // rootQmlLoadsWithEveryContextProperty; the types are registered before that load as well.
    void initTestCase()
    {
        prepareApplicationFolders();
        g_previousHandler = qInstallMessageHandler(recordQmlWarnings);
        registerQmlTypes();
        // Kept behind a pointer so that the window's start and end can be placed by hand: here,
        // once the handler and the types are in place, and in cleanupTestCase, before the handler
        // is taken out.
        m_session = std::make_unique<WindowSession>(true);
    }

    // Starts the preview worker on purpose and then drops the window while it runs, so that the
    // window's end has to deal with a live worker. Qt Test calls this after the last slot.
    void cleanupTestCase()
    {
        // A running preview worker must not outlive the window.
        window()->d->m_imageWorker->start();
        // Keeps processing events and asking again for up to five seconds, so a slow start of the
        // worker does not fail the check. Going on before the worker runs would leave the case
        // that matters here untested.
        QTRY_VERIFY(window()->d->m_imageWorker->isRunning());
        // Comes before the handler is put back, so messages raised while the window goes down
        // still pass through the recorder, which forwards them.
        m_session.reset();
        qInstallMessageHandler(g_previousHandler);
    }

    // What QML and the other classes see of a new window.
    void initialState_data()
    {
        // The name is a key as well as a label. If initialState has a function under exactly this
        // text, that function gives the value; any other name is read as a property of the window.
        QTest::addColumn<QString>("name");
        // A QVariant column lets flags, numbers and whole maps share one table.
        QTest::addColumn<QVariant>("expected");
        // The map is compared as a whole, so a key too many or too few in docInfo fails the row
        // just as a changed value does. docRatio is the entry that setDocInfo hands to a document
        // as docDpi; see docInfoReachesTheDocument.
        const QVariantMap docDefaults{{"docWidth", 1280},
                                      {"docHeight", 720},
                                      {"docRatio", 300},
                                      {"docBgColor", "white"},
                                      {"docColorSpace", 0}};
        // The record with nothing selected. The size is the text (0,0) and not a QSize, and the
        // two counts are the number 0 while color and position are empty texts.
        const QVariantMap selection{{"pixels", 0}, {"percent", 0}, {"color", ""}, {"position", ""}, {"size", "(0,0)"}};
        // Properties and functions are mixed here. The values are those of a window that no slot
        // has touched yet: writesNotifyOnlyOnChange writes several of the same properties later
        // and puts the old value back each time.
        const QList<QPair<const char *, QVariant>> rows{
            {"isBeMaximized", true}, {"painterBrushSize", 75}, {"painterBrushOpacity", 100}, {"eraserSize", 20},
            {"eraserOpacity", 100}, {"vpAnimatedType", -1}, {"animatedPortraitIndex", -1}, {"playRangeFrom", 1},
            {"playRangeTo", -1}, {"playRangeMax", 1}, {"selectionInfo", selection}, {"docInfo", docDefaults},
            {"isImageClipMode()", false}, {"getTabAddObject()", true}, {"getConfirmOperation()", true},
            {"getNewDocument()", false},
            // No record file yet: the load merges nothing.
            {"userRecordDirtyCount()", 0},
            {"main frame", true}, {"quick widget", true},
        };
        // The first half of a pair serves twice, as the tag shown on a failure and as the value of
        // the name column.
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << row.second;
        // The play range's writers keep both ends in order, which moves the other end;
        // tst_toolmachine checks them.
    }

    // Finds the value for the row's name, makes sure that there is one and compares it. It stands
    // first among the test slots, so it sees the window as its construction left it.
    void initialState()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        CVDMainWindow *w = window();
        // Getters that are not properties, and two checks on the widget tree, are wrapped so that
        // they fit the same row format. The map is built anew for each row, and the functions hold
        // a plain pointer to the window, which outlives the slot.
        const QMap<QString, std::function<QVariant()>> calls{
            {"isImageClipMode()", [w] { return QVariant(w->isImageClipMode()); }},
            {"getTabAddObject()", [w] { return QVariant(w->getTabAddObject()); }},
            {"getConfirmOperation()", [w] { return QVariant(w->getConfirmOperation()); }},
            {"getNewDocument()", [w] { return QVariant(w->getNewDocument()); }},
            {"userRecordDirtyCount()", [w] { return QVariant(w->userRecordDirtyCount()); }},
            {"main frame", [w] { return QVariant(w->findChild<QFrame *>(QStringLiteral("mainframe")) != nullptr); }},
            {"quick widget", [w] { return QVariant(w->quickWidget() && w->quickWidget()->parentWidget()); }},
        };
        // A name without a function here goes to the property system, so a further property needs
        // a row in the table and no code in this slot. A further getter needs both.
        const QVariant actual = calls.contains(name) ? calls.value(name)() : w->property(name.toLatin1().constData());
        // property gives an invalid QVariant for a name the window does not know. Checked apart
        // from the value, so a renamed property fails under its name and not as an odd difference
        // in values.
        QVERIFY2(actual.isValid(), qPrintable(name));
        // Both sides are variants, and for the two map rows equality goes key by key.
        QCOMPARE(actual, expected);
    }

    // The window can be reached by several roads: the global pointer, the application instance,
    // and qt_metacast with an interface name. They all have to lead to this one object, each at
    // the address its type calls for.
    void windowShell()
    {
        // QCOMPARE wants both sides to have the same type, and window() returns a pointer to the
        // fixture's own window class, hence the cast to CVDMainWindow.
        QCOMPARE(g_mainWindow, static_cast<CVDMainWindow *>(window()));
        // The mask lets other window flags be set without failing the check. Qt::Dialog is itself
        // made of two bits, the Qt::Window bit among them, so both of those have to be present
        // along with the two hints.
        QCOMPARE(window()->windowFlags() & (Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint),
                 Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // What the layout holds at the desktop's scale, never larger than the desktop.
        const QSize desktop(setting->getScreenWidth(), setting->getScreenHeight());
        // With a ratio of 1.25 the wanted size is 1280 by 960. On a desktop of 1366 by 768
        // boundedTo takes the smaller value for each side and leaves 1280 by 768. The expectation
        // is worked out from the settings, so it holds on other screens too.
        QCOMPARE(window()->minimumSize(), (QSize(1024, 768) * setting->getObjectWidthRatio()).boundedTo(desktop));
        QCOMPARE(CVDAppInstance::GetInstance()->getMainWindow(), static_cast<QWidget *>(window()));
        // For a base class, qt_metacast has to return the address of that base's part of the
        // object, which can differ from the address of the whole when there are several bases. The
        // expected value is therefore cast to the base first and to void afterwards; a direct cast
        // to void could give another address.
        QCOMPARE(window()->qt_metacast("IFrameworkNotify"), static_cast<void *>(static_cast<IFrameworkNotify *>(window())));
        QCOMPARE(window()->qt_metacast("QQuickImageProvider"),
                 static_cast<void *>(static_cast<QQuickImageProvider *>(window())));
    }

    // Looks at the link between window and framework from the framework's side, then creates one
    // document to see its page arrive in the canvas view, and closes it again so that the slots
    // after this one do not find it open.
    void registeredWithTheFramework()
    {
        IFramework *framework = GetFramework();
        QVERIFY(framework);
        QCOMPARE(framework->getNotify(), static_cast<IFrameworkNotify *>(window()));
        QCOMPARE(framework->getAppSetting(), static_cast<IAppSetting *>(CVDAppSetting::GetInstance()));
        // The limit can be asked of the framework and of the settings, and both have to read 1000;
        // a change made on one side alone fails here.
        QCOMPARE(framework->getUndoLimit(), 1000);
        QCOMPARE(CVDAppSetting::GetInstance()->getUndoLimit(), 1000);
        // Options are addressed by bare numbers. These two lines hold the readings that the
        // window's start leaves behind: true for 3 and the number 0 for 5.
        QCOMPARE(framework->option(3).toBool(), true);
        QCOMPARE(framework->option(5).toInt(), 0);
        // The construction's canvas view takes the first page asked for.
        IDocument *document = framework->createDocument(1, QString(), true);
        // Nothing selects a page here: creating the document has to make its page the current one.
        // Window, document and canvas view then must all give the same pointer, so the page is
        // compared by identity and not by content.
        IVdPage *page = window()->GetCurrentPage();
        QCOMPARE(page, document->getCurrentPage());
        QCOMPARE(window()->getCurrentCanvasView()->getPage(), page);
        // The view drops the page before its document is closed. In the other order the window's
        // view would still hold a page of a closed document when the next slot uses it.
        window()->getCurrentCanvasView()->clearPage();
        framework->closeDocument(document);
    }

    // What the pages use of the window, read from the QML itself: every appMainWindow.X
    // is a property or method of the window, and every onX handler of a Connections on it
    // answers one of its signals.
    void qmlUsesOnlyTheWindowsSurface()
    {
        const QMetaObject *meta = window()->metaObject();
        QSet<QString> members;
        QSet<QString> signalNames;
        // Counts from 0 and not from propertyOffset, so inherited properties such as width are
        // accepted. The loop over the methods does the same for members of the base classes.
        for (int i = 0; i < meta->propertyCount(); ++i)
            members.insert(QString::fromLatin1(meta->property(i).name()));
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // A signal goes into this set as well as into signalNames, because a page may raise a
            // signal by calling it on appMainWindow. A handler in a Connections block can answer a
            // signal alone, which is why that set is kept apart.
            members.insert(QString::fromLatin1(method.name()));
            if (method.methodType() == QMetaMethod::Signal)
                signalNames.insert(QString::fromLatin1(method.name()));
        }
        // Captures the first name after the dot, so appMainWindow.docInfo.docWidth is checked as
        // docInfo. The word boundary keeps out longer identifiers that merely end in
        // appMainWindow.
        const QRegularExpression use(QStringLiteral("\\bappMainWindow\\.([A-Za-z_]\\w*)"));
        const QRegularExpression connections(QStringLiteral("\\bConnections\\s*\\{"));
        // There are two spellings. function onPhotoChanged() fills the first group; the older
        // onPhotoChanged: fills the second and has to open its line, for which the multiline
        // option lets ^ match after each newline. In any match one of the two groups is empty.
        const QRegularExpression handler(QStringLiteral("\\bfunction\\s+on([A-Z]\\w*)\\s*\\(|^\\s*on([A-Z]\\w*)\\s*:"),
                                         QRegularExpression::MultilineOption);
        // Mismatches are gathered with their file and reported together at the end, so one run
        // shows the whole list.
        QStringList unknown;
        int uses = 0;
        int handlers = 0;
        // Walks the resources compiled into the test and not the source folder, so a page that was
        // left out of the bundle is not looked at here.
        QDirIterator files(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // The counter sits in the loop header and moves once per match, whether the name is
            // known or not, and a name used ten times counts ten. It feeds the lower bound checked
            // at the end.
            for (auto it = use.globalMatch(text); it.hasNext(); ++uses) {
                const QString name = it.next().captured(1);
                if (!members.contains(name))
                    unknown << path + QStringLiteral(": appMainWindow.") + name;
            }
            // A Connections block on the window, to its matching brace.
            for (auto it = connections.globalMatch(text); it.hasNext();) {
                // The pattern ends with the opening brace, so the last matched character is that
                // brace. The scan below starts on it, which takes the depth from 0 to 1 at its
                // first step.
                const int open = it.next().capturedEnd() - 1;
                int depth = 0;
                int close = open;
                for (; close < text.size(); ++close) {
                    // Adds 1 for an opening brace, takes 1 away for a closing one and leaves the
                    // depth alone otherwise. For {a{b}c} the depth runs 1, 2, 1, 0, and close
                    // stops on the last brace. Braces in strings and comments count too, so a page
                    // has to keep them in pairs there. If the depth does not return to 0, the
                    // block is the rest of the file.
                    depth += text.at(close) == QLatin1Char('{') ? 1 : text.at(close) == QLatin1Char('}') ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                const QString block = text.mid(open, close - open);
                // Blocks aimed at another object are passed over, since their handlers answer that
                // object's signals. The closing word boundary keeps a target whose name goes on
                // after appMainWindow from being taken for the window.
                if (!block.contains(QRegularExpression(QStringLiteral("target:\\s*appMainWindow\\b"))))
                    continue;
                for (auto h = handler.globalMatch(block); h.hasNext(); ++handlers) {
                    const QRegularExpressionMatch match = h.next();
                    // Takes whichever spelling matched. The report below simply joins both groups,
                    // which works because the other one is empty.
                    QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
                    // QML makes the handler's name from the signal's by putting on in front and
                    // raising the first letter, so PhotoChanged goes back to photoChanged. The
                    // pattern captures at least one letter, so there is a first character to
                    // change.
                    name[0] = name.at(0).toLower();
                    if (!signalNames.contains(name))
                        unknown << path + QStringLiteral(": on") + match.captured(1) + match.captured(2);
                }
            }
        }
        // If a pattern or the resource path stopped matching, the list of unknown names would be
        // empty as well and the slot would pass without having checked anything. At least 101 uses
        // and 21 handlers have to be found before the empty list counts.
        QVERIFY(uses > 100 && handlers > 20);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char('\n'))));
    }

    // Works out the fewest arguments for each name among the window's own methods, then asks two
    // things of the result: that the listed names are there at all, and that six methods can be
    // called with exactly so few arguments.
    void invokablesQmlCalls()
    {
        // Names without regard to arguments. An entry has to be declared in the window's own
        // class, as an invokable method or a slot, because the loop below leaves out inherited
        // methods and signals. The groups are for the reader and are not checked.
        const QStringList names{
            // relays
            "doBrowseOnlineImageSelect", "doUpdateLayerListVisiable", "doUserSelectedCancelOrConfirm",
            "doUserInputFileName", "doUserInputText", "doUserSelectedMenuType", "doSwitchState", "doLeftToolBarChanged",
            "doBrushAlphaOrSizeChanged", "doSaveBrushAlphaOrSizeChanged", "doPaintBucketOpacityChangedByPaintBucketToolbar",
            "doBrushEraserAdvanceParamsChanged", "doPublishProductRefershData", "doDeletePublishProduct",
            "doDeletePublishProductSucceed", "doUpdatePublishProductLove", "doUpdatePublishProductCollect",
            "doUpdateAlbumList", "doSelectAlbum", "doUpdateKeepFeature", "doUpdateSpeechStatus",
            "doUpdateSubTopToolBarWidth", "doTansmitStateChange", "doOpenLoginWelfareDlg", "doConfirmLoginAgreement",
            "personalPageAlbumDel", "personalPageCreateAlbum", "changeAigcStatus", "changeAigcVariationValue",
            "notifyOpacityUpdated", "updataMoreCropParams", "batchProcessCallUpdateImage", "getMorePageSelectImage",
            "updateSelectedImages",
            // accessors and small state
            "vpAnimatedType", "searchInputText", "getBoolAiText", "setBoolAiText", "isImageClipMode",
            "getSpacePressed", "getSpaceMoveState", "setSpaceMoveState", "isShowPageMoreBigPreview", "getNewDocument",
            "setNewDocument", "isCutterVisible", "isShiftEntered", "getTabAddObject", "setTabAddObject",
            "getConfirmOperation", "setConfirmOperation", "setDelEnabled", "setbDragOpen", "setBrowseOpen",
            "setTraverseDirAndSubdir", "getOrreryHomeVisible", "setOrreryHomeVisible", "getUnsavedInfoPath",
            "getQmlDialogMap", "getQuickDialogMap", "saveZoomKey", "restoreZoomKey", "getNewWorkStatus",
            "batchProcessImageListIsEmpty", "batchProcessIsFirstImage", "getTotalImages", "clearTotalImages",
            "getImageItemPath", "getSelectedImages", "showOnePic", "batchProcessForceThreadEnd",
            // edition queries
            "isPrivatization", "isBetaVersion", "isStoreSdkVersion", "isInternationalInkVaneVersion",
            "isIntlCorvinBrisselVersion", "isIntlUniversalVersion", "isPadInkVaneVersion", "isKidVersion",
            "isCorvinKidLearningVersion", "isSupportWebPersonalCenter", "isPuzzleSupportted",
            "isCloudPrintSupportted", "isDomesticSystem", "isEducationVersion", "isLiquefySupported",
            // empty bodies
            "notifyUpgradeAudioListModel", "notifyAudioFolderThreadEnd", "OnAutoLogin", "upOrreryNetWork", "aiText",
            "setFrameImage", "showMultiPageNavigationBar", "MoveMultiPageNavigationBar",
            "autoMoveMultiPageNavigationBar", "updateMultiPageLabel", "showHideMultiPage",
            "currentDocumentShowHideMultiPage", "showMaterialListToolbar", "closeFolderTreeShowMaterialList",
            "showMoreOption", "showHomeOrrerySystem", "playSoundMaterial", "doSetPlayStatus", "confirmLike",
            "confirmDownload", "upMyInfo", "doStoreSdkLogin", "initMotionPath", "setMotionPath",
            "selectMaterialItemMore",
            // the host's own
            "MoveMaterialListToolbar", "isEnglishSystem", "isStandardVer", "showMessage", "showDialog",
            "doShowDialog", "closeDialog", "openDocument", "readingFileRecords", "notifyFolderChanged",
            "upOriginalThumbnail", "setFloatSliderValue"};
        const QMetaObject *meta = window()->metaObject();
        // moc lists a method with default arguments once for each number of arguments it can take.
        // A method f(int a, int b = 0) appears as f(int,int) and as f(int), so the smallest count,
        // here 1, is what a caller has to pass at least.
        QMap<QByteArray, int> shortest;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // A signal can be called from QML as well, but counted here it would let a listed
            // operation seem present when just a signal of that name is left.
            if (method.methodType() == QMetaMethod::Signal)
                continue;
            const int arguments = method.parameterCount();
            shortest[method.name()] = shortest.contains(method.name())
                                          ? qMin(shortest[method.name()], arguments) : arguments;
        }
        for (const QString &name : names)
            QVERIFY2(shortest.contains(name.toLatin1()), qPrintable(name));
        // QML may leave out the trailing arguments that have defaults.
        QCOMPARE(shortest.value("MoveMaterialListToolbar"), 0);
        // value gives 0 for a name that is not in the map. The two expectations of 0 mean
        // something because both names have passed the loop above. A method that keeps its name
        // but loses a default argument passes that loop and fails in these lines.
        QCOMPARE(shortest.value("openDocument"), 1);
        QCOMPARE(shortest.value("upOriginalThumbnail"), 0);
        // The fewest is 2, while operationsCalledByName_data asks for the same operation with 5
        // arguments. Both rows hold at once because the forms in between come from defaults.
        QCOMPARE(shortest.value("showMessage"), 2);
        // This name is not in the list above. The line still notices when it is gone, since an
        // absent entry would read 0 and not 1.
        QCOMPARE(shortest.value("doInsertSelection"), 1);
        QCOMPARE(shortest.value("closeDialog"), 1);
    }

    // Operations the pages call by name: each is callable from QML (a method or a slot of
    // the meta-object, not a signal), with no more arguments than QML passes.
    void pagesCallOperationsByName_data()
    {
        // The number is the exact minimum and not an upper bound, as the test compares for
        // equality. Giving a parameter a default, or taking one away, therefore means a change in
        // this table. The row's tag is the method's name and is read back as such, so it cannot be
        // reworded.
        QTest::addColumn<int>("fewestArguments");
        // dialog host and shell
        QTest::newRow("checkQmlDialogExists") << 1;
        QTest::newRow("isAnyDialogVisible") << 0;
        QTest::newRow("raiseDialog") << 1;
        QTest::newRow("waitProgressDialog") << 0;
        QTest::newRow("closeCachedDialog") << 0;
        QTest::newRow("showInkVaneMask") << 0;
        QTest::newRow("closeInkVaneMask") << 0;
        QTest::newRow("closeFloatingButton") << 1;
        QTest::newRow("changeTopToolbarWidth") << 0;
        QTest::newRow("updateTopToolbarWidth") << 0;
        QTest::newRow("getCurrentFolder") << 0;
        QTest::newRow("updateCacheParam") << 3;
        QTest::newRow("exitLoupeMode") << 0;
        QTest::newRow("getShortcutEnabled") << 0;
        QTest::newRow("changeShortCutKeysData") << 2;
        QTest::newRow("saveShortCutKeysData") << 0;
        // documents, pages and zoom
        QTest::newRow("newPage") << 0;
        QTest::newRow("nextPage") << 0;
        QTest::newRow("previousPage") << 0;
        QTest::newRow("triggerCurrentPageSizeEx") << 0;
        QTest::newRow("customViewZoom") << 2;
        QTest::newRow("customViewZoomPC") << 2;
        QTest::newRow("doMenuSaveAsFile") << 0;
        QTest::newRow("doMenuSaveAsImageFile") << 0;
        QTest::newRow("doSaveDocumentForAsynImp") << 1;
        QTest::newRow("saveRecentlyUsedItems") << 1;
        QTest::newRow("buildHistoricalData") << 1;
        QTest::newRow("createOriginalThumbnail") << 0;
        QTest::newRow("confirmOpenEps") << 5;
        QTest::newRow("doOpenRawImageOption") << 1;
        QTest::newRow("getOpenDocumentNameSeal") << 0;
        QTest::newRow("getOpenFileName") << 0;
        QTest::newRow("setAllImageItemLinkPath") << 0;
        QTest::newRow("slotCreateObjectFinish") << 4;
        QTest::newRow("httpPostOnly") << 2;
        // tools and objects
        QTest::newRow("doSelectObject") << 0;
        QTest::newRow("doSelectAdjustCanvas") << 0;
        QTest::newRow("doSelectAiMagicPen") << 0;
        QTest::newRow("doSelectSmartPen") << 0;
        QTest::newRow("notifyCurrentToolChanged") << 1;
        QTest::newRow("isCutting") << 0;
        QTest::newRow("isPainterBrushActive") << 0;
        QTest::newRow("isPaintBucketActive") << 0;
        QTest::newRow("isUsePainterForAdjustPen") << 1;
        QTest::newRow("getPenParameter") << 0;
        QTest::newRow("setCustomCursor") << 1;
        QTest::newRow("setElementAttribute") << 2;
        QTest::newRow("adjustLayerWhetherSupportTools") << 1;
        QTest::newRow("adjustLayerWhetherSupportToolsPC") << 1;
        QTest::newRow("closePaintBucketToolbarV2IfNeeded") << 0;
        QTest::newRow("deleteObj") << 0;
        QTest::newRow("deleteLayer") << 0;
        QTest::newRow("copyToClipboard") << 1;
        QTest::newRow("doGroupObject") << 0;
        QTest::newRow("createArtPenImages") << 1;
        QTest::newRow("doMenuproConvertToImage") << 0;
        QTest::newRow("createSelectionByShapeOrBezierpen") << 0;
        QTest::newRow("deleteCustomMaskFile") << 2;
        // CVDAppSetting has an operation of the same name in kControllerOperations. This row asks
        // for the window's own, which the other one cannot stand in for, as just the window's
        // meta-object is searched.
        QTest::newRow("getCustomMaskObjectPath") << 0;
        QTest::newRow("doInsertWritingMaterial") << 1;
        // AI magic pen
        QTest::newRow("isAiMagicPenActive") << 0;
        QTest::newRow("closeAiMagicPenV2") << 0;
        QTest::newRow("closeAiMagicPenV2IfNeeded") << 0;
        QTest::newRow("clearMaskObjectsForAiMagicPenV2IfNeeded") << 0;
        QTest::newRow("setObjBeforeDoAiMagicPenEffect") << 0;
        QTest::newRow("getMaskImageBySvgPath") << 0;
        // imaging
        QTest::newRow("doActivateImageEditing") << 0;
        QTest::newRow("setMousePress") << 1;
        QTest::newRow("clickAdjustLayer") << 0;
        QTest::newRow("saveOrgLayerEffectsParams") << 0;
        QTest::newRow("setPsdStyleTexture") << 2;
        QTest::newRow("doOnlineCotoutErrMsg") << 1;
        QTest::newRow("doOnlineSuperPointsErrMsg") << 1;
        QTest::newRow("notifyPickedCustomStylizePicture") << 2;
        QTest::newRow("showTopAIGCParamToolBarPad") << 1;
        // materials and batch
        QTest::newRow("hideMaterialListToolbar") << 0;
        QTest::newRow("reportDownload") << 1;
        QTest::newRow("doPageMoreImageGetfileOne") << 0;
    }

    // Searches the window's own meta-methods for the row's tag and keeps the smallest number of
    // parameters among the forms found. Overloads and default arguments are treated alike, since
    // both show up as separate entries with the same name.
    void pagesCallOperationsByName()
    {
        QFETCH(int, fewestArguments);
        const QByteArray name = QTest::currentDataTag();
        // The static meta-object is that of CVDMainWindow itself, so whatever the fixture's
        // derived window adds plays no part, and the row needs no live object.
        const QMetaObject &meta = CVDMainWindow::staticMetaObject;
        // Stands for no form found yet. 0 could not do that, because many of the operations take
        // no arguments.
        int fewest = -1;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            // Signals are set aside, so one that shares an operation's name can neither lower the
            // count nor hide that the operation is gone.
            if (method.name() != name || method.methodType() == QMetaMethod::Signal
                || method.methodType() == QMetaMethod::Constructor)
                continue;
            // For an operation with forms of 3, 2 and 1 parameters the value goes from -1 to 3,
            // then 2, then 1. The order of the entries does not matter to the result.
            fewest = fewest < 0 ? method.parameterCount() : qMin(fewest, method.parameterCount());
        }
        // Asked before the comparison, so a name that is not there is reported as such and not as
        // a difference between -1 and the expected number.
        QVERIFY2(fewest >= 0, "not callable from QML");
        QCOMPARE(fewest, fewestArguments);
    }

    // The window's and the controllers' signals as the pages connect to them and raise them, each
    // by its name and its parameter types: the message bus is whole whether or not one is raised.
    void signalsByParameterList_data()
    {
        // Fills one table from two places: the array here for the window, and kControllerSignals
        // for the other classes. The test itself does not tell them apart; the owner column picks
        // the meta-object.
        QTest::addColumn<QByteArray>("owner");
        QTest::addColumn<QByteArray>("signature");
        // A signal with a default argument has a signature for each form, and a string-based
        // connection names exactly one of them. So userInputText stands here with four parameters
        // and again with three, and dropping the default would fail the shorter row alone.
        const char *const signatures[] = {
            "userInputFileName(QString,int)", "userInputText(QString,QString,QString,int)",
            "notifyDeformToolChanged(QString,QString,QString,bool)", "browserBtnPre()", "browserBtnNext()",
            "browseOnlineImageSelect()", "smallImageDownloaded(QString,QString)",
            "setCurBrowserImageFileName(QString)", "setCurBrowserImageFileNameList()",
            "browseImageOrder(QString,int,int)", "browseOnlineImageItem(QString,int)", "updateViewPageSize(int,int)",
            "editImageFromBrowse()", "notifyDorpIndex(int)", "notifyBrowseOrPuzzleClose()",
            "notifyMorePageSelectImage(int,int)", "nofityLocalAlbumInfo(QString,QString,QString,int)",
            "nofityLocalAlbumInfoFinished(int)", "nofityLocalAlbumInfoUpdated(int)", "notifySelectedImages(int)",
            "notifySelectedImageIndex(int,int)", "notifyUpdatePreview()", "updatePageMoreProgressBar(float,int)",
            "notifyPreviewImage()", "notifyResetImageIndex()", "photoChanged()", "imageRecChanged(int)",
            "notifyListModelCreated(QString)", "notifyItemModelModifyed(QString,int)",
            "notifyMaterialDownload(QString,QString,bool)", "notifyCanvasSetting(QString,QString)",
            "updateMaterialList(QString)", "backHomeShowMaterialList()", "selectTemplateFile()",
            "notifyItemModelChanged(QString)", "searchInputTextChanged()", "menuFileOpenDocumet(QString)",
            "notifyPuzzleImgSaved(QString)", "notifyPrintImgSaved(QString,double)", "notifyShareImgSaved(QString)",
            "notifyOpenFileForAddPic(QString,QString)", "notifyOpenPicForMakePic(QString,QString)",
            "notifyPickedIccProfilePath(QString,QString)", "notifyPickedCustomStylizePicturePath(QString,QString)",
            "simpleImageProcessEnd(QString,QString,QString)", "setPict2VideoGetMusic(QString,QString)",
            "notifyCloseCurProject()", "userOpenNewDocument()", "updatePresetModel(QString,QStringList)",
            "notifyPresetSave(QString,QString)", "currentDocumentChanged(int)", "documentCountChanged(int)",
            "openDocumentFinished()", "notifyUploadToAlbum()", "notifyShareImage()", "notifyPuzzleSave()",
            "notifyPuzzlePrint()", "notitfySaveContent(QString)", "refreshIconCache()",
            "notifyCreateObjectFinish(QImageEx*,bool,QString,QString)", "notifyTextLayerOption()",
            "notifyInsertPsdLayerFinish(QString,bool)", "notifyInsertPsdLayerCanceled()",
            "notifyinsertPsdFile(IVdPage*,QImageEx*,int,int,int,QString)", "notifyCreatePdfDoc()",
            "notifyInsertPdfImage(IVdPage*,QImageEx*,QString,bool)", "notifyPdfDocumentCount()",
            "notifyInsertPdfImageCanceled()", "notifyInsertEpsImage(QImageEx*,QString,QString,QString,int)",
            "notifyInsertEpsObject(QString,bool,QString,QImageEx*)", "notifyProgressTitleChanged()",
            "notifyImageProcessProgress(int)", "notifyImageProcessFinished()", "updateProgressValue(int,int)",
            "updateProgressFinished()", "notifySelectTool()", "notifySelectionOperateChanged()",
            "painterResouceLoadFinish()", "notifyPainterResouceLoadFinish()",
            "notifyPainterToolActiveAndBrushSizeSetupCompleted()",
            "notifyPainterToolActiveAndBrushOpacitySetupCompleted()",
            "notifyEraserToolActiveAndBrushSizeSetupCompleted()",
            "notifyEraserToolActiveAndBrushOpacitySetupCompleted()",
            "notifyAiMagicPenToolActiveAndPenWidthSetupCompleted()",
            "notifyPaintBucketToolActiveAndOpacitySetupCompleted(int)", "notifyChooseLeftFunc(QString)",
            "leftToolBarChanged(int)", "brushAlphaOrSizeChanged(QString,int,bool)",
            "saveBrushAlphaOrSizeChanged(QString,int)", "paintBucketOpacityChangedByPaintBucketToolbar(int)",
            "brushEraserAdvanceParamsChanged(QString,int)", "notifyBrushTypeChange()", "currentToolChanged(QString)",
            "changedToPainterTool()", "changedToPaintBucketTool()", "changedToEraserTool()",
            "changedToAiMagicPenTool()", "restoreAiMagicPenActiveState()", "leaveFromAiMagicPenTool()",
            "changedToImageClipMode()", "changedToCanvasClipMode()", "notifyPainterBrushChanged(QString)",
            "notifyPainterBrushMixedModeChanged(QString,QString,int)", "notifyTurnOffMagneticPreview()",
            "notifyTransformClicked(QString)", "toolOrObjectChanged()",
            "notifySelectionShapeChanged(QString,QString,QString)", "notifySelectionClicked(QString)",
            "notifyLassoChanged(QString,QString,QString)", "notifyLassoClicked(QString)",
            "notifyPolygonChanged(QString,QString,QString)", "notifyPolygonClicked(QString)",
            "notifyQuickApplication(QString)", "notifySelectToolTypeClicked(QString,QString)",
            "notifyLeftToolSelectClicked(QString,QString,QString,QString)",
            "notifyAdjustPenTypeChanged(QString,QString,QString)", "notifyAdjustPenClicked(QString)",
            "notifyAdjustPenToolTypeClicked(QString)", "notifyLeftToolAdjustPenClicked(QString,QString,QString)",
            "painterSelectedChanged(int)", "notifyDeformToolChanged(QString,QString,QString)",
            "notifyDeformToolClicked(QString)", "toolTypeChanged(QString)", "syncSuckerColor(QString,QColor)",
            "syncSuckerColorConfirm(QString,QColor)", "notifyColorSelectionLoadFinish()", "notifyGradientInit(bool)",
            "notifyUpHsvValue(double,double,double,QString)",
            "notifyUpCmykValue(double,double,double,double,double,QString)", "notifyPainterCololrUp()",
            "updateSignColorInfo(QVariantMap)", "updateCustomColor(QString,QVariantMap)",
            "confirmUpdatePainterBrushColor()", "confirmUpdatePaintBucketColor()", "updateTextColor(QString)",
            "updatePuzzleFillColor()", "fillColorChanged()", "colorSelectionChanged(QString,QString,QVariantMap)",
            "selectionCountChanged(int)", "setCustomMaskUpdates()", "updateOpacity()", "notifyCloseNewImage()",
            "notifyToSelectedObjectButton()", "notifySelectAddNewImageButton()", "notifyObjectSelectionChanged()",
            "updateStrokeParas(double,QString,int)", "notifyAttributeChanged(QString,int)",
            "notifyMoveBtnIsUsed(bool)", "notifyAddObjectFinish(QString)",
            "notifyUpdateAdjustOrder(bool,bool,bool,bool)", "objectSelectionChanged(QString)",
            "objectPositionChanged(int,int,int,int,int)", "objectInfoBarChanged(QString)",
            "imageInfoBarChanged(QString)", "objectSwitched(bool)", "notifyObjectSelected(bool)",
            "objectValueUpdate(QString,QString)", "objectArrayValueUpdate(QString,QJsonArray)",
            "notifyFontFamilyChanged(QString,int)", "notifyPsdStyleColorChanged(QString,QString,int,QString)",
            "notifyPsdStyleGradientColorChanged(QString,QVariantMap)",
            "notifyPsdStyleTextureChanged(QString,QString)", "notifyCheckLayerStyleInit()",
            "notifyLayerStyleModeChecked(QString,bool)", "gmicRecoryEffect()", "gmicBlurUpdate(double,double)",
            "gmicCircleUpdate(double,double,double,double)", "notifyClickAdjustLayer(int)",
            "notifyAdjustLayerDoCurve()", "notifyEffectLayerParamChanged()", "setMoreWaterMarkColor(QVariantMap)",
            "updataMoreCropBigPreviewParam(QVariantMap)", "notifyShowBinarization()", "notifyShowBinarizationDlg()",
            "notifyShowOnlineCutout(QString)", "notifyShowOnlineSuperPoints()", "callQmlRefeshImg()",
            "callQmlRefeshCropPreviewImg()", "notifyCropPreviewParas(double,double,double,double,QString)",
            "notifyCropPreset(QJsonObject)", "notifyWatermarkPreset(QJsonObject)",
            "notifyPercentage(int,int,int,int)", "updateFocusBlurParas(int,int,int,int,int)",
            "updateFocusBlurOffsetXY(float,float)", "updateJpegFileSize(int)", "notifyUpdateScaleType(int,int)",
            "notifyImageToolBarChanged(QString)", "notifyCutCanvas()", "notifyClickCanvas()",
            "notifyHistoryShowThumbnail(QString)", "notifySwitchDocUpHistorySelect(int)",
            "notifyUndoRedoUpHistorySelect(int)", "notifyUpdatePageScene(int)", "notifySwitchDocUpPageSelect()",
            "windowResized(QSize)", "undoredoStatusChanged(bool,bool)", "updateViewZoomRate(QString,float)",
            "mainPageChanged(int)", "mainLayoutChanged(QString)", "updateCurPageSize(int,int)",
            "pageBgUndoredoChanged()", "minVdRightPanel()", "notifyClearCurrentPageFinished()", "switchEditPage()",
            "switchToHomePage()", "notifyZoom(QString)", "dialogClosed()", "notifyClickRightTabButton()",
            "notifyTabAddObjectShowHide()", "updateHeaderBarDelEnabled(bool)", "updateLayerListVisiable(bool)",
            "userSelectedCancelOrConfirm(bool,QString)", "userInputFileName(QString)",
            "userInputText(QString,QString,QString)", "userSelectedMenuType(QString,int,QString)",
            "meSwitchState(bool)", "updateSubTopToolBarWidth(int)", "menuDialogClosed()", "layerDialogClosed()",
            "photoImageBottomSheetClosed()", "canvasDialogClosed()", "fontSizeDialogClosed()",
            "fontFamilyDialogClosed()", "topToolBarSliderDialogClosed()", "extendedToolboxClosed()",
            "notifyToolBarWidgetHidden()", "notifyToolBarWidgetShow()", "settingPageChanged(QString)",
            "backEventPressed()", "sliderClose()", "notifyRightPanelTypeChanged()", "notifyBackPressed()",
            "httpPostEnd(QString,QString)", "httpLikePostEnd(QString,int)", "notifyLoginShowOrrerySystem(QString)",
            "motionPanelToast(QString)", "notifySysFuncParamFinished()", "notifyShowMessage(QString)",
            "notifyLanguageChanged()", "notifyParamData(QString)", "notifyTransmitStateChanged(int)",
            "notifyUserHeadImageUpdated(QString)", "notifyUIGetLikeList()", "notifyUpNetWorkStatus(bool)",
            "notifyOpenLoginWelfareDlg()", "notifyConfirmLoginAgreement()", "deletePublishProduct(QString)",
            "deletePublishProductSucceed(QString)", "updatePublishProductLove(QString,bool)",
            "updatePublishProductCollect(QString,bool)", "publishProductRefershData(QString)", "updateAlbumList()",
            "selectAlbum(QString)", "updateKeepFeature(bool)", "notifyAlbumDel()", "notifyCreateAlbum()",
            "notifyClickedAIImageBtn()", "notifyAIOpTypeChanged(QString)", "notifyAIGCStateChanged(bool)",
            "notifySmartBeautyWindowSelecetApp(QString)", "notifyShowSmartBeauty()", "notifyToSmartBeautyPage()",
            "updateSpeechStatus(bool)", "notifyClickPicMakePicBtn()", "notifyClickAiPaintingBtn(QString)",
            "notifyToAigcPage(QString)", "aigcContextChanged()", "replyRetouchSkin(int,QString,QString)",
            "notifyAigcStatus(QString)", "notifyAigcVariationValue(QString)", "updateFolderInfo()", "updateDocInfo()",
            "updateColorInfo()", "updateRunCache()", "updateObjInfo()", "updateShapeAttribute()",
            "updateTextAttribute()", "updateArtTextAttribute()", "updatePhantomAttribute()", "updatePenAttribute()",
            "updateUserOperRecord()", "updateShadowAttribute()", "updateSaveFolderInfo()",
            "updateIsEduVersionChanged()", "updateIsEnableEnglishObjChanged()",
            "updateIsEnableMathFormulaObjChanged()", "updateIsEnableVisualProgrammingChanged()",
            "updateIsEnableObjectMotionChanged()", "updateIsEnableSoundChanged()", "supportVideoExportChanged()",
            "updateIsBeMaximizedChanged()", "isVPEditingChanged()", "vpAnimatedTypeChanged()",
            "animatedPortraitListChanged()", "animatedPortraitIndexChanged()", "hideVPPanelChanged()",
            "extendVPPanelChanged()", "floatSliderValueChanged()", "eduObjValueChanged()",
            "eduObjSettingListChanged()", "dynamicSettingListChanged()", "motionSettingListChanged()",
            "iconModelListChanged()", "adjustPenModelListChanged()", "selectionInfoChanged()",
            "playRangeFromChanged()", "playRangeToChanged()", "playRangeMaxChanged()", "eraseModeChanged()",
            "isEnglishSystemChanged()", "painterBrushSizeChanged()", "painterBrushOpacityChanged()",
            "eraserSizeChanged()", "eraserOpacityChanged()", "objectNormalStateChanged()",
            "updateFansListChanged(bool)", "selectObjCountChanged()", "selectObjCanDeleteChanged()",
            "colorSelectorValueChanged(QString)", "colorSelectorValueForTextObjectChanged(QString)",
            "exportVideoDlgShowingChanged()",
        };
        // The lookup compares text character by character, so the signature is first brought to
        // the form that moc stores, without needless blanks and with a const reference reduced to
        // the plain type. The tag keeps the text as it is written in the array.
        for (const char *signature : signatures)
            QTest::newRow(signature) << QByteArray("CVDMainWindow") << QMetaObject::normalizedSignature(signature);
        for (const auto &entry : kControllerSignals) {
            // The compiler joins the pieces of a table entry into one text; simplified folds the
            // white space and the split at each blank then gives one signature. A signature in
            // that table must therefore contain no blank, not even after a comma, and a piece that
            // another one follows needs a blank at its end.
            for (const QByteArray &signature : QByteArray(entry.second).simplified().split(' ')) {
                // The class is part of the tag because classes share signatures:
                // replyAIGCTxtGenerateImg(int,QJsonObject) stands under CAIGCController,
                // CMainController and CVDAppInstance, and without the class three rows would have
                // the same name in the log.
                const QByteArray tag = QByteArray(entry.first) + "::" + signature;
                QTest::newRow(tag.constData())
                    << QByteArray(entry.first) << QMetaObject::normalizedSignature(signature.constData());
            }
        }
    }

    // Looks for one exact signature. A changed parameter type fails the row even when name and
    // count stay the same, which matters to callers that connect by text, as they would find out
    // only at run time.
    void signalsByParameterList()
    {
        QFETCH(QByteArray, owner);
        QFETCH(QByteArray, signature);
        const QMetaObject *meta = publishedMetaObject(owner);
        QVERIFY(meta);
        // Finds signals and no slots, so an entry that has turned into an ordinary operation gives
        // -1. The search takes in the base classes, so a signal that has moved up into a base
        // still passes.
        const int index = meta->indexOfSignal(signature.constData());
        QVERIFY2(index >= 0, "no such signal");
        QCOMPARE(meta->method(index).access(), QMetaMethod::Public);
    }

    // Operations that QML, the web pages and native callers reach by name through the
    // meta-object, with the number of arguments of each form: present and invokable.
    void operationsCalledByName_data()
    {
        // A row stands for one form of an operation: a class, a name and an exact number of
        // arguments. The rows come from the array below and from kControllerOperations, and both
        // kinds go through the same check.
        QTest::addColumn<QByteArray>("owner");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("arguments");
        // In a row the elements are class, name and count, in that order, read back by position.
        // An operation has one row for each form that callers rely on: showAlertDialog is asked
        // for with 2, 4 and 5 arguments, the same three forms that kOperationSignatures lists.
        const QList<std::tuple<const char *, const char *, int>> rows{
            // the window's boxes
            {"CVDMainWindow", "showMsgBox", 5}, {"CVDMainWindow", "showInformationBox", 1},
            {"CVDMainWindow", "showOpenMessageBox", 2}, {"CVDMainWindow", "getMessageboxParam", 0},
            {"CVDMainWindow", "getProgressDialogParam", 0}, {"CVDMainWindow", "messageboxDoModal", 1},
            {"CVDMainWindow", "showMessage", 5}, {"CVDMainWindow", "showMessageDialog", 4},
            // pages, objects and files
            {"CVDMainWindow", "movePage", 2}, {"CVDMainWindow", "movePages", 2},
            {"CVDMainWindow", "setStretchMode", 1}, {"CVDMainWindow", "setStretchMode", 2},
            {"CVDMainWindow", "getStretchParams", 0}, {"CVDMainWindow", "checkOpenFilePixel", 1},
            {"CVDMainWindow", "checkOpenFilePixel", 3}, {"CVDMainWindow", "addFileTransfer", 2},
            {"CVDMainWindow", "createCloudPrintFile", 0}, {"CVDMainWindow", "hasFileExistsAppend", 1},
            {"CVDMainWindow", "openEpsFile", 5}, {"CVDMainWindow", "notifyUserOpenNewDocument", 0},
            {"CVDMainWindow", "notifyPickedIccProfile", 2}, {"CVDMainWindow", "getObjectMaskData", 0},
            // tools, AI and the account
            {"CVDMainWindow", "stopInkVane", 0}, {"CVDMainWindow", "continueInkVane", 0},
            {"CVDMainWindow", "notifyMakePicForPic", 1}, {"CVDMainWindow", "notifyAddPicForPuzzle", 1},
            {"CVDMainWindow", "adjustToolBarDialogPos", 0}, {"CVDMainWindow", "browseShortcutKeyZoom", 1},
            {"CVDMainWindow", "setUpdateFansList", 1}, {"CVDMainWindow", "showWeChatBindDlg", 0},
            {"CVDMainWindow", "upWeChatUserInfo", 1},
            // the platform services' boxes
            {"CPlatformAPI", "showInfoMessageBox", 2}, {"CPlatformAPI", "closeInfoMessageBox", 0},
            {"CPlatformAPI", "showQuestionBox", 3}, {"CPlatformAPI", "closeQuestionBox", 0},
            {"CPlatformAPI", "showAlertDialog", 2}, {"CPlatformAPI", "showAlertDialog", 4},
            {"CPlatformAPI", "showAlertDialog", 5}, {"CPlatformAPI", "showErrorWithText", 3},
            {"CPlatformAPI", "showSuccessWithText", 3},
            // the page list
            {"CMultiPageController", "movePage", 2}, {"CMultiPageController", "movePages", 2},
        };
        for (const auto &row : rows) {
            // The count has to be in the tag, since it alone tells setStretchMode/1 from
            // setStretchMode/2.
            const QByteArray tag = QByteArray(std::get<0>(row)) + "::" + std::get<1>(row) + "/"
                                   + QByteArray::number(std::get<2>(row));
            QTest::newRow(tag.constData()) << QByteArray(std::get<0>(row)) << QByteArray(std::get<1>(row))
                                           << std::get<2>(row);
        }
        for (const auto &entry : kControllerOperations) {
            // Table entries are cut at white space, so one form is a text such as
            // showCloudSpaceDialog/2, and the same name may follow again with another count.
            for (const QByteArray &form : QByteArray(entry.second).simplified().split(' ')) {
                // checkImageSizeValid/1 gives the name and the text 1, which toInt turns into the
                // count. Both parts are read without asking how many there are, so each entry in
                // the table has to carry its slash and number.
                const QList<QByteArray> parts = form.split('/');
                const QByteArray tag = QByteArray(entry.first) + "::" + form;
                QTest::newRow(tag.constData()) << QByteArray(entry.first) << parts.at(0) << parts.at(1).toInt();
            }
        }
    }

    // Goes through the methods that the class declares itself, and wants name, count, kind and
    // access to fit in one and the same entry. An operation that has moved into a base class is
    // not found here, unlike in operationsByParameterList.
    void operationsCalledByName()
    {
        QFETCH(QByteArray, owner);
        QFETCH(QByteArray, name);
        QFETCH(int, arguments);
        const QMetaObject *meta = publishedMetaObject(owner);
        QVERIFY(meta);
        bool found = false;
        // Stops at the first hit. The body assigns found anew on each turn, so without the test in
        // the loop header the next method would overwrite a hit with false.
        for (int i = meta->methodOffset(); i < meta->methodCount() && !found; ++i) {
            const QMetaMethod method = meta->method(i);
            // Method stands for a function marked as invokable and Slot for a declared slot;
            // either can be called by name. Protected and private slots are in the meta-object as
            // well, so public access has to be asked for separately.
            found = method.name() == name && method.parameterCount() == arguments
                    && (method.methodType() == QMetaMethod::Method || method.methodType() == QMetaMethod::Slot)
                    && method.access() == QMetaMethod::Public;
        }
        QVERIFY2(found, "not invokable with that many arguments");
    }

    // The same surface by each operation's result and parameter types: a caller written to
    // them finds the operation it means.
    void operationsByParameterList_data()
    {
        // Splits each class's block in kOperationSignatures into lines, and each line into a
        // result type and a signature. The owner column chooses the meta-object as in the two
        // tables before.
        QTest::addColumn<QByteArray>("owner");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QByteArray>("signature");
        for (const auto &entry : kOperationSignatures) {
            // The blocks are raw strings that begin and end with a newline. trimmed takes both
            // off, so the split leaves no empty first or last line that would become a row without
            // an operation.
            for (const QByteArray &line : QByteArray(entry.second).trimmed().split('\n')) {
                // The first blank parts the result from the rest: QString getAppName() becomes
                // QString and getAppName(). A result type in the table must therefore be written
                // without a blank, as CObjectListModel* is.
                const int space = line.indexOf(' ');
                // Normalizing tidies the spelling but does not see through type aliases, so the
                // table has to use the name from the declaration. CMainController's upload and
                // download slots stand there with qint64, while its progress signals are listed
                // with qlonglong, and the two are not interchangeable in a lookup.
                const QByteArray signature = QMetaObject::normalizedSignature(line.mid(space + 1).constData());
                const QByteArray tag = QByteArray(entry.first) + "::" + signature;
                QTest::newRow(tag.constData()) << QByteArray(entry.first) << line.left(space) << signature;
            }
        }
    }

    // Stricter than the check by count: parameter types and result have to match as well. An
    // operation that keeps its name and number of arguments but takes an int in place of a text
    // fails here and passes there.
    void operationsByParameterList()
    {
        QFETCH(QByteArray, owner);
        QFETCH(QByteArray, result);
        QFETCH(QByteArray, signature);
        const QMetaObject *meta = publishedMetaObject(owner);
        QVERIFY(meta);
        // Looks through the class and its bases, and finds signals as well as slots and invokable
        // methods. That is why the kind of method is checked next.
        const int index = meta->indexOfMethod(signature.constData());
        QVERIFY2(index >= 0, "no such operation");
        const QMetaMethod method = meta->method(index);
        QVERIFY(method.methodType() == QMetaMethod::Method || method.methodType() == QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Public);
        // Compares the result's type name as moc stored it, void included. The expected side is
        // normalized too, so both are in the same spelling.
        QCOMPARE(QByteArray(method.typeName()), QMetaObject::normalizedType(result.constData()));
    }

    // The internal rotated bounds: a quarter turn stands the box up, a whole turn leaves it.
    void rotatedBoundingSize_data()
    {
        // The box that is turned is 100 wide and 50 high. box is the size of the upright rectangle
        // around the turned one, and offset says where the corner that was top left before the
        // turn lies inside that rectangle.
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("0") << 0.0 << QSizeF(100, 50) << QPointF(0, 0);
        // With y pointing down, a quarter turn about the top left corner takes (100,0) to (0,100)
        // and (0,50) to (-50,0). The result spans -50 to 0 across and 0 to 100 down, which is 50
        // by 100, and the corner at the origin lies 50 from its left edge and 0 from its top.
        QTest::newRow("90") << 90.0 << QSizeF(50, 100) << QPointF(50, 0);
        QTest::newRow("180") << 180.0 << QSizeF(100, 50) << QPointF(100, 50);
        // The other quarter turn takes (100,0) to (0,-100) and (0,50) to (50,0). The size is again
        // 50 by 100, but now the corner lies at the bottom left, at (0,100). The size alone could
        // not tell this row from the one for 90.
        QTest::newRow("270") << 270.0 << QSizeF(50, 100) << QPointF(0, 100);
        // Has to give the same as 0, corner included, so a full turn must not be handled as yet
        // another quarter.
        QTest::newRow("360") << 360.0 << QSizeF(100, 50) << QPointF(0, 0);
    }

    void rotatedBoundingSize()
    {
        QFETCH(double, angle);
        QFETCH(QSizeF, box);
        QFETCH(QPointF, offset);
        // The function hands its results back through these arguments. They start at -1, which no
        // row expects, so one that is left unwritten fails the comparison.
        double width = -1;
        double height = -1;
        QPointF corner(-1, -1);
        CVDMainWindow::getRotatedBoundingSize(angle, QSizeF(100, 50), width, height, corner);
        // Compared within a fixed distance and not with QCOMPARE, whose comparison of doubles is
        // relative and finds no match between 0 and a tiny rest such as 1e-16. Several rows expect
        // an offset of exactly 0.
        QVERIFY(qAbs(width - box.width()) < 1e-9 && qAbs(height - box.height()) < 1e-9);
        QVERIFY(qAbs(corner.x() - offset.x()) < 1e-9 && qAbs(corner.y() - offset.y()) < 1e-9);
    }

    // The run state's placing flag reads false until set, and the absent key is entered.
    void addFileFlag()
    {
        // Taken out first, so that the read in the next line meets an absent key whatever ran
        // before.
        window()->d->m_runCache.remove(QStringLiteral("bAddFile"));
        QVERIFY(!window()->isAddFile());
        // The getter is more than a read: asking for the flag puts the key into the run state.
        // Code that looks at which keys are there has to reckon with that.
        QVERIFY(window()->d->m_runCache.contains(QStringLiteral("bAddFile")));
        window()->setAddFile(true);
        QVERIFY(window()->isAddFile());
        window()->setAddFile(false);
        QVERIFY(!window()->isAddFile());
        // Takes out the key that the calls above have entered. propertyWrites later compares the
        // whole runCache map, where a key left over from this slot would show.
        window()->d->m_runCache.remove(QStringLiteral("bAddFile"));
    }

    // A picture's size, given or as its file declares it, against the one pixel budget.
    void openFilePixelBudget_data()
    {
        // Width and height are the arguments handed to the check; the file behind them is the same
        // small picture in every row.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("fits");
        // 0 by 0 stands for no size given. The answer then rests on the size the file declares,
        // which is 8 by 8.
        QTest::newRow("the file's own size") << 0 << 0 << true;
        QTest::newRow("given, small") << 640 << 480 << true;
        // That makes 900 million pixels, over the budget. The file itself has just 64, so the row
        // also shows that a size given by the caller goes before the file's own.
        QTest::newRow("given, too many pixels") << 30000 << 30000 << false;
        // These are 400,000 pixels, little more than the 307,200 of the row that fits, so it is
        // the width that gets the size refused and not the number of pixels.
        QTest::newRow("given, too wide") << 40000 << 10 << false;
    }

    void openFilePixelBudget()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, fits);
        // Removes itself and the picture in it when the slot returns, on a failed check too.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.png"));
        // A real picture is written because the first row has its size read from the file. The
        // suffix of the path picks the PNG format.
        QImage(8, 8, QImage::Format_ARGB32).save(path);
        // The path goes in as a file URL and not as a plain path, so the check also covers the way
        // back from the URL to the file.
        QCOMPARE(window()->checkOpenFilePixel(PlatformPaths::toFileUrl(path), width, height), fits);
    }

    // Compares two enumerations entry by entry, by position, name and number. Moving an entry
    // fails even if its number stays, and so does adding one at the end.
    void enumerations()
    {
        const QMetaObject *meta = window()->metaObject();
        // Taking away the offset leaves the enumerations that the class publishes itself. A third
        // one has to be counted here, and its values are best listed below like the others.
        QCOMPARE(meta->enumeratorCount() - meta->enumeratorOffset(), 2);
        const QMetaEnum action = meta->enumerator(meta->indexOfEnumerator("Action"));
        // SELECT to SHAPE run from 0 to 20 without a gap, and the two entries for text begin at
        // 90001, far away from them. A new tool therefore takes 21 and does not move the numbers
        // already in use.
        const QList<QPair<const char *, int>> actions{
            {"SELECT", 0},  {"SELECTION", 1},  {"LASSO", 2},       {"POLYGON", 3},         {"BUCKETPEN", 4},
            {"BLANKIMAGE", 5}, {"TEXT", 6},   {"ARTTEXT", 7},     {"GRAFFITI", 8},        {"SIGN", 9},
            {"MOVE", 10},   {"ADJUSTPEN", 11}, {"EDU_OBJ", 12},    {"DEFORM", 13},         {"ERASEBRUSH", 14},
            {"NEWGRAFFITI", 15}, {"BEZIER_PEN", 16}, {"LOUPE", 17}, {"MULTIPLE_SELECT", 18}, {"AIMAGICPEN", 19},
            {"SHAPE", 20},  {"TEXT_FILE_NAME", 90001}, {"TEXT_INPUT_TYPE", 90002}};
        // Comes before the loop so that an extra entry at the end cannot go unseen and the index
        // stays within both lists.
        QCOMPARE(action.keyCount(), actions.size());
        for (int i = 0; i < actions.size(); ++i) {
            // With two character pointers QCOMPARE compares the texts and not the addresses.
            QCOMPARE(action.key(i), actions[i].first);
            QCOMPARE(action.value(i), actions[i].second);
        }
        const QMetaEnum mask = meta->enumerator(meta->indexOfEnumerator("ScreenOrientationMask"));
        // The first four are single bits: 2, 4, 8 and 16. The others are sums of them: landscape
        // is 8 + 16 = 24, all four make 30, and all without top-down is 30 - 4 = 26.
        const QList<QPair<const char *, int>> masks{{"ScreenOrientationMaskPortraitTopUp", 2},
                                                    {"ScreenOrientationMaskPortraitTopDown", 4},
                                                    {"ScreenOrientationMaskLandscapeLeftUp", 8},
                                                    {"ScreenOrientationMaskLandscapeRightUp", 16},
                                                    {"ScreenOrientationMaskLandscape", 24},
                                                    {"ScreenOrientationMaskAll", 30},
                                                    {"ScreenOrientationMaskAllExceptTopDown", 26}};
        QCOMPARE(mask.keyCount(), masks.size());
        for (int i = 0; i < masks.size(); ++i) {
            QCOMPARE(mask.key(i), masks[i].first);
            QCOMPARE(mask.value(i), masks[i].second);
        }
    }

    // Has to stand before the slots that go through loadBundlePage, because these empty the list
    // of warnings that the window's own start has filled.
    void rootQmlLoadsWithEveryContextProperty()
    {
        QQuickWidget *view = window()->quickWidget();
        // Ready means that the root page was compiled and its object created; a page still loading
        // or in error reads otherwise.
        QCOMPARE(view->status(), QQuickWidget::Ready);
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join('\n')));
        const QStringList names{
            "appTranslator", "appInstance", "appSetting", "localCache", "funcParamController", "platformAPI",
            "packageDownload", "appMainWindow", "layerController", "padController", "padAITaskScheduler",
            "padAITaskSchedulerSetting", "padAIGCListModel", "padUserPermissionListModel", "colorController",
            "communityController", "evaluateController", "evaluateHistoryListModel", "operGuideController",
            "shapeToolController", "voiceToTextController", "localModelController", "objectListModel",
            "layerSelectedModel", "multiPageController", "multiPageModel", "multiPageSelectedModel",
            "documentListModel", "fileRecordsModel", "scratchFilesModel", "mtoolTip", "photoListModel",
            "audioListModel", "adjustPenListModel", "aiimageListModel", "aiimageItemModel", "puzzleSmartListModel",
            "puzzleSmartItemModel", "puzzleCreativeListModel", "puzzleCreativeItemModel", "stickerListModel",
            "stickerItemModel", "newCreateListModel", "newCreateItemModel", "onlineTemplateListModel",
            "onlineTemplateItemModel", "onlineImageListModel", "onlineImageItemModel", "magicListModel",
            "magicItemModel", "frameListModel", "frameItemModel", "onlineTextureListModel",
            "onlineTextureItemModel", "maskListModel", "maskItemModel", "historyListModel", "AIGCController",
            "AIGCBaseInfo", "AIGCStyleModel", "AIGCStyleModelTurbo", "AIGCStyleModelFlux",
            "AIGCStyleModelImgVideo", "AIGCImageToVideoRecords", "localAlbumInfoManager",
            "transferFileListModel", "transferFileItemModel", "colorspaceController", "rgbProfileModel",
            "cmykProfileModel"};
        QQmlContext *context = view->rootContext();
        for (const QString &name : names) {
            // typeof gives the text undefined for a name that nobody has declared and raises no
            // error, so a forgotten context property fails at the type check with its name.
            // Evaluating the bare name would end in a reference error instead.
            QQmlExpression expression(context, nullptr, QStringLiteral("typeof ") + name);
            const QString type = expression.evaluate().toString();
            // The error state is set by evaluate, so it can be asked just after that call.
            QVERIFY2(!expression.hasError(), qPrintable(name + ": " + expression.error().toString()));
            QVERIFY2(type == QLatin1String("object"), qPrintable(name + " is " + type));
        }
        // typeof also gives object for null, so the loop above cannot tell a null pointer from a
        // real one. These five are asked for again from the C++ side, where a null pointer fails
        // the check.
        for (const char *name : {"appTranslator", "appInstance", "appSetting", "platformAPI", "appMainWindow"})
            QVERIFY2(context->contextProperty(name).value<QObject *>(), name);
        // The page must see this very window and not just an object of the right kind. Both sides
        // are pointers to QObject, so the addresses can be compared even though the window has
        // several bases.
        QCOMPARE(context->contextProperty("appMainWindow").value<QObject *>(), static_cast<QObject *>(window()));
        // Again identity counts: the pages have to share the one instance that native code gets
        // from GetInstance.
        QCOMPARE(context->contextProperty("funcParamController").value<QObject *>(),
                 static_cast<QObject *>(CFuncParamManage::GetInstance()));
    }

    void listModelsArePublished_data()
    {
        // The name is that of a context property. The roles are written as one text with commas,
        // in the order of their numbers, so the place of a role in the text is part of what is
        // checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("roles");
        const QString records = QStringLiteral("file,path,time,size,bSelected,fileName,thumbFileName");
        QTest::newRow("objectListModel")
            << "objectListModel"
            << "objId,name,image_url,obj_show,obj_selected,locked,parentId,obj_type,obj_level,obj_expand,"
               "obj_visible,obj_order,parentlocked,parentshow,obj_style,obj_clipmask_src,obj_clipmask,"
               "obj_clipmask_top,obj_adjustLayerType,obj_is_background,obj_is_main";
        // The same 21 roles in the same order as in the row above, written out once more. A role
        // added to both models has to be added to both rows.
        QTest::newRow("layerSelectedModel") << "layerSelectedModel"
                                            << "objId,name,image_url,obj_show,obj_selected,locked,parentId,"
                                               "obj_type,obj_level,obj_expand,obj_visible,obj_order,parentlocked,"
                                               "parentshow,obj_style,obj_clipmask_src,obj_clipmask,"
                                               "obj_clipmask_top,obj_adjustLayerType,obj_is_background,obj_is_main";
        QTest::newRow("multiPageModel") << "multiPageModel" << "page_no,aspect_ratio,page_guid";
        QTest::newRow("multiPageSelectedModel") << "multiPageSelectedModel" << "page_no,aspect_ratio,page_guid";
        QTest::newRow("documentListModel") << "documentListModel" << "restore,name,path,modify,colorspace";
        QTest::newRow("fileRecordsModel") << "fileRecordsModel" << records;
        QTest::newRow("historyListModel") << "historyListModel" << "action_index,action_name,action_done";
        QTest::newRow("localAlbumInfoManager") << "localAlbumInfoManager" << "albumName,albumPath,coverPath,mediaCount";
        QTest::newRow("transferFileListModel") << "transferFileListModel" << "list_name,list";
        QTest::newRow("transferFileItemModel") << "transferFileItemModel" << "user_name,user_pic,pic_path,transfer_state";
        QTest::newRow("rgbProfileModel") << "rgbProfileModel" << "path,name,type";
        QTest::newRow("cmykProfileModel") << "cmykProfileModel" << "path,name,type";
        const QString categories = QStringLiteral("catagoryId,name,parentId,ename,description");
        const QString classes = QStringLiteral("cid,sort,parentid,cname,iconname,ename");
        QTest::newRow("stickerListModel") << "stickerListModel" << categories;
        QTest::newRow("onlineImageItemModel")
            << "onlineImageItemModel"
            << "id,sname,content,file,ofile,url,label,jsonPath,likeCount,downloadCount,flag,subList";
        QTest::newRow("newCreateListModel") << "newCreateListModel" << "listName";
        // Apart from puzzleParams at the end, these roles run in alphabetical order, unlike those
        // of the other item models. The place in the list is compared, so they must not be
        // rearranged to look like their neighbours.
        QTest::newRow("puzzleCreativeItemModel")
            << "puzzleCreativeItemModel" << "downloadCount,file,flag,id,label,likeCount,sname,subList,url,puzzleParams";
        QTest::newRow("textMaterialClassModel") << "textMaterialClassModel" << classes;
        QTest::newRow("aitextClassModel") << "aitextClassModel" << classes;
        // Has no ofile, so url is the fifth role here and the sixth in onlineImageItemModel. Code
        // that reads by number cannot be shared between the two as it stands.
        QTest::newRow("textMaterialItemModel")
            << "textMaterialItemModel" << "id,sname,content,file,url,label,jsonPath,likeCount,downloadCount,flag,subList";
        // The twelve roles of onlineImageItemModel come first, in the same order, and the two for
        // playing follow as numbers 13 and 14.
        QTest::newRow("audioListModel")
            << "audioListModel"
            << "id,sname,content,file,ofile,url,label,jsonPath,likeCount,downloadCount,flag,subList,playstate,idx";
        QTest::newRow("adjustPenListModel") << "adjustPenListModel"
                                            << "btnChecked,activeicon,icon,tooltext,type,erase_type,tiptext";
    }

    // Fetches the model through the root context, as a page would, and compares its role table
    // with the row. Names and numbers both matter: pages read by name, while data and setData take
    // the number.
    void listModelsArePublished()
    {
        QFETCH(QString, name);
        QFETCH(QString, roles);
        QQmlContext *context = window()->quickWidget()->rootContext();
        // A context property that is not there gives a null object, and qobject_cast turns that,
        // like an object that is no item model, into null. Both cases therefore end at the check
        // below with the name in the message.
        auto *model = qobject_cast<QAbstractItemModel *>(context->contextProperty(name).value<QObject *>());
        QVERIFY2(model, qPrintable(name));
        const QHash<int, QByteArray> table = model->roleNames();
        const QStringList expected = roles.split(',');
        // The size is compared first, so a role beyond the listed ones fails even when the listed
        // ones are all in place. The names Qt itself gives to its standard roles must not be in
        // the table either.
        QCOMPARE(table.size(), expected.size());
        // Roles are numbered from Qt::UserRole + 1 without gaps. Qt::UserRole is 256, so for
        // path,name,type the loop expects path at 257, name at 258 and type at 259.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(QString::fromUtf8(table.value(Qt::UserRole + 1 + i)), expected.at(i));
        // From here on the checks do not depend on the row and are simply repeated with each one.
        for (const char *controller : {"layerController", "multiPageController", "packageDownload"})
            QVERIFY2(context->contextProperty(controller).value<QObject *>(), controller);
        QQmlExpression video(context, nullptr, QStringLiteral("packageDownload.videoEnable"));
        QCOMPARE(video.evaluate(), QVariant(true));
        QCOMPARE(context->contextProperty("localAlbumInfoManager").value<QObject *>()->property("count").toInt(), 0);
        // Starts at -1, so if the call by name finds no such method and leaves the variable alone,
        // the comparison with 3 fails.
        int status = -1;
        QMetaObject::invokeMethod(context->contextProperty("localAlbumInfoManager").value<QObject *>(),
                                  "getAuthorizationStatusInt", Q_RETURN_ARG(int, status));
        QCOMPARE(status, 3);
    }

    // Every QML file of the bundle loads with the context properties in place, so a page
    // added later is covered without touching this test.
    void bundlePagesLoad_data()
    {
        // Rows come from the resources at run time and there is no list to keep. A page that is in
        // the bundle but cannot be loaded on its own with the root context fails here, so parts
        // meant for embedding have to stand being created without their surroundings.
        QTest::addColumn<QString>("page");
        QDirIterator it(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cuts the prefix, so :/qml/pad/A.qml becomes pad/A.qml, which is the form that
            // loadBundlePage puts behind its own address.
            const QString page = it.next().mid(QStringLiteral(":/qml/").size());
            QTest::newRow(qPrintable(page)) << page;
        }
    }

    void bundlePagesLoad()
    {
        QFETCH(QString, page);
        loadBundlePage(page);
    }

    // Every page name the product's sources write is a page of the bundle that loads: a
    // name that is not opens as nothing, or is closed and compared while it never comes.
    // The native sources name pages to the dialog host (from the bundle's root) and by
    // their bundle address; the pages name hosted pages the same way, and name what a
    // Loader shows (its source: and the tables and properties it reads) from their own folder.
    void pageNamesInTheSourcesAreInTheBundle_data()
    {
        // Gathers the names in two passes, first from the native sources and then from the
        // bundle's QML and script files, and makes one row of each distinct name. The second
        // column holds a file that writes the name, so a failure points to the place to change.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("source");
        // Takes a quoted name with or without its bundle address and captures what comes after the
        // address, so "qrc:/qml/A.qml" and "A.qml" both give A.qml. A leading ./ stays in the
        // capture. Blanks, percent signs and colons are not admitted, which keeps format strings
        // and other addresses from being taken for page names.
        static const QRegularExpression literal(
            QStringLiteral("\"(?:qrc:/{0,3}qml/)?((?:\\./)?[A-Za-z0-9_][A-Za-z0-9_/]*\\.qml)\""));
        // Folders below the source root that hold native code. A folder that is not listed is not
        // searched, and a listed one that does not exist gives no names and no error, so this list
        // has to follow the source tree.
        const QStringList folders{"ai", "app", "batch", "canvas", "cloud", "community", "engine", "mainwindow",
                                  "materials", "panels", "platform", "transfer", "viewer"};
        // Page name to the first file found to write it. A QMap keeps its keys sorted, so the rows
        // come out in order of name and not in the order of the search.
        QMap<QString, QString> names;
        for (const QString &folder : folders) {
            // The source directory is a text literal supplied by the build, and the compiler joins
            // it with the slash that follows. The test thus reads the source tree at run time and
            // needs it to be in place.
            QDirIterator it(QStringLiteral(INKVANE_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll());
                for (auto match = literal.globalMatch(text); match.hasNext();) {
                    const QString page = match.next().captured(1);
                    // Later mentions of a page do not replace the first one, so one file is
                    // reported even if several write the same name.
                    if (!names.contains(page))
                        names.insert(page, QDir(QStringLiteral(INKVANE_SOURCE_DIR)).relativeFilePath(file.fileName()));
                }
            }
        }
        // Wider than the pattern for native code: any run of characters without a quote or a blank
        // will do, since a page may name another through ../ or with characters the first pattern
        // does not admit.
        static const QRegularExpression written(QStringLiteral("\"(?:qrc:/{0,3}qml/)?([^\"\\s]+\\.qml)\""));
        // Names that were read as the source of a Loader, kept beside the full list so that the
        // checks below can tell whether loaderSource still recognises such places.
        QSet<QString> loaded;
        QDirIterator pages(QStringLiteral(":/qml"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (pages.hasNext()) {
            QFile file(pages.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // The folder of the page that is being read, counted from the bundle's root and with
            // its slash in front: /pad for :/qml/pad/A.qml, and an empty text for a page that lies
            // directly under :/qml.
            const QString folder = QFileInfo(file.fileName()).path().mid(QStringLiteral(":/qml").size());
            for (auto match = written.globalMatch(text); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                QString page = found.captured(1);
                // Group 0 is the whole match with its opening quote, so the quote is part of the
                // comparison. Group 1 no longer shows whether there was an address.
                const bool bundleAddress = found.captured(0).startsWith(QLatin1String("\"qrc:"));
                // A relative source in a Loader is resolved against the folder of its own page.
                // Names found elsewhere go to the dialog host and already count from the bundle's
                // root, so they are left as they are, and so are full addresses.
                if (!bundleAddress && loaderSource(text, found.capturedStart())) {
                    // For the folder /pad/settings and the name ../toolbar/A.qml, mid(1) gives
                    // pad/settings, the joined path is pad/settings/../toolbar/A.qml, and
                    // cleanPath makes that pad/toolbar/A.qml. For a page at the root no slash is
                    // put in front, as the path would then no longer count from the root.
                    page = QDir::cleanPath(folder.mid(1) + (folder.isEmpty() ? QString() : QStringLiteral("/")) + page);
                    loaded.insert(page);
                }
                // The native sources were read first, so a page that both kinds of file name is
                // reported with the native one.
                if (!names.contains(page))
                    names.insert(page, file.fileName());
            }
        }
        // The harvest itself works: one name from each kind of place is among them (a page
        // the window opens by name, one it knows by its bundle address, a hosted page a page
        // names in a property, a batch page and a material column's page from their tables,
        // a tool bar of the top bar and a settings sub-page that a Loader shows).
        for (const char *known : {"./pad/VdMeAddPhotoImageBtoomSheetPC.qml", "VdObjectBlurPreview.qml",
                                  "VdNewFeaturesGuideDialog.qml", "VdLoginBindTelDlg.qml", "VdExportVideo.qml",
                                  "VdRightAddObjectMaterialListToolbar.qml",
                                  "./pad/aigc/VdAIGCSpeechRecognitionDialog.qml", "VdPageMoreBatchCrop.qml",
                                  "VdOnlineTexture.qml"})
            QVERIFY2(names.contains(QLatin1String(known)), known);
        // Looks in the set of Loader names and not in the full list. These three lines would fail
        // if loaderSource answered false where it should not, even when the same page is also
        // named somewhere else.
        for (const char *shown : {"pad/toolbar/VdMeShapeToolBarPC.qml", "VdObjectLiquefy.qml",
                                  "pad/settings/VdSettingManagementScratchFilePage.qml"})
            QVERIFY2(loaded.contains(QLatin1String(shown)), shown);
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
    }

    // First asks whether the page exists in the resources and then loads it, so a name that leads
    // nowhere and a page that does not load give different messages.
    void pageNamesInTheSourcesAreInTheBundle()
    {
        QFETCH(QString, page);
        QFETCH(QString, source);
        // ./A.qml and A.qml are two entries in the harvest but one file. The resource path is
        // built without the prefix, so it has to be cut before the lookup.
        const QString path = page.startsWith(QLatin1String("./")) ? page.mid(2) : page;
        // Asked ahead of the load so that the message can name the file that writes the page; the
        // loader's own error would show just the address that was not found.
        QVERIFY2(QFile::exists(QStringLiteral(":/qml/") + path), qPrintable(source + " names " + page));
        loadBundlePage(path);
    }

    // Pages translate through Theme.tr only: no page reaches the translator itself or keeps
    // a tr() of its own, so the door cannot fork again.
    void pagesTranslateThroughTheTheme()
    {
        // The one file that may speak to the translator. It is compared as a full path, so if the
        // theme moves, this line has to move with it, or the theme itself is reported.
        const QString theme = QStringLiteral(":/qml/theme/Theme.qml");
        // Finds appTranslator as a whole word, and the definition of a function called exactly tr.
        // A function named trim does not match, because the bracket has to follow tr directly or
        // after blanks.
        const QRegularExpression door(QStringLiteral("\\bappTranslator\\b|\\bfunction\\s+tr\\s*\\("));
        QStringList others;
        int users = 0;
        QDirIterator it(QStringLiteral(":/qml"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == theme)
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // Counts files and not calls: a page with ten translated texts adds 1.
            users += text.contains(QLatin1String("Theme.tr(")) ? 1 : 0;
            // Takes the first hit in a file. One line per file is enough for the report, so a page
            // with two different offences shows the second after the first is gone.
            const QRegularExpressionMatch match = door.match(text);
            if (match.hasMatch())
                others << path + QStringLiteral(": ") + match.captured();
        }
        // At least 81 files have to use the theme's function. If the search path or the spelling
        // changed, the list of others would be empty too, and this bound keeps that from passing.
        QVERIFY(users > 80);
        QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1Char('\n'))));

        // The second half checks what the function gives back. It uses the engine and the root
        // context of the main view, so the small object below meets the same theme and translator
        // as the pages do.
        QQmlComponent component(window()->quickWidget()->engine());
        // The object is made from text, one property per case. The address given along with it
        // serves as the base for the component and as the name in error messages; no file has to
        // lie there.
        component.setData("import QtQuick 2.15\nimport \"qrc:/qml/theme\"\nQtObject {\n"
                          "property string known: Theme.tr(\"IDS_BTN_CONFIRM\", \"x\")\n"
                          "property string unknown: Theme.tr(\"IDS_NO_SUCH_TEXT\", \"fallback\")\n"
                          "property string noId: Theme.tr(\"\", \"fallback\")\n}",
                          QUrl(QStringLiteral("qrc:/qml/trcheck.qml")));
        std::unique_ptr<QObject> object(component.create(window()->quickWidget()->rootContext()));
        QVERIFY2(object, qPrintable(component.errorString()));
        // Compared with the translator's own answer and not with a fixed word, so the line holds
        // whatever language is set.
        QCOMPARE(object->property("known").toString(),
                 CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_BTN_CONFIRM"), QStringLiteral("x")));
        // An id without a text gives the fallback that the caller passed, and the next line asks
        // the same of an empty id. So a page shows its own wording and not an id or a blank.
        QCOMPARE(object->property("unknown").toString(), QStringLiteral("fallback"));
        QCOMPARE(object->property("noId").toString(), QStringLiteral("fallback"));
    }

    // Every icon a page names comes from the installed theme, not the missing-icon picture.
    void iconNamesAreInTheTheme()
    {
        // Sets the icon theme for the whole process; hasThemeIcon further down asks this theme.
        // Without a theme name in place the icons would be looked for in whatever theme the
        // platform offers.
        QIcon::setThemeName(IconImageProvider::themeForSkin(QStringLiteral("dark")));
        // Four ways in which a page can name an icon, each with the name in its first group. The
        // first has no closing quote and ends at the first character outside the set, so what
        // follows an icon's name in the address, such as a ? with parameters, is not captured.
        const QList<QRegularExpression> patterns{
            QRegularExpression(QStringLiteral("image://icon/([A-Za-z0-9_.-]+)")),
            QRegularExpression(QStringLiteral("iconName:\\s*\"([A-Za-z0-9_.-]+)\"")),
            QRegularExpression(QStringLiteral("Theme\\.icon\\(\"([A-Za-z0-9_.-]+)\"\\)")),
            QRegularExpression(QStringLiteral("\"icon\":\\s*\"([A-Za-z0-9_.-]+)\""))};
        QStringList names;
        QDirIterator it(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpression &pattern : patterns) {
                auto matches = pattern.globalMatch(text);
                while (matches.hasNext())
                    names << matches.next().captured(1);
            }
        }
        // A name may stand in the list several times. The bound guards against patterns that no
        // longer match, in which case the loop below would have nothing to check.
        QVERIFY(names.size() > 10);
        for (const QString &name : qAsConst(names))
            QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name));
    }

    // Covers three operations around materials one after the other: choosing a list, setting the
    // search text and deleting a cached list. The middle part on the manager depends on the
    // controller being there.
    void materialListChoices()
    {
        CVDMainWindow *w = window();
        QSignalSpy shown(w, &CVDMainWindow::updateMaterialList);
        w->showMaterialList(QString());
        w->showMaterialList("photo_frame");
        // Two calls and one signal: the call with an empty name is passed over, and the one signal
        // carries photo_frame.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), QVariantList{"photo_frame"});

        // Both the controller and its manager may be null. The checks on the current material are
        // then left out and the slot goes on with the search text.
        CMaterialController *materials = CVDAppInstance::GetInstance()->getMaterialController();
        CPeMaterialManage *manager = materials ? materials->manager() : nullptr;
        if (manager) {
            w->showMaterialList("frame");
            QCOMPARE(manager->currentMaterial(), QString("frame"));
            // For picture the outcome depends on the funname stored under addpicture in the user's
            // record. With local image the call leaves the current material alone, so it still
            // reads frame from the call before.
            w->setUserOperRecord({{"addpicture", QVariantMap{{"funname", "local image"}}}});
            w->showMaterialList("picture");
            QCOMPARE(manager->currentMaterial(), QString("frame"));
            w->setUserOperRecord({{"addpicture", QVariantMap{{"funname", "online image"}}}});
            w->showMaterialList("picture");
            // With online image in the record the same call changes the current material. The name
            // passed in is picture, but the material that becomes current is background.
            QCOMPARE(manager->currentMaterial(), QString("background"));
        }

        QSignalSpy search(w, &CVDMainWindow::searchInputTextChanged);
        w->setSearchInputText("sun");
        w->setSearchInputText("sun");
        // The second write brings the same text and raises no signal. A list that searches on this
        // signal is therefore not started twice for one text.
        QCOMPARE(search.size(), 1);
        QCOMPARE(w->searchInputText(), QString("sun"));

        // Only the plain cache file goes; the enciphered one stays.
        const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + "/sticker/";
        // The folder lies in the application's data folder and may not exist yet; opening a file
        // for writing does not create the folders above it.
        QDir().mkpath(folder);
        for (const char *name : {"sticker.json", "sticker.dat"}) {
            QFile file(folder + name);
            // Opening for writing creates the file, and an empty one is enough, as the checks
            // below ask just whether it exists. It is closed at the end of each turn, before the
            // deletion.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        w->deleteLocalJsonFile("sticker");
        QVERIFY(!QFile::exists(folder + "sticker.json"));
        QVERIFY(QFile::exists(folder + "sticker.dat"));
        // Takes the folder away with the .dat file left in it, so the test leaves no files behind
        // in the application's data.
        QDir(folder).removeRecursively();
    }

    // Calls each relay directly and reads the arguments from a spy on its signal. Where a call
    // leaves arguments out, the expected list shows the defaults that are sent in their place.
    void relaysEmitTheirSignals()
    {
        // The signal exists with one and with two parameters. Written through SIGNAL, the spy is
        // tied to the form with two, so it also records the 0 that the call below leaves to the
        // default.
        QSignalSpy fileName(window(), SIGNAL(userInputFileName(QString,int)));
        window()->doUserInputFileName("a");
        QCOMPARE(fileName.size(), 1);
        QCOMPARE(fileName.at(0), (QVariantList{"a", 0}));

        QSignalSpy confirm(window(), &CVDMainWindow::userSelectedCancelOrConfirm);
        window()->doUserSelectedCancelOrConfirm(true);
        QCOMPARE(confirm.at(0), (QVariantList{true, QString()}));

        QSignalSpy morePage(window(), &CVDMainWindow::notifyMorePageSelectImage);
        window()->getMorePageSelectImage();
        // Called with no arguments at all, the relay sends -1 and 0.
        QCOMPARE(morePage.at(0), (QVariantList{-1, 0}));

        QSignalSpy selected(window(), &CVDMainWindow::notifySelectedImages);
        window()->updateSelectedImages(3);
        QCOMPARE(selected.at(0), (QVariantList{3}));
        // The number goes in as an int and is kept as text, so 3 comes back as "3".
        QCOMPARE(window()->getSelectedImages(), QStringLiteral("3"));
        // The relay stores what it sends, and the window is shared, so the count is set back for
        // the slots after this one.
        window()->updateSelectedImages(0);

        QSignalSpy aigc(window(), &CVDMainWindow::notifyAigcStatus);
        window()->changeAigcStatus("open");
        QCOMPARE(aigc.at(0), (QVariantList{"open"}));

        // A QML call with fewer arguments reaches the short form of a signal.
        QSignalSpy shortText(window(), SIGNAL(userInputText(QString,QString,QString)));
        // The call by name picks the form whose parameter list fits the three arguments given.
        // This is the row without the trailing int in signalsByParameterList_data, and without
        // that form the call would find no match and return false.
        QVERIFY(QMetaObject::invokeMethod(window(), "userInputText", Q_ARG(QString, "t"), Q_ARG(QString, "a"),
                                          Q_ARG(QString, "o")));
        QCOMPARE(shortText.size(), 1);
    }

    // Shows that the records differ in how they take a write: colorInfo and runCache both merge,
    // but colorInfo announces the change and runCache does not.
    void propertyWrites()
    {
        QSignalSpy colorChanged(window(), &CVDMainWindow::updateColorInfo);
        const QVariantMap before = window()->property("colorInfo").toMap();
        window()->setProperty("colorInfo", QVariantMap{{"pencolor", "#ff000000"}, {"zcolor", "#ff111111"}});
        // The expectation is the record as it was with pencolor replaced. zcolor was written too
        // but is not taken over, so a write cannot bring new keys into this record.
        QVariantMap expected = before;
        expected.insert("pencolor", "#ff000000");
        QCOMPARE(window()->property("colorInfo").toMap(), expected);
        QCOMPARE(colorChanged.size(), 1);

        QSignalSpy cacheChanged(window(), &CVDMainWindow::updateRunCache);
        window()->setProperty("runCache", QVariantMap{{"docWidth", 1280}, {"docUnit", 0}});
        window()->setProperty("runCache", QVariantMap{{"docWidth", 800}});
        // The second write names docWidth alone: 800 replaces 1280, and docUnit stays at 0. The
        // comparison is with the whole map, so nothing else may be in the run state at this point.
        QCOMPARE(window()->property("runCache").toMap(), (QVariantMap{{"docWidth", 800}, {"docUnit", 0}}));
        // Two writes and no signal. Code that depends on the run state has to read it when needed
        // and cannot wait to be told.
        QCOMPARE(cacheChanged.size(), 0);

        window()->setProperty("saveDirectory", "/tmp/out");
        QCOMPARE(window()->property("saveDirectory").toString(), QStringLiteral("/tmp/out"));
    }

    void writesNotifyOnlyOnChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        const QVariantMap map{{"font", "Serif"}, {"size", 12}};
        // A value has to differ from the one the window holds when the slot runs, or the first
        // write would raise no signal and the count would be off. painterBrushSize starts at 75
        // and is set to 33, eraserSize starts at 20 and is set to 7.
        const QList<QPair<const char *, QVariant>> rows{
            // The text, art-text, shadow and phantom records merge what is written
            // (tst_text_editing, tst_brush_painter).
            {"curDirectory", QDir::tempPath()}, {"painterBrushSize", 33},
            {"painterBrushOpacity", 50}, {"eraserSize", 7}, {"eraserOpacity", 40}, {"isVPEditing", true}, {"animatedPortraitIndex", 4},
            {"extendVPPanel", true}, {"floatSliderValue", 12}, {"colorSelectorValue", "#ff00ff"},
            {"colorSelectorValueForTextObject", "#00ff00"},
            // updateFansList announces every write, a repeated one too (tst_materialuse).
        };
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << row.second;
    }

    // Writes the new value twice and then the old one. The pair has to raise one signal and the
    // way back a second, and the property is left as it was found.
    void writesNotifyOnlyOnChange()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        const QMetaObject *meta = window()->metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(name.toLatin1().constData()));
        // An unknown name gives an index of -1 and with it an invalid property, which is neither
        // writable nor has a signal. A misspelt row therefore ends here and not in the calls
        // below.
        QVERIFY(property.isWritable() && property.hasNotifySignal());
        const QVariant before = property.read(window());
        // The signal is taken from the property's own declaration, so the table needs no signal
        // names, and a property tied to the wrong signal fails the count.
        QSignalSpy spy(window(), property.notifySignal());
        QVERIFY(property.write(window(), value));
        QVERIFY(property.write(window(), value));
        QCOMPARE(property.read(window()), value);
        QCOMPARE(spy.size(), 1);
        // Serves as a check and as the restoring step: later slots such as constantProperties read
        // some of the same properties and expect the values from the start.
        QVERIFY(property.write(window(), before));
        QCOMPARE(spy.size(), 2);
    }

    // Reads values that are the same at this late point of the run as at its start, some of them
    // because no slot writes them and some because the slot that did has put them back.
    void constantProperties()
    {
        for (const char *name : {"isEduVersion", "isEnableEnglishObj", "isEnableMathFormulaObj",
                                 "isEnableVisualProgramming", "isEnableObjectMotion", "isEnableSound", "hideVPPanel"})
            QCOMPARE(window()->property(name).toBool(), false);
        QCOMPARE(window()->property("supportVideoExport").toBool(), true);
        QCOMPARE(window()->property("adjustPenModelList").toList(), QVariantList());
        QCOMPARE(window()->property("playRangeTo").toInt(), -1);
        QCOMPARE(window()->property("vpAnimatedType").toInt(), -1);
        // writesNotifyOnlyOnChange has set this one to 4 in the meantime, so -1 here also shows
        // that its restoring write took hold.
        QCOMPARE(window()->property("animatedPortraitIndex").toInt(), -1);
        // The two answers are tied together and not fixed, so the line holds in either language.
        QCOMPARE(window()->isStandardVer(), !window()->isEnglishSystem());
    }

    // Asks the batch functions while no pictures are loaded, the case in which an index or a
    // comparison with the first picture has nothing to go by.
    void smallState()
    {
        QVERIFY(window()->batchProcessImageListIsEmpty());
        QVERIFY(!window()->batchProcessIsFirstImage(QString()));
        QCOMPARE(window()->getTotalImages(), 0);
        // Position 5 of a list with 0 pictures: the answer is an empty path and not an access past
        // the end, so callers can ask without checking the range first.
        QCOMPARE(window()->getImageItemPath(5), QString());
        QVERIFY(!window()->isPrivatization());
        QVERIFY(window()->isBetaVersion());
        QVERIFY(window()->isPadInkVaneVersion());
        QVERIFY(window()->isLiquefySupported());
    }

    // Writes part of the record and reads all of it. The width stays at 640 afterwards, so slots
    // from here on must not expect the initial 1280.
    void docInfoMergesAndKeepsTheRest()
    {
        window()->setDocInfo(QVariantMap{{"docName", "a.pvd"}, {"docWidth", 640}});
        QVariantMap info = window()->property("docInfo").toMap();
        QCOMPARE(info.value("docName").toString(), QStringLiteral("a.pvd"));
        QCOMPARE(info.value("docWidth").toInt(), 640);
        // The height was not in the write and keeps its 720 from the defaults that initialState
        // checks.
        QCOMPARE(info.value("docHeight").toInt(), 720);
        // A write with nothing in it has to leave the record as it is and must not empty it.
        window()->setDocInfo(QVariantMap{});
        QCOMPARE(window()->property("docInfo").toMap(), info);
    }

    void docInfoReachesTheDocument()
    {
        IFramework *framework = GetFramework();
        // Takes a document that is already open, or creates one, so the slot works alone as well
        // as in a full run.
        IDocument *document = framework->getCurrentDocument();
        if (!document)
            document = framework->createDocument(1, QString(), true);
        QVERIFY(document);
        // The same figure goes by two names: docRatio in the window's record and docDpi in the
        // document.
        window()->setDocInfo(QVariantMap{{"docRatio", 150}});
        QCOMPARE(document->getValue("docDpi").toInt(), 150);
        // Changed in the document directly, so the window's record still says 150. The empty write
        // that follows has to bring the document back to 150, which shows that setDocInfo sends
        // the record it keeps and not just the entries it was given.
        document->setValue("docDpi", 0);
        window()->setDocInfo(QVariantMap{});
        QCOMPARE(document->getValue("docDpi").toInt(), 150);
        // Back to the initial value, for the window's record and the open document alike.
        window()->setDocInfo(QVariantMap{{"docRatio", 300}});
    }

    // Enters two objects by hand into the window's remembered pointers and its map, then reports
    // them removed, one through the single call and the other through the call with a list.
    void removedObjectsAreForgotten()
    {
        CBaseObject goneObject(ObjectType::Image, true);
        CBaseObject keptObject(ObjectType::Image, true);
        // The window keeps pointers of this base type. Converted once here, the same address
        // serves for the members, the map and the text ids below.
        CVDRootObject *gone = &goneObject;
        CVDRootObject *kept = &keptObject;
        // The id is the object's address written as a decimal number, so an object at 0x1000 would
        // have the id 4096. It is unique while the object lives, and may come up again for another
        // object afterwards.
        const QString goneId = QString::number(reinterpret_cast<quintptr>(gone));
        const QString keptId = QString::number(reinterpret_cast<quintptr>(kept));
        // One object stands in two of the members and the other in the third, so a single removal
        // has to clear the first two and leave the last alone.
        window()->d->m_currentObject = gone;
        window()->d->m_lastSelectedItem = gone;
        window()->d->m_motionPathOwner = kept;
        window()->d->m_objectMap.insert(goneId, gone);
        window()->d->m_objectMap.insert(keptId, kept);
        window()->OnObjectRemoved(gone);
        QCOMPARE(window()->d->m_currentObject.get(), nullptr);
        QCOMPARE(window()->d->m_lastSelectedItem.get(), nullptr);
        // Guards against a removal that simply clears everything: the pointer to the object that
        // stays has to survive.
        QCOMPARE(window()->d->m_motionPathOwner.get(), kept);
        QVERIFY(!window()->d->m_objectMap.contains(goneId));

        QList<CVDRootObject *> removed{kept};
        // The form with a list has to do the same work. Its entry was the last in the map, so the
        // map is empty afterwards.
        window()->OnObjectListRemoved(removed);
        QCOMPARE(window()->d->m_motionPathOwner.get(), nullptr);
        QVERIFY(window()->d->m_objectMap.isEmpty());
        // Without a current page no id resolves.
        window()->d->m_objectMap.insert(goneId, gone);
        // The id is in the map and the object is alive, and still null comes back, so the map on
        // its own is not enough to find an object.
        QCOMPARE(window()->getObjectById(goneId), nullptr);
        // The objects lie on this function's stack. Left in the map of the shared window, their
        // pointers would point to nothing once the slot returns.
        window()->d->m_objectMap.clear();
    }

    // A remembered object that is deleted by any road reads as null.
    void deletedObjectsReadAsNull()
    {
        auto *object = new CBaseObject(ObjectType::Image, true);
        window()->d->m_currentObject = object;
        window()->d->m_adjustLayer = object;
        // Deleted without a word to the window: OnObjectRemoved is not called here. The members
        // have to notice the deletion themselves, which a plain pointer cannot do; it would go on
        // holding the old address.
        delete object;
        QCOMPARE(window()->d->m_currentObject.get(), nullptr);
        QCOMPARE(window()->d->m_adjustLayer.get(), nullptr);
    }

    // Two workers of its own, apart from the window's, show that stop can be called in either
    // state: on one that runs and on one that was not started.
    void imageWorkerStopsBeforeItGoes()
    {
        CImageWorker worker;
        worker.start();
        QTRY_VERIFY(worker.isRunning());
        worker.stop();
        // Asked once, right after stop and without waiting, so stop may return just when the
        // worker has ended. A stop that only sets a flag would fail here, and an owner could then
        // destroy a worker still at work.
        QVERIFY(worker.isFinished());
        // A worker that never ran stops at once.
        CImageWorker idle;
        idle.stop();
        // Asks for not running and not for finished, since a worker that was not started has not
        // finished either.
        QVERIFY(!idle.isRunning());
    }

private:
    // Hands out a plain pointer while the session keeps the ownership. It can be used from the end
    // of initTestCase until the reset in cleanupTestCase, and it does not check for the time
    // outside that span. The fixture's window type lets the slots reach the private data through
    // d.
    InspectableWindow *window() const { return m_session->window.get(); }

    // Null until initTestCase has built it. Its end is also the window's end, so pointers taken
    // from window() must not be kept beyond it.
    std::unique_ptr<WindowSession> m_session;
};

// Supplies main with an application object that can show widgets, then runs the slots in order.
// The class is declared in this source file and not in a header, so the code that moc makes for it
// has to be included here, after the class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
