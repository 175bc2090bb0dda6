#pragma once

#include "platform/rtl/Classes.h"

#include <QObject>
#include <QString>

// The templates that names of new objects are built from ("ObjTemplates"):
// texts with tags in square brackets, "[OwnerName]" the owning table and
// "[num_for_dup]" the first number that gives a name not yet used.

class TBaseItemTemplates : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
  explicit TBaseItemTemplates(QObject *parent = nullptr) : TPersistent(parent) {}
  virtual void Init() {}
  void Assign(TPersistent *Source) override;

  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }

private:
  QString FName;
};

// Item templates whose Init sets one built-in name.
class TReportTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TReportTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("New_Report[num_for_dup]")); }
};

class TFavoriteTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TFavoriteTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("New_Query[num_for_dup]")); }
};

class TFavoriteObjectTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TFavoriteObjectTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("New_Favorite_Objects")); }
};

class TMyEventTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TMyEventTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("new_event[num_for_dup]")); }
};

class TMyFunctionTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TMyFunctionTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("new_func[num_for_dup]")); }
};

class TMyProcTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TMyProcTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("new_proc[num_for_dup]")); }
};

class TMyViewTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TMyViewTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("new_view[num_for_dup]")); }
};

class TMyLGSTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TMyLGSTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("new_lg[num_for_dup]")); }
};

class TMyTableSpacesTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TMyTableSpacesTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("new_ts[num_for_dup]")); }
};

class TMyFedServersTemplates : public TBaseItemTemplates {
  Q_OBJECT
public:
  explicit TMyFedServersTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override { SetName(QStringLiteral("new_server[num_for_dup]")); }
};

class TBaseTableSubItemTemplates : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
public:
  explicit TBaseTableSubItemTemplates(QObject *parent = nullptr) : TPersistent(parent) {}
  virtual void Init();
  void Assign(TPersistent *Source) override;

  QString IndexName() const { return FIndexName; }
  void SetIndexName(const QString &Value) { FIndexName = Value; }
  QString FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }

private:
  QString FIndexName;
  QString FFieldName;
};

class TMyTableSubItemTemplates : public TBaseTableSubItemTemplates {
  Q_OBJECT
  Q_PROPERTY(QString FKNamingTempl READ FKNamingTempl WRITE SetFKNamingTempl)
  Q_PROPERTY(QString TriggerNamingTempl READ TriggerNamingTempl WRITE SetTriggerNamingTempl)
  Q_PROPERTY(QString NamingBeforeTrigAbb READ NamingBeforeTrigAbb WRITE SetNamingBeforeTrigAbb)
  Q_PROPERTY(QString NamingAfterTrigAbb READ NamingAfterTrigAbb WRITE SetNamingAfterTrigAbb)
  Q_PROPERTY(QString NamingInsertTrigAbb READ NamingInsertTrigAbb WRITE SetNamingInsertTrigAbb)
  Q_PROPERTY(QString NamingUpdateTrigAbb READ NamingUpdateTrigAbb WRITE SetNamingUpdateTrigAbb)
  Q_PROPERTY(QString NamingDeleteTrigAbb READ NamingDeleteTrigAbb WRITE SetNamingDeleteTrigAbb)
public:
  explicit TMyTableSubItemTemplates(QObject *parent = nullptr)
      : TBaseTableSubItemTemplates(parent) {}
  void Init() override;
  void Assign(TPersistent *Source) override;

  QString FKNamingTempl() const { return FFKNamingTempl; }
  void SetFKNamingTempl(const QString &Value) { FFKNamingTempl = Value; }
  QString TriggerNamingTempl() const { return FTriggerNamingTempl; }
  void SetTriggerNamingTempl(const QString &Value) { FTriggerNamingTempl = Value; }
  QString NamingBeforeTrigAbb() const { return FNamingBeforeTrigAbb; }
  void SetNamingBeforeTrigAbb(const QString &Value) { FNamingBeforeTrigAbb = Value; }
  QString NamingAfterTrigAbb() const { return FNamingAfterTrigAbb; }
  void SetNamingAfterTrigAbb(const QString &Value) { FNamingAfterTrigAbb = Value; }
  QString NamingInsertTrigAbb() const { return FNamingInsertTrigAbb; }
  void SetNamingInsertTrigAbb(const QString &Value) { FNamingInsertTrigAbb = Value; }
  QString NamingUpdateTrigAbb() const { return FNamingUpdateTrigAbb; }
  void SetNamingUpdateTrigAbb(const QString &Value) { FNamingUpdateTrigAbb = Value; }
  QString NamingDeleteTrigAbb() const { return FNamingDeleteTrigAbb; }
  void SetNamingDeleteTrigAbb(const QString &Value) { FNamingDeleteTrigAbb = Value; }

private:
  QString FFKNamingTempl;
  QString FTriggerNamingTempl;
  QString FNamingBeforeTrigAbb;
  QString FNamingAfterTrigAbb;
  QString FNamingInsertTrigAbb;
  QString FNamingUpdateTrigAbb;
  QString FNamingDeleteTrigAbb;
};

class TBaseTableTemplates : public TBaseItemTemplates {
  Q_OBJECT
  Q_PROPERTY(TBaseTableSubItemTemplates *SubItems READ SubItems WRITE SetSubItems)
public:
  explicit TBaseTableTemplates(QObject *parent = nullptr) : TBaseItemTemplates(parent) {}
  void Init() override;
  void Assign(TPersistent *Source) override;

