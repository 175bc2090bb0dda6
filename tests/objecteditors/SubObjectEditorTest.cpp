// The editor base of objects that belong to a table, on a test trigger
// editor over a sandbox table: opened by table and name, the table fixed
// once the object exists, and a proposed name that follows the table until
// the user types one.

#include "objecteditors/DBDependSubObjF.h"

#include "appcore/ObjectTypeImages.h"
#include "metadata/MySQLMetaObjects.h"

#include "tests/frames/DBDependTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Smallest concrete editor that lets the base run: it finds a trigger through its table and
// proposes a name from the table box. CreateNewObject returns null and the SQL help is a stub, so
// the tests here open and fill the editor but do not save through it.
class TTriggerEditor : public TfmDBDependSubObj {
public:
  int ObjectType() const override { return 39; }
  void ShowSQLHelp() override {}
  // Splits the display name into its parts, where parent is the table and name the trigger. The
  // answer is null without a database, for an unknown table or for an unknown trigger.
  TMetaObject *FindObjectByName(const QString &displayName) override {
    QString name, args, parent, nameSpace, parentNameSpace;
    int parentImage = -1;
    GetServerKind()->GetDisplayNameParts(ManagerDatabase(), GetObjectTypeImageIndex(39),
                                         displayName, name, args, parent, nameSpace,
                                         parentNameSpace, parentImage);
    TMyTable *table = Database() ? Database()->Tables()->FindByName(parent) : nullptr;
    if (!table)
      return nullptr;
    // Comes before the lookup, so that the triggers are searched on a table that had its chance to
    // load.
    table->RefreshIfNeed();
    return table->Triggers()->FindByName(name);
  }
  TMetaObject *CreateNewObject() override { return nullptr; }

protected:
  // With "items" in the table box this gives "items_tr".
  void GenerateName() override { edName()->setText(cbTableName()->currentText() + "_tr"); }
};

class SubObjectEditorTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so this one has to
    // stop by itself.
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE orders (id INT, qty INT); CREATE TABLE items (id INT);"
                            "CREATE TRIGGER tr_orders_bi BEFORE INSERT ON orders FOR EACH ROW "
                            "SET NEW.qty = NEW.qty"),
              QString());
    Db = Connected("shop", Scratch->Name());
    Window = CreateForm<TTriggerEditor>();
  }
  void TearDown() override {
    // The window goes first and the scratch database last, because the window still refers to
    // objects of that database.
    if (Window)
      Window->Free();
    Process();
    DBDependTest::TearDown();
    Scratch.reset();
  }
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QPointer<TTriggerEditor> Window;
};

} // namespace

TEST_F(SubObjectEditorTest, OpensByTableAndNameWithTheTableFixed) {
  ASSERT_TRUE(Window->EditSubObject("orders", "tr_orders_bi", Db))
      << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Window->TableName(), "orders");
  EXPECT_EQ(Window->edName()->text(), "tr_orders_bi");
  EXPECT_EQ(Window->cbTableName()->currentText(), "orders");
  EXPECT_FALSE(Window->cbTableName()->isEnabled());
  EXPECT_FALSE(Window->IsObjectChanged());
}

TEST_F(SubObjectEditorTest, TheProposedNameFollowsTheTableUntilTyped) {
  Window->NewSubObject("orders", "orders_tr", Db);
  EXPECT_TRUE(Window->cbTableName()->isEnabled());
  EXPECT_EQ(Window->TableName(), "orders");
  EXPECT_EQ(Window->cbTableName()->count(), 2);
  Window->cbTableName()->setCurrentText("items");
  EXPECT_EQ(Window->edName()->text(), "items_tr");
  // Stands for the user's typing: from here on a change of table must leave the name alone.
  Window->edName()->setText("mine");
  Window->cbTableName()->setCurrentText("orders");
  EXPECT_EQ(Window->edName()->text(), "mine");
  EXPECT_TRUE(Window->IsObjectChanged());
}
