/*
 * Drives one wizard form for several table services, told apart by the kind handed to the
 * constructor. The first page picks a host and a database; Next there connects, reads the object
 * names into the dual list and only then moves to the page with options and objects. The service
 * thread reads that selection and the option boxes back from the form and puts them on the service
 * object it creates. A template is applied in two stages: host, database and options at once,
 * table names when the lists are next filled. The show routines at the end create the form and
 * point it at a database.
 */
#include "admin/fuTableWizard.h"

#include "admin/ServiceProgressFm.h"
#include "admin/services/DBAMySQLServices.h"
#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/VantixBaseF.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const QString &builtIn) {
  return GetMessageString(QLatin1String(ident), builtIn);
}

// The option boxes of each wizard, in the order they are shown, with their
// template keys.
struct TOptionBox {
  const char *Name;
  const char *Caption;
  const char *Key;
};
// Hands out references to static lists, so a caller may keep the reference. Kinds other than check
// and repair get the empty list, and BuildPages then makes no group box. Name without its "ch" is
// what Option() looks up, while Key is the spelling used in template files: chUseFrm is stored as
// UseFRM.
const QList<TOptionBox> &OptionBoxes(TTableServiceKind kind) {
  static const QList<TOptionBox> check = {{"chChanged", "&Changed", "Changed"},
                                          {"chQuick", "&Quick", "Quick"},
                                          {"chFast", "&Fast", "Fast"},
                                          {"chMedium", "&Medium", "Medium"},
                                          {"chExtended", "&Extended", "Extended"}};
  static const QList<TOptionBox> repair = {{"chExtended", "&Extended", "Extended"},
                                           {"chQuick", "&Quick", "Quick"},
                                           {"chUseFrm", "&Use .FRM", "UseFRM"}};
  static const QList<TOptionBox> none;
  return kind == TTableServiceKind::Check    ? check
         : kind == TTableServiceKind::Repair ? repair
                                             : none;
}

// Image indexes for the dual list, which draws from SharedMenuImages(); FillLists puts one of them
// on each object to tell tables from views.
constexpr int TableImage = 2;
constexpr int ViewImage = 28;

} // namespace

// --- TfmTableWizard ----------------------------------------------------------

TfmTableWizard::TfmTableWizard(TTableServiceKind kind, QWidget *owner)
    : TfmMyServiceWizard(owner), FKind(kind) {
  setObjectName(QStringLiteral("fmTableWizard"));
  // The combo boxes, the tables page and the dual list get their first value here and have no
  // initializers in the class, so nothing that touches them may run earlier. FillHosts is the
  // first to do so.
  BuildPages();
  FillHosts();
  pcWizard()->SetActivePage(tsBegin());
  // Next on the first page reads the tables first.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  // The disconnect above, given no slot, drops every connection from this signal to the wizard, so
  // one click runs this lambda alone. The active page is asked at each click, not once at connect
  // time.
  connect(aNext(), &QAction::triggered, this, [this] {
    if (pcWizard()->ActivePage() == tsBegin())
      NextFromFirstPage();
    else
      GoNext();
  });
  FormatCaption();
}

TfmTableWizard::~TfmTableWizard() = default;

