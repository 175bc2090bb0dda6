/*
 * Collects, page by page, the definition of a new detail level for a grid and hands it back as a
 * master level, two column lists and two SQL texts. The user picks a master level, then a table or
 * a query as the source, links master columns to detail columns, and finishes with a caption and a
 * view type. Moving forward does the work: pcWizardPageChanging fills the next page or refuses the
 * move, while UpdateButtons decides whether Next is enabled. The link list is the shared state
 * from which parameters, WHERE conditions, ORDER BY and the returned column lists are built.
 * ExecuteAddGridLevel sets the database, level infos and tree before the dialog runs, and reads
 * the result after it closes with mrOk.
 */
#include "dataview/BaseAddGridLevelF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "platform/db/DB.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ImagesDm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Data roles of the tree nodes: LevelRole holds the level's address as a void pointer, CardRole
// whether its view is a card view. The nodes don't own the levels, so the grid has to outlive the
// tree's use.
const int LevelRole = Qt::UserRole + 1;
const int CardRole = Qt::UserRole + 2;

QString Text(const char *id, const char *text) {
  return GetMessageString(QLatin1String(id), QString::fromUtf8(text));
}

QLabel *WrappedLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

} // namespace

// Most widgets are made here without a parent and get one when a layout of a page takes them in.
// The handlers are connected here too, before FormCreate checks the first radio buttons, because
// those checks have to reach rgSourcePropertiesChange.
TfmBaseAddGridLevel::TfmBaseAddGridLevel(QWidget *owner)
    : TfmWizard(owner), FtsTable(AddPage(QStringLiteral("Table"), QStringLiteral("tsTable"))),
      FtsQuery(AddPage(QStringLiteral("Query"), QStringLiteral("tsQuery"))),
      FtsBindFields(AddPage(QStringLiteral("Bind Fields"), QStringLiteral("tsBindFields"))),
      FtsParQuery(AddPage(QStringLiteral("Parameterized Query"), QStringLiteral("tsParQuery"))),
      FtlLevels(new QTreeWidget), FrbSourceTable(new QRadioButton(QStringLiteral("Table"))),
      FrbSourceQuery(new QRadioButton(QStringLiteral("Query"))),
      FcbDetailTable3(new TAdvancedImageComboBox),
      FchByForeignKeys(new QCheckBox(QStringLiteral("Show tables related by "
                                                    "foreign keys only"))),
      FfrmEdit(CreateFrame<TEditFrame>()), FfrmEdit2(CreateFrame<TEditFrame>()),
      FbuQueryBuilder(new QPushButton(QStringLiteral("Query Builder..."))),
      FtlMasterFields(new QListWidget), FtlDetailFields(new QListWidget), FtlLinks(new QListWidget),
      FbuAdd(new QPushButton(QStringLiteral("Add"))),
      FbuRemove(new QPushButton(QStringLiteral("Remove"))),
      FbuFromFK(new QPushButton(QStringLiteral("From Foreign Key..."))),
      FpmForeignKeys(new QMenu(this)), FedLevelCapt(new QLineEdit),
      FrbTableView(new QRadioButton(QStringLiteral("Table view"))),
      FrbCardView(new QRadioButton(QStringLiteral("Card view"))) {
  setObjectName(QStringLiteral("fmBaseAddGridLevel"));
  setWindowTitle(QStringLiteral("Create Grid Level Wizard"));
  setProperty("HelpContext", 3950);
  wipWizard()->SetCaption(QStringLiteral("Create Grid Level"));
  aReady()->setText(QStringLiteral("&Finish"));
  // One text per page, in page order: the begin page, the four pages added above, the finish page.
  // A page added or moved needs its text added or moved here as well.
  wipWizard()->SetComments(
      {QStringLiteral("Specify the master level and the data source of new level"),
       QStringLiteral("Select table "), QStringLiteral("Input query text"),
       QStringLiteral("Bind master and detail levels"),
       QStringLiteral("Make parameterized form of the query"),
       QStringLiteral("Enter level caption and set its type")});
  tsBegin()->SetHelpContext(3960);
  FtsTable->SetHelpContext(3970);
  FtsQuery->SetHelpContext(3970);
  FtsBindFields->SetHelpContext(3980);
  FtsParQuery->SetHelpContext(3985);
  tsFinish()->SetHelpContext(3990);
  const struct {
    QWidget *w;
    const char *name;
  } names[] = {{FtlLevels, "tlLevels"},
               {FrbSourceTable, "rbSourceTable"},
               {FrbSourceQuery, "rbSourceQuery"},
               {FcbDetailTable3, "cbDetailTable3"},
               {FchByForeignKeys, "chByForeignKeys"},
               {FfrmEdit, "frmEdit"},
               {FfrmEdit2, "frmEdit2"},
               {FbuQueryBuilder, "buQueryBuilder"},
               {FtlMasterFields, "tlMasterFields"},
               {FtlDetailFields, "tlDetailFields"},
               {FtlLinks, "tlLinks"},
               {FbuAdd, "buAdd"},
               {FbuRemove, "buRemove"},
               {FbuFromFK, "buFromFK"},
               {FedLevelCapt, "edLevelCapt"},
               {FrbTableView, "rbTableView"},
               {FrbCardView, "rbCardView"}};
  for (const auto &n : names)
    n.w->setObjectName(QLatin1String(n.name));

  // Begin: the master level and the source.
  laWelcome()->setText(Text("sAddLevelWelcome",
                            "Welcome to the Create Grid Level Wizard!\r\nThis wizard allows you "
                            "to add a new detail level to a grid in order to get master-detail "
                            "representation of your data."));
  laWill()->setText(Text(
      "sAddLevelIntro",
      "This wizard will guide you through the process of choosing a destination (master) level "
      "which a new level will be added to, specifyfing the source of the new data level and its "
      "binding to the existing one."));
  // The cast is unchecked: it relies on the base wizard having given this page a QVBoxLayout. The
  // insert positions 2 to 4 likewise depend on what the base has already put there.
  auto *begin = static_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *masterLabel = new QLabel(QStringLiteral("Master level"), tsBegin());
  masterLabel->setBuddy(FtlLevels);
  FtlLevels->setHeaderHidden(true);
  FtlLevels->setMinimumHeight(90);
  auto *source = new QGroupBox(QStringLiteral(" Source of new level data "), tsBegin());
  auto *sourceLayout = new QHBoxLayout(source);
  sourceLayout->addWidget(FrbSourceTable);
  sourceLayout->addWidget(FrbSourceQuery);
  begin->insertWidget(2, masterLabel);
  begin->insertWidget(3, FtlLevels, 1);
  begin->insertWidget(4, source);
  // One connection covers both radio buttons. They share a group box and so exclude each other:
  // checking Query unchecks Table, which emits this signal too.
  connect(FrbSourceTable, &QRadioButton::toggled, this, [this] { rgSourcePropertiesChange(); });

  // Table.
  auto *table = new QVBoxLayout(FtsTable);
  table->addWidget(new QLabel(QStringLiteral("Select the source table for the level"), FtsTable));
  auto *tableName = new QLabel(QStringLiteral("Table name"), FtsTable);
  tableName->setBuddy(FcbDetailTable3);
  table->addWidget(tableName);
  table->addWidget(FcbDetailTable3);
  table->addWidget(FchByForeignKeys);
  table->addStretch(1);
  if (dmImages())
    FcbDetailTable3->SetImageList(dmImages()->ImageList());
  // Each change of the table name replaces the level caption, including one the user has typed.
  // This also happens when RefreshTables rebuilds the list and the shown name changes.
  connect(FcbDetailTable3, &QComboBox::currentTextChanged, this, [this](const QString &name) {
    FedLevelCapt->setText(name);
    UpdateButtons();
  });
  connect(FchByForeignKeys, &QCheckBox::toggled, this, [this] { RefreshTables(); });

  // Query.
  auto *query = new QVBoxLayout(FtsQuery);
  query->addWidget(WrappedLabel(
      Text("sAddLevelQueryHint",
           "Input SQL query to be used as a data source of a new grid level. NOTE that the query "
           "should be ordered by columns that will be bound to columns of the master level plus "
           "any other columns."),
      FtsQuery));
  query->addWidget(FfrmEdit, 1);
  auto *builderRow = new QHBoxLayout;
  builderRow->addStretch(1);
  builderRow->addWidget(FbuQueryBuilder);
  query->addLayout(builderRow);
  // The server's wizard shows it with its own query builder.
  FbuQueryBuilder->setVisible(false);

  // Bind fields.
  auto *bind = new QGridLayout(FtsBindFields);
  bind->addWidget(new QLabel(QStringLiteral("Master Level Key Fields "), FtsBindFields), 0, 0);
  bind->addWidget(new QLabel(QStringLiteral("Detail Level Key Fields "), FtsBindFields), 0, 1);
  bind->addWidget(FtlMasterFields, 1, 0);
  bind->addWidget(FtlDetailFields, 1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FbuAdd);
  buttons->addWidget(FbuRemove);
  buttons->addWidget(FbuFromFK);
  buttons->addStretch(1);
  bind->addLayout(buttons, 2, 0, 1, 2);
  bind->addWidget(
      new QLabel(QStringLiteral("Links Between Master and Detail Levels"), FtsBindFields), 3, 0, 1,
      2);
  bind->addWidget(FtlLinks, 4, 0, 1, 2);
  FtlLinks->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FbuFromFK->setToolTip(QStringLiteral("Get Fields from Foreign Key"));
  // The button opens this menu, and the menu's actions carry the handlers, so the button itself
  // needs no clicked connection.
  FbuFromFK->setMenu(FpmForeignKeys);
  connect(FbuAdd, &QPushButton::clicked, this, &TfmBaseAddGridLevel::buAddClick);
  connect(FbuRemove, &QPushButton::clicked, this, &TfmBaseAddGridLevel::buRemoveClick);

  // Parameterized query.
  auto *par = new QVBoxLayout(FtsParQuery);
  par->addWidget(WrappedLabel(
      Text("sAddLevelParQueryHint",
           "At this step you need to transform your query to a parameterized form. It will be "
           "used in \"Load Visible Rows\" mode in the Grid.\r\nNOTE that you need to add "
           "conditions to WHERE parts of the query that bind the query columns to the columns of "
           "the master level. The master column names should be written as query parameters "
           "(started with ':' symbol). \r\nPlease correct the WHERE part that is added to the end "
           "of the query.\r\nAlso you can edit or remove ORDER BY clause."),
      FtsParQuery));
  par->addWidget(FfrmEdit2, 1);

  // Finish.
  auto *finish = static_cast<QVBoxLayout *>(tsFinish()->layout());
  laReady()->setText(Text(
      "sAddLevelFinish",
      "You have completed the steps required to create a grid level. \r\nSet the caption of the "
      "level that will be displayed at the top of the level data if the corresponding option is "
      "on. Also select a type of the level: table or card view."));
  auto *capt = new QLabel(QStringLiteral("Level caption"), tsFinish());
  capt->setBuddy(FedLevelCapt);
  auto *type = new QGroupBox(QStringLiteral(" Level type "), tsFinish());
  auto *typeLayout = new QHBoxLayout(type);
  typeLayout->addWidget(FrbTableView);
  typeLayout->addWidget(FrbCardView);
  finish->insertWidget(0, laReady());
  finish->insertWidget(1, capt);
  finish->insertWidget(2, FedLevelCapt);
  finish->insertWidget(3, type);
  finish->insertWidget(
      4, new QLabel(QStringLiteral("Click \"Finish\" to create a new grid level."), tsFinish()));

  // The handler gets the target page while ActivePage still returns the page being left;
  // pcWizardPageChanging depends on that to tell the direction of the move.
  pcWizard()->OnChanging = [this](TTabSheet *page, bool &allow) {
    pcWizardPageChanging(page, allow);
  };
  // Adding a link to the list need not change its current row, so AddLink and buRemoveClick also
  // call UpdateButtons themselves.
  for (QListWidget *list : {FtlMasterFields, FtlDetailFields, FtlLinks})
    connect(list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  FfrmEdit->OnChange = [this](QObject *) { UpdateButtons(); };
  FfrmEdit2->OnChange = [this](QObject *) { UpdateButtons(); };
  resize(640, 480);
}

QString TfmBaseAddGridLevel::QueryText() const {
  return FfrmEdit->Text();
}

void TfmBaseAddGridLevel::SetQueryText(const QString &Text) {
  FfrmEdit->SetText(Text);
}

// Checking the Table button emits toggled, which runs rgSourcePropertiesChange and so sets up the
// pages and the buttons. The two query pages are hidden explicitly first, since no signal comes if
// the button is already checked.
void TfmBaseAddGridLevel::FormCreate() {
  TfmWizard::FormCreate();
  FtsQuery->SetTabVisible(false);
  FtsParQuery->SetTabVisible(false);
  FrbSourceTable->setChecked(true);
  FrbTableView->setChecked(true);
}

// Keeps the pointer without taking ownership. While it is null, RefreshTables leaves the table
// list empty.
void TfmBaseAddGridLevel::SetDatabase(TManagerDatabase *Value) {
  FDatabase = Value;
}

// A table source leads through the table page and the bind page; a query source through the query
// page, the bind page and the parameterized query page. The bind page belongs to both paths and is
// therefore not touched here.
void TfmBaseAddGridLevel::rgSourcePropertiesChange() {
  const bool table = FrbSourceTable->isChecked();
  FtsTable->SetTabVisible(table);
  FtsQuery->SetTabVisible(!table);
  FtsParQuery->SetTabVisible(!table);
  UpdateButtons();
}

// Walks the levels depth first, so that the tree mirrors the nesting of the grid. Current is
// matched by address; if it is null or not found, the first top-level node is chosen. A null Grid
// gives an empty tree, which keeps Next disabled on the begin page.
void TfmBaseAddGridLevel::FillLevelTree(TDataGrid *Grid, TDataGridLevel *Current) {
  FtlLevels->clear();
  // A lambda can't name itself, so the recursion goes through a std::function. Capturing by
  // reference is fine because it runs only within this call.
  std::function<void(TDataGridLevel *, QTreeWidgetItem *)> add = [&](TDataGridLevel *level,
                                                                     QTreeWidgetItem *parent) {
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FtlLevels);
    // The substitute caption is for display; the level is later found through the stored pointer,
    // so several unnamed levels don't get mixed up.
    node->setText(0, level->Caption().isEmpty() ? Text("sUnnamed", "Unnamed") : level->Caption());
    const bool card = level->View() && level->View()->IsCardView();
    // MasterLevel has to read the value back as the same void pointer type before casting it, so
    // both places must change together.
    node->setData(0, LevelRole, QVariant::fromValue(static_cast<void *>(level)));
    node->setData(0, CardRole, card);
    if (dmImages())
      node->setIcon(0, dmImages()->ImageList()->Icon(card ? 120 : 119));
    if (level == Current)
      FtlLevels->setCurrentItem(node);
    for (int i = 0; i < level->ChildCount(); ++i)
      add(level->Children(i), node);
  };
  if (Grid)
    for (int i = 0; i < Grid->LevelCount(); ++i)
      add(Grid->Levels(i), nullptr);
  FtlLevels->expandAll();
  if (!FtlLevels->currentItem() && FtlLevels->topLevelItemCount() > 0)
    FtlLevels->setCurrentItem(FtlLevels->topLevelItem(0));
}

