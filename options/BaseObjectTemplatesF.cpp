/*
 * Edits the naming templates for new objects on a working copy of the application's object
 * templates. FormCreate makes and fills the copy, CreatePages builds the named frames, and
 * LoadTemplatePages and SaveTemplatePages move the texts between copy and frames. The settings
 * change in Apply, which both OK and the Apply button reach; the two reset actions alter just the
 * copy. Frames are found by object name, so the names in CreatePages, LoadTemplatePages and
 * SaveTemplatePages have to agree.
 */
#include "options/BaseObjectTemplatesF.h"

#include "appcore/BaseAppSettings.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "options/ObjTemplatesFm.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmBaseObjectTemplates::TfmBaseObjectTemplates(QWidget *owner) : TfmOptionsDialog(owner) {
  setObjectName(QStringLiteral("fmBaseObjectTemplates"));
  setWindowTitle(QStringLiteral("Object Templates"));
  resize(720, 460);
}

// The dialog owns the copy that CreateTmpTemplates returned. The pointer starts as null, so a
// dialog destroyed before FormCreate deletes nothing.
TfmBaseObjectTemplates::~TfmBaseObjectTemplates() {
  delete FTmpSettings;
}

void TfmBaseObjectTemplates::SetHelpContext() {
  TfmOptionsDialog::SetHelpContext();
  AssignHelpContext(11350);
}

QString TfmBaseObjectTemplates::GetSettingsSection(int) const {
  return QStringLiteral("ObjectTemplates");
}

// The derived class picks the type of the copy through CreateTmpTemplates. Without application
// settings the copy keeps the values it was created with.
void TfmBaseObjectTemplates::FormCreate() {
  FTmpSettings = CreateTmpTemplates();
  if (TBaseAppSettings *settings = GetAppSettings())
    FTmpSettings->Assign(settings->ObjTemplates());
  TfmOptionsDialog::FormCreate();
  // Enter in a template edit does not close the dialog.
  OkCancel()->buOK()->setDefault(false);
  OkCancel()->buOK()->setAutoDefault(false);
}

// Gives null when no template frame has that name. The load and save methods use the result
// directly, so CreatePages must have run before them.
TObjTemplatesFrame *TfmBaseObjectTemplates::Frame(const char *name) const {
  return findChild<TObjTemplatesFrame *>(QString::fromLatin1(name));
}

TObjTemplatesFrame *TfmBaseObjectTemplates::AddTemplate(QLayout *into, const char *frameName,
                                                        const QString &label) {
  auto *frame = CreateFrame<TObjTemplatesFrame>();
  frame->setObjectName(QString::fromLatin1(frameName));
  if (!label.isEmpty()) {
    // The option search finds the template by its label.
    auto *caption = new QLabel(label);
    // The frame's first two letters give way to "la": fmTables gets the caption laTables. Frame
    // names therefore need a two-letter prefix.
    caption->setObjectName(QStringLiteral("la") + frame->objectName().mid(2));
    caption->setBuddy(frame);
    into->addWidget(caption);
  }
  into->addWidget(frame);
  return frame;
}

TTabSheet *TfmBaseObjectTemplates::NewTemplatePage(const char *name, const QString &caption,
                                                   int tag, int image, int category,
                                                   const QString &label, const char *frameName) {
  TTabSheet *page = NewPage(name, caption, tag, image, 0, category);
  AddTemplate(PageLayout(page), frameName, label);
  return page;
}

void TfmBaseObjectTemplates::CreatePages() {
  tsFindOption()->SetHelpContext(3790);
  NewTemplatePage("tsTables", QStringLiteral("Tables"), 1001, 36, tcTables,
                  QStringLiteral("Set template for naming of new table"), "fmTables");
  // Two templates share this page, so it is put together here instead of through NewTemplatePage,
  // which adds a single frame.
  TTabSheet *page =
      NewPage("tsTableSubobj", QStringLiteral("Subobjects"), 1102, 6, 0, tcSubobjects);
  QVBoxLayout *layout = PageLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Set template for naming of new table subobject")));
  for (TObjTemplatesFrame *frame : {AddTemplate(layout, "fmTableField", QStringLiteral("Field")),
                                    AddTemplate(layout, "fmNewIndex", QStringLiteral("Index"))})
    frame->SetTagTypes(otttOwnerName | otttSerialNumberDupl);
  NewTemplatePage("tsReports", QStringLiteral("Reports"), 70000, 41, tcReports,
                  QStringLiteral("Set template for naming of new report"), "fmReports");
  NewTemplatePage(
      "tsFavoriteQueries", QStringLiteral("Favorite Queries"), 80000, 186, tcFavoriteQueries,
      QStringLiteral("Set template for naming of new favorite query"), "fmFavoriteQueries");
  NewTemplatePage(
      "tsFavoriteObjects", QStringLiteral("Favorite Objects"), 90000, 29, tcFavoriteObjects,
      QStringLiteral("Set template for naming of new favorite object"), "fmFavoriteObjects");
}

