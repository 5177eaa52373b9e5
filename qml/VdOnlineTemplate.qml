import QtQuick 2.15

// The "online_template" library.
VdMaterialPanel {
    objectName: "materialPanel_online_template"
    materialKey: "online_template"
    listModel: typeof onlineTemplateListModel !== "undefined" ? onlineTemplateListModel : null
    itemModel: typeof onlineTemplateItemModel !== "undefined" ? onlineTemplateItemModel : null
}