  TBaseTableSubItemTemplates *SubItems() const;
  void SetSubItems(TBaseTableSubItemTemplates *Value);

protected:
  virtual TBaseTableSubItemTemplates *CreateSubItemTemplates();

private:
  mutable TBaseTableSubItemTemplates *FSubItems = nullptr;
};

class TMyTableTemplates : public TBaseTableTemplates {
  Q_OBJECT
public:
  explicit TMyTableTemplates(QObject *parent = nullptr) : TBaseTableTemplates(parent) {}
  void Init() override;
  TMyTableSubItemTemplates *MySubItems() const {
    return static_cast<TMyTableSubItemTemplates *>(SubItems());
  }

protected:
  TBaseTableSubItemTemplates *CreateSubItemTemplates() override;
};

class TBaseTemplates : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TBaseTableTemplates *Tables READ Tables WRITE SetTables)
  Q_PROPERTY(TReportTemplates *Reports READ Reports WRITE SetReports)
  Q_PROPERTY(TFavoriteTemplates *Favorites READ Favorites WRITE SetFavorites)
  Q_PROPERTY(
      TFavoriteObjectTemplates *FavoriteObjects READ FavoriteObjects WRITE SetFavoriteObjects)
public:
  explicit TBaseTemplates(QObject *parent = nullptr);
  virtual void Init();
  void Assign(TPersistent *Source) override;

  TBaseTableTemplates *Tables() const;
  void SetTables(TBaseTableTemplates *Value);
  TReportTemplates *Reports() const { return FReports; }
  void SetReports(TReportTemplates *Value) { AssignUnlessSelf(FReports, Value); }
  TFavoriteTemplates *Favorites() const { return FFavorites; }
  void SetFavorites(TFavoriteTemplates *Value) { AssignUnlessSelf(FFavorites, Value); }
  TFavoriteObjectTemplates *FavoriteObjects() const { return FFavoriteObjects; }
  void SetFavoriteObjects(TFavoriteObjectTemplates *Value) {
    AssignUnlessSelf(FFavoriteObjects, Value);
  }

protected:
  virtual TBaseTableTemplates *CreateTableTemplates();
  static void AssignUnlessSelf(TPersistent *Owned, TPersistent *Value) {
    if (Value && Value != Owned)
      Owned->Assign(Value);
  }

private:
  mutable TBaseTableTemplates *FTables = nullptr;
  TReportTemplates *FReports;
  TFavoriteTemplates *FFavorites;
  TFavoriteObjectTemplates *FFavoriteObjects;
};

class TMyTemplates : public TBaseTemplates {
  Q_OBJECT
  Q_PROPERTY(TMyEventTemplates *Events READ Events WRITE SetEvents)
  Q_PROPERTY(TMyFunctionTemplates *Funcs READ Funcs WRITE SetFuncs)
  Q_PROPERTY(TMyProcTemplates *Proc READ Proc WRITE SetProc)
  Q_PROPERTY(TMyViewTemplates *View READ View WRITE SetView)
  Q_PROPERTY(TMyLGSTemplates *LGS READ LGS WRITE SetLGS)
  Q_PROPERTY(TMyTableSpacesTemplates *TableSpaces READ TableSpaces WRITE SetTableSpaces)
  Q_PROPERTY(TMyFedServersTemplates *FedServers READ FedServers WRITE SetFedServers)
public:
  explicit TMyTemplates(QObject *parent = nullptr);
  void Init() override;
  void Assign(TPersistent *Source) override;

  TMyTableTemplates *MyTables() const { return static_cast<TMyTableTemplates *>(Tables()); }
  TMyEventTemplates *Events() const { return FEvents; }
  void SetEvents(TMyEventTemplates *Value) { AssignUnlessSelf(FEvents, Value); }
  TMyFunctionTemplates *Funcs() const { return FFuncs; }
  void SetFuncs(TMyFunctionTemplates *Value) { AssignUnlessSelf(FFuncs, Value); }
  TMyProcTemplates *Proc() const { return FProc; }
  void SetProc(TMyProcTemplates *Value) { AssignUnlessSelf(FProc, Value); }
  TMyViewTemplates *View() const { return FView; }
  void SetView(TMyViewTemplates *Value) { AssignUnlessSelf(FView, Value); }
  TMyLGSTemplates *LGS() const { return FLGS; }
  void SetLGS(TMyLGSTemplates *Value) { AssignUnlessSelf(FLGS, Value); }
  TMyTableSpacesTemplates *TableSpaces() const { return FTableSpaces; }
  void SetTableSpaces(TMyTableSpacesTemplates *Value) { AssignUnlessSelf(FTableSpaces, Value); }
  TMyFedServersTemplates *FedServers() const { return FFedServers; }
  void SetFedServers(TMyFedServersTemplates *Value) { AssignUnlessSelf(FFedServers, Value); }

protected:
  TBaseTableTemplates *CreateTableTemplates() override;

private:
  TMyEventTemplates *FEvents;
  TMyFunctionTemplates *FFuncs;
  TMyProcTemplates *FProc;
  TMyViewTemplates *FView;
  TMyLGSTemplates *FLGS;
  TMyTableSpacesTemplates *FTableSpaces;
  TMyFedServersTemplates *FFedServers;
};
