// The class factory: the products MySQL does not have, the slots the window
// libraries fill, the tool windows by kind and the base answers.

#include "appcore/MyClassFactory.h"

#include "foundation/localization/BaseVantixAppConsts.h"
#include "metadata/MySQLMeta.h"

#include <gtest/gtest.h>

// A stand-in for the SQL editor window class (the appcore tests do not link
// the window libraries): a slot needs its complete class to register one.
class TfmBaseSQLEditor : public QObject {
  Q_OBJECT
public:
  explicit TfmBaseSQLEditor(QObject *owner) : QObject(owner) {}
};

namespace {

// A subclass with its own meta-object lets the tests tell the registered class from the one the
// slot is declared for; without Q_OBJECT, qobject_cast could not distinguish them.
class TTestSQLEditor : public TfmBaseSQLEditor {
  Q_OBJECT
public:
  using TfmBaseSQLEditor::TfmBaseSQLEditor;
};

// Null is a regular answer here and means there is no such window for this server. An empty slot,
// in contrast, raises EClassFactoryError.
TEST(ClassFactory, ProductsMySQLHasNoneOfAnswerNull) {
  TMyClassFactory factory;
  EXPECT_EQ(factory.CreateHostPropsOptionsForm(nullptr), nullptr);
  EXPECT_EQ(factory.CreateRegHostOptionsForm(nullptr), nullptr);
  EXPECT_EQ(factory.CreatePrintMetadataForm(nullptr), nullptr);
  EXPECT_EQ(factory.CreateProcFromTableForm(nullptr), nullptr);
  EXPECT_EQ(factory.CreateViewFromTableForm(nullptr), nullptr);
}

TEST(ClassFactory, ProductWhoseClassIsNotRegisteredRaises) {
  TMyClassFactory factory;
  try {
    factory.CreateSQLBuilderForm(nullptr);
    FAIL() << "no error";
  } catch (const EClassFactoryError &e) {
    // The message begins with the name of the operation, which tells the reader which slot was
    // left empty.
    EXPECT_TRUE(e.Message().startsWith("CreateSQLBuilderForm:")) << e.Message().toStdString();
  }
  EXPECT_THROW(factory.CreateScript(), EClassFactoryError);
  EXPECT_THROW(factory.GetComparerConstsClass(), EClassFactoryError);
  // The kept base answers use the base slots.
  EXPECT_THROW(factory.CreateDDLFrame(nullptr), EClassFactoryError);
}

// The base class raises EAbstractError even for products that the MySQL factory answers with null,
// so the null comes from an override.
TEST(ClassFactory, BaseFactoryLeavesServerProductsAbstract) {
  TBaseClassFactory base;
  EXPECT_THROW(base.CreateSQLEditorForm(nullptr), EAbstractError);
  EXPECT_THROW(base.CreateRepository(nullptr), EAbstractError);
  EXPECT_THROW(base.GetComparerConstsClass(), EAbstractError);
  EXPECT_THROW(base.CreateHostPropsOptionsForm(nullptr), EAbstractError);
}

TEST(ClassFactory, BothDuplicateWizardOperationsCreateTheOneRegisteredClass) {
  TMyClassFactory factory;
  int created = 0;
  // A slot also takes a plain function in place of a class. Returning null is enough because only
  // the calls are counted, and a null product is passed on without an error.
  factory.DuplicateWizard.Register([&created](QObject *) -> TfmServObjDuplicateWizard * {
    ++created;
    return nullptr;
  });
  factory.CreateDuplicateWizard(nullptr);
  factory.CreateServObjDuplicateWizard(nullptr);
  EXPECT_EQ(created, 2);
}

TEST(ClassFactory, RegisteredClassIsCreatedWithItsOwnerAndFoundAsToolWindow) {
  TMyClassFactory factory;
  // CreateToolForm and GetToolFormClass take no factory argument and work on the process-wide one,
  // so it has to be set before they are called.
  SetClassFactory(&factory);
  factory.SQLEditorForm.Register<TTestSQLEditor>();
  QObject owner;
  TfmBaseSQLEditor *editor = factory.CreateSQLEditorForm(&owner);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->parent(), &owner);
  EXPECT_NE(qobject_cast<TTestSQLEditor *>(editor), nullptr);

  // Kind 3 leads to the SQL editor slot, so the result is the same registered class as from
  // CreateSQLEditorForm.
  QObject *tool = CreateToolForm(3, &owner);
  EXPECT_NE(qobject_cast<TTestSQLEditor *>(tool), nullptr);
  // The two answers differ on purpose: GetToolFormClass gives the class the slot is declared for,
  // ProductClass the subclass registered in it.
  EXPECT_EQ(GetToolFormClass(3), &TfmBaseSQLEditor::staticMetaObject);
  EXPECT_EQ(factory.SQLEditorForm.ProductClass(), &TTestSQLEditor::staticMetaObject);
  EXPECT_EQ(GetToolFormClass(2), nullptr); // not registered
  // Metadata printing has no MySQL window.
  EXPECT_EQ(CreateToolForm(1, &owner), nullptr);
  factory.SQLEditorForm.Unregister();
  // With the slot empty again, creating the window raises, while asking for the class of an empty
  // slot, as with kind 2 above, only gives null.
  EXPECT_THROW(CreateToolForm(3, &owner), EClassFactoryError);
  SetClassFactory(nullptr);
}

TEST(ClassFactory, UnknownToolKindsAreNotImplemented) {
  TMyClassFactory factory;
  SetClassFactory(&factory);
  for (int kind : {0, 7, -1}) {
    try {
      CreateToolForm(kind, nullptr);
      FAIL() << kind;
    } catch (const EClassFactoryError &e) {
      EXPECT_EQ(e.Message(), "not implemented");
    }
  }
  SetClassFactory(nullptr);
}

TEST(ClassFactory, RepositoryIsAMySQLOneOwnedByTheOwner) {
  TMyClassFactory factory;
  QObject owner;
  TMetaRepository *repository = factory.CreateRepository(&owner);
  // The repository has the owner as its Qt parent and is deleted with it, so the test must not
  // delete it itself.
  EXPECT_NE(qobject_cast<TMyRepository *>(repository), nullptr);
  EXPECT_EQ(repository->parent(), &owner);
}

TEST(ClassFactory, FreedFactoryIsNoLongerTheProcessWideOne) {
  auto factory = std::make_unique<TMyClassFactory>();
  SetClassFactory(factory.get());
  EXPECT_EQ(MyClassFactory(), factory.get());
  // Destroying the factory clears the process-wide pointer without a call to SetClassFactory, so
  // no dangling pointer is left behind.
  factory.reset();
  EXPECT_EQ(ClassFactory(), nullptr);
}

} // namespace

#include "ClassFactoryTest.moc"
