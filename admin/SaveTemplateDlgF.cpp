/*
 * Asks for a template's file name and comment lines and, on Save, turns the typed name into the
 * full path to write to. The caller fills the extension, filter and comment through the setters,
 * runs the dialog and reads the results after mrOk. Save is where the name is completed: it gets
 * its extension and, when typed without a folder, the templates folder, and goes back into the
 * edit box before the dialog closes. The getters read the controls directly, so they then give the
 * completed name.
 */
#include "admin/SaveTemplateDlgF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/controls/cxDvsEdit.h"
#include "shell/AppHelp.h"
#include "shell/ShellHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

TfmSaveTemplateDlg::TfmSaveTemplateDlg(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmSaveTemplateDlg"));
  setWindowTitle(QStringLiteral("Save Template Options"));
  setSizeGripEnabled(true);
  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  FlaFileName = new QLabel(QStringLiteral("&File name"), this);
  FlaFileName->setObjectName(QStringLiteral("laFileName"));
  FfeFilename = new TcxFilenameEdit(this);
  FfeFilename->setObjectName(QStringLiteral("feFilename"));
  FfeFilename->SetKind(dkSave);
  FfeFilename->SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
  FlaFileName->setBuddy(FfeFilename);
  FlaComment = new QLabel(QStringLiteral("&Comment"), this);
  FlaComment->setObjectName(QStringLiteral("laComment"));
  FmeComment = new QPlainTextEdit(this);
  FmeComment->setObjectName(QStringLiteral("meComment"));
  FmeComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FmeComment->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab goes on to the buttons, as in the dialog's other boxes.
  FmeComment->setTabChangesFocus(true);
  FlaComment->setBuddy(FmeComment);
  FbuSave = new QPushButton(QStringLiteral("Save"), this);
  FbuSave->setObjectName(QStringLiteral("buSave"));
  FbuSave->setDefault(true);
  FbuCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  // Cancel and Help give up autoDefault, so focus on them does not take the default role away from
  // Save.
  FbuCancel->setAutoDefault(false);
  FbuHelp = new QPushButton(QStringLiteral("&Help"), this);
  FbuHelp->setObjectName(QStringLiteral("buHelp"));
  FbuHelp->setAutoDefault(false);
  layout->addWidget(FlaFileName, 0, 0);
  layout->addWidget(FfeFilename, 1, 0);
  layout->addWidget(FlaComment, 2, 0);
  layout->addWidget(FmeComment, 3, 0);
  layout->setRowStretch(3, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton *button : {FbuSave, FbuCancel, FbuHelp}) {
    button->setMinimumWidth(75);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons, 4, 0);
  connect(FbuSave, &QPushButton::clicked, this, [this] { buSaveClick(); });
  connect(FbuCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(FbuHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpContext()); });
  setMinimumSize(328, 204);
  resize(328, 204);
}

QString TfmSaveTemplateDlg::DefaultExt() const {
  return FfeFilename->DefaultExt();
}

// The stored extension has its dot whichever way it is given: "mt" and ".mt" both become ".mt". An
// empty one stays empty instead of turning into a lone dot.
void TfmSaveTemplateDlg::SetDefaultExt(const QString &ext) {
  FfeFilename->SetDefaultExt(
      ext.isEmpty() || ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext);
}

QString TfmSaveTemplateDlg::Filter() const {
  return FfeFilename->Filter();
}

void TfmSaveTemplateDlg::SetFilter(const QString &filter) {
  FfeFilename->SetFilter(filter);
}

// For an empty box this yields the bare extension, which is what buSaveClick compares with to
// detect a missing name.
QString TfmSaveTemplateDlg::TemplateFileName() const {
  const QString name = FfeFilename->FileName().trimmed();
  return QFileInfo(name).suffix().isEmpty() ? name + DefaultExt() : name;
}

QStringList TfmSaveTemplateDlg::Comment() const {
  const QString text = FmeComment->toPlainText();
  // Splitting an empty text would give one empty line, so no comment is answered as an empty list.
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TfmSaveTemplateDlg::SetComment(const QStringList &lines) {
  FmeComment->setPlainText(lines.join(QLatin1Char('\n')));
}

QString TfmSaveTemplateDlg::TemplatesFolder() {
  TBaseServer *kind = GetServerKind();
  // With no server kind, or one without an application name, the shell's own short name is used.
  // The folder is only named here; buSaveClick creates it.
  QString application = kind ? kind->GetAppName() : QString();
  if (application.isEmpty())
    application = ShellShortAppName();
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
      .filePath(ReplaceInvalidFileNameChars(application));
}

QString TfmSaveTemplateDlg::GetSettingsKey() const {
  return FToolFormsKey.isEmpty() ? TfmDialog::GetSettingsKey() : FToolFormsKey;
}

QString TfmSaveTemplateDlg::GetSettingsSection(int) const {
  return QStringLiteral("SaveTemplateOptions");
}

void TfmSaveTemplateDlg::buSaveClick() {
  if (TemplateFileName() == DefaultExt()) {
    ShowErrorMessage(
        GetMessageString(QStringLiteral("sEmptyFileName"), QStringLiteral("Empty file name")));
    FfeFilename->setFocus();
    return;
  }
  QString name = FfeFilename->FileName().trimmed();
  // Only the last path part is searched for a dot: "v1.2/daily" with ".mt" becomes
  // "v1.2/daily.mt", whatever dots its folders have.
  if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
    name += DefaultExt();
  // A name with either kind of slash already says where it goes and is left alone.
  if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))) {
    const QString folder = TemplatesFolder();
    // The folder is made on the first save there.
    QDir().mkpath(folder);
    name = QDir(folder).filePath(name);
  }
  // The finished path must be in the edit before done(), since TemplateFileName reads it from
  // there.
  FfeFilename->SetFileName(name);
  done(mrOk);
}