void TfmTableWizard::BuildPages() {
  const TTableServiceTexts &texts = TableServiceTexts(FKind);
  AssignHelpContext(texts.HelpWindow);
  tsBegin()->SetHelpContext(texts.HelpBegin);
  wipWizard()->SetCaption(texts.Title);
  laWelcome()->setText(texts.Welcome);
  laWill()->setText(texts.Explanation);

  // The first page's layout has to be a QVBoxLayout, because the result of the cast is used below
  // without a null test.
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *form = new QFormLayout;
  FcbHosts = new TAdvancedImageComboBox(tsBegin());
  FcbHosts->setObjectName(QStringLiteral("cbHosts"));
  FcbDatabases = new TAdvancedImageComboBox(tsBegin());
  FcbDatabases->setObjectName(QStringLiteral("cbDatabases"));
  for (TAdvancedImageComboBox *box : {FcbHosts, FcbDatabases}) {
    box->SetImageList(SharedMenuImages());
    box->setMinimumWidth(260);
  }
  FlaHost = new QLabel(Msg("sHostLabel", QStringLiteral("&Host")), tsBegin());
  FlaHost->setObjectName(QStringLiteral("laHost"));
  FlaHost->setBuddy(FcbHosts);
  FlaDatabase = new QLabel(Msg("sDatabaseLabel", QStringLiteral("&Database")), tsBegin());
  FlaDatabase->setObjectName(QStringLiteral("laDatabase"));
  FlaDatabase->setBuddy(FcbDatabases);
  form->addRow(FlaHost, FcbHosts);
  form->addRow(FlaDatabase, FcbDatabases);
  // Index 2 places the two rows after the first two items already in the page's layout.
  begin->insertLayout(2, form);
  // FFilling silences this while FillHosts rebuilds the box or SetExploreDB moves it. Both call
  // cbHostsChange themselves when done, so the databases are not read again for every item added.
  connect(FcbHosts, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling)
      cbHostsChange();
  });
  // Choosing a database reads nothing from the server; the tables are read when Next is pressed.
  connect(FcbDatabases, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });

  FtsTables = AddPage(QStringLiteral("Tables"), QStringLiteral("tsTables"));
  FtsTables->SetHelpContext(texts.HelpTables);
  auto *tables = new QVBoxLayout(FtsTables);
  tables->setContentsMargins(8, 8, 8, 8);
  const QList<TOptionBox> &boxes = OptionBoxes(FKind);
  // FgbOptions stays null and FOptions empty for a kind without options, so users of gbOptions()
  // must test for null.
  if (!boxes.isEmpty()) {
    FgbOptions = new QGroupBox(Msg("sOptionsGroup", QStringLiteral(" Options ")), FtsTables);
    FgbOptions->setObjectName(QStringLiteral("gbOptions"));
    auto *row = new QHBoxLayout(FgbOptions);
    for (const TOptionBox &option : boxes) {
      auto *box = new QCheckBox(QString::fromUtf8(option.Caption), FgbOptions);
      box->setObjectName(QLatin1String(option.Name));
      row->addWidget(box);
      FOptions << box;
    }
    row->addStretch(1);
    tables->addWidget(FgbOptions);
  }
  FdlObjects = new TExtraDualList(FtsTables);
  FdlObjects->setObjectName(QStringLiteral("dlObjects"));
  FdlObjects->SetImages(SharedMenuImages());
  FdlObjects->SetLeftCaption(Msg("sAvailableObjects", QStringLiteral("Available objects")));
  FdlObjects->SetRightCaption(Msg("sSelectedObjects", QStringLiteral("Selected objects")));
  // CanGoNext on this page depends on the right-hand list having items, so every callback that
  // reports a change there asks for the button state again.
  FdlObjects->OnItemAdded = [this](QObject *) { UpdateButtons(); };
  FdlObjects->OnItemRemoved = [this](QObject *) { UpdateButtons(); };
  FdlObjects->OnAfterAddition = [this](QObject *) { UpdateButtons(); };
  FdlObjects->OnAfterDeletion = [this](QObject *) { UpdateButtons(); };
  tables->addWidget(FdlObjects, 1);

  for (int i = 0; i < texts.Comments.size(); ++i)
    SetPageInfoItem(i, texts.Comments.at(i));
}

// Compares "ch" plus the name with the object names and ignores letter case, so "UseFrm" and
// "UseFRM" both find chUseFrm. An option the current kind lacks, such as "Fast" in the repair
// wizard, gives nullptr.
QCheckBox *TfmTableWizard::Option(const QString &name) const {
  for (QCheckBox *box : FOptions)
    if (box->objectName().compare(QStringLiteral("ch") + name, Qt::CaseInsensitive) == 0)
      return box;
  return nullptr;
}

// Reads the right-hand side of the dual list afresh at each call. Where views are included, their
// names come back mixed with those of the tables.
QStringList TfmTableWizard::SelectedTables() const {
  QStringList names;
  FdlObjects->FillRightList(names);
  return names;
}

