/*
 * Creates the material list models and applies incoming JSON updates to them. The create functions
 * fill maps from material key to model and return the models with their context property names.
 * applyUpdate finds the models by key and branches on the model type: root resets everything for a
 * key, list changes the categories, and item goes on to applyItemUpdate. Updates for keys whose
 * models have not been created are dropped, so creation comes first. The AI text classes come from
 * the switch lookup instead of the JSON and are rebuilt with each applied root update.
 */
#include "MaterialListModels.h"
#include "MaterialKeys.h"

#include "CObjectListModel.h"
#include "CVDTranslator.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariantList>

namespace {
using MaterialKeys::TextMaterial;
using MaterialKeys::SubList;
// The position in such a string fixes the role number, the first name being Qt::UserRole + 1.
// Delegates read by name, so a renamed entry also has to match the JSON key and the QML side.
const QString CategoryRoles = QStringLiteral("catagoryId,name,parentId,ename,description");
const QString ItemRoles =
    QStringLiteral("id,sname,content,file,ofile,url,label,jsonPath,likeCount,downloadCount,flag,subList");
const QString ListNameRoles = QStringLiteral("listName");
const QString ClassRoles = QStringLiteral("cid,sort,parentid,cname,iconname,ename");
const QString AiText = QStringLiteral("ai_text");
const QString ListName = QStringLiteral("listName");

// The row a JSON element gives; an element of another kind gives an empty row.
QVariantMap rowOf(const QJsonValue &element)
{
    return element.toObject().toVariantMap();
}

// The manager names the puzzle classes by their class keys, the models by their list names.
QString modelKey(const QString &materialType)
{
    if (materialType == QLatin1String("smart"))
        return QStringLiteral("puzzle_smart");
    if (materialType == QLatin1String("creative"))
        return QStringLiteral("puzzle_creative");
    return materialType;
}

// A missing key reads as an invalid value, whose list is empty, so a row without the key counts as
// having no variants.
bool hasVariants(const QVariant &value)
{
    return !value.toList().isEmpty();
}

// One AI text class: the switch that turns it on, the id its displayed name is translated from,
// its icon file and its sort value.
struct AiClass {
    const char *switchName;
    const char *nameId;
    const char *icon;
    int sort;
};
// Each is put in front, so the models begin with the lowest sort.
constexpr AiClass AiClasses[] = {
    {"aiclause", "IDS_TEXT_AI_MOTTO", "image_textmaterial_aiclause.svg", 2},
    {"aipoetry", "IDS_TEXT_AI_POETRY", "image_textmaterial_aipoetry.svg", 1},
    {"aiaphorism", "IDS_TEXT_AI_QUOTES", "image_textmaterial_aiaphorism.svg", 0},
};
} // namespace

MaterialListModels::MaterialListModels(QObject *parent)
    : QObject(parent)
{
}

CObjectListModel *MaterialListModels::makeModel(const QString &roles)
{
    // The parent owns the model, so the maps hold plain pointers that stay valid as long as this
    // object lives and nobody else deletes a model.
    auto *model = new CObjectListModel(this);
    model->initRoles(roles);
    return model;
}

QList<QPair<QString, CObjectListModel *>> MaterialListModels::createPictureModels()
{
    // The key finds the models in the maps, while the prefix forms the names for QML. The two can
    // differ: "background" is published as onlineImageListModel and onlineImageItemModel.
    struct Kind {
        const char *key;
        const char *prefix;
        QString listRoles;
        QString itemRoles;
    };
    const QString puzzleRoles =
        QStringLiteral("downloadCount,file,flag,id,label,likeCount,sname,subList,url,puzzleParams");
    const Kind kinds[] = {
        {"sticker", "sticker", CategoryRoles, ItemRoles},
        {"new_create", "newCreate", ListNameRoles,
         QStringLiteral("bgColor,code,colorMode,desc,direction,dpi,dpiUnit,w,h,icon,name,sizeUnit,title")},
        {"online_template", "onlineTemplate", CategoryRoles, ItemRoles},
        {"background", "onlineImage", CategoryRoles, ItemRoles},
        {"magic", "magic", CategoryRoles, ItemRoles},
        {"frame", "frame", CategoryRoles, ItemRoles},
        {"texture", "onlineTexture", CategoryRoles, ItemRoles},
        {"mask", "mask", CategoryRoles, ItemRoles},
        {"aiimage", "aiimage", ListNameRoles,
         QStringLiteral("downloadCount,file,flag,id,label,likeCount,sname,subList,url,aiTextSupport")},
        {"puzzle_smart", "puzzleSmart", ListNameRoles, puzzleRoles},
        {"puzzle_creative", "puzzleCreative", ListNameRoles, puzzleRoles},
    };
    QList<QPair<QString, CObjectListModel *>> created;
    for (const Kind &kind : kinds) {
        const QString key = QString::fromLatin1(kind.key);
        const QString prefix = QString::fromLatin1(kind.prefix);
        // A kind that already exists is neither replaced nor returned, so pointers handed out
        // earlier stay valid and a second call gives an empty list.
        if (listModels.contains(key))
            continue;
        listModels.insert(key, makeModel(kind.listRoles));
        itemModels.insert(key, makeModel(kind.itemRoles));
        created << qMakePair(prefix + QStringLiteral("ListModel"), listModels.value(key))
                << qMakePair(prefix + QStringLiteral("ItemModel"), itemModels.value(key));
    }
    return created;
}

