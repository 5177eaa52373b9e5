/*
 * Checks how a set of material list models reacts to updates given as a key, a model type, an
 * update type, an index and a JSON array. Test functions that apply updates build a fresh Models,
 * whose signal spies are connected before the list models are created, then seed rows, apply the
 * change and compare row contents or lengths with signal counts. Where seeding emits signals a
 * test would count, the spies are cleared first. The table-driven tests take their inputs and
 * expected values from the matching _data slot.
 */
#include "CObjectListModel.h"
#include "MaterialListModels.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// The main window's material list models as the manager's updates reach them.
class tst_MaterialModels : public QObject
{
    Q_OBJECT

private slots:
    void createsEveryKeyedModel();
    void updates_data();
    void updates();
    void itemModifyVariants_data();
    void itemModifyVariants();
    void counters();
    void aiTextClasses_data();
    void aiTextClasses();
};

namespace {
// Member order matters: set is declared first, so it exists before the spies attach to it and
// outlives them on destruction. The spies are already listening when the constructor body creates
// the models.
struct Models {
    MaterialListModels set;
    QSignalSpy created{&set, &MaterialListModels::notifyListModelCreated};
    QSignalSpy modified{&set, &MaterialListModels::notifyItemModelModifyed};
    QSignalSpy changed{&set, &MaterialListModels::notifyItemModelChanged};
    Models()
    {
        set.createPictureModels();
        set.createTextModels();
    }
};

// likeCount starts at 1, the baseline that counters() expects to survive on a row it does not
// touch. subList is left out when there are no variants, because itemModifyVariants() tells an
// absent key from a present one.
QJsonObject item(const QString &id, const QJsonArray &variants = {})
{
    QJsonObject object{{"id", id}, {"likeCount", 1}};
    if (!variants.isEmpty())
        object.insert("subList", variants);
    return object;
}
} // namespace

void tst_MaterialModels::createsEveryKeyedModel()
{
    MaterialListModels set;
    const auto pictures = set.createPictureModels();
    const auto texts = set.createTextModels();
    QCOMPARE(pictures.size(), 22);
    QCOMPARE(texts.size(), 5);
    // The expected keys are in sorted order. ai_text is not among them: it has a class model but
    // no keyed list or item model.
    QCOMPARE(set.listModelMap().keys(),
             (QStringList{"aiimage", "background", "frame", "magic", "mask", "new_create", "online_template",
                          "puzzle_creative", "puzzle_smart", "sticker", "text_material", "texture"}));
    QCOMPARE(set.itemModelMap().keys(), set.listModelMap().keys());
    QVERIFY(set.classModel("ai_text"));
    // An unknown key gives a null model; updates() relies on this to pick the model it seeds.
    QVERIFY(!set.listModel("animation"));
    QCOMPARE(pictures.first().first, QString("stickerListModel"));
    QCOMPARE(set.listModel("sticker")->roleNames().size(), 5);
}

