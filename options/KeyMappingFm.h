#pragma once

#include "editorcore/KeyMapping.h"
#include "shell/LocFm.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The "Key Mapping" page of the editor options: the editor's commands by
// category, the key combinations of the chosen command in the chosen
// scheme, and the schemes. A saved scheme is never edited in place: the
// first change makes an unnamed copy, which "Save As ..." names. Works on a
// copy of its own, handed back on OkApply.
class TKeyMappingFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TKeyMappingFrame(QWidget *parent = nullptr);
  ~TKeyMappingFrame() override;

  void SetProperties(TKeyMapping *properties) { FProperties = properties; }
  void Init();
  void RefreshControls();
  void OkApply();
  void CancelApply();
  void ResetToDefaults();
  // Drops the commands the server kind does not offer.
  void DeleteDisabledCommand();

  TKeyMapping *Mapping() const { return FMapping.get(); }
  TKeyMappingScheme *GetCurrentScheme() const;
  TKeyMappingScheme *EditedScheme() const { return FEditedScheme; }
  // The combination a key press gives (nothing for a lone modifier).
  void KeyPressed(int key, Qt::KeyboardModifiers modifiers);

  void buNewClick();
  void buAddClick();
  void buDelKeyClick();
  void buClearClick();
  void buSaveClick();
  void buDeleteClick();
  // Writes the command list with the current scheme's keys (UTF-16 LE);
  // false with the reason when the file cannot be written.
  bool ExportTo(const QString &fileName, QString *error = nullptr) const;
  // Export: asks for the file (OnChooseExportFile when set), writes it and
  // offers to open it.
  void buExportClick();
  std::function<QString()> OnChooseExportFile;

  QComboBox *cbSchemeName() const { return FcbSchemeName; }
  QTreeWidget *tlCommands() const { return FtlCommands; }
  QTreeWidget *tlKeys() const { return FtlKeys; }
  QLineEdit *edKey() const { return FedKey; }
  QPushButton *buNew() const { return FbuNew; }
  QPushButton *buAdd() const { return FbuAdd; }
  QPushButton *buDelKey() const { return FbuDelKey; }
  QPushButton *buClear() const { return FbuClear; }
  QPushButton *buDelete() const { return FbuDelete; }
  QPushButton *buExport() const { return FbuExport; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FillCommandTree();
  void FillSchemeList();
  TKeyMappingScheme *GetEditableScheme();
  int FocusedCommand() const;
  void ShowCommandKeys();
  void UpdateKeyButtons();
  void UpdateDeleteButton();
  void ShowKeysExist(const EKeysExists &e);
  QString GetCommandCaption(int command) const;
  void DropStoredScheme(const TKeyMappingScheme *scheme);

  TKeyMapping *FProperties = nullptr;
  std::unique_ptr<TKeyMapping> FMapping;
  TKeyMappingScheme *FEditedScheme = nullptr;
  TShortKey FInputShotKey{};
  bool FNotAskDeleteKey = false;
  bool FNotAskClearKey = false;
  bool FFillingSchemes = false;
  // The subkeys of the stored schemes deleted or reset, deleted at OK.
  QStringList FDroppedSubKeys;
  QComboBox *FcbSchemeName;
  QPushButton *FbuSave;
  QPushButton *FbuDelete;
  QTreeWidget *FtlCommands;
  QTreeWidget *FtlKeys;
  QPushButton *FbuClear;
  QLabel *FlaKey;
  QLineEdit *FedKey;
  QPushButton *FbuNew;
  QPushButton *FbuAdd;
  QPushButton *FbuDelKey;
  QPushButton *FbuExport;
};
