import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// Reports a work (page data "gcid=", "classid=", "surl="): the reasons ticked, joined by
// commas, and a description, which is required.
Rectangle {
    id: page
    objectName: "communityReportDialog"
    readonly property string pageName: "./pad/community/VdCommunityReportDialog.qml"
    property string gcid: ""
    property string classid: ""
    property string surl: ""
    property bool sending: false
    property string notice: ""
    property bool sent: false
    readonly property var reasons: [
        { "id": "IDS_COMMUNITY_REPORT_PORN", "text": "Pornographic or vulgar" },
        { "id": "IDS_COMMUNITY_REPORT_VIOLENCE", "text": "Violent or frightening" },
        { "id": "IDS_COMMUNITY_REPORT_POLITICS", "text": "Politically sensitive" },
        { "id": "IDS_COMMUNITY_REPORT_COPYRIGHT", "text": "Infringes copyright" },
        { "id": "IDS_COMMUNITY_REPORT_OTHER", "text": "Something else" }
    ]
    color: Theme.color("primaryDialogMaskBgColor")

    function chosenReasons() {
        var chosen = []
        for (var i = 0; i < reasonList.count; ++i) {
            var box = reasonList.itemAt(i)
            if (box && box.checked)
                chosen.push(box.text)
        }
        return chosen.join(",")
    }
    function send() {
        var description = descriptionInput.text.trim()
        var chosen = chosenReasons()
        if (chosen === "") {
            notice = Theme.tr("IDS_COMMUNITY_REPORT_NO_REASON", "Choose at least one reason.")
            return
        }
        if (description === "") {
            notice = Theme.tr("IDS_COMMUNITY_REPORT_NO_DESC", "Please describe the problem.")
            return
        }
        sending = true
        communityController.reportSave(chosen, description, gcid, classid, surl, page, function(reply) {
            page.sending = false
            if (typeof reply === "object" && reply.code === 0) {
                page.sent = true
                page.notice = Theme.tr("IDS_COMMUNITY_REPORT_SUCCESS", "Thank you, your report was sent.")
                closeTimer.start()
            } else {
                page.notice = Theme.tr("IDS_COMMUNITY_REPORT_FAILED", "The report could not be sent.")
            }
        })
    }
    function close() { appMainWindow.closeDialog(pageName, {}) }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.gcid = PageString.value(pageData, "gcid")
            page.classid = PageString.value(pageData, "classid")
            page.surl = PageString.value(pageData, "surl")
        }
    }
    // The success text stays long enough to be read.
    Timer { id: closeTimer; interval: 1500; onTriggered: page.close() }

    focus: true
    Keys.onEscapePressed: close()
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(460)
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(8)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(8)

            VdLabel {
                text: Theme.tr("IDS_COMMUNITY_REPORT", "Report")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            Repeater {
                id: reasonList
                model: page.reasons
                CheckBox {
                    objectName: "reportReason" + index
                    text: Theme.tr(modelData.id, modelData.text)
                    font.pixelSize: Theme.font("font14")
                }
            }
            TextArea {
                id: descriptionInput
                objectName: "reportDescription"
                width: content.width
                height: Theme.px(90)
                wrapMode: TextEdit.Wrap
                placeholderText: Theme.tr("IDS_COMMUNITY_REPORT_DESC", "Describe the problem (required)")
                font.pixelSize: Theme.font("font14")
                selectByMouse: true
                background: Rectangle { border.color: Theme.color("dialogBd"); color: "white" }
            }
            VdLabel {
                objectName: "reportNotice"
                visible: page.notice !== ""
                width: content.width
                text: page.notice
                colorKey: "dialogText"
                wrapMode: Text.WordWrap
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.px(10)
                VdTextButton {
                    objectName: "reportCancel"
                    text: Theme.tr("IDS_CANCEL", "Cancel")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "reportSend"
                    primary: true
                    enabled: !page.sending && !page.sent
                    text: Theme.tr("IDS_COMMUNITY_REPORT_SEND", "Send")
                    onClicked: page.send()
                }
            }
        }
    }
}