void tst_MaterialModels::updates_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("modelType");
    QTest::addColumn<QString>("updateType");
    QTest::addColumn<int>("index");
    QTest::addColumn<QJsonArray>("array");
    QTest::addColumn<int>("listRows");
    QTest::addColumn<int>("itemRows");
    QTest::addColumn<int>("created");
    QTest::addColumn<int>("changed");
    // Every row starts from two categories and two items.
    QTest::newRow("item new empty") << "sticker" << "item" << "new" << 0 << QJsonArray() << 2 << 0 << 0 << 0;
    QTest::newRow("item new") << "sticker" << "item" << "new" << 0 << QJsonArray{item("a")} << 2 << 1 << 0 << 1;
    // Differs from the next row: an empty category list clears the categories but keeps both items
    // and emits nothing, while a non-empty one also empties the items and emits the created
    // signal.
    QTest::newRow("list new empty keeps items") << "sticker" << "list" << "new" << 0 << QJsonArray() << 0 << 2 << 0
                                                << 0;
    QTest::newRow("list new") << "sticker" << "list" << "new" << 0 << QJsonArray{QJsonObject{{"catagoryId", 1}}}
                              << 1 << 0 << 1 << 0;
    // Plain strings become rows too; updates() checks that the first one is stored under listName.
    QTest::newRow("group names") << "new_create" << "list" << "new" << 0 << QJsonArray{"Screen Size", "Default"}
                                 << 2 << 0 << 1 << 0;
    QTest::newRow("list remove ignored") << "sticker" << "list" << "remove" << 0 << QJsonArray() << 2 << 2 << 0 << 0;
    QTest::newRow("list modify out of range") << "sticker" << "list" << "modify" << 5
                                              << QJsonArray{QJsonObject{{"name", "x"}}} << 2 << 2 << 0 << 0;
    // Index 1 is the last of the two seeded items; removing it leaves one and does not emit the
    // changed signal.
    QTest::newRow("item remove last") << "sticker" << "item" << "remove" << 1 << QJsonArray() << 2 << 1 << 0 << 0;
    // Values that are not objects still take up rows, so the count stays 2, but each reads back
    // without fields.
    QTest::newRow("wrong kinds") << "sticker" << "item" << "new" << 0 << QJsonArray{"text", 3} << 2 << 2 << 0 << 1;
    QTest::newRow("no models") << "animation" << "item" << "new" << 0 << QJsonArray{item("a")} << 2 << 2 << 0 << 0;
    QTest::newRow("puzzle under its class key") << "smart" << "item" << "new" << 0
                                               << QJsonArray{item("p")} << 2 << 1 << 0 << 1;
}

void tst_MaterialModels::updates()
{
    QFETCH(QString, key);
    QFETCH(QString, modelType);
    QFETCH(QString, updateType);
    QFETCH(int, index);
    QFETCH(QJsonArray, array);
    Models m;
    // The rows are read from the seeded model, which may differ from the updated key. "smart"
    // reaches puzzle_smart, while "animation" has no list model, so sticker is seeded and must
    // stay untouched.
    const QString seeded = key == "smart" ? QStringLiteral("puzzle_smart")
                           : m.set.listModel(key) ? key
                                                  : QStringLiteral("sticker");
    // Categories go in before items, since a non-empty "list new" empties the item model.
    m.set.applyUpdate(seeded, "list", "new", 0, {QJsonObject{{"catagoryId", 1}}, QJsonObject{{"catagoryId", 2}}});
    m.set.applyUpdate(seeded, "item", "new", 0, {item("a"), item("b")});
    m.created.clear();
    m.changed.clear();
    m.set.applyUpdate(key, modelType, updateType, index, array);
    QTEST(m.set.listModel(seeded)->length(), "listRows");
    QTEST(m.set.itemModel(seeded)->length(), "itemRows");
    // The cast makes the type match the int column that QTEST reads the expected value from.
    QTEST(int(m.created.size()), "created");
    QTEST(int(m.changed.size()), "changed");
    if (key == "new_create")
        QCOMPARE(m.set.listModel(key)->get(0), (QVariantMap{{"listName", "Screen Size"}}));
    // Wrapping the literal in QByteArray compares the text of the tag instead of two pointers.
    if (QTest::currentDataTag() == QByteArray("wrong kinds"))
        QCOMPARE(m.set.itemModel(key)->get(0), QVariantMap());
}

void tst_MaterialModels::itemModifyVariants_data()
{
    QTest::addColumn<bool>("oldHadVariants");
    QTest::addColumn<int>("variantsAfter");
    QTest::newRow("old row without variants") << false << 0;
    // The old row held one variant and the replacement brings two, so two are expected. In the
    // other case the incoming variants are dropped and the row gets no subList at all.
    QTest::newRow("old row with variants") << true << 2;
}

