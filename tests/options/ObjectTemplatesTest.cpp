#include "options/ObjTemplatesFm.h"
#include "options/ObjectTemplatesF.h"

#include "tests/options/OptionsTestSupport.h"

#include "appcore/ObjectTemplates.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <functional>

namespace {

class ObjectTemplates : public OptionsTest {
protected:
  std::unique_ptr<TfmObjectTemplates> Open() {
    auto dialog = std::make_unique<TfmObjectTemplates>();
    dialog->AfterConstruction();
    dialog->LoadTemplates();
    return dialog;
  }
  bool Run(const std::function<void(TfmObjectTemplates &)> &action, int result = mrOk) {
    TfmObjectTemplates dialog;
    return RunModal(dialog, action, result, [&dialog] { return dialog.TemplatesOptions(); });
  }
  TMyTemplates *Templates() const { return Settings->ObjTemplates(); }
};

TEST_F(ObjectTemplates, PagesOfEveryKind) {
  auto dialog = Open();
  EXPECT_EQ(S(dialog->windowTitle()), "Object Templates");
  QStringList top;
  for (int i = 0; i < dialog->Categories()->Count(); ++i)
    top << dialog->Categories()->Items(i)->Text();
  EXPECT_EQ(top, QStringList({"Tables", "Views", "Procedures", "Functions", "Events",
                              "Federated Servers", "Log File Groups", "Tablespaces", "Reports",
                              "Favorite Queries", "Favorite Objects", "Find Option"}));
  EXPECT_EQ(S(dialog->Categories()->Items(0)->Items(0)->Text()), "Subobjects");
  EXPECT_EQ(dialog->pcSubObjects()->ActivePageIndex(), 0);
  EXPECT_EQ(S(dialog->pcSubObjects()->Pages(0)->Caption()), "Foreign keys");
}

TEST_F(ObjectTemplates, TagMenusOfferTheirTemplatesTags) {
  auto dialog = Open();
  const struct {
    const char *Frame;
    QStringList Captions;
  } cases[] = {{"fmTables", {"Serial Number (for duplicates)   [num_for_dup]"}},
               {"fmTableField",
                {"Owner Name   [OwnerName]", "Serial Number (for duplicates)   [num_for_dup]"}},
               {"fmFKNaming",
                {"Owner Name   [OwnerName]", "Serial Number (for duplicates)   [num_for_dup]",
                 "Referenced Table Name   [ref_table_name]"}},
               {"fmTriggerNaming",
                {"Owner Name   [OwnerName]", "Serial Number (for duplicates)   [num_for_dup]",
                 "Trigger Type   [trig_type]", "Trigger Events   [trig_events]"}}};
  for (const auto &c : cases)
    EXPECT_EQ(dialog->Frame(c.Frame)->TagCaptions(), c.Captions) << c.Frame;
  // The menu is built from them when it pops up.
  TObjTemplatesFrame *field = dialog->Frame("fmTableField");
  Q_EMIT field->PopupMenu()->aboutToShow();
  ASSERT_EQ(field->PopupMenu()->actions().size(), 2);
  // A picked tag replaces the selection.
  field->SetText(QStringLiteral("col_XX_name"));
  field->edObjTemplate()->setSelection(4, 2);
  field->PopupMenu()->actions().at(0)->trigger();
  EXPECT_EQ(S(field->Text()), "col_[OwnerName]_name");
  EXPECT_EQ(S(TObjTemplatesFrame::TagOfCaption(QStringLiteral("x   [a] "))), "[a]");
}

TEST_F(ObjectTemplates, OkStoresEveryTemplate) {
  EXPECT_TRUE(Run([](TfmObjectTemplates &d) {
    d.Frame("fmTables")->SetText(QStringLiteral("t[num_for_dup]"));
    d.Frame("fmFunctions")->SetText(QStringLiteral("fn[num_for_dup]"));
    d.Frame("fmTriggerNaming")->SetText(QStringLiteral("[OwnerName]_[trig_type]"));
    d.findChild<QLineEdit *>(QStringLiteral("edBeforeTrigAbb"))->setText(QStringLiteral("b"));
    // No template is checked: an empty one is stored as it is.
    d.Frame("fmReports")->SetText(QString());
  }));
  const auto stored = Stored(); // the settings read back live through the loop
  for (TMyTemplates *t : {Templates(), stored->ObjTemplates()}) {
    EXPECT_EQ(S(t->Tables()->Name()), "t[num_for_dup]");
    EXPECT_EQ(S(t->Funcs()->Name()), "fn[num_for_dup]");
    EXPECT_EQ(S(t->MyTables()->MySubItems()->TriggerNamingTempl()), "[OwnerName]_[trig_type]");
    EXPECT_EQ(S(t->MyTables()->MySubItems()->NamingBeforeTrigAbb()), "b");
    EXPECT_EQ(S(t->Reports()->Name()), "");
  }
  EXPECT_FALSE(
      Run([](TfmObjectTemplates &d) { d.Frame("fmTables")->SetText(QStringLiteral("dropped")); },
          mrCancel));
  EXPECT_EQ(S(Templates()->Tables()->Name()), "t[num_for_dup]");
}

TEST_F(ObjectTemplates, ResetCurrentCategoryResetsOnlyThatPage) {
  auto dialog = Open();
  dialog->Frame("fmTables")->SetText(QStringLiteral("edited"));
  dialog->Frame("fmTableField")->SetText(QStringLiteral("f"));
  dialog->SelectPage(dialog->Page(QStringLiteral("tsTableSubobj")));
  Answers = {mrYes};
  dialog->aResetCurrentExecute();
  EXPECT_EQ(S(Messages.value(0)), "Object templates in 'Subobjects' category will be set to "
                                  "default values. Proceed anyway?");
  EXPECT_EQ(S(dialog->Frame("fmTableField")->Text()), "[OwnerName]_field[num_for_dup]");
  EXPECT_EQ(S(dialog->Frame("fmTables")->Text()), "edited");
  dialog->Frame("fmEvents")->SetText(QStringLiteral("ev"));
  dialog->SelectPage(dialog->Page(QStringLiteral("tsEvents")));
  EXPECT_EQ(dialog->GetActiveCategory(), int(TfmObjectTemplates::tcEvents));
  Answers = {mrYes};
  dialog->aResetCurrentExecute();
  EXPECT_EQ(S(dialog->Frame("fmEvents")->Text()), "new_event[num_for_dup]");
  dialog->SelectPage(dialog->tsFindOption());
  EXPECT_FALSE(dialog->CanResetCategory());
}

TEST_F(ObjectTemplates, AResetAnsweredNoChangesNothing) {
  auto dialog = Open();
  dialog->Frame("fmTables")->SetText(QStringLiteral("edited"));
  dialog->SelectPage(dialog->Page(QStringLiteral("tsTables")));
  Answers = {mrNo};
  dialog->aResetCurrentExecute();
  Answers = {mrNo};
  dialog->aResetDefaultExecute();
  EXPECT_EQ(Messages.size(), 2);
  EXPECT_EQ(S(dialog->Frame("fmTables")->Text()), "edited");
}

TEST_F(ObjectTemplates, ResetAllDropsUnsavedEdits) {
  auto dialog = Open();
  dialog->Frame("fmTables")->SetText(QStringLiteral("edited"));
  dialog->Frame("fmViews")->SetText(QStringLiteral("v"));
  Answers = {mrYes};
  dialog->aResetDefaultExecute();
  EXPECT_EQ(S(Messages.value(0)),
            "Object templates will be set to default values. Proceed anyway?");
  EXPECT_EQ(S(dialog->Frame("fmTables")->Text()), "new_table[num_for_dup]");
  EXPECT_EQ(S(dialog->Frame("fmViews")->Text()), "new_view[num_for_dup]");
}

TEST_F(ObjectTemplates, EveryCategoryShowsThePictureOfItsKind) {
  auto dialog = Open();
  const QMap<QString, QString> pictures = {{"tsTables", "tables-folder"},
                                           {"tsTableSubobj", "table-subobjects"},
                                           {"tsViews", "views-folder"},
                                           {"tsProcedures", "procedures-folder"},
                                           {"tsFunctions", "functions-folder"},
                                           {"tsEvents", "events-folder"},
                                           {"tsFedServers", "federated-servers-folder"},
                                           {"tsLogFileGroups", "log-file-groups-folder"},
                                           {"tsTablespaces", "tablespaces-folder"},
                                           {"tsReports", "reports-folder"},
                                           {"tsFavoriteQueries", "favorite-queries"},
                                           {"tsFavoriteObjects", "favorite-objects"},
                                           {"tsFindOption", "find-option"}};
  int shown = 0;
  for (int i = 0; i < dialog->Pages()->PageCount(); ++i) {
    TTabSheet *page = dialog->Pages()->Pages(i);
    if (!page->TabVisible())
      continue;
    ++shown;
    EXPECT_EQ(S(SharedPictureName(page->ImageIndex())), S(pictures.value(page->objectName())))
        << S(page->objectName());
  }
  EXPECT_EQ(shown, pictures.size());
}

TEST_F(ObjectTemplates, PicturesOfEveryPage) {
  auto dialog = Open();
  dialog->show();
  for (int i = 0; i < dialog->Pages()->PageCount(); ++i) {
    TTabSheet *page = dialog->Pages()->Pages(i);
    dialog->SelectPage(page);
    QApplication::processEvents();
    const QString file =
        PictureDir() + QStringLiteral("/object-templates-%1.png").arg(page->objectName());
    EXPECT_TRUE(dialog->grab().save(file)) << S(file);
  }
  dialog->SelectPage(dialog->Page(QStringLiteral("tsTableSubobj")));
  dialog->pcSubObjects()->SetActivePageIndex(1);
  QApplication::processEvents();
  EXPECT_TRUE(dialog->grab().save(PictureDir() + QStringLiteral("/object-templates-triggers.png")));
}

} // namespace
