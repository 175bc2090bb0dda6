/*
 * Adds the MySQL object kinds to the object templates dialog and moves their names between the
 * edits and a TMyTemplates working copy. The KindPages table drives page creation, loading, saving
 * and the category reset alike, while the foreign-key and trigger templates are wired by hand in a
 * tab control on the table subobjects page. Frames and edits are found again by object name, so
 * CreatePages has to run before LoadTemplatePages and SaveTemplatePages. The free functions at the
 * end choose the dialog class and run it.
 */
#include "options/ObjectTemplatesF.h"

#include "appcore/MyClassFactory.h"
#include "appcore/ObjectTemplates.h"
#include "options/ObjTemplatesFm.h"
#include "options/OptionBindings.h"
#include "platform/ui/PageControl.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// One row per object kind. Frame is the name under which the template frame is looked up again.
// Item picks the kind's templates out of the working copy passed to it, so the table itself holds
// no settings.
struct TKindPage {
  const char *Page;
  const char *Caption;
  int Tag;
  int Category;
  int Image; // the explorer folder of the kind
  const char *Label;
  const char *Frame;
  TBaseItemTemplates *(*Item)(const TMyTemplates *templates);
};

// Between the table subobjects and the reports.
constexpr TKindPage KindPages[] = {
    {"tsViews", "Views", 2000, TfmObjectTemplates::tcViews, 37,
     "Set template for naming of new view", "fmViews",
     [](const TMyTemplates *t) -> TBaseItemTemplates * { return t->View(); }},
    {"tsProcedures", "Procedures", 3000, TfmObjectTemplates::tcProcedures, 38,
     "Set template for naming of new procedure", "fmProcedures",
     [](const TMyTemplates *t) -> TBaseItemTemplates * { return t->Proc(); }},
    {"tsFunctions", "Functions", 4000, TfmObjectTemplates::tcFunctions, 39,
     "Set template for naming of new function", "fmFunctions",
     [](const TMyTemplates *t) -> TBaseItemTemplates * { return t->Funcs(); }},
    {"tsEvents", "Events", 5000, TfmObjectTemplates::tcEvents, 138,
     "Set template for naming of new event", "fmEvents",
     [](const TMyTemplates *t) -> TBaseItemTemplates * { return t->Events(); }},
    {"tsFedServers", "Federated Servers", 6000, TfmObjectTemplates::tcFederatedServers, 344,
     "Set template for naming of new federated server", "fmFedServers",
     [](const TMyTemplates *t) -> TBaseItemTemplates * { return t->FedServers(); }},
    {"tsLogFileGroups", "Log File Groups", 6100, TfmObjectTemplates::tcLogFileGroups, 364,
     "Set template for naming of new log file group", "fmLogFileGroups",
     [](const TMyTemplates *t) -> TBaseItemTemplates * { return t->LGS(); }},
    {"tsTablespaces", "Tablespaces", 6200, TfmObjectTemplates::tcTablespaces, 79,
     "Set template for naming of new tablespace", "fmTablespaces",
     [](const TMyTemplates *t) -> TBaseItemTemplates * { return t->TableSpaces(); }}};

// The texts the trigger template's tags stand for: edit and setting.
constexpr std::pair<const char *, const char *> TriggerTexts[] = {
    {"edBeforeTrigAbb", "NamingBeforeTrigAbb"},
    {"edAfterTrigAbb", "NamingAfterTrigAbb"},
    {"edInsertTrigAbb", "NamingInsertTrigAbb"},
    {"edUpdateTrigAbb", "NamingUpdateTrigAbb"},
    {"edDeleteTrigAbb", "NamingDeleteTrigAbb"}};

QLineEdit *AddEdit(QFormLayout *into, const char *name, const QString &caption) {
  auto *edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  into->addRow(caption, edit);
  return edit;
}