void tst_MaterialModels::itemModifyVariants()
{
    QFETCH(bool, oldHadVariants);
    QFETCH(int, variantsAfter);
    Models m;
    const QJsonArray one{item("v0")};
    m.set.applyUpdate("sticker", "item", "new", 0,
                      {item("a"), item("b"), item("c"), oldHadVariants ? item("d", one) : item("d")});
    m.changed.clear();
    m.set.applyUpdate("sticker", "item", "modify", 3, {item("d2", {item("v1"), item("v2")})});
    const QVariantMap row = m.set.itemModel("sticker")->get(3);
    QCOMPARE(row.value("id").toString(), QString("d2"));
    QCOMPARE(row.contains("subList"), oldHadVariants);
    QCOMPARE(row.value("subList").toList().size(), variantsAfter);
    // This spy was not cleared, so a count of 1 also shows that the seeding "new" emitted no
    // modified signal.
    QCOMPARE(m.modified.size(), 1);
    QCOMPARE(m.modified.first(), (QList<QVariant>{"sticker", 3}));
    QCOMPARE(m.changed.size(), 1);
}

void tst_MaterialModels::counters()
{
    Models m;
    // The id "a" is repeated on purpose: a property change has to reach rows 0 and 2, not just the
    // first match.
    m.set.applyUpdate("sticker", "item", "new", 0, {item("a"), item("b"), item("a")});
    m.set.applyProperty("sticker", "a", "likeCount", 7);
    // The rows have no rating field, and setting one must not add it.
    m.set.applyProperty("sticker", "b", "rating", 9);
    CObjectListModel *items = m.set.itemModel("sticker");
    QCOMPARE(items->get(0, "likeCount").toInt(), 7);
    QCOMPARE(items->get(2, "likeCount").toInt(), 7);
    QCOMPARE(items->get(1, "likeCount").toInt(), 1);
    QVERIFY(!items->get(1).contains("rating"));
}

void tst_MaterialModels::aiTextClasses_data()
{
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("icons");
    QTest::newRow("three of four") << QStringList{"aitext", "aiclause", "aiaphorism"}
                                   << QStringList{"image_textmaterial_aiaphorism.svg",
                                                  "image_textmaterial_aiclause.svg"};
    QTest::newRow("all") << QStringList{"aitext", "aiclause", "aipoetry", "aiaphorism"}
                         << QStringList{"image_textmaterial_aiaphorism.svg", "image_textmaterial_aipoetry.svg",
                                        "image_textmaterial_aiclause.svg"};
    // Without aitext the AI list stays empty, even though two of its classes are enabled.
    QTest::newRow("aitext off") << QStringList{"aiclause", "aipoetry"} << QStringList();
}

void tst_MaterialModels::aiTextClasses()
{
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, icons);
    Models m;
    // The lookup has to be installed before the root update, which consults it while building the
    // classes.
    m.set.setSwitchLookup([enabled](const QString &name) { return enabled.contains(name); });
    m.set.applyUpdate("text_material", "root", "new", 0, {QJsonObject{{"cid", 9}, {"iconname", "server"}}});
    QCOMPARE(m.created.size(), 1);
    CObjectListModel *ai = m.set.classModel("ai_text");
    CObjectListModel *classes = m.set.classModel("text_material");
    QStringList aiIcons;
    for (int i = 0; i < ai->length(); ++i)
        aiIcons << ai->get(i, "iconname").toString();
    QCOMPARE(aiIcons, icons);
    // The enabled AI classes come ahead of the server's entry: with two icons there are three
    // rows, and "server" sits at index 2.
    QCOMPARE(classes->length(), icons.size() + 1);
    for (int i = 0; i < icons.size(); ++i)
        QCOMPARE(classes->get(i, "iconname").toString(), icons.at(i));
    QCOMPARE(classes->get(icons.size(), "iconname").toString(), QString("server"));
    // A later rebuild refills the AI list and leaves the class list alone.
    m.set.refreshAiTextClasses();
    QCOMPARE(classes->length(), icons.size() + 1);
    QCOMPARE(ai->length(), icons.size());
}

// The class uses Q_OBJECT inside a .cpp file, so the generated moc source is included here, after
// the class definition it needs.
QTEST_MAIN(tst_MaterialModels)
#include "tst_materialmodels.moc"