QList<QPair<QString, CObjectListModel *>> MaterialListModels::createTextModels()
{
    // The text models are created together, so the class model alone tells whether this has
    // already run.
    if (classModels.contains(TextMaterial))
        return {};
    CObjectListModel *classes = makeModel(ClassRoles);
    CObjectListModel *classTexts = makeModel(ClassRoles);
    CObjectListModel *list = makeModel(CategoryRoles);
    CObjectListModel *items = makeModel(
        QStringLiteral("id,sname,content,file,url,label,jsonPath,likeCount,downloadCount,flag,subList"));
    CObjectListModel *aiClasses = makeModel(ClassRoles);
    classModels.insert(TextMaterial, classes);
    // The AI classes get a class model only, with no list or item model under this key;
    // applyUpdate therefore ignores the key, and refreshAiTextClasses alone fills the model.
    classModels.insert(AiText, aiClasses);
    classTextModels.insert(TextMaterial, classTexts);
    listModels.insert(TextMaterial, list);
    itemModels.insert(TextMaterial, items);
    return {{QStringLiteral("textMaterialClassModel"), classes},
            {QStringLiteral("textMaterialClassTextModel"), classTexts},
            {QStringLiteral("textMaterialListModel"), list},
            {QStringLiteral("textMaterialItemModel"), items},
            {QStringLiteral("aitextClassModel"), aiClasses}};
}

void MaterialListModels::applyUpdate(const QString &materialType, const QString &modelType,
                                     const QString &updateType, int index, const QJsonArray &listArr)
{
    // The mapped key is also what the signals carry: an update for "smart" is reported as
    // "puzzle_smart".
    const QString key = modelKey(materialType);
    CObjectListModel *list = listModels.value(key);
    CObjectListModel *items = itemModels.value(key);
    if (!list || !items)
        return;
    const QString New = QStringLiteral("new");
    if (modelType == QLatin1String("root")) {
        if (updateType != New)
            return;
        // Only text material has class models. For the picture kinds both lookups give null, which
        // is why each loop below tests the pointer.
        CObjectListModel *classes = classModels.value(key);
        CObjectListModel *classTexts = classTextModels.value(key);
        for (CObjectListModel *model : {classes, classTexts, list, items}) {
            if (model)
                model->clear();
        }
        // Must come after the clearing and before the server's classes are appended: the class
        // model is then empty, so the AI rows are put in and the server's rows follow behind them.
        // For a picture key the text classes were not cleared, and the check for existing AI rows
        // prevents doubles.
        refreshAiTextClasses();
        for (const QJsonValue &element : listArr) {
            for (CObjectListModel *model : {classes, classTexts}) {
                if (model)
                    model->append(rowOf(element));
            }
        }
        for (CObjectListModel *model : {classes, classTexts}) {
            if (model)
                model->updateRows();
        }
        // Sent after the models are filled, and also for an empty array, so receivers learn of the
        // reset.
        emit notifyListModelCreated(key);
        return;
    }
    if (modelType == QLatin1String("list")) {
        if (updateType == New) {
            list->clear();
            // An empty category list keeps the items on screen.
            if (!listArr.isEmpty())
                items->clear();
            // For this key the array holds plain strings, each wrapped into a one-key map matching
            // the listName role; for the other keys the elements are objects and become rows as
            // they are.
            const bool names = key == QLatin1String("new_create");
            for (const QJsonValue &element : listArr)
                list->append(names ? QVariantMap{{ListName, element.toString()}} : rowOf(element));
            if (!listArr.isEmpty())
                emit notifyListModelCreated(key);
        } else if (updateType == QLatin1String("insert")) {
            for (int i = 0; i < listArr.size(); ++i)
                list->insert(index + i, {{ListName, listArr.at(i).toString()}});
        } else if (updateType == QLatin1String("modify")) {
            // The entry comes as the array's only element, as for items.
            if (index >= 0 && index < list->length() && !listArr.isEmpty())
                list->modifyItem(index, rowOf(listArr.first()));
        }
        return;
    }
    if (modelType == QLatin1String("item"))
        applyItemUpdate(key, items, updateType, index, listArr);
}