// Returns null when no node is current, which callers have to check.
TDataGridLevel *TfmBaseAddGridLevel::MasterLevel() const {
  QTreeWidgetItem *node = FtlLevels->currentItem();
  return node ? static_cast<TDataGridLevel *>(node->data(0, LevelRole).value<void *>()) : nullptr;
}

// Empty when no level infos were set or the master level has none. An empty name makes
// pcWizardPageChanging disable the foreign key filter.
QString TfmBaseAddGridLevel::MasterTableName() const {
  TLevelInfo *info = FLevels ? FLevels->GetLevelInfo(MasterLevel()) : nullptr;
  return info ? info->TableName() : QString();
}

// Each page has its own condition for going on. The bind page demands at least one link, because
// the generated SQL joins the links into its WHERE and ORDER BY parts and would end up with empty
// clauses without them.
void TfmBaseAddGridLevel::UpdateButtons() {
  TfmWizard::UpdateButtons();
  TTabSheet *page = pcWizard()->ActivePage();
  bool next = true;
  if (page == tsBegin())
    next = FtlLevels->currentItem() != nullptr;
  else if (page == FtsTable)
    next = !GetDetailTableName().isEmpty();
  else if (page == FtsQuery)
    next = !FfrmEdit->Text().trimmed().isEmpty();
  else if (page == FtsBindFields)
    next = FtlLinks->count() > 0;
  else if (page == FtsParQuery)
    next = !FfrmEdit2->Text().trimmed().isEmpty();
  aNext()->setEnabled(next && page != tsFinish());
}