void TfmTableWizard::FillHosts() {
  TStringList names;
  FillHostNameList(&names, false, false);
  FFilling = true;
  FcbHosts->clear();
  for (int i = 0; i < names.Count(); ++i)
    AddImageComboItem(FcbHosts, names.Strings(i), 11, QVariant());
  FFilling = false;
  if (FcbHosts->count() > 0)
    FcbHosts->setCurrentIndex(0);
  // Called directly because QComboBox selects the first item by itself while it is being filled:
  // setting index 0 then changes nothing and sends no signal. With no hosts at all it still brings
  // the database box and the buttons up to date.
  cbHostsChange();
}

// Rebuilds the database box for the host now shown. Entries whose object is not a TManagerDatabase
// are left out. The selection goes to the ExploreDB() database if this host has it, otherwise to
// the first entry; an earlier choice made by the user is not kept.
void TfmTableWizard::cbHostsChange() {
  TStringList databases;
  FillDatabaseListForHost(&databases, FcbHosts->currentText(), false, 0, false);
  FcbDatabases->clear();
  TManagerDatabase *explore = ExploreDB();
  int chosen = -1;
  for (int i = 0; i < databases.Count(); ++i) {
    auto *db = qobject_cast<TManagerDatabase *>(databases.Objects(i));
    if (!db)
      continue;
    // The returned index is remembered instead of i, because a skipped entry makes the two differ:
    // if entry 0 is skipped, entry 1 lands at index 0. The number passed on, 0 or 1, reflects
    // whether the database is active at the moment of filling.
    const int index = AddImageComboItem(FcbDatabases, databases.Strings(i), db->Active() ? 0 : 1,
                                        QVariant::fromValue<QObject *>(db));
    // Compares the objects, not their names, so two databases with the same caption cannot be
    // mixed up.
    if (db == explore)
      chosen = index;
  }
  if (FcbDatabases->count() > 0)
    FcbDatabases->setCurrentIndex(chosen >= 0 ? chosen : 0);
  UpdateButtons();
}

void TfmTableWizard::SetExploreDB(TManagerDatabase *database) {
  // Has to come first: cbHostsChange at the end asks ExploreDB() which entry to select.
  TfmMyServiceWizard::SetExploreDB(database);
  const int before = FcbHosts->currentIndex();
  if (database) {
    const QString caption =
        FormatHostDisplayName(database->Host(), database->Port(), database->DBConnectionType());
    // The host is looked up by its display caption, built from host, port and connection type. If
    // the box has no such caption, the host chosen so far stays.
    const int index = IndexOfImageComboItem(FcbHosts, caption);
    if (index >= 0 && index != before) {
      // Kept silent so that the databases are read once, by the call at the end, and not also by
      // the change handler.
      FFilling = true;
      FcbHosts->setCurrentIndex(index);
      FFilling = false;
    }
  } else if (FcbHosts->count() > 0 && before < 0) {
    FcbHosts->setCurrentIndex(0);
  }
  cbHostsChange();
  FormatCaption();
}

// Answers from the work database, so it is false until one has been set; NextFromFirstPage sets it
// before FillLists asks. Only the check wizard can get true, and only when the server's feature
// set reports the support.
bool TfmTableWizard::IncludeViews() const {
  if (FKind != TTableServiceKind::Check)
    return false;
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  return db && db->SupportedFeatures() && db->SupportedFeatures()->IsCheckViewServiceSupported();
}

// A running process blocks Next on every page. Otherwise the first page needs text in both boxes,
// the tables page needs at least one selected object, the finish page allows it, and any other
// page refuses.
bool TfmTableWizard::CanGoNext() const {
  if (IsProcessRunning())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return !FcbHosts->currentText().isEmpty() && !FcbDatabases->currentText().isEmpty();
  if (page == FtsTables)
    return !SelectedTables().isEmpty();
  return page == tsFinish();
}

