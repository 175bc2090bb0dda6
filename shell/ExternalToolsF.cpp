#include "shell/ExternalToolsF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The icon the system gives the program; none when the file is missing.
QIcon ProgramIcon(const QString &ProgramFile) {
  const QFileInfo file(ProgramFile);
  return file.exists() ? QFileIconProvider().icon(file) : QIcon();
}

} // namespace

TfmExternalTools::TfmExternalTools(QWidget *Owner)
    : TfmDialog(Owner), FtlItems(new QListWidget(this)),
      FaAddTool(new QAction(QStringLiteral("Add..."), this)),
      FaEditTool(new QAction(QStringLiteral("Edit..."), this)),
      FaDeleteTool(new QAction(QStringLiteral("Delete"), this)) {
  setObjectName(QStringLiteral("fmExternalTools"));
  setWindowTitle(QStringLiteral("External Tools"));
  AssignHelpContext(12100);
  FtlItems->setObjectName(QStringLiteral("tlItems"));
  FaAddTool->setObjectName(QStringLiteral("aAddTool"));
  FaEditTool->setObjectName(QStringLiteral("aEditTool"));
  FaDeleteTool->setObjectName(QStringLiteral("aDeleteTool"));
  connect(FaAddTool, &QAction::triggered, this, [this] { AddTool(); });
  connect(FaEditTool, &QAction::triggered, this, [this] { EditTool(); });
  connect(FaDeleteTool, &QAction::triggered, this, [this] { DeleteTool(); });
  connect(FtlItems, &QListWidget::itemDoubleClicked, this, [this] { EditTool(); });
  connect(FtlItems, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });

  auto *list = new QVBoxLayout;
  list->addWidget(
      new QLabel(GetMessageString(QStringLiteral("sTools"), QStringLiteral("Tools")), this));
  list->addWidget(FtlItems, 1);
  auto *side = new QVBoxLayout;
  for (const auto &[action, name] : {std::pair{FaAddTool, "buAdd"}, std::pair{FaEditTool, "buEdit"},
                                     std::pair{FaDeleteTool, "buDelete"}}) {
    auto *button = new QPushButton(action->text(), this);
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, a = action] { button->setEnabled(a->isEnabled()); });
    side->addWidget(button);
  }
  side->addStretch();
  auto *top = new QHBoxLayout;
  top->addLayout(list, 1);
  top->addLayout(side);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CreateFrame<TOkCancelFrame>(this));
  layout->addLayout(buttons);
  UpdateActions();
  resize(460, 320);
}

void TfmExternalTools::AddRow(const TExternalToolInfo &Info) {
  FTools.push_back(Info);
  auto *row = new QListWidgetItem(Info.Title, FtlItems);
  row->setIcon(ProgramIcon(Info.ProgramFile));
}

void TfmExternalTools::LoadTools(const TExtTools *Tools) {
  FtlItems->clear();
  FTools.clear();
  for (int i = 0; i < Tools->Count(); ++i) {
    const TExtTool *tool = Tools->GetItems(i);
    AddRow({tool->Name(), tool->ProgramFile(), tool->WorkDir(), tool->Params(),
            ShortCutToKeySequence(TShortCut(tool->ShortCut()))});
  }
  UpdateActions();
}

void TfmExternalTools::SaveTools(TExtTools *Tools) const {
  Tools->Clear();
  for (const TExternalToolInfo &info : FTools) {
    TExtTool *tool = Tools->Add();
    tool->SetName(info.Title);
    tool->SetProgramFile(info.ProgramFile);
    tool->SetWorkDir(info.WorkDir);
    tool->SetParams(info.Params);
    tool->SetShortCut(KeySequenceToShortCut(info.ShortCut));
  }
}

void TfmExternalTools::AddTool() {
  if (std::unique_ptr<TExternalToolInfo> info = AddExternalTool(this)) {
    AddRow(*info);
    FtlItems->setCurrentRow(FtlItems->count() - 1);
  }
}

void TfmExternalTools::EditTool() {
  const int row = FtlItems->currentRow();
  if (row < 0 || !EditExternalTool(FTools[row], this))
    return;
  QListWidgetItem *item = FtlItems->item(row);
  item->setText(FTools[row].Title);
  // a program without an icon keeps the row's image
  if (const QIcon icon = ProgramIcon(FTools[row].ProgramFile); !icon.isNull())
    item->setIcon(icon);
}

void TfmExternalTools::DeleteTool() {
  const int row = FtlItems->currentRow();
  if (row < 0)
    return;
  FTools.erase(FTools.begin() + row);
  delete FtlItems->takeItem(row);
  UpdateActions();
}

void TfmExternalTools::UpdateActions() {
  const bool focused = FtlItems->currentRow() >= 0;
  FaEditTool->setEnabled(focused);
  FaDeleteTool->setEnabled(focused);
}

bool ShowExternalTools(QWidget *Owner) {
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings)
    return false;
  std::unique_ptr<TfmExternalTools> dialog(CreateForm<TfmExternalTools>(Owner));
  dialog->LoadTools(settings->ExtTools()->Items());
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  dialog->SaveTools(settings->ExtTools()->Items());
  return true;
}
