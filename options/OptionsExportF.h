#pragma once

#include "options/rules/OptionsExportRules.h"
#include "shell/ThreadedWizardF.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class TcxFilenameEdit;
class TExtraDualList;
class TManagerDatabase;
class TProgressFrame;
class TRegistry;
class TRegistrySerializer;
struct TRegDataInfo;
class TTabSheet;

// The Save Settings wizard: the user's settings (options, form placements,
// recently-used lists, tools, keyboard and object templates) and, for the
// chosen databases, their registrations, favourite objects and explorer
// tabs, saved as one registry text file. The run goes to a worker thread
// whose progress the finish page shows; the choices keep in ".omt" templates.
class TfmOptionsExport : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmOptionsExport(QObject *owner = nullptr);
  ~TfmOptionsExport() override;

  // The text before "Settings.reg" in the default file name: the program's name.
  virtual QString GetFileNamePrefix() const;
  // The key of the object templates; empty hides their box.
  virtual QString GetObjTemplatesKey() const;

  int IconIndex() const override { return 157; }
  void GetWizardCaption(QString &caption) const override;
  bool CanGoNext() const override;
  bool CloseWhenDBDisconnect() const override { return false; }
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;

  // The pages' state as the run and the templates take it.
  OptionsExportRules::TChoices Choices() const;
  OptionsExportRules::TKeyPaths KeyPaths() const;
  int ExportStepsCount() const { return FExportStepsCount; }
  QString TemplateFileName() const { return FTemplateFileName; }

  // Asks what to do with an existing target file: 101 Overwrite, 102 Make
  // Unique, anything else stays; tests answer in its place.
  std::function<int(const QString &fileName, bool &timestamp)> OnAskOverwrite;

  TTabSheet *tsSettings() const { return FtsSettings; }
  TTabSheet *tsDatabases() const { return FtsDatabases; }
  TcxFilenameEdit *edFileName() const { return FedFileName; }
  QCheckBox *Box(OptionsExportRules::TOption option) const { return FBoxes[option]; }
  QCheckBox *chIncludePasswords() const { return FchIncludePasswords; }
  TExtraDualList *dlDatabases() const { return FdlDatabases; }
  TProgressFrame *ProgressFrame() const { return FProgressFrame; }

protected:
  void FormCreate() override;
  void InitWizard() override;
  void BaseActionsUpdate() override;
  TWizardThread *CreateWizardThread() override;

private:
  void BuildPages();
  void FillDatabases();
  void aNextExecute();
  void PageChanged();
  void RegInfoChanged();
  void UpdateStepsCount();
  int AskOverwrite(const QString &fileName, bool &timestamp);

  QString FTemplateFileName;
  int FExportStepsCount = 9;

  TcxFilenameEdit *FedFileName;
  TTabSheet *FtsSettings;
  TTabSheet *FtsDatabases;
  QGroupBox *FgbSettings;
  std::array<QCheckBox *, OptionsExportRules::OptionCount> FBoxes{};
  QCheckBox *FchIncludePasswords;
  TExtraDualList *FdlDatabases;
  TProgressFrame *FProgressFrame;
};

// The run: the chosen keys one step after another into the file, progress
// and log lines to the wizard's progress frame. The choices are taken when
// the thread is made (the wizard keeps them from changing during a run);
// the settings and the registrations are saved on the main thread first.
class TOptionsExportThread : public TWizardThread {
  Q_OBJECT
public:
  TOptionsExportThread(TfmOptionsExport *wizard, QObject *progress);
  ~TOptionsExportThread() override;

  QString FileName() const { return FFileName; }

protected:
  void Execute() override;
  // The serializer's formatting of template keys: a template's "Value" goes
  // as stored, its control characters kept as their "<~hh~>" escapes, so
  // that the line reads back to the stored text.
  virtual void FormatTemplateValue(TRegistry &Reg, const QString &ValueName,
                                   const TRegDataInfo &DataInfo, QString &Res, bool &Handled);
  // The registration at position Index of the registration list, written
  // as Item<Position> with its favourite objects when they are chosen.
  virtual void ExportDatabase(int Index, int Position, const QString &Alias);
  virtual void BeforeRun() {}
  void Send(int code, qint64 value = 0, const QString &text = QString());
  TRegistrySerializer *Serializer() const { return FSerializer.get(); }

private:
  void ExportKey(const OptionsExportRules::TExportKey &key, const QString &renameTo = QString());
  void ExportDatabases();
  bool Stopped();

  QString FFileName;
  OptionsExportRules::TChoices FChoices;
  OptionsExportRules::TKeyPaths FKeys;
  int FStepsCount = 0;
  std::unique_ptr<TRegistrySerializer> FSerializer;
};

// Brings the open wizard to the front, or opens one.
TfmOptionsExport *ShowOptionsExportWizard();