void TfmTableWizard::GetWizardCaption(QString &caption) const {
  const TTableServiceTexts &texts = TableServiceTexts(FKind);
  TManagerDatabase *db = ManagerDatabase();
  // Name decides whether the caption mentions a database, but Alias is what it shows. The format
  // text marks the place with %s, which QString::arg does not know, hence the replace.
  caption = db && !db->Name().isEmpty()
                ? QString(texts.CaptionFmt).replace(QStringLiteral("%s"), db->Alias())
                : texts.Caption;
}

// Makes the chosen database the work database, connects it, reads the lists and advances only when
// all of that succeeded. A refused connection or an exception leaves the user on the first page. A
// connection that was open beforehand is left open; otherwise DisconnectIfOpenedByWizard is called
// once the lists are read.
void TfmTableWizard::NextFromFirstPage() {
  TManagerDatabase *chosen = GetSelectedComboDatabase(FcbDatabases);
  if (!chosen)
    return;
  bool wasConnected = false;
  try {
    SetManagerDatabaseValue(chosen);
    TManagerDatabase *work = ManagerDatabase();
    // Must be noted before ConnectWorkDatabase, since afterwards Active() no longer tells whether
    // the connection was there before. It is declared outside the try so that the handler can use
    // it too.
    wasConnected = work && work->Active();
    StartWaitCursor(true);
    if (!ConnectWorkDatabase()) {
      StopWaitCursor();
      return;
    }
    FillLists();
    StopWaitCursor();
  } catch (...) {
    // The cursor is restored and the connection given up before the error is shown, so neither is
    // held while the user reads the message.
    StopWaitCursor();
    if (!wasConnected)
      DisconnectIfOpenedByWizard();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return;
  }
  if (!wasConnected)
    DisconnectIfOpenedByWizard();
  GoNext();
  UpdateButtons();
}

// Empties both sides and refills them with the server's tables and, where IncludeViews() allows,
// its views. Objects a template named go to the right, the rest to the left. The template names
// serve one successful fill: going back and pressing Next again starts with nothing selected. If
// reading the names throws, they are kept for the next attempt.
void TfmTableWizard::FillLists() {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  FdlObjects->BeginUpdate();
  // Pairs EndUpdate with the BeginUpdate above on every way out, including the early return and an
  // exception from RefreshNames.
  struct TEnd {
    TExtraDualList *List;
    ~TEnd() { List->EndUpdate(); }
  } end{FdlObjects};
  FdlObjects->Clear();
  if (!db)
    return;
  db->Tables()->RefreshNames();
  struct TObject {
    QString Name;
    int Image;
  };
  QList<TObject> objects;
  QStringList names;
  for (int i = 0; i < db->Tables()->Count(); ++i) {
    const QString name = db->Tables()->GetItems(i)->Name();
    // A derived wizard can hide tables by overriding IsTableAllowed; views are added without
    // asking it.
    if (IsTableAllowed(name)) {
      objects.append({name, TableImage});
      names << name;
    }
  }
  if (IncludeViews()) {
    db->Views()->RefreshNames();
    for (int i = 0; i < db->Views()->Count(); ++i) {
      objects.append({db->Views()->Items(i)->Name(), ViewImage});
      names << objects.last().Name;
    }
  }
  // A template's name chooses the object of that very name: T and t are two
  // tables on a server that keeps the letter case. Another case only stands
  // in when no object has the name (a template of a server that folds it).
  QSet<QString> chosen;
  for (const QString &wanted : std::as_const(FTemplateTables)) {
    if (names.contains(wanted)) {
      chosen.insert(wanted);
      continue;
    }
    // The first match in list order wins: if a template asks for orders and the server has Orders
    // and ORDERS, the one listed earlier is taken. A name that matches nothing is dropped without
    // a message.
    for (const QString &name : std::as_const(names))
      if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
        chosen.insert(name);
        break;
      }
  }
  // Both calls pass i, the object's place in the full order of tables followed by views, whichever
  // side it goes to.
  for (int i = 0; i < objects.size(); ++i) {
    if (chosen.contains(objects[i].Name))
      FdlObjects->AddItemToRight(objects[i].Name, objects[i].Image, i);
    else
      FdlObjects->AddItemToLeft(objects[i].Name, objects[i].Image, i);
  }
  FTemplateTables.clear();
}

