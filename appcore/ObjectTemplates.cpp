#include "appcore/ObjectTemplates.h"

void TBaseItemTemplates::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseItemTemplates *>(Source))
    FName = other->FName;
}

void TBaseTableSubItemTemplates::Init() {
  FIndexName.clear();
  FFieldName.clear();
}

void TBaseTableSubItemTemplates::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseTableSubItemTemplates *>(Source)) {
    FIndexName = other->FIndexName;
    FFieldName = other->FFieldName;
  }
}

void TMyTableSubItemTemplates::Init() {
  TBaseTableSubItemTemplates::Init();
  SetIndexName(QStringLiteral("[OwnerName]_idx[num_for_dup]"));
  SetFieldName(QStringLiteral("[OwnerName]_field[num_for_dup]"));
  FFKNamingTempl = QStringLiteral("[OwnerName]_fk[num_for_dup]");
  FTriggerNamingTempl = QStringLiteral("[OwnerName]_[trig_type]_[trig_events]_tr[num_for_dup]");
  FNamingBeforeTrigAbb = QStringLiteral("before");
  FNamingAfterTrigAbb = QStringLiteral("after");
  FNamingInsertTrigAbb = QStringLiteral("ins");
  FNamingUpdateTrigAbb = QStringLiteral("upd");
  FNamingDeleteTrigAbb = QStringLiteral("del");
}

void TMyTableSubItemTemplates::Assign(TPersistent *Source) {
  TBaseTableSubItemTemplates::Assign(Source);
  if (auto *other = qobject_cast<TMyTableSubItemTemplates *>(Source)) {
    FFKNamingTempl = other->FFKNamingTempl;
    FTriggerNamingTempl = other->FTriggerNamingTempl;
    FNamingBeforeTrigAbb = other->FNamingBeforeTrigAbb;
    FNamingAfterTrigAbb = other->FNamingAfterTrigAbb;
    FNamingInsertTrigAbb = other->FNamingInsertTrigAbb;
    FNamingUpdateTrigAbb = other->FNamingUpdateTrigAbb;
    FNamingDeleteTrigAbb = other->FNamingDeleteTrigAbb;
  }
}

TBaseTableSubItemTemplates *TBaseTableTemplates::SubItems() const {
  if (!FSubItems)
    FSubItems = const_cast<TBaseTableTemplates *>(this)->CreateSubItemTemplates();
  return FSubItems;
}

void TBaseTableTemplates::SetSubItems(TBaseTableSubItemTemplates *Value) {
  if (Value && Value != SubItems())
    SubItems()->Assign(Value);
}

TBaseTableSubItemTemplates *TBaseTableTemplates::CreateSubItemTemplates() {
  return new TBaseTableSubItemTemplates(this);
}

void TBaseTableTemplates::Init() {
  TBaseItemTemplates::Init();
  SetName(QStringLiteral("table"));
  SubItems()->Init();
}

void TBaseTableTemplates::Assign(TPersistent *Source) {
  TBaseItemTemplates::Assign(Source);
  if (auto *other = qobject_cast<TBaseTableTemplates *>(Source))
    SubItems()->Assign(other->SubItems());
}

void TMyTableTemplates::Init() {
  TBaseTableTemplates::Init();
  SetName(QStringLiteral("new_table[num_for_dup]"));
}

TBaseTableSubItemTemplates *TMyTableTemplates::CreateSubItemTemplates() {
  return new TMyTableSubItemTemplates(this);
}

TBaseTemplates::TBaseTemplates(QObject *parent)
    : TPersistent(parent), FReports(new TReportTemplates(this)),
      FFavorites(new TFavoriteTemplates(this)),
      FFavoriteObjects(new TFavoriteObjectTemplates(this)) {}

TBaseTableTemplates *TBaseTemplates::Tables() const {
  if (!FTables)
    FTables = const_cast<TBaseTemplates *>(this)->CreateTableTemplates();
  return FTables;
}

void TBaseTemplates::SetTables(TBaseTableTemplates *Value) {
  AssignUnlessSelf(Tables(), Value);
}

TBaseTableTemplates *TBaseTemplates::CreateTableTemplates() {
  return new TBaseTableTemplates(this);
}

void TBaseTemplates::Init() {
  Tables()->Init();
  FReports->Init();
  FFavorites->Init();
  FFavoriteObjects->Init();
}

void TBaseTemplates::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseTemplates *>(Source)) {
    Tables()->Assign(other->Tables());
    FReports->Assign(other->FReports);
    FFavorites->Assign(other->FFavorites);
    FFavoriteObjects->Assign(other->FFavoriteObjects);
  }
}

TMyTemplates::TMyTemplates(QObject *parent)
    : TBaseTemplates(parent), FEvents(new TMyEventTemplates(this)),
      FFuncs(new TMyFunctionTemplates(this)), FProc(new TMyProcTemplates(this)),
      FView(new TMyViewTemplates(this)), FLGS(new TMyLGSTemplates(this)),
      FTableSpaces(new TMyTableSpacesTemplates(this)),
      FFedServers(new TMyFedServersTemplates(this)) {}

TBaseTableTemplates *TMyTemplates::CreateTableTemplates() {
  return new TMyTableTemplates(this);
}

void TMyTemplates::Init() {
  TBaseTemplates::Init();
  FEvents->Init();
  FFuncs->Init();
  FProc->Init();
  FView->Init();
  FTableSpaces->Init();
  FLGS->Init();
  FFedServers->Init();
}

void TMyTemplates::Assign(TPersistent *Source) {
  TBaseTemplates::Assign(Source);
  if (auto *other = qobject_cast<TMyTemplates *>(Source)) {
    FEvents->Assign(other->FEvents);
    FFuncs->Assign(other->FFuncs);
    FProc->Assign(other->FProc);
    FView->Assign(other->FView);
    FLGS->Assign(other->FLGS);
    FTableSpaces->Assign(other->FTableSpaces);
    FFedServers->Assign(other->FFedServers);
  }
}
