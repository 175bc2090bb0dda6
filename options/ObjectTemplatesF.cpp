#include "options/ObjectTemplatesF.h"

#include "appcore/MyClassFactory.h"
#include "appcore/ObjectTemplates.h"
#include "options/ObjTemplatesFm.h"
#include "platform/ui/PageControl.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

struct TKindPage {
  const char *Page;
  const char *Caption;
  int Tag;
  int Category;
  const char *Label;
  const char *Frame;
};

// Between the table subobjects and the reports.
constexpr TKindPage KindPages[] = {
    {"tsViews", "Views", 2000, TfmObjectTemplates::tcViews, "Set template for naming of new view",
     "fmViews"},
    {"tsProcedures", "Procedures", 3000, TfmObjectTemplates::tcProcedures,
     "Set template for naming of new procedure", "fmProcedures"},
    {"tsFunctions", "Functions", 4000, TfmObjectTemplates::tcFunctions,
     "Set template for naming of new function", "fmFunctions"},
    {"tsEvents", "Events", 5000, TfmObjectTemplates::tcEvents,
     "Set template for naming of new event", "fmEvents"},
    {"tsFedServers", "Federated Servers", 6000, TfmObjectTemplates::tcFederatedServers,
     "Set template for naming of new federated server", "fmFedServers"},
    {"tsLogFileGroups", "Log File Groups", 6100, TfmObjectTemplates::tcLogFileGroups,
     "Set template for naming of new log file group", "fmLogFileGroups"},
    {"tsTablespaces", "Tablespaces", 6200, TfmObjectTemplates::tcTablespaces,
     "Set template for naming of new tablespace", "fmTablespaces"}};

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

TMyTemplates *TfmObjectTemplates::MyTmpSettings() const {
  return static_cast<TMyTemplates *>(TmpSettings());
}

void TfmObjectTemplates::CreatePages() {
  TfmBaseObjectTemplates::CreatePages();
  for (const TKindPage &kind : KindPages)
    NewTemplatePage(kind.Page, QString::fromLatin1(kind.Caption), kind.Tag, -1, kind.Category,
                    QString::fromLatin1(kind.Label), kind.Frame);

  FpcSubObjects = new TPageControl;
  FpcSubObjects->setObjectName(QStringLiteral("pcSubObjects"));
  PageLayout(Page(QStringLiteral("tsTableSubobj")))->addWidget(FpcSubObjects);
  TTabSheet *tsFK =
      FpcSubObjects->AddPage(QStringLiteral("Foreign keys"), QStringLiteral("tsForeignKeys"));
  auto *fkLayout = new QVBoxLayout(tsFK);
  AddTemplate(fkLayout, "fmFKNaming", QStringLiteral("Foreign key naming template"))
      ->SetTagTypes(otttOwnerName | otttSerialNumberDupl | otttReferencedTableName);
  fkLayout->addStretch(1);

  TTabSheet *tsTriggers =
      FpcSubObjects->AddPage(QStringLiteral("Triggers"), QStringLiteral("tsTriggers"));
  auto *trLayout = new QVBoxLayout(tsTriggers);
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
  const QList<QPair<const char *, TBaseItemTemplates *>> kinds = {
      {"fmViews", t->View()},
      {"fmProcedures", t->Proc()},
      {"fmFunctions", t->Funcs()},
      {"fmEvents", t->Events()},
      {"fmFedServers", t->FedServers()},
      {"fmLogFileGroups", t->LGS()},
      {"fmTablespaces", t->TableSpaces()}};
  for (const auto &[frame, item] : kinds)
    Frame(frame)->SetText(item->Name());
  TMyTableSubItemTemplates *sub = t->MyTables()->MySubItems();
  Frame("fmFKNaming")->SetText(sub->FKNamingTempl());
  Frame("fmTriggerNaming")->SetText(sub->TriggerNamingTempl());
  Find<QLineEdit>(this, "edBeforeTrigAbb")->setText(sub->NamingBeforeTrigAbb());
  Find<QLineEdit>(this, "edAfterTrigAbb")->setText(sub->NamingAfterTrigAbb());
  Find<QLineEdit>(this, "edInsertTrigAbb")->setText(sub->NamingInsertTrigAbb());
  Find<QLineEdit>(this, "edUpdateTrigAbb")->setText(sub->NamingUpdateTrigAbb());
  Find<QLineEdit>(this, "edDeleteTrigAbb")->setText(sub->NamingDeleteTrigAbb());
}

void TfmObjectTemplates::SaveTemplatePages() {
  TfmBaseObjectTemplates::SaveTemplatePages();
  TMyTemplates *t = MyTmpSettings();
  const QList<QPair<const char *, TBaseItemTemplates *>> kinds = {
      {"fmViews", t->View()},
      {"fmProcedures", t->Proc()},
      {"fmFunctions", t->Funcs()},
      {"fmEvents", t->Events()},
      {"fmFedServers", t->FedServers()},
      {"fmLogFileGroups", t->LGS()},
      {"fmTablespaces", t->TableSpaces()}};
  for (const auto &[frame, item] : kinds)
    item->SetName(Frame(frame)->Text());
  TMyTableSubItemTemplates *sub = t->MyTables()->MySubItems();
  sub->SetFKNamingTempl(Frame("fmFKNaming")->Text());
  sub->SetTriggerNamingTempl(Frame("fmTriggerNaming")->Text());
  sub->SetNamingBeforeTrigAbb(Find<QLineEdit>(this, "edBeforeTrigAbb")->text());
  sub->SetNamingAfterTrigAbb(Find<QLineEdit>(this, "edAfterTrigAbb")->text());
  sub->SetNamingInsertTrigAbb(Find<QLineEdit>(this, "edInsertTrigAbb")->text());
  sub->SetNamingUpdateTrigAbb(Find<QLineEdit>(this, "edUpdateTrigAbb")->text());
  sub->SetNamingDeleteTrigAbb(Find<QLineEdit>(this, "edDeleteTrigAbb")->text());
}

void TfmObjectTemplates::ResetCustomCategory(int category) {
  TMyTemplates *t = MyTmpSettings();
  const QList<QPair<int, TBaseItemTemplates *>> kinds = {{tcViews, t->View()},
                                                         {tcProcedures, t->Proc()},
                                                         {tcFunctions, t->Funcs()},
                                                         {tcEvents, t->Events()},
                                                         {tcFederatedServers, t->FedServers()},
                                                         {tcLogFileGroups, t->LGS()},
                                                         {tcTablespaces, t->TableSpaces()}};
  for (const auto &[code, item] : kinds)
    if (code == category)
      item->Init();
}

std::unique_ptr<TfmBaseObjectTemplates> CreateObjectTemplatesDialog(QWidget *owner) {
  TMyClassFactory *factory = MyClassFactory();
  if (factory && factory->ObjectTemplatesForm.Registered())
    return std::unique_ptr<TfmBaseObjectTemplates>(factory->CreateObjectTemplatesForm(owner));
  return std::make_unique<TfmObjectTemplates>(owner);
}

bool ShowObjectTemplatesDialog() {
  return CreateObjectTemplatesDialog(nullptr)->TemplatesOptions();
}