TServiceThread *TfmTableWizard::CreateServiceThread() {
  return new TTableWizardThread(this);
}

void TfmTableWizard::GetTemplateListKey(QString &key) const {
  key = QStringLiteral("\\Software\\Vantix\\Tessaly\\Services\\%1\\Templates")
            .arg(TableServiceTexts(FKind).Service);
}

// Applies the host, then the database, the options and the table names. The order matters, because
// the database box holds only the databases of the current host. An unknown host or database
// throws, and what was applied before that point stays. Table names are only stored here;
// FillLists turns them into a selection.
void TfmTableWizard::LoadTemplate(const QString &fileName) {
  TfmMyServiceWizard::LoadTemplate(fileName);
  TMemIniFile ini(fileName);
  const QString general = QStringLiteral("General");
  const QString host = ini.ReadString(general, QStringLiteral("Host"), QString());
  if (!FindInImageCombobox(FcbHosts, host))
    throw Exception(GetMessageStringFmt(
        QStringLiteral("sUnknownHostInTemplate"),
        QStringLiteral("Unknown host name '%s' in the template file."), {host}));
  // Finding the host that was already current causes no index change and so no signal; the direct
  // call refills the database box in either case.
  cbHostsChange();
  // A repair template without a Database entry falls back on the database the box now shows; the
  // other kinds have no such fallback.
  const QString database =
      ini.ReadString(general, QStringLiteral("Database"),
                     FKind == TTableServiceKind::Repair ? FcbDatabases->currentText() : QString());
  if (!FindInImageCombobox(FcbDatabases, database))
    throw Exception(GetMessageStringFmt(
        QStringLiteral("sUnknownDatabaseInTemplate"),
        QStringLiteral("Unknown database name '%s' in the template file."), {database}));
  // The box's present state is the default, so an option missing from the file leaves its box as
  // it is.
  for (const TOptionBox &option : OptionBoxes(FKind))
    if (QCheckBox *box = findChild<QCheckBox *>(QLatin1String(option.Name)))
      box->setChecked(
          ini.ReadBool(QStringLiteral("Options"), QLatin1String(option.Key), box->isChecked()));
  const TCountedValues tables = ReadTemplateTables(ini);
  FTemplateTables = tables.Values;
  UpdateButtons();
  // Comes last, so the values that could be read are already stored when the user is told about
  // the damage.
  if (tables.Damaged)
    ShowDamagedTemplate(fileName, {QStringLiteral("Tables")});
}

void TfmTableWizard::SaveTemplate(const QString &fileName) {
  TfmMyServiceWizard::SaveTemplate(fileName);
  // Created after the base call, so that whatever this left in the file is read in before more is
  // added.
  TMemIniFile ini(fileName);
  SaveTemplateHeader(&ini);
  const QString general = QStringLiteral("General");
  ini.WriteString(general, QStringLiteral("Database"), FcbDatabases->currentText());
  ini.WriteString(general, QStringLiteral("Host"), FcbHosts->currentText());
  // The options in the order the templates have always listed them.
  static const char *const checkKeys[] = {"Quick", "Fast", "Medium", "Changed", "Extended"};
  static const char *const repairKeys[] = {"Quick", "Extended", "UseFRM"};
  // The result of Option() is used without a null test, so each key in these two arrays needs a
  // box for the same kind in OptionBoxes. Change the two places together.
  if (FKind == TTableServiceKind::Check)
    for (const char *key : checkKeys)
      ini.WriteBool(QStringLiteral("Options"), QLatin1String(key), Option(key)->isChecked());
  else if (FKind == TTableServiceKind::Repair)
    for (const char *key : repairKeys)
      ini.WriteBool(QStringLiteral("Options"), QLatin1String(key),
                    Option(QLatin1String(key) == QLatin1String("UseFRM") ? QStringLiteral("UseFrm")
                                                                         : QLatin1String(key))
                        ->isChecked());
  WriteTemplateTables(ini, SelectedTables());
  // TMemIniFile keeps its changes in memory; without this call none of the values written above
  // reach the disk.
  ini.UpdateFile();
}