// Runs before a page change and vetoes it by clearing Allow. Work that may fail, such as reading
// the columns of a query or testing the bound query, sits inside the try block, so an error keeps
// the user on the page where the input can be corrected.
void TfmBaseAddGridLevel::pcWizardPageChanging(TTabSheet *NewPage, bool &Allow) {
  TTabSheet *old = pcWizard()->ActivePage();
  // Going back is let through at once, with nothing checked or refilled. Returning from the
  // parameterized query page to the bind page therefore keeps the links.
  if (!old || !NewPage || pcWizard()->IndexOfPage(NewPage) < pcWizard()->IndexOfPage(old))
    return;
  try {
    if (old == tsBegin()) {
      QTreeWidgetItem *node = FtlLevels->currentItem();
      // The card flag was stored by FillLevelTree. The check comes before the source pages, so no
      // input is asked for under a master that can't take a child level.
      if (node && node->data(0, CardRole).toBool()) {
        ShowErrorBox(Text("sCantAddLevelToCard", "A new level can't be added to a card view."));
        Allow = false;
        return;
      }
      if (NewPage == FtsTable) {
        const QString master = MasterTableName();
        // The filter by foreign keys makes sense only if the master level's table is known and
        // exists in this database. It is settled before RefreshTables, so the list is filled with
        // the check box in its final state.
        FchByForeignKeys->setEnabled(!master.isEmpty() && HasTable(master));
        RefreshTables();
      }
    }
    if (NewPage == FtsBindFields) {
      // Links and detail columns belong to the source chosen before, so every forward move onto
      // this page starts with none, even if the source is the same.
      FtlLinks->clear();
      FtlDetailFields->clear();
      if (old == FtsTable) {
        // A table is treated as a query over all its columns, so one method, FillQueryFields,
        // serves both kinds of source.
        FillQueryFields(QStringLiteral("SELECT * FROM ") + QuoteName(GetDetailTableName()));
        // The box keeps its check mark while disabled, so both states are tested: a checked but
        // disabled box counts as off.
        const bool byKeys = FchByForeignKeys->isEnabled() && FchByForeignKeys->isChecked();
        FbuFromFK->setVisible(byKeys);
        if (byKeys)
          FillForeignKeyMenu();
      } else if (old == FtsQuery) {
        QString sql = FfrmEdit->Text();
        // Strips characters with codes below 33, that is spaces, tabs, line breaks and other
        // control characters, from both ends. "\r\n SELECT 1\n" becomes "SELECT 1". The text in
        // the editor stays as typed.
        while (!sql.isEmpty() && sql.front().unicode() < 33)
          sql.remove(0, 1);
        while (!sql.isEmpty() && sql.back().unicode() < 33)
          sql.chop(1);
        FillQueryFields(sql);
        const QString upper = sql.toUpper();
        // A plain search for the two words, made separately so that any white space may stand
        // between them. It leads to a question, not a refusal: the user may continue without the
        // clause. FillQueryFields has run by now, so an error thrown there is shown instead of
        // this question.
        if ((!upper.contains(QLatin1String("ORDER")) || !upper.contains(QLatin1String("BY"))) &&
            !ConfirmYesNo(Text("sAddLevelNoOrderBy",
                               "The query doesn't contain ORDER BY clause. The query should be "
                               "ordered by columns that will be used to link the query with the "
                               "master level data.\r\nContinue?"))) {
          Allow = false;
          return;
        }
        // The foreign key menu needs a detail table name, which a query source doesn't have.
        FbuFromFK->setVisible(false);
      }
      FillMasterFields();
    }
    if (old == FtsBindFields && NewPage == FtsParQuery) {
      // The text is built anew from the query and the current links on each forward move from the
      // bind page, so it follows changed links and replaces earlier edits on the parameterized
      // page.
      FfrmEdit2->SetText(FfrmEdit->Text() + QStringLiteral("\r\n") + WhereProposal());
    }
    if (old == FtsParQuery && NewPage == tsFinish()) {
      const QString sql = FfrmEdit2->Text();
      // Comes before the parameter check: if the test throws, the catch block below shows the
      // error and the move is refused.
      TestParamQuery(sql);
      const QString upper = sql.toUpper();
      bool all = true;
      // Both sides are put in upper case, so the case of a parameter doesn't matter. With an empty
      // prefix, a link from master column Id looks for ":ID" in the text. A missing parameter
      // leads to a question that the user may override.
      for (const auto &link : Links())
        all = all && upper.contains(QLatin1Char(':') + ParamName(link.first).toUpper());
      if (!all &&
          !ConfirmYesNo(Text("sAddLevelNoParams",
                             "The query doesn't contain all parameters that will be used "
                             "to link the query with the master level data.\r\nContinue?"))) {
        Allow = false;
        return;
      }
    }
  } catch (...) {
    // The move is refused whatever was thrown. Rethrowing the current exception then lets the two
    // handlers below pick the way to get at its message.
    Allow = false;
    try {
      std::rethrow_exception(std::current_exception());
    } catch (const Exception &e) {
      ShowErrorBox(e.Message());
    } catch (const std::exception &e) {
      ShowErrorBox(QString::fromUtf8(e.what()));
    }
  }
}