// Overwrites whatever the frames hold, including edits not yet saved to the copy. A template added
// here needs its counterpart in SaveTemplatePages, or its edits stay in the frame.
void TfmBaseObjectTemplates::LoadTemplatePages() {
  TBaseTemplates *t = FTmpSettings;
  Frame("fmTables")->SetText(t->Tables()->Name());
  Frame("fmTableField")->SetText(t->Tables()->SubItems()->FieldName());
  Frame("fmNewIndex")->SetText(t->Tables()->SubItems()->IndexName());
  Frame("fmReports")->SetText(t->Reports()->Name());
  Frame("fmFavoriteQueries")->SetText(t->Favorites()->Name());
  Frame("fmFavoriteObjects")->SetText(t->FavoriteObjects()->Name());
}

void TfmBaseObjectTemplates::SaveTemplatePages() {
  TBaseTemplates *t = FTmpSettings;
  t->Tables()->SetName(Frame("fmTables")->Text());
  t->Tables()->SubItems()->SetFieldName(Frame("fmTableField")->Text());
  t->Tables()->SubItems()->SetIndexName(Frame("fmNewIndex")->Text());
  t->Reports()->SetName(Frame("fmReports")->Text());
  t->Favorites()->SetName(Frame("fmFavoriteQueries")->Text());
  t->FavoriteObjects()->SetName(Frame("fmFavoriteObjects")->Text());
}

int TfmBaseObjectTemplates::GetActiveCategory() const {
  // The test for an active page comes first: if there were neither an active page nor a find page,
  // two null pointers would compare equal.
  if (Pages()->ActivePage() && Pages()->ActivePage() == tsFindOption())
    return tcFindOption;
  return TfmOptionsDialog::GetActiveCategory();
}

bool TfmBaseObjectTemplates::GetCanResetCategory() const {
  return GetActiveCategory() != tcFindOption;
}

// LoadTemplates reads the copy and writes to the frames, so AfterConstruction has to come before
// it. Cancel returns before Apply and keeps the settings as they are, including what the Apply
// button stored earlier. True means OK was chosen, even if storing failed, because Apply reports
// that itself.
bool TfmBaseObjectTemplates::TemplatesOptions() {
  AfterConstruction();
  LoadTemplates();
  if (!Execute())
    return false;
  Apply();
  return true;
}

bool TfmBaseObjectTemplates::ShowOptionsEx(const TFoundOption &option, const QString &) {
  AfterConstruction();
  LoadTemplates();
  if (!ExecuteEx(option))
    return false;
  Apply();
  return true;
}

void TfmBaseObjectTemplates::buApplyClick() {
  Apply();
}

// The frames are read into the copy even when there are no settings to assign to. Assign precedes
// Save, so after a failed store the settings object already holds the new templates and the
// message concerns the stored form.
void TfmBaseObjectTemplates::Apply() {
  SaveTemplatePages();
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings)
    return;
  settings->ObjTemplates()->Assign(FTmpSettings);
  if (!settings->Save())
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sSettingsNotSavedFmt"),
                                         QStringLiteral("The settings could not be stored: %s"),
                                         {settings->LastError()}));
}

void TfmBaseObjectTemplates::aResetCurrentExecute() {
  TTabSheet *page = Pages()->ActivePage();
  if (!page || !GetCanResetCategory())
    return;
  // The English text is both the message key and the fallback, and the page caption replaces %s:
  // on the Reports page the question names 'Reports'.
  const QString format = QStringLiteral(
      "Object templates in '%s' category will be set to default values. Proceed anyway?");
  if (MessageDlgEx(GetMessageStringFmt(format, format, {page->Caption()}), mtWarning, mbYesNo,
                   0) != mrYes)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // LoadTemplates below refills the other pages as well, so their edits go into the copy first. A
  // name typed on Tables thus survives a reset of Reports.
  SaveTemplatePages();
  switch (const int category = GetActiveCategory()) {
  case tcTables:
    FTmpSettings->Tables()->Init();
    break;
  case tcSubobjects:
    FTmpSettings->Tables()->SubItems()->Init();
    break;
  case tcReports:
    FTmpSettings->Reports()->Init();
    break;
  case tcFavoriteQueries:
    FTmpSettings->Favorites()->Init();
    break;
  case tcFavoriteObjects:
    FTmpSettings->FavoriteObjects()->Init();
    break;
  default:
    // Categories beyond the generic ones belong to the derived dialog, which resets them in the
    // copy.
    ResetCustomCategory(category);
  }
  LoadTemplates();
  QApplication::restoreOverrideCursor();
}

// No SaveTemplatePages here: the whole copy is initialised, so pending edits are meant to go. The
// settings keep their templates until Apply.
void TfmBaseObjectTemplates::aResetDefaultExecute() {
  if (MessageDlgEx(GetMessageString(QStringLiteral("sResetObjectTemplates"),
                                    QStringLiteral("Object templates will be set to default "
                                                   "values. Proceed anyway?")),
                   mtWarning, mbYesNo, 0) != mrYes)
    return;
  FTmpSettings->Init();
  LoadTemplates();
}