void MaterialListModels::applyItemUpdate(const QString &key, CObjectListModel *items, const QString &updateType,
                                         int index, const QJsonArray &listArr)
{
    if (updateType == QLatin1String("new")) {
        items->clear();
        // The items were cleared before, so an empty array leaves an empty model.
        for (const QJsonValue &element : listArr)
            items->append(rowOf(element));
    } else if (updateType == QLatin1String("append")) {
        if (!listArr.isEmpty())
            items->append(rowOf(listArr.first()));
    } else if (updateType == QLatin1String("modify")) {
        // An update never gives variants to a row that showed none.
        if (index >= 0 && index < items->length() && !listArr.isEmpty()) {
            // modifyItem replaces the whole row, so the new entry has to be complete. The variants
            // are taken out of it beforehand if the shown row has none, since the old row can no
            // longer be asked afterwards.
            QVariantMap row = rowOf(listArr.first());
            if (!hasVariants(items->get(index, SubList)))
                row.remove(SubList);
            items->modifyItem(index, row);
            // Names the one row that changed; the more general notifyItemModelChanged follows at
            // the end of the function.
            emit notifyItemModelModifyed(key, index);
        }
    } else if (updateType == QLatin1String("fileDownloaded")) {
        if (!listArr.isEmpty()) {
            const QVariantMap row = rowOf(listArr.first());
            const QString id = row.value(QStringLiteral("id")).toString();
            // The row is found by id and the index argument plays no part. The loop runs on after
            // a match, so an item listed twice is updated in both places.
            for (int j = 0; j < items->length(); ++j) {
                if (items->get(j, QStringLiteral("id")).toString() != id)
                    continue;
                // A fresh copy for each match, because the variants may have to go for one row and
                // stay for another with the same id.
                QVariantMap replacement = row;
                if (!hasVariants(items->get(j, SubList)))
                    replacement.remove(SubList);
                items->modifyItem(j, replacement);
            }
        }
    } else if (updateType == QLatin1String("remove")) {
        if (index >= 0 && index < items->length())
            items->remove(index, 1);
    }
    if (!listArr.isEmpty() || (index >= 0 && index < items->length()))
        emit notifyItemModelChanged(key);
}

void MaterialListModels::applyProperty(const QString &materialType, const QString &mId, const QString &propertyName,
                                       int nValue)
{
    CObjectListModel *items = itemModels.value(modelKey(materialType));
    // Only the two counters can be changed this way; another property name is ignored without a
    // message.
    if (!items || (propertyName != QLatin1String("likeCount") && propertyName != QLatin1String("downloadCount")))
        return;
    for (int i = 0; i < items->length(); ++i) {
        // Covers each row with this id. The model stays silent where the number is already the
        // same, so repeated updates cause no redraw.
        if (items->get(i, QStringLiteral("id")).toString() == mId)
            items->setProperty(i, propertyName, nValue);
    }
}

void MaterialListModels::refreshAiTextClasses()
{
    CObjectListModel *classes = classModels.value(TextMaterial);
    CObjectListModel *aiClasses = classModels.value(AiText);
    if (!classes || !aiClasses)
        return;
    // cid 0 marks the AI rows, and a row without a cid reads as 0 too. The answer is fixed before
    // the loop below; testing again after each insertion would let the first AI row keep the
    // others out.
    bool present = false;
    for (int i = 0; i < classes->length(); ++i) {
        if (classes->get(i, QStringLiteral("cid")).toInt() == 0) {
            present = true;
            break;
        }
    }
    // Cleared before the switches are asked, so the AI model ends up empty when the lookup is
    // missing or the general switch is off.
    aiClasses->clear();
    if (!switches || !switches(QStringLiteral("aitext")))
        return;
    // With all three on, sorts 2, 1 and 0 are put in front in turn and the rows read 0, 1, 2; with
    // aipoetry off they read 0, 2.
    for (const AiClass &ai : AiClasses) {
        if (!switches(QString::fromLatin1(ai.switchName)))
            continue;
        // filetype is not among the class roles, so delegates cannot read it by role; it is
        // reachable through the model's get. The name is translated at this moment and stored as
        // plain text.
        const QVariantMap row{{QStringLiteral("cid"), 0},
                              {QStringLiteral("parentid"), -1},
                              {QStringLiteral("ename"), QString()},
                              {QStringLiteral("filetype"), -1},
                              {QStringLiteral("cname"), translated(QString::fromLatin1(ai.nameId), QString())},
                              {QStringLiteral("iconname"), QString::fromLatin1(ai.icon)},
                              {QStringLiteral("sort"), ai.sort}};
        aiClasses->prepend(row);
        // The same row goes into the full class list only if no AI row was there before, so
        // repeated calls do not pile up entries.
        if (!present)
            classes->prepend(row);
    }
    aiClasses->updateRows();
    classes->updateRows();
}
