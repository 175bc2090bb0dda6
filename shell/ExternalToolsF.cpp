/*
 * Edits the external tools as copies held by the rows of a list. ShowExternalTools fills the rows
 * from the settings, runs the dialog and writes the rows back only after OK. Since each tool
 * belongs to its row, moving a row also moves its tool, and there is no second list to keep in
 * step. Edit and Delete act on the focused row and are enabled to match it.
 */
#include "shell/ExternalToolsF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"
#include "shell/SingleListFm.h"

#include <QAction>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The icon the system gives the program; none when the file is missing.
QIcon ProgramIcon(const QString &ProgramFile) {
  // A bare program name is looked for in the current directory and not along the PATH, so it may
  // get no icon although the program can be started.
  const QFileInfo file(ProgramFile);
  return file.exists() ? QFileIconProvider().icon(file) : QIcon();
}

// The tool a row carries (freed with the row).
struct TToolRow : TTreeNodeObject {
  explicit TToolRow(const TExternalToolInfo &Info) : Info(Info) {}
  TExternalToolInfo Info;
};

TExternalToolInfo *ToolOf(TTreeListNode *Row) {
  // Gives null for no row and for a row without a tool. The pointer leads into the row and is
  // valid only while the row exists.
  auto *row = Row ? dynamic_cast<TToolRow *>(Row->Object()) : nullptr;
  return row ? &row->Info : nullptr;
}

} // namespace

TfmExternalTools::TfmExternalTools(QWidget *Owner)
    : TfmDialog(Owner), FfrmTools(CreateFrame<TSingleListFrame>(this)),
      FImages(new TImageList(QSize(16, 16), this)),
      FaAddTool(new QAction(QStringLiteral("Add..."), this)),
      FaEditTool(new QAction(QStringLiteral("Edit..."), this)),
      FaDeleteTool(new QAction(QStringLiteral("Delete"), this)) {
  setObjectName(QStringLiteral("fmExternalTools"));
  setWindowTitle(QStringLiteral("External Tools"));
  AssignHelpContext(12100);
  FfrmTools->setObjectName(QStringLiteral("frmTools"));
  TTreeList *list = tlItems();
  list->Columns(0)->SetCaption(GetMessageString(QStringLiteral("sTools"), QStringLiteral("Tools")));
  list->SetImages(FImages);
  FaAddTool->setObjectName(QStringLiteral("aAddTool"));
  FaEditTool->setObjectName(QStringLiteral("aEditTool"));
  FaDeleteTool->setObjectName(QStringLiteral("aDeleteTool"));
  connect(FaAddTool, &QAction::triggered, this, [this] { AddTool(); });
  connect(FaEditTool, &QAction::triggered, this, [this] { EditTool(); });
  connect(FaDeleteTool, &QAction::triggered, this, [this] { DeleteTool(); });
  list->OnNodeDblClick = [this](TTreeListNode *) {
    // A double click does not pass through the action, so its enabled state is checked here.
    if (FaEditTool->isEnabled())
      EditTool();
  };
  // The frame keeps Up and Down in step with the focused row; so do we.
  auto frameUpdate = list->OnFocusedNodeChanged;
  // The property holds one handler, so assigning it would drop the frame's own if that were not
  // saved and called first.
  list->OnFocusedNodeChanged = [this, frameUpdate](TTreeListNode *Previous,
                                                   TTreeListNode *Focused) {
    if (frameUpdate)
      frameUpdate(Previous, Focused);
    UpdateActions();
  };

  auto *side = new QVBoxLayout;
  for (const auto &[action, name] : {std::pair{FaAddTool, "buAdd"}, std::pair{FaEditTool, "buEdit"},
                                     std::pair{FaDeleteTool, "buDelete"}}) {
    auto *button = new QPushButton(action->text(), this);
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // A plain push button does not follow an action, so its enabled state is copied at each
    // change.
    connect(action, &QAction::changed, button,
            [button, a = action] { button->setEnabled(a->isEnabled()); });
    side->addWidget(button);
  }
  side->addStretch();
  auto *top = new QHBoxLayout;
  top->addWidget(FfrmTools, 1);
  top->addLayout(side);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CreateFrame<TOkCancelFrame>(this));
  layout->addLayout(buttons);
  // Comes after the connections: the actions start enabled, and disabling them for the empty list
  // has to reach the buttons.
  UpdateActions();
  resize(460, 340);
}