// Rebuilds the list but tries to keep the chosen table by its name, since its index may shift when
// the foreign key filter changes.
void TfmBaseAddGridLevel::RefreshTables() {
  const QString kept = GetDetailTableName();
  FcbDetailTable3->clear();
  if (FDatabase)
    FillTables();
  const int index = IndexOfImageComboItem(FcbDetailTable3, kept);
  // If the kept name was filtered out, the first table is taken; an empty list gets -1, no
  // selection, and UpdateButtons then disables Next on the table page.
  FcbDetailTable3->setCurrentIndex(index >= 0 ? index : (FcbDetailTable3->count() > 0 ? 0 : -1));
  UpdateButtons();
}

QString TfmBaseAddGridLevel::GetDetailTableName() const {
  return FcbDetailTable3->currentText();
}

// A name that isn't in the list is ignored and the selection stays, so the list has to be filled
// before this is called.
void TfmBaseAddGridLevel::SetDetailTableName(const QString &Value) {
  const int index = IndexOfImageComboItem(FcbDetailTable3, Value);
  if (index >= 0)
    FcbDetailTable3->setCurrentIndex(index);
}

// Takes the columns from the dataset behind the master level's view. If there is no view or
// dataset, or it isn't active, the list stays empty and buAddClick has no master column to link.
void TfmBaseAddGridLevel::FillMasterFields() {
  FtlMasterFields->clear();
  TDataGridLevel *master = MasterLevel();
  TDataSet *ds = master && master->View() ? master->View()->DataSet() : nullptr;
  if (ds && ds->Active())
    for (int i = 0; i < ds->FieldCount(); ++i) {
      auto *item = new QListWidgetItem(ds->Fields()->Fields(i)->FieldName(), FtlMasterFields);
      if (dmImages())
        item->setIcon(dmImages()->ImageList()->Icon(4));
    }
  if (FtlMasterFields->count() > 0)
    FtlMasterFields->setCurrentRow(0);
}

