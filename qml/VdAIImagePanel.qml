import QtQuick 2.15
import "theme"

// The AI picture library: its lists and a grid of pictures that go onto the page as
// pictures, those the AI can write words for marked; under the grid the word classes, the
// AI's own and the text library's, each opening the texts of its class.
VdMaterialPanel {
    id: aiPanel
    objectName: "materialPanel_aiimage"
    materialKey: "aiimage"
    listModel: typeof aiimageListModel !== "undefined" ? aiimageListModel : null
    itemModel: typeof aiimageItemModel !== "undefined" ? aiimageItemModel : null
    clickOperation: "add"
    readonly property var aiClasses: typeof aitextClassModel !== "undefined" ? aitextClassModel : null
    readonly property var textClasses: typeof textMaterialClassTextModel !== "undefined" ? textMaterialClassTextModel
                                                                                          : null
    // -1: the texts without a class chosen.
    signal textClassPicked(int classId)

    footer: Column {
        spacing: Theme.px(4)
        VdLabel {
            sizeKey: "font12"
            colorKey: "rightToolBarTitleColor"
            text: Theme.tr("IDS_AIIMAGE_WORDS", "Words for the pictures")
        }
        Flow {
            id: chips
            width: parent.width
            spacing: Theme.px(4)
            readonly property int classCount: aiClassRepeater.count + textClassRepeater.count
            Repeater {
                id: aiClassRepeater
                model: aiPanel.aiClasses
                delegate: VdAIImageWordChip {
                    objectName: "aiImageAiClass_" + index
                    text: model.cname || ""
                    onClicked: aiPanel.textClassPicked(model.cid)
                }
            }
            Repeater {
                id: textClassRepeater
                model: aiPanel.textClasses
                delegate: VdAIImageWordChip {
                    objectName: "aiImageTextClass_" + index
                    text: model.cname || ""
                    onClicked: aiPanel.textClassPicked(model.cid)
                }
            }
            // Before the text library is known, one way to it.
            VdAIImageWordChip {
                objectName: "aiImageTexts"
                visible: chips.classCount === 0
                text: Theme.tr("IDS_MATERIAL_TEXT", "Texts")
                onClicked: aiPanel.textClassPicked(-1)
            }
        }
    }
}
