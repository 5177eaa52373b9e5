import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// The share poster of a generated picture (page data "imageEff=" and the poster's file):
// the poster itself, saved as a copy where the user says, shared through a link, and the
// personal page its QR code leads to.
Rectangle {
    id: page
    objectName: "aigcImageSharing"
    readonly property string pageName: "./pad/aigc/VdAIGCImageSharing.qml"
    property string posterPath: ""
    readonly property bool painted: posterPath !== "" && poster.status === Image.Ready
    readonly property bool broken: posterPath === "" || poster.status === Image.Error

    color: Theme.color("primaryDialogMaskBgColor")

    function close() { appMainWindow.closeDialog(page.pageName, {}) }
    function share() {
        appMainWindow.doShowDialog("VdShareImage.qml", "picResource=shareQRCode", true, 0, 0,
                                   appMainWindow.width, appMainWindow.height, true)
        appMainWindow.notifyShareImgSaved(page.posterPath)
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (PageString.isFor(pageData, page.pageName))
                page.posterPath = PageString.value(pageData, "imageEff")
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()
    // Clicks beside the panel stay here: the page is modal.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(page.width - Theme.px(40), Theme.px(620))
        height: page.height - Theme.px(60)
        radius: Theme.px(8)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.px(16)
            spacing: Theme.px(12)

            RowLayout {
                Layout.fillWidth: true
                VdLabel {
                    Layout.fillWidth: true
                    text: Theme.tr("IDS_AIGC_SHARE_POSTER", "Share poster")
                    sizeKey: "font16"
                    colorKey: "dialogTitle"
                    font.bold: true
                }
                VdIconButton {
                    objectName: "aigcSharingClose"
                    iconName: "window-close"
                    tip: Theme.tr("IDS_BTN_CLOSE", "Close")
                    onClicked: page.close()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: Theme.px(6)
                color: Theme.color("darkBg")
                Image {
                    id: poster
                    objectName: "aigcSharingPoster"
                    anchors.fill: parent
                    anchors.margins: Theme.px(10)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                    source: page.posterPath !== "" ? appMainWindow.toFileUrl(page.posterPath) : ""
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    running: page.posterPath !== "" && poster.status === Image.Loading
                }
                VdLabel {
                    objectName: "aigcSharingMessage"
                    anchors.centerIn: parent
                    width: parent.width - Theme.px(40)
                    visible: page.broken
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: Theme.tr("IDS_AIGC_POSTER_FAILED", "The poster could not be made. Please try again.")
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: Theme.px(10)
                VdTextButton {
                    objectName: "aigcSharingSave"
                    primary: true
                    enabled: page.painted
                    opacity: enabled ? 1 : 0.5
                    text: Theme.tr("IDS_AIGC_SAVE", "Save")
                    onClicked: appMainWindow.notitfySaveContent(page.posterPath)
                }
                VdTextButton {
                    objectName: "aigcSharingShare"
                    enabled: page.painted
                    opacity: enabled ? 1 : 0.5
                    text: Theme.tr("IDS_AIGC_SHARE", "Share")
                    onClicked: page.share()
                }
                VdTextButton {
                    objectName: "aigcSharingMyPage"
                    visible: appSetting.getUserLogon()
                    text: Theme.tr("IDS_AIGC_MY_PAGE", "My page")
                    onClicked: appMainWindow.showMyInfo()
                }
            }
        }
    }
}