namespace {

// A link item holds its two columns: either name may hold " = " itself.
constexpr int MasterColumnRole = Qt::UserRole;
// Has the same value as LevelRole, without a clash: this role is used on list items and that one
// on tree nodes.
constexpr int DetailColumnRole = Qt::UserRole + 1;

} // namespace

// Duplicates are recognized by the displayed text: adding ID and CUST_ID twice leaves one "ID =
// CUST_ID". The columns are also stored apart, so that Links never has to split that text.
void TfmBaseAddGridLevel::AddLink(const QString &Master, const QString &Detail) {
  const QString link = Master + QStringLiteral(" = ") + Detail;
  if (FtlLinks->findItems(link, Qt::MatchExactly).isEmpty()) {
    auto *item = new QListWidgetItem(link);
    item->setData(MasterColumnRole, Master);
    item->setData(DetailColumnRole, Detail);
    FtlLinks->addItem(item);
  }
  UpdateButtons();
}

// Returns pairs of master and detail column, in that order, following the list from top to bottom.
// That sequence carries over to the ORDER BY columns and to the lists GetProps returns.
QList<QPair<QString, QString>> TfmBaseAddGridLevel::Links() const {
  QList<QPair<QString, QString>> links;
  for (int i = 0; i < FtlLinks->count(); ++i) {
    const QListWidgetItem *item = FtlLinks->item(i);
    links.append(
        {item->data(MasterColumnRole).toString(), item->data(DetailColumnRole).toString()});
  }
  return links;
}