TTreeList *TfmExternalTools::tlItems() const {
  return FfrmTools->tlItems();
}

std::vector<TExternalToolInfo> TfmExternalTools::Tools() const {
  std::vector<TExternalToolInfo> tools;
  for (int i = 0; i < tlItems()->Count(); ++i)
    if (const TExternalToolInfo *info = ToolOf(tlItems()->Items(i)))
      tools.push_back(*info);
  return tools;
}

void TfmExternalTools::SetRowImage(TTreeListNode *Row, const QString &ProgramFile) {
  const QIcon icon = ProgramIcon(ProgramFile);
  if (icon.isNull())
    return;
  // The row's former image stays in the list, so the indexes that other rows hold remain valid.
  const int image = FImages->Add(icon);
  Row->SetImageIndex(image);
  Row->SetSelectedIndex(image);
}

void TfmExternalTools::AddRow(const TExternalToolInfo &Info) {
  TTreeListNode *row = tlItems()->Add();
  row->SetText(Info.Title);
  row->SetObject(std::make_unique<TToolRow>(Info));
  SetRowImage(row, Info.ProgramFile);
}

void TfmExternalTools::LoadTools(const TExtTools *Tools) {
  tlItems()->Clear();
  FImages->Clear();
  for (int i = 0; i < Tools->Count(); ++i) {
    const TExtTool *tool = Tools->GetItems(i);
    // The settings keep the shortcut as a number and the row as a key sequence; SaveTools converts
    // it back.
    AddRow({tool->Name(), tool->ProgramFile(), tool->WorkDir(), tool->Params(),
            ShortCutToKeySequence(TShortCut(tool->ShortCut()))});
  }
  UpdateActions();
}

void TfmExternalTools::SaveTools(TExtTools *Tools) const {
  // The whole list is replaced, so removed tools disappear and the new row order is stored.
  Tools->Clear();
  // The parameter hides the method of the same name, hence the explicit this.
  for (const TExternalToolInfo &info : this->Tools()) {
    TExtTool *tool = Tools->Add();
    tool->SetName(info.Title);
    tool->SetProgramFile(info.ProgramFile);
    tool->SetWorkDir(info.WorkDir);
    tool->SetParams(info.Params);
    tool->SetShortCut(KeySequenceToShortCut(info.ShortCut));
  }
}

void TfmExternalTools::AddTool() {
  // A null result means that no tool was entered, and the list stays as it is.
  if (std::unique_ptr<TExternalToolInfo> info = AddExternalTool(this)) {
    AddRow(*info);
    // The new row is the last one. Focusing it lets the user go on with Edit or Delete at once.
    tlItems()->SetFocusedNode(tlItems()->Items(tlItems()->Count() - 1));
  }
  UpdateActions();
}

void TfmExternalTools::EditTool() {
  TTreeListNode *row = tlItems()->FocusedNode();
  TExternalToolInfo *info = ToolOf(row);
  // The dialog changes the row's own tool in place; the text and image are copies and are renewed
  // below.
  if (!info || !EditExternalTool(*info, this))
    return;
  row->SetText(info->Title);
  SetRowImage(row, info->ProgramFile);
}

void TfmExternalTools::DeleteTool() {
  if (TTreeListNode *row = tlItems()->FocusedNode())
    row->Delete(); // its tool goes with it
  // The deleted row had the focus, so the actions have to be matched to whatever is focused now.
  UpdateActions();
}

void TfmExternalTools::UpdateActions() {
  const bool focused = ToolOf(tlItems()->FocusedNode()) != nullptr;
  FaEditTool->setEnabled(focused);
  FaDeleteTool->setEnabled(focused);
}

bool ShowExternalTools(QWidget *Owner) {
  TBaseAppSettings *settings = GetAppSettings();
  // Without settings there is nothing to edit, and the dialog is not shown.
  if (!settings)
    return false;
  // Owned here even when it has a parent window: it is destroyed on return, and Qt then takes it
  // off the parent's list of children.
  std::unique_ptr<TfmExternalTools> dialog(CreateForm<TfmExternalTools>(Owner));
  dialog->LoadTools(settings->ExtTools()->Items());
  // The settings have not been touched up to this point, so leaving here discards the edits.
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  dialog->SaveTools(settings->ExtTools()->Items());
  // Stored at once, as the other option dialogs store theirs: the tools set
  // up here are there at the next start however this one ends.
  settings->Save();
  return true;
}
