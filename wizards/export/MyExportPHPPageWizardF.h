#pragma once

// The Export as PHP Page wizard: the page file and the folder of its
// configuration file, the fields, the page's options, security, colours and
// texts, its header and footer; the run writes the page on a thread of its
// own with its own copy of the database (wizards/script holds the generator).

#include "shell/ThreadedWizardF.h"
#include "wizards/script/MySQLExportPHPPage.h"

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class TExtraDualList;
class TProgressFrame;
class TTabSheet;
class TVPanel;

// Whether Next may leave the options page: "No security" needs a database
// login, MySQL authorization nothing, the page's own login a database
// login, a page login and a password equal to its confirmation.
bool PHPSecurityComplete(TSecurityType type, const QString &dbLogin, const QString &phpLogin,
                         const QString &password, const QString &confirmation);

class TfmMyExportPHPPageWizard : public TfmThreadedWizard {
  Q_OBJECT
public:
  // The parts of the colour preview, each showing and editing one colour of
  // the page: a click asks for it, and the template becomes "Custom".
  enum TPreviewArea {
    paBackground,
    paTextFont,
    paLink,
    paVLink,
    paALink,
    paCaptionsRowBg,
    paCaptionsRowFont,
    paTableBg,  // the rows of class "TrRows"
    paOddRowBg, // the rows of class "TrOdd"
    paTableFont
  };

  explicit TfmMyExportPHPPageWizard(QWidget *owner = nullptr);

  void SetSQL(const QString &value);
  QString SQL() const { return FSQL; }
  // The page named after the object, or "query_result.php".
  void SetFileName(const QString &objectName);
  QStringList IncludedFields() const;
  TSecurityType SecurityType() const;
  void SetSecurityType(TSecurityType value);
  const TCSSOptions &CSS() const { return FCSS; }
  TCSSOptions &CSS() { return FCSS; }
  void SetCSSTemplate(int index);
  // The colour the area shows (from the colour scheme).
  QColor AreaColor(TPreviewArea area) const;
  // What a click on the area does.
  void ClickArea(TPreviewArea area);
  // Asks for a colour, starting from the current one; false when
  // cancelled. Unset: the colour dialog.
  std::function<bool(QColor &color)> OnChooseColor;

  QLineEdit *edFileName() const { return FedFileName; }
  QLineEdit *edConfigDir() const { return FedConfigDir; }
  TTabSheet *tsFields() const { return FtsFields; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  TTabSheet *tsHeaderFooter() const { return FtsHeaderFooter; }
  TExtraDualList *dlFields() const { return FdlFields; }
  QSpinBox *seRecPerPage() const { return FseRecPerPage; }
  QSpinBox *sePageRange() const { return FsePageRange; }
  QButtonGroup *rgShowPagNav() const { return FrgShowPagNav; }
  QCheckBox *cgTableFunc(int index) const { return FcgTableFunc[index]; }
  QGroupBox *gbDatabase() const { return FgbDatabase; }
  QGroupBox *gbPhpAuth() const { return FgbPhpAuth; }
  QLineEdit *edDBLogin() const { return FedDBLogin; }
  QLineEdit *edDbPass() const { return FedDbPass; }
  QLineEdit *edPhpLogin() const { return FedPhpLogin; }
  QLineEdit *edPhpPassword() const { return FedPhpPassword; }
  QLineEdit *edPhpConfirmPassword() const { return FedPhpConfirmPassword; }
  QCheckBox *chSavePasswords() const { return FchSavePasswords; }
  QComboBox *cbTemplate() const { return FcbTemplate; }
  TVPanel *paHTMLBackgroundColor() const { return FpaHTMLBackgroundColor; }
  QTableWidget *tlLocal() const { return FtlLocal; }
  QPlainTextEdit *memHeader() const { return FmemHeader; }
  QPlainTextEdit *memFooter() const { return FmemFooter; }
  TProgressFrame *ProgressFrame() const { return FProgressFrame; }

  // The answer to the question before an existing file is overwritten (tests
  // set it: 101 Overwrite, 102 Make Unique, other Cancel); unset: asked.
  std::function<int(const QString &file, bool withTimestamp, bool &timestamp)> OnAskOverwrite;

  // The generator as the thread gets it (main thread).
  void FillExport(TExportPHPPage &page) const;

  int IconIndex() const override { return 52; }
  void GetWizardCaption(QString &caption) const override;
  bool CanGoNext() const override;
  void UpdateButtons() override;
  // The groups of the security choice, the confirmation red while it differs.
  void UpdateSecurityControls();
  void SetManagerDatabaseValue(TManagerDatabase *database) override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;

protected:
  TWizardThread *CreateWizardThread() override;
  void BaseActionsUpdate() override;
  void aReadyExecute() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildPages();
  void BuildPreview(QWidget *preview);
  void aNextExecute();
  int AskOverwrite(const QString &file, bool withTimestamp, bool &timestamp);
  void PaintPreview();
  QString InitialFolder() const;

  TCSSOptions FCSS;
  QString FSQL;
  bool FOverwriteFile = false;
  QString FCSSFileName;

  QLineEdit *FedFileName = nullptr;
  QLineEdit *FedConfigDir = nullptr;
  TTabSheet *FtsFields = nullptr, *FtsOptions = nullptr, *FtsHeaderFooter = nullptr;
  TExtraDualList *FdlFields = nullptr;
  QTabWidget *FpcOptions = nullptr;
  QSpinBox *FseRecPerPage = nullptr, *FsePageRange = nullptr;
  QButtonGroup *FrgShowPagNav = nullptr;
  QCheckBox *FcgTableFunc[4] = {};
  QButtonGroup *FrgSecurityOptions = nullptr;
  QGroupBox *FgbDatabase = nullptr, *FgbPhpAuth = nullptr;
  QLineEdit *FedDBLogin = nullptr, *FedDbPass = nullptr, *FedPhpLogin = nullptr,
            *FedPhpPassword = nullptr, *FedPhpConfirmPassword = nullptr;
  QCheckBox *FchSavePasswords = nullptr;
  QComboBox *FcbTemplate = nullptr;
  TVPanel *FpaHTMLBackgroundColor = nullptr;
  // The labels on the background, the caption row's panels and labels, the
  // panels of the even and of the odd rows, and the rows' labels.
  QList<QLabel *> FBackgroundLabels;
  QList<TVPanel *> FCaptionPanels, FTablePanels, FOddPanels;
  QList<QLabel *> FCaptionLabels, FRowLabels;
  QTableWidget *FtlLocal = nullptr;
  QPlainTextEdit *FmemHeader = nullptr, *FmemFooter = nullptr;
  TProgressFrame *FProgressFrame = nullptr;
};

// One run: the generator filled from the wizard when Run is pressed, the
// page written on the thread's own connection.
class TMyExportPHPPageThread : public TWizardThread {
  Q_OBJECT
public:
  TMyExportPHPPageThread(TfmMyExportPHPPageWizard *AWizard, QObject *AProgressHWND);
  ~TMyExportPHPPageThread() override;

protected:
  void Execute() override;

private:
  TfmThreadedWizard *FOwner;
  std::unique_ptr<TExportPHPPage> FPHPExport;
};

// Opens the wizard for the statement, the page named after the object.
TfmMyExportPHPPageWizard *ShowExportPHPPageWizard(const QString &sql, const QString &objectName,
                                                  TManagerDatabase *database);