// Links the current row of each list and leaves both rows in place, so a column can take part in
// several links. Without a current row on either side nothing happens.
void TfmBaseAddGridLevel::buAddClick() {
  QListWidgetItem *master = FtlMasterFields->currentItem();
  QListWidgetItem *detail = FtlDetailFields->currentItem();
  if (master && detail)
    AddLink(master->text(), detail->text());
}

void TfmBaseAddGridLevel::buRemoveClick() {
  QList<QListWidgetItem *> items = FtlLinks->selectedItems();
  // With nothing selected, the current row is removed instead.
  if (items.isEmpty() && FtlLinks->currentItem())
    items << FtlLinks->currentItem();
  // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
  // The selected items were copied into a list of their own first, which keeps the loop
  // independent of the shrinking widget.
  qDeleteAll(items);
  UpdateButtons();
}

// Joins one condition per link, the detail column against the master column's parameter. With
// unquoted names and no prefix, the links ID to CUST_ID and YEAR to YR give "WHERE CUST_ID = :ID
// AND YR = :YEAR". The leading comment is there because the text goes after the whole query, where
// an ORDER BY may already stand.
QString TfmBaseAddGridLevel::WhereProposal() const {
  QStringList conditions;
  for (const auto &link : Links())
    conditions << QuoteName(link.second) + QStringLiteral(" = :") + ParamName(link.first);
  return QStringLiteral("/* ") +
         Text("sAddLevelPrmzQueryComment",
              "Correct the WHERE clause below and move \r\n   it to appropriate part of \r\n   the "
              "query code") +
         QStringLiteral(" */\r\nWHERE ") + conditions.join(QStringLiteral(" AND "));
}

