#pragma once

#include <QString>

// QML names of the hosted pages that more than one part knows: the window's dialog host and
// the panels that open pages through it.
namespace DialogPages {

// The full pages over the editing page: more for the page, the picture browser, a new
// picture, the settings.
inline const QString PageMore = QStringLiteral("VdPageMoreMain.qml");
inline const QString Browse = QStringLiteral("VdBrowseCtrl.qml");
inline const QString NewImage = QStringLiteral("VdNewImage.qml");
inline const QString Setup = QStringLiteral("VdSetup.qml");
inline const QString LeftToolBar = QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml");
inline const QString TopToolBar = QStringLiteral("./pad/toolbar/VdMeTopToolBarPC.qml");
inline const QString AigcBottomToolBar = QStringLiteral("./pad/aigc/VdAIGCBottomToolBarPC.qml");
inline const QString AigcTopParamToolBar = QStringLiteral("./pad/aigc/VdAIGCTopParamToolBarPad.qml");
inline const QString AigcTopRetentionToolBar = QStringLiteral("./pad/aigc/VdAIGCTopRetentionFeatureToolBarPad.qml");
inline const QString AigcWindowStatus = QStringLiteral("./pad/aigc/VdAIGCWindowStatusSetting.qml");
inline const QString AigcStartButton = QStringLiteral("./pad/aigc/VdAIGCConductBtnPC.qml");
inline const QString ProgressDialog = QStringLiteral("VdProgressDialog.qml");
// The progress dialog of the presentation's video export; its cancel ends the export.
constexpr int ProgressKindVideo = 1;
inline const QString ProgressBar = QStringLiteral("VdProgressBar.qml");
// A short note over the canvas that goes by itself; it never holds the window.
inline const QString PageTips = QStringLiteral("./pad/VdPageTips.qml");
inline const QString MessageCentre = QStringLiteral("VdMessage.qml");
// The question about a sender's offers, beside the work and never holding it.
inline const QString OfferQuestion = QStringLiteral("transfer/VdOfferQuestion.qml");
// While it is open the phone may open a direct link to this machine.
inline const QString PhoneTransfer = QStringLiteral("transfer/VdMeQrcodeTransferDialog.qml");

} // namespace DialogPages