template <class T> T *Find(const QObject *root, const char *name) {
  return root->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

TfmObjectTemplates::TfmObjectTemplates(QWidget *owner) : TfmBaseObjectTemplates(owner) {
  setObjectName(QStringLiteral("fmObjectTemplates"));
}

TBaseTemplates *TfmObjectTemplates::CreateTmpTemplates() {
  return new TMyTemplates;
}

// The cast is unchecked and relies on the working copy being the one CreateTmpTemplates makes; an
// override returning another type would break it.
TMyTemplates *TfmObjectTemplates::MyTmpSettings() const {
  return static_cast<TMyTemplates *>(TmpSettings());
}

void TfmObjectTemplates::CreatePages() {
  // The base pages come first because tsTableSubobj, looked up below, has to exist by then.
  TfmBaseObjectTemplates::CreatePages();
  for (const TKindPage &kind : KindPages)
    NewTemplatePage(kind.Page, QString::fromLatin1(kind.Caption), kind.Tag, kind.Image,
                    kind.Category, QString::fromLatin1(kind.Label), kind.Frame);

  FpcSubObjects = new TPageControl;
  FpcSubObjects->setObjectName(QStringLiteral("pcSubObjects"));
  PageLayout(Page(QStringLiteral("tsTableSubobj")))->addWidget(FpcSubObjects);
  TTabSheet *tsFK =
      FpcSubObjects->AddPage(QStringLiteral("Foreign keys"), QStringLiteral("tsForeignKeys"));
  auto *fkLayout = new QVBoxLayout(tsFK);
  // SetTagTypes replaces the frame's default set, which is the serial number alone; 0x1 | 0x2 |
  // 0x4 offers three of the five tags.
  AddTemplate(fkLayout, "fmFKNaming", QStringLiteral("Foreign key naming template"))
      ->SetTagTypes(otttOwnerName | otttSerialNumberDupl | otttReferencedTableName);
  fkLayout->addStretch(1);

  TTabSheet *tsTriggers =
      FpcSubObjects->AddPage(QStringLiteral("Triggers"), QStringLiteral("tsTriggers"));
  auto *trLayout = new QVBoxLayout(tsTriggers);
  // Here 0x1 | 0x2 | 0x8 | 0x10 offers every tag but the referenced table name.
  AddTemplate(trLayout, "fmTriggerNaming", QStringLiteral("Trigger naming template"))
      ->SetTagTypes(otttOwnerName | otttSerialNumberDupl | otttTriggerType | otttTriggerEvents);
  auto *gbType = new QGroupBox(QStringLiteral(" Trigger type tag value "));
  auto *typeLayout = new QFormLayout(gbType);
  AddEdit(typeLayout, "edBeforeTrigAbb", QStringLiteral("Before"));
  AddEdit(typeLayout, "edAfterTrigAbb", QStringLiteral("After"));
  auto *gbEvents = new QGroupBox(QStringLiteral(" Trigger events tag parts "));
  auto *eventsLayout = new QFormLayout(gbEvents);
  AddEdit(eventsLayout, "edInsertTrigAbb", QStringLiteral("Insert"));
  AddEdit(eventsLayout, "edUpdateTrigAbb", QStringLiteral("Update"));
  AddEdit(eventsLayout, "edDeleteTrigAbb", QStringLiteral("Delete"));
  auto *groups = new QHBoxLayout;
  groups->addWidget(gbType);
  groups->addWidget(gbEvents);
  trLayout->addLayout(groups);
  trLayout->addStretch(1);
  FpcSubObjects->SetActivePageIndex(0);
}

void TfmObjectTemplates::LoadTemplatePages() {
  TfmBaseObjectTemplates::LoadTemplatePages();
  TMyTemplates *t = MyTmpSettings();
  for (const TKindPage &kind : KindPages)
    Frame(kind.Frame)->SetText(kind.Item(t)->Name());
  // The foreign-key and trigger settings sit one level lower, under the tables' subitems. The five
  // trigger texts go by property name through TOptionBindings::Read, which raises when a name in
  // TriggerTexts matches no property.
  TMyTableSubItemTemplates *sub = t->MyTables()->MySubItems();
  Frame("fmFKNaming")->SetText(sub->FKNamingTempl());
  Frame("fmTriggerNaming")->SetText(sub->TriggerNamingTempl());
  for (const auto &[edit, property] : TriggerTexts)
    Find<QLineEdit>(this, edit)->setText(TOptionBindings::Read(sub, property).toString());
}

// Mirrors LoadTemplatePages: a control filled there has to be stored here too, or its edit is
// lost. Texts go into the working copy as typed, empty ones included.
void TfmObjectTemplates::SaveTemplatePages() {
  TfmBaseObjectTemplates::SaveTemplatePages();
  TMyTemplates *t = MyTmpSettings();
  for (const TKindPage &kind : KindPages)
    kind.Item(t)->SetName(Frame(kind.Frame)->Text());
  TMyTableSubItemTemplates *sub = t->MyTables()->MySubItems();
  sub->SetFKNamingTempl(Frame("fmFKNaming")->Text());
  sub->SetTriggerNamingTempl(Frame("fmTriggerNaming")->Text());
  for (const auto &[edit, property] : TriggerTexts)
    TOptionBindings::Write(sub, property, Find<QLineEdit>(this, edit)->text());
}

// Puts one kind back to what Init() sets, in the working copy only; the edits are not refreshed
// here. Category 12 matches the "tsViews" row and calls View()->Init(), while a number found in no
// row does nothing.
void TfmObjectTemplates::ResetCustomCategory(int category) {
  for (const TKindPage &kind : KindPages)
    if (kind.Category == category)
      kind.Item(MyTmpSettings())->Init();
}

// A class registered in the factory wins; without a factory or a registration the dialog is built
// directly. The caller owns the result.
std::unique_ptr<TfmBaseObjectTemplates> CreateObjectTemplatesDialog(QWidget *owner) {
  TMyClassFactory *factory = MyClassFactory();
  if (factory && factory->ObjectTemplatesForm.Registered())
    return std::unique_ptr<TfmBaseObjectTemplates>(factory->CreateObjectTemplatesForm(owner));
  return std::make_unique<TfmObjectTemplates>(owner);
}

bool ShowObjectTemplatesDialog() {
  // The temporary unique_ptr lives to the end of this statement, so the dialog is destroyed once
  // TemplatesOptions has returned.
  return CreateObjectTemplatesDialog(nullptr)->TemplatesOptions();
}