// For table ORDERS linked by ID to CUST_ID, with default quoting and prefix, Query becomes "SELECT
// * FROM ORDERS ORDER BY CUST_ID" and ParQuery "SELECT * FROM ORDERS WHERE CUST_ID = :ID ORDER BY
// CUST_ID". Both sort by the detail columns in link order. At least one link is required, or the
// clauses stay empty.
void TfmBaseAddGridLevel::BuildTableQueries(const QString &Table, QString &Query,
                                            QString &ParQuery) const {
  const QString object = QuoteName(Table);
  QStringList order;
  QStringList conditions;
  for (const auto &link : Links()) {
    order << QuoteName(link.second);
    conditions << QuoteName(link.second) + QStringLiteral(" = :") + ParamName(link.first);
  }
  const QString ordering = order.join(QStringLiteral(", "));
  Query = QStringLiteral("SELECT * FROM ") + object + QStringLiteral(" ORDER BY ") + ordering;
  ParQuery = QStringLiteral("SELECT * FROM ") + object + QStringLiteral(" WHERE ") +
             conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ") + ordering;
}

void TfmBaseAddGridLevel::AddForeignKeyItem(const QString &Name) {
  QAction *a = FpmForeignKeys->addAction(Name);
  // The lambda holds its own copy of Name, as the action fires long after this call has returned.
  // Clearing the menu deletes the action and the connection with it.
  connect(a, &QAction::triggered, this, [this, Name] { SelectForeignKey(Name); });
}

