#pragma once

// The host-object editor bound to a host-level object through the server
// kind's adapters: it loads the object into the controls, shows its
// statement (for a new object the one the controls give), saves it on the
// server (create or alter) and tells the explorer. A concrete editor
// supplies its kind, the transfer between its controls and the object, and
// the check of its entries.

#include "objecteditors/serverobjects/BaseHostObjectF.h"

class TMetaObject;
class TRefreshableMetaCollection;
class TServObjAdapter;
class TServObjCollectionAdapter;

class TfmBaseServObject : public TfmBaseHostObject {
  Q_OBJECT
public:
  explicit TfmBaseServObject(QWidget *owner = nullptr);
  ~TfmBaseServObject() override;

  virtual void LoadObjectToControls(TMetaObject *obj) = 0;
  // May raise (a value the object does not take).
  virtual void SaveControlsToObject(TMetaObject *obj) = 0;
  // Empties the controls of every page but the DDL page.
  virtual void ClearControls();
  // False with the caption of the label of the first missing or wrong entry.
  virtual bool ValidateControls(QString &caption) = 0;
  // The window's object on its host, reloaded from the server when asked.
  virtual TMetaObject *FindServerObject(bool refresh);
  // The object to show after a successful save; none keeps the window as it is.
  virtual TMetaObject *ResolveCommittedObject(TMetaObject *obj) { return obj; }
  virtual void AfterCompile(TMetaObject *) {}
  virtual void UpdateExplorerAfterCompile(TMetaObject *obj, const QString &oldName);
  // The text of the DDL page for the object, which Save DDL to File and Open
  // DDL in SQL Editor take as it stands: its definition with no secret in it.
  QString DDLPageText(TMetaObject *obj) const;

  // The host's objects of the window's kind (none without a host).
  TRefreshableMetaCollection *HostCollection() const;
  bool GettingDDLFromControls() const { return FGettingDDLFromControls; }
  // The statement of a temporary object filled from the controls.
  QString DDLFromControls();

  bool Compile() override;
  void NewObject(const QString &objectNameTemplate, THost *host) override;
  void FillObjectsList() override;
  void DoRefreshObject() override;
  void HostConnectionChanged(THost *host) override;
  QString GetSettingsKey() const override;
  QString GetSettingsSection(int index) const override;

protected:
  void FormCreate() override;
  void PagesChange() override;
  void ChangeHostFromCombo() override;
  int HostCaptionImage(const QString &caption, int registeredImage) const override;
  const TServObjAdapter *Adapter() const;
  const TServObjCollectionAdapter *CollectionAdapter() const;

private:
  // The statement of the controls, as the DDL page shows it when asked.
  QString StatementOfControls(bool forDDLPage);
  bool FGettingDDLFromControls = false;
};

// The object-name template of the settings for a host-level kind (43, 160,
// 169), with its default.
QString HostObjectNameTemplate(int objectType);

// The open routines of the host-object editors: nothing without a host or
// when the host has no such object; an open editor of the kind, name and
// host comes to the front; else a new window opens the object. The editor
// limit is enforced afterwards.
TfmBaseServObject *OpenHostObjectEditor(const QString &name, THost *host, int objectType,
                                        const std::function<TfmBaseServObject *()> &create);
// A new object of the kind on the host, named by the kind's template made
// unique among the host's objects.
TfmBaseServObject *NewHostObjectEditor(THost *host, int objectType,
                                       const std::function<TfmBaseServObject *()> &create);