// --- TTableWizardThread ------------------------------------------------------

TTableWizardThread::TTableWizardThread(TfmTableWizard *wizard)
    : TMyServiceThread(wizard, wizard->ProgressFrame()), FTableWizard(wizard) {}

// Truncate breaks out of the switch and is created after it, so the function ends with a service
// for every value of the kind.
std::unique_ptr<TCoreService> TTableWizardThread::CreateService() {
  switch (FTableWizard->Kind()) {
  case TTableServiceKind::Analyze:
    return std::make_unique<TMyAnalyzeService>();
  case TTableServiceKind::Check:
    return std::make_unique<TMyCheckService>();
  case TTableServiceKind::Repair:
    return std::make_unique<TMyRepairService>();
  case TTableServiceKind::Optimize:
    return std::make_unique<TMyOptimizeService>();
  case TTableServiceKind::Truncate:
    break;
  }
  return std::make_unique<TMyTruncateService>();
}

// Carries the form's choices over to the service. The table list goes to every TMyTableService,
// the options only to the check and repair services.
void TTableWizardThread::FillOptions() {
  TMyServiceThread::FillOptions();
  auto *service = dynamic_cast<TMyTableService *>(Service());
  if (!service)
    return;
  service->SetTableList(FTableWizard->SelectedTables());
  // A box counts only when it exists, is checked and is enabled, so an option that is greyed out
  // is not passed on even if its check mark is still there.
  auto checked = [this](const char *name) {
    QCheckBox *box = FTableWizard->Option(QLatin1String(name));
    return box && box->isChecked() && box->isEnabled();
  };
  if (auto *check = dynamic_cast<TMyCheckService *>(service)) {
    // Each checked box adds its flag, so Quick and Changed together give mycoQuick | mycoChanged,
    // and no checked box gives 0.
    TMyCheckTableOptions options = 0;
    if (checked("Quick"))
      options |= mycoQuick;
    if (checked("Fast"))
      options |= mycoFast;
    if (checked("Medium"))
      options |= mycoMedium;
    if (checked("Extended"))
      options |= mycoExtend;
    if (checked("Changed"))
      options |= mycoChanged;
    check->SetOptions(options);
  } else if (auto *repair = dynamic_cast<TMyRepairService *>(service)) {
    repair->SetQuick(checked("Quick"));
    repair->SetExtended(checked("Extended"));
    repair->SetUseFrm(checked("UseFrm"));
  }
}

// --- show routines -----------------------------------------------------------

TfmTableWizard *ShowTableServiceWizard(TTableServiceKind kind, TManagerDatabase *database) {
  // The constructor has already filled the host box, so SetExploreDB can find the database's host
  // in it. With nullptr the first host stays chosen.
  auto *wizard = CreateForm<TfmTableWizard>(kind, nullptr);
  wizard->SetExploreDB(database);
  wizard->show();
  wizard->raise();
  return wizard;
}

TfmTableWizard *ShowAnalyzeTablesWizard(TManagerDatabase *database) {
  return ShowTableServiceWizard(TTableServiceKind::Analyze, database);
}
TfmTableWizard *ShowCheckTablesWizard(TManagerDatabase *database) {
  return ShowTableServiceWizard(TTableServiceKind::Check, database);
}
TfmTableWizard *ShowRepairTablesWizard(TManagerDatabase *database) {
  return ShowTableServiceWizard(TTableServiceKind::Repair, database);
}
TfmTableWizard *ShowOptimizeTablesWizard(TManagerDatabase *database) {
  return ShowTableServiceWizard(TTableServiceKind::Optimize, database);
}
TfmTableWizard *ShowTruncateTablesWizard(TManagerDatabase *database) {
  return ShowTableServiceWizard(TTableServiceKind::Truncate, database);
}