void TfmBaseAddGridLevel::FillForeignKeyMenu() {
  FpmForeignKeys->clear();
  TDataGridLevel *master = MasterLevel();
  const QString detail = GetDetailTableName();
  if (master && !master->Caption().isEmpty() && !detail.isEmpty())
    FillForeignKeys(master->Caption(), detail);
  // The menu stays empty when a name was missing or no foreign key was added, and the button is
  // then disabled rather than opening an empty menu.
  FbuFromFK->setEnabled(!FpmForeignKeys->isEmpty());
}

void TfmBaseAddGridLevel::aReadyExecute() {
  // ExecuteAddGridLevel tests for this result; any other way of closing the dialog counts as
  // cancelled.
  done(mrOk);
}

// Reads the final state of the pages and changes nothing in the wizard. A cleared TableName marks
// a query source, with both SQL texts taken as the user left them; for a table they are generated
// from the links.
void TfmBaseAddGridLevel::GetProps(TDataGridLevel *&Master, QString &Caption, bool &TableView,
                                   QString &DetailFields, QString &MasterFields, QString &SqlPar,
                                   QString &Sql, QString &TableName) const {
  Master = MasterLevel();
  Caption = FedLevelCapt->text().trimmed();
  TableView = FrbTableView->isChecked();
  if (FrbSourceQuery->isChecked()) {
    TableName.clear();
    Sql = FfrmEdit->Text();
    SqlPar = FfrmEdit2->Text();
  } else {
    TableName = GetDetailTableName();
    BuildTableQueries(TableName, Sql, SqlPar);
  }
  QStringList masters, details;
  for (const auto &link : Links()) {
    masters << link.first;
    details << link.second;
  }
  // The two lists run in parallel, so position n in one belongs to position n in the other: links
  // ID to CUST_ID and YEAR to YR give "ID;YEAR" and "CUST_ID;YR".
  MasterFields = masters.join(QLatin1Char(';'));
  DetailFields = details.join(QLatin1Char(';'));
}

bool ExecuteAddGridLevel(TfmBaseAddGridLevel *Wizard, TManagerDatabase *Database, TDataGrid *Grid,
                         TDataGridLevel *&MasterLevel, TLevelInfoColl *Levels, QString &Caption,
                         bool &TableView, QString &DetailFields, QString &MasterFields,
                         QString &SqlPar, QString &Sql, QString &TableName) {
  // Takes ownership, so the caller's pointer must not be used after this call.
  std::unique_ptr<TfmBaseAddGridLevel> wizard(Wizard);
  wizard->SetDatabase(Database);
  wizard->SetLevels(Levels);
  // MasterLevel works both ways: here it preselects a node, and after mrOk it receives the level
  // the user chose. If the dialog is cancelled, it and the other output arguments keep their
  // values.
  wizard->FillLevelTree(Grid, MasterLevel);
  if (RunModalDialog(wizard.get()) != mrOk)
    return false;
  wizard->GetProps(MasterLevel, Caption, TableView, DetailFields, MasterFields, SqlPar, Sql,
                   TableName);
  return true;
}
