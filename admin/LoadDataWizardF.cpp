/*
 * Collects the settings for a LOAD DATA or LOAD XML run in a wizard and hands them to a service
 * that runs in a thread. The widgets hold nearly all the state: SetDatabase enables them by server
 * version and connection type, templates write and read them, and FillService copies them into the
 * service. Columns are loaded when the Columns page opens, and the set-expression rows are rebuilt
 * when the Options page opens. At the start of a run the thread creates a service to match the
 * load type and calls back into the wizard to fill it. The database has to be set before the pages
 * are used, because its version decides which options count.
 */
#include "admin/LoadDataWizardF.h"

#include "admin/services/DataWizardRules.h"
#include "admin/ServiceProgressFm.h"
#include "dataview/FieldsAddFm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/Charsets.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/VantixBaseF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tag is kept as a dynamic property, which CheckedTag and CheckByTag read back. For the
// priority and duplicates groups it is also the number stored in templates, so renumbering a
// button changes what saved templates select.
QRadioButton *Radio(QWidget *parent, const char *name, const char *caption, int tag) {
  auto *button = new QRadioButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setProperty("Tag", tag);
  return button;
}

QLineEdit *Edit(QWidget *parent, const char *name, const QString &text) {
  auto *edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMaximumWidth(160);
  return edit;
}

// Falls back to 1 when nothing is checked; that is the tag of "Not specified" and "Default
// processing", the neutral choice in both groups passed to it.
int CheckedTag(std::initializer_list<QRadioButton *> buttons) {
  for (QRadioButton *button : buttons)
    if (button->isChecked())
      return button->property("Tag").toInt();
  return 1;
}

// Checking one radio button unchecks its siblings, so only the match is touched. An unknown tag or
// a disabled button leaves the current choice: tag 3 with Concurrent disabled changes nothing.
void CheckByTag(std::initializer_list<QRadioButton *> buttons, int tag) {
  for (QRadioButton *button : buttons)
    if (button->property("Tag").toInt() == tag && button->isEnabled())
      button->setChecked(true);
}

} // namespace

TfmLoadData::TfmLoadData(QWidget *owner) : TfmMyServiceWizard(owner) {
  setObjectName(QStringLiteral("fmLoadData"));
  BuildPages();
  pcWizard()->SetActivePage(tsBegin());
  FollowPageChanges([this] { PageChanged(); });
  // NextPage has to take the place of the handler connected before. If both stayed connected, the
  // other one would also run on a click and could move on although NextPage had refused LOAD XML.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, [this] { NextPage(); });
  // The toggled signal fires only on a change, so the format page for the initial load type is set
  // by hand.
  rgLoadTypePropertiesChange();
  FormatCaption();
}

void TfmLoadData::BuildPages() {
  AssignHelpContext(8500);
  tsBegin()->SetHelpContext(8510);
  wipWizard()->SetCaption(QStringLiteral("Load Data"));
  const QStringList comments = {"Select data file name and location",
                                "Select processing parameters", "Select columns to load",
                                "Specify data format parameters",
                                "Click \"Run\" to start data loading"};
  // The index is the page position: start, Parameters, Columns, Options, finish. A page that is
  // added or moved needs its text moved in this list too.
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);
  laWelcome()->setText(QStringLiteral(
      "Welcome to the Load Data Wizard!\nThis wizard allows you to load data into existing "
      "table from text file or XML."));
  laWill()->setText(QStringLiteral(
      "The wizard uses the server's LOAD DATA INFILE or LOAD XML INFILE command, which reads "
      "rows about 20 times faster than as many INSERT statements. It complements the Save "
      "Data Wizard."));
  laWill()->setWordWrap(true);
  ProgressFrame()->laStatus()->setText(
      GetMessageString(QStringLiteral("sLoadFinish"), QStringLiteral("Click \"Run\" to load data.")));
  tsFinish()->SetHelpContext(8550);

  // --- the file
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *file = new QWidget(tsBegin());
  auto *fileLayout = new QVBoxLayout(file);
  fileLayout->setContentsMargins(0, 8, 0, 0);
  auto *name = new QLabel(QStringLiteral("Data file name"), file);
  name->setObjectName(QStringLiteral("laFileName"));
  FedFileName = new QLineEdit(file);
  FedFileName->setObjectName(QStringLiteral("edFileName"));
  name->setBuddy(FedFileName);
  auto *browse = new QPushButton(QStringLiteral("..."), file);
  browse->setObjectName(QStringLiteral("bBrowseFile"));
  browse->setFixedWidth(32);
  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(FedFileName, 1);
  nameRow->addWidget(browse);
  fileLayout->addWidget(name);
  fileLayout->addLayout(nameRow);
  auto *choices = new QHBoxLayout;
  auto *location = new QGroupBox(QStringLiteral(" Data file location "), file);
  location->setObjectName(QStringLiteral("gbFileLocation"));
  auto *locationLayout = new QVBoxLayout(location);
  FrbFileOnServer = Radio(location, "rbFileOnServer", "On server", 1);
  FrbFileOnClient = Radio(location, "rbFileOnClient", "On client", 2);
  // On server is also the choice SetDatabase falls back to when On client is not possible, so it
  // has to stay enabled.
  FrbFileOnServer->setChecked(true);
  locationLayout->addWidget(FrbFileOnServer);
  locationLayout->addWidget(FrbFileOnClient);
  auto *type = new QGroupBox(QStringLiteral(" Load type "), file);
  type->setObjectName(QStringLiteral("rgLoadType"));
  auto *typeLayout = new QVBoxLayout(type);
  FrbLoadText = Radio(type, "rbLoadText", "Text file ", 0);
  FrbLoadXml = Radio(type, "rbLoadXml", "XML File", 1);
  FrbLoadText->setChecked(true);
  typeLayout->addWidget(FrbLoadText);
  typeLayout->addWidget(FrbLoadXml);
  choices->addWidget(location, 1);
  choices->addWidget(type, 1);
  fileLayout->addLayout(choices);
  FlaClientFileHint = new QLabel(
      QStringLiteral(
          "A file of this computer cannot be loaded through the HTTP tunnel: the tunnel script "
          "runs "
          "the statement on the web server. Choose a file that lies on the server host."),
      file);
  FlaClientFileHint->setObjectName(QStringLiteral("laClientFileHint"));
  FlaClientFileHint->setWordWrap(true);
  FlaClientFileHint->hide();
  fileLayout->addWidget(FlaClientFileHint);
  // The block becomes the third item of the start page's layout, below the two items already
  // there. This needs that layout to be a QVBoxLayout.
  begin->insertWidget(2, file);
  // CanGoNext looks at the file name on the start page, so each edit has to refresh the buttons.
  connect(FedFileName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // One connection covers both directions: the two buttons exclude each other, so choosing Text
  // also toggles the XML button.
  connect(FrbLoadXml, &QRadioButton::toggled, this, [this] { rgLoadTypePropertiesChange(); });
  // The dialog opens in the folder of the name already entered, so /data/in/a.txt opens /data/in.
  // The filter and the default suffix are taken from the load type at the moment of the click.
  // Cancelling keeps the old name.
  connect(browse, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this, QString(), QFileInfo(FedFileName->text()).path(),
                       LoadDataFileFilter(LoadType() == ltXml));
    dialog.setObjectName(QStringLiteral("dlgOpenFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(LoadType() == ltXml ? QStringLiteral("xml") : QStringLiteral("txt"));
    if (RunModalDialog(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      FedFileName->setText(dialog.selectedFiles().first());
  });

  // --- priority and duplicates
  FtsParams = AddPage(QStringLiteral("Parameters"), QStringLiteral("tsParams"));
  FtsParams->SetHelpContext(8520);
  auto *params = new QHBoxLayout(FtsParams);
  params->setContentsMargins(8, 8, 8, 8);
  auto *priority = new QGroupBox(QStringLiteral(" Loading priority "), FtsParams);
  priority->setObjectName(QStringLiteral("gbPriority"));
  auto *priorityLayout = new QVBoxLayout(priority);
  // These tags and those of the duplicates group below go into templates as LoadingPriority and
  // DuplicateKeyValues.
  FrbPriorityNotSpec = Radio(priority, "rbPriorityNotSpec", "Not specified", 1);
  FrbLowPrior = Radio(priority, "rbLowPrior", "Low priority", 2);
  FrbConcurrent = Radio(priority, "rbConrurrent", "Concurrent", 3);
  FrbPriorityNotSpec->setChecked(true);
  for (QRadioButton *b : {FrbPriorityNotSpec, FrbLowPrior, FrbConcurrent})
    priorityLayout->addWidget(b);
  priorityLayout->addStretch(1);
  auto *duplicates = new QGroupBox(QStringLiteral(" Duplicate key values "), FtsParams);
  duplicates->setObjectName(QStringLiteral("gbDuplicates"));
  auto *dupLayout = new QVBoxLayout(duplicates);
  FrbDupDefault = Radio(duplicates, "rbDupDefault", "Default processing", 1);
  FrbDupReplace = Radio(duplicates, "rbDupReplace", "Replace", 2);
  FrbDupIgnore = Radio(duplicates, "rbDupIgnore", "Ignore", 3);
  FrbDupDefault->setChecked(true);
  for (QRadioButton *b : {FrbDupDefault, FrbDupReplace, FrbDupIgnore})
    dupLayout->addWidget(b);
  dupLayout->addStretch(1);
  params->addWidget(priority, 1, Qt::AlignTop);
  params->addWidget(duplicates, 1, Qt::AlignTop);

  // --- columns
  FtsFields = AddPage(QStringLiteral("Columns"), QStringLiteral("tsFields"));
  FtsFields->SetHelpContext(8530);
  auto *fields = new QVBoxLayout(FtsFields);
  fields->setContentsMargins(8, 8, 8, 8);
  FfrmFields = CreateFrame<TfrmFieldsAdd>(FtsFields);
  FfrmFields->setObjectName(QStringLiteral("frmFields"));
  fields->addWidget(FfrmFields, 1);
  TExtraDualList *list = FfrmFields->dlFieldsList();
  // The order of the chosen columns matters: LOAD DATA assigns the fields of a text line to the
  // listed columns in turn, so the user must be able to arrange them to fit the file.
  list->SetReorderEnabled(true);
  // CanGoNext needs at least one chosen column on this page, so single moves and bulk moves both
  // end in a button refresh.
  auto changed = [this](QObject *) { UpdateButtons(); };
  list->OnItemAdded = changed;
  list->OnItemRemoved = changed;
  list->OnAfterAddition = changed;
  list->OnAfterDeletion = changed;

  // --- format
  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(8540);
  auto *options = new QVBoxLayout(FtsOptions);
  options->setContentsMargins(8, 8, 8, 8);
  FpcOptions = new QTabWidget(FtsOptions);
  FpcOptions->setObjectName(QStringLiteral("pcOptions"));
  options->addWidget(FpcOptions);
  FtsGeneralOptions = new QWidget(FpcOptions);
  FtsGeneralOptions->setObjectName(QStringLiteral("tsGeneralOptions"));
  auto *general = new QVBoxLayout(FtsGeneralOptions);
  auto *top = new QFormLayout;
  FedIgnoreLines = new QSpinBox(FtsGeneralOptions);
  FedIgnoreLines->setObjectName(QStringLiteral("edIgnoreLines"));
  // The spin box clamps what LoadTemplate sets: a stored count of 70000 becomes 65535, and a
  // negative one becomes 0.
  FedIgnoreLines->setRange(0, 65535);
  FedIgnoreLines->setMaximumWidth(100);
  top->addRow(QStringLiteral("Ignore lines count"), FedIgnoreLines);
  FcbCharset = new QComboBox(FtsGeneralOptions);
  FcbCharset->setObjectName(QStringLiteral("cbCharset"));
  FcbCharset->setMaximumWidth(200);
  FlaCharset = new QLabel(QStringLiteral("Character set"), FtsGeneralOptions);
  FlaCharset->setObjectName(QStringLiteral("laCharset"));
  FlaCharset->setBuddy(FcbCharset);
  top->addRow(FlaCharset, FcbCharset);
  general->addLayout(top);
  FpcFormat = new QStackedWidget(FtsGeneralOptions);
  FpcFormat->setObjectName(QStringLiteral("pcFormat"));
  auto *text = new QWidget(FpcFormat);
  text->setObjectName(QStringLiteral("tsTextOptions"));
  auto *textLayout = new QVBoxLayout(text);
  textLayout->setContentsMargins(0, 0, 0, 0);
  auto *textForm = new QFormLayout;
  // The boxes hold escape sequences as typed, not the characters they stand for: this one starts
  // with a backslash and a t, two characters. FillService passes the text on unchanged. The
  // starting values of the four boxes are the defaults of LOAD DATA itself.
  FedFieldsTermBy = Edit(text, "edFieldsTermBy", QStringLiteral("\\t"));
  FedFieldsEnclBy = Edit(text, "edFieldsEnclBy", QString());
  FchOptionally = new QCheckBox(QStringLiteral("Optionally"), text);
  FchOptionally->setObjectName(QStringLiteral("chOptionally"));
  FedFieldsEscBy = Edit(text, "edFieldsEscBy", QStringLiteral("\\\\"));
  FedLinesTermBy = Edit(text, "edLinesTermBy", QStringLiteral("\\n"));
  auto *enclosed = new QHBoxLayout;
  enclosed->addWidget(FedFieldsEnclBy);
  enclosed->addWidget(FchOptionally);
  enclosed->addStretch(1);
  textForm->addRow(QStringLiteral("Fields terminated by"), FedFieldsTermBy);
  // The box shares its row with Optionally: its caption is its buddy, so
  // that it is named like the other boxes.
  auto *enclosedCaption = new QLabel(QStringLiteral("Fields enclosed by"), text);
  enclosedCaption->setBuddy(FedFieldsEnclBy);
  textForm->addRow(enclosedCaption, enclosed);
  textForm->addRow(QStringLiteral("Fields escaped by"), FedFieldsEscBy);
  textForm->addRow(QStringLiteral("Lines terminated by"), FedLinesTermBy);
  textLayout->addLayout(textForm);
  auto *note = new QLabel(QStringLiteral(
      "Note: If you have generated the text file on a Windows system, you might have to use "
      "LINES TERMINATED BY '\\r\\n' to read the file properly, because Windows programs "
      "typically use two characters as a line terminator. Some programs, such as WordPad, "
      "might use \\r as a line terminator when writing files. To read such files, use LINES "
      "TERMINATED BY '\\r'."),
                          text);
  note->setObjectName(QStringLiteral("laNote"));
  note->setWordWrap(true);
  note->setEnabled(false);
  textLayout->addWidget(note);
  textLayout->addStretch(1);
  auto *xml = new QWidget(FpcFormat);
  xml->setObjectName(QStringLiteral("tsXMLOptions"));
  auto *xmlForm = new QFormLayout(xml);
  xmlForm->setContentsMargins(0, 0, 0, 0);
  FedRowsIdentifier = Edit(xml, "edRowsIdentifier", QStringLiteral("row"));
  xmlForm->addRow(QStringLiteral("Rows identifier"), FedRowsIdentifier);
  // The order fixes the indexes used by rgLoadTypePropertiesChange: text is 0, XML is 1.
  FpcFormat->addWidget(text);
  FpcFormat->addWidget(xml);
  general->addWidget(FpcFormat, 1);
  FpcOptions->addTab(FtsGeneralOptions, QStringLiteral("General Options"));
  FtsSetExpression = new QWidget(FpcOptions);
  FtsSetExpression->setObjectName(QStringLiteral("tsSetExpression"));
  auto *set = new QVBoxLayout(FtsSetExpression);
  FtlSetExpression = new QTreeWidget(FtsSetExpression);
  FtlSetExpression->setObjectName(QStringLiteral("tlSetExpression"));
  // Column 0 holds the check box, 1 the column name, 2 the equals sign and 3 the expression.
  // SetExpressions reads columns 0, 1 and 3 by these numbers.
  FtlSetExpression->setColumnCount(4);
  FtlSetExpression->setHeaderHidden(true);
  FtlSetExpression->setRootIsDecorated(false);
  FtlSetExpression->setSortingEnabled(false);
  // The rows carry the editable flag, which covers all four columns. Turning off the triggers
  // keeps names and equals signs fixed; the double-click handler below opens an editor for column
  // 3 alone.
  FtlSetExpression->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtlSetExpression->header()->setStretchLastSection(true);
  connect(FtlSetExpression, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem *item, int column) {
            if (column == 3)
              FtlSetExpression->editItem(item, 3);
          });
  set->addWidget(FtlSetExpression);
  FpcOptions->addTab(FtsSetExpression, QStringLiteral("Set Expression"));
  // The list fills its tab: the tab's caption names it.
  FtlSetExpression->setAccessibleName(QStringLiteral("Set Expression"));
}

// Stores the name and updates the caption only. The column list follows when LoadColumns next runs
// and finds that the frame has another table.
void TfmLoadData::SetTableName(const QString &value) {
  FTableName = value;
  FormatCaption();
}

// Reads the server version and switches the options that depend on it. Each threshold is the last
// version number without the option: 50700 passes the test against 49999 and gets the Set
// Expression tab, but fails the one against 59999 and gets no character set box.
void TfmLoadData::SetDatabase(TManagerDatabase *database) {
  SetManagerDatabaseValue(database);
  auto *my = qobject_cast<TMyDatabase *>(database);
  FServerVersion = my ? my->ServerVersion() : 0;
  // A version of 0 means it is not known yet, so the work database is connected and asked. If that
  // fails too, the version stays 0 and every option with a version test is switched off.
  if (!FServerVersion && ConnectWorkDatabase())
    if (auto *work = qobject_cast<TMyDatabase *>(ManagerDatabase()))
      FServerVersion = work->ServerVersion();
  const bool charsets = FServerVersion > 59999;
  // Emptied first, so that a second call does not list the sets twice. Without character sets the
  // box stays empty and disabled.
  FcbCharset->clear();
  if (charsets) {
    // The value 0 marks the server default; FillService sends the same 0 when the box is disabled.
    // It is added before the sorted sets so that it stays on top.
    FcbCharset->addItem(GetMessageString(QStringLiteral("sDefault"), QStringLiteral("Default")), 0);
    QList<QPair<QString, TMyCharsetType>> sets = GetMySqlCharsetList();
    std::sort(sets.begin(), sets.end(), [](const auto &a, const auto &b) {
      return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    // The set's number travels as item data, so the sort order and the caption have no effect on
    // what FillService passes on.
    for (const auto &item : sets)
      FcbCharset->addItem(item.first, int(item.second));
    FcbCharset->setCurrentIndex(0);
  }
  FcbCharset->setEnabled(charsets);
  FlaCharset->setEnabled(charsets);
  // Disabling a radio button does not uncheck it, so a choice that is no longer possible is moved
  // to the fallback. Enabling the button again later does not bring the old choice back.
  auto allow = [](QRadioButton *button, bool on, QRadioButton *fallback) {
    button->setEnabled(on);
    if (!on && button->isChecked())
      fallback->setChecked(true);
  };
  // The tunnel script runs the statement on the web server: LOCAL would read
  // a file there, never one of this machine, and the script refuses it.
  const bool tunnel = database && database->DBConnectionType() == dbctHTTP;
  // On client needs both a new enough server and a direct connection. A null database counts as
  // not tunnelled, so then only the version decides.
  allow(FrbFileOnClient, FServerVersion > 32205 && !tunnel, FrbFileOnServer);
  FrbFileOnClient->setToolTip(tunnel ? FlaClientFileHint->text() : QString());
  FlaClientFileHint->setVisible(tunnel);
  allow(FrbLowPrior, FServerVersion > 32299, FrbPriorityNotSpec);
  allow(FrbConcurrent, FServerVersion > 32337, FrbPriorityNotSpec);
  // Must agree with the version test in SetExpressions, which drops the rows of a hidden page.
  const bool setPage = FServerVersion > 49999;
  FpcOptions->setTabVisible(FpcOptions->indexOf(FtsSetExpression), setPage);
  // With the second tab hidden only General Options is left, so the tab bar has nothing to switch
  // between.
  FpcOptions->tabBar()->setVisible(setPage);
  FormatCaption();
}

TLoadType TfmLoadData::LoadType() const {
  return FrbLoadXml->isChecked() ? ltXml : ltText;
}

void TfmLoadData::rgLoadTypePropertiesChange() {
  FpcFormat->setCurrentIndex(LoadType() == ltXml ? 1 : 0);
}

// Read from the right-hand list on each call, so button state, set expressions, service and
// template all see the current selection.
QStringList TfmLoadData::ChosenColumns() const {
  QStringList names;
  FfrmFields->dlFieldsList()->FillRightList(names);
  return names;
}

// Returns the ticked rows only; an expression typed into an unticked row is ignored.
TLoadSetExpressions TfmLoadData::SetExpressions() const {
  TLoadSetExpressions entries;
  // The tree is filled whatever the server version, even while its tab is hidden, so the version
  // has to be tested here as well.
  if (FServerVersion <= 49999)
    return entries;
  for (int i = 0; i < FtlSetExpression->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = FtlSetExpression->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked)
      entries.append(TLoadSetExpression{item->text(1), item->text(3)});
  }
  return entries;
}

// Starts from an empty tree each time: opening the Options page gives unticked rows without
// expressions, matching the columns chosen at that moment.
void TfmLoadData::RebuildSetExpressions() {
  QStringList all;
  TTreeList *left = FfrmFields->dlFieldsList()->LeftListView();
  QList<QPair<int, QString>> columns;
  for (int i = 0; i < left->Count(); ++i)
    columns.append({TExtraDualList::OrderIndexOf(left->Items(i)), left->Items(i)->Texts(0)});
  // Sorted by order index rather than by position in the list: items read as (3, c), (0, a), (2,
  // b) come out as a, b, c.
  std::sort(columns.begin(), columns.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  for (const auto &column : columns)
    all << column.second;
  FtlSetExpression->clear();
  for (const QString &name : SetExpressionColumns(all, ChosenColumns())) {
    auto *item = new QTreeWidgetItem(FtlSetExpression);
    // Without the editable flag the editItem call in the double-click handler could not open an
    // editor.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, Qt::Unchecked);
    item->setText(1, name);
    item->setText(2, QStringLiteral("="));
  }
  // The fourth column is left out because the header stretches the last section over the remaining
  // width.
  FtlSetExpression->resizeColumnToContents(0);
  FtlSetExpression->resizeColumnToContents(1);
  FtlSetExpression->resizeColumnToContents(2);
}

// Fills the Columns page for the current table and then applies the selection a template left
// waiting. It returns without a change when no connection can be made. Exceptions pass to the
// caller.
void TfmLoadData::LoadColumns() {
  if (!ConnectWorkDatabase())
    return;
  // The table names are fetched only if that has not been done yet, and before the frame is given
  // its table.
  if (auto *my = qobject_cast<TMyDatabase *>(ManagerDatabase()))
    if (!my->Tables()->RefreshedNames())
      my->Tables()->RefreshNames();
  FfrmFields->SetManagerDatabase(ManagerDatabase());
  // Skipped when the frame already has this table, so going back and forth between the pages does
  // not set it anew.
  if (FfrmFields->TableName() != FTableName)
    FfrmFields->SetTableName(FTableName);
  // Template columns can be moved only once the table's columns are in the list, so LoadTemplate
  // parks the names until this point. They move in template order. Clearing them afterwards keeps
  // a later visit to the page from overriding what the user has changed since.
  if (!FTemplateFields.isEmpty()) {
    for (const QString &name : std::as_const(FTemplateFields))
      FfrmFields->dlFieldsList()->MoveToRight(name);
    FTemplateFields.clear();
  }
  UpdateButtons();
}

// The base wizard's page-change callback leads here. Each page gets its data on entry, and the
// buttons are refreshed last because they depend on that data.
void TfmLoadData::PageChanged() {
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == FtsFields) {
    // An error while reading the columns is shown here and goes no further; Qt does not support
    // exceptions thrown through its event handling. The page stays open, and Next remains disabled
    // as long as no column is chosen.
    try {
      LoadColumns();
    } catch (...) {
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
    }
  } else if (page == FtsOptions) {
    RebuildSetExpressions();
  }
  UpdateButtons();
}

// Stops on the start page when XML is chosen and the server cannot do LOAD XML, so the user learns
// it before filling in the other pages. Text loads and the other pages go straight to GoNext.
void TfmLoadData::NextPage() {
  if (pcWizard()->ActivePage() == tsBegin() && LoadType() == ltXml) {
    auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
    // The order matters: the features are asked for only after the connection is open. A missing
    // database, a failed connection and a server without the statement all count as not supported.
    const bool supported = db && (db->Active() || ConnectWorkDatabase()) &&
                           db->SupportedFeatures() &&
                           db->SupportedFeatures()->IsLoadXMLSupported();
    if (!supported) {
      ShowErrorMessage(GetMessageString(
          QStringLiteral("sLoadXmlNotSupported"),
          QStringLiteral("\"LOAD XML\" statement is not supported in current version of MySql "
                         "Server")));
      return;
    }
  }
  GoNext();
}

// A running load blocks Next on every page. Otherwise the start page needs a file name that is
// more than blanks and the Columns page at least one chosen column; the other pages set no
// condition.
bool TfmLoadData::CanGoNext() const {
  if (IsProcessRunning())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return !FedFileName->text().trimmed().isEmpty();
  if (page == FtsFields)
    return !ChosenColumns().isEmpty();
  return true;
}

// A plain text replacement, so percent signs in a table name are not taken for placeholders: t%1
// appears as it is.
void TfmLoadData::GetWizardCaption(QString &caption) const {
  caption = GetMessageString(QStringLiteral("sLoadDataWizardFmt"),
                             QStringLiteral("Load Data Wizard. Table name - [%s]"))
                .replace(QStringLiteral("%s"), FTableName);
}

// Copies the widgets into the service. It is called from TLoadDataThread::FillOptions but reads
// widgets, so it must run in the GUI thread, as Qt requires.
void TfmLoadData::FillService(TMyBaseLoadDataService &service) const {
  service.SetTableList({FTableName});
  service.SetFileName(FedFileName->text().trimmed());
  // A button counts only while it is enabled, so an option the server or the connection does not
  // allow is not sent even if it is still checked.
  service.SetLowPriority(FrbLowPrior->isChecked() && FrbLowPrior->isEnabled());
  service.SetConcurrent(FrbConcurrent->isChecked() && FrbConcurrent->isEnabled());
  service.SetLocal(FrbFileOnClient->isChecked() && FrbFileOnClient->isEnabled());
  service.SetReplace(FrbDupReplace->isChecked());
  service.SetIgnore(FrbDupIgnore->isChecked());
  // The service class decides which format settings apply. The hidden format page keeps its
  // values, but they are not passed on.
  if (auto *xml = dynamic_cast<TMyLoadXMLDataService *>(&service)) {
    xml->XMLFields()->RowIdentifier = FedRowsIdentifier->text();
  } else if (auto *text = dynamic_cast<TMyLoadDataService *>(&service)) {
    text->DataFields()->TerminatedBy = FedFieldsTermBy->text();
    text->DataFields()->EnclosedBy = FedFieldsEnclBy->text();
    text->DataFields()->EnclosedOptionally = FchOptionally->isChecked();
    text->DataFields()->EscapedBy = FedFieldsEscBy->text();
    text->LinesTerminatedBy = FedLinesTermBy->text();
  }
  service.Fields()->SetFieldList(ChosenColumns());
  service.SetExpressions() = SetExpressions();
  service.SetIgnoreLines(FedIgnoreLines->value());
  // The item data is the character set number, and 0 leaves the choice to the server.
  service.Fields()->SetCharset(FcbCharset->isEnabled() ? FcbCharset->currentData().toInt() : 0);
}

void TfmLoadData::CheckTemplateFile(const QString &fileName) {
  CheckDataTemplateFile(fileName, GetServiceProduct());
}

void TfmLoadData::GetTemplateListKey(QString &key) const {
  key = QStringLiteral("\\Software\\Vantix\\Tessaly\\Services\\Load Data\\Templates");
}

// The values are matched to the members of TDataFileFormat by position. Four of the five are
// strings, so a swap among those would still compile and would mix up the settings.
TDataFileFormat TfmLoadData::FileFormat() const {
  return {FedFieldsTermBy->text(), FedFieldsEnclBy->text(), FchOptionally->isChecked(),
          FedFieldsEscBy->text(), FedLinesTermBy->text()};
}

void TfmLoadData::SetFileFormat(const TDataFileFormat &format) {
  FedFieldsTermBy->setText(format.FieldsTerminatedBy);
  FedFieldsEnclBy->setText(format.FieldsEnclosedBy);
  FchOptionally->setChecked(format.Optionally);
  FedFieldsEscBy->setText(format.FieldsEscapedBy);
  FedLinesTermBy->setText(format.LinesTerminatedBy);
}

// Reads the template over the current state. Most entries that are missing keep what the window
// shows, since the current values are passed as defaults; priority and duplicates go back to 1,
// the neutral choice.
void TfmLoadData::LoadTemplate(const QString &fileName) {
  TfmMyServiceWizard::LoadTemplate(fileName);
  TMemIniFile ini(fileName);
  const QString file = QStringLiteral("FileOptions");
  FedFileName->setText(ReadTemplateDataFile(ini, fileName, FedFileName->text()));
  // A template that asks for On client is loaded as On server while that button is disabled, for
  // example over the HTTP tunnel.
  const bool onServer = ini.ReadBool(file, QStringLiteral("OnServer"), FrbFileOnServer->isChecked());
  (onServer || !FrbFileOnClient->isEnabled() ? FrbFileOnServer : FrbFileOnClient)->setChecked(true);
  // Only 1 selects XML; any other number selects text.
  const int type = ini.ReadInteger(file, QStringLiteral("LoadType"), int(LoadType()));
  (type == 1 ? FrbLoadXml : FrbLoadText)->setChecked(true);
  const TCountedValues fields = ReadTemplateFields(ini);
  // Kept for LoadColumns, since the column list may not be loaded yet. Names still waiting from an
  // earlier template are replaced.
  FTemplateFields = fields.Values;
  const QString options = QStringLiteral("Options");
  // The current format supplies the defaults, so a template holding only some of the entries
  // changes just those.
  SetFileFormat(ReadTemplateFileFormat(ini, FileFormat()));
  FedIgnoreLines->setValue(
      ini.ReadInteger(options, QStringLiteral("IgnoreLinesCount"), FedIgnoreLines->value()));
  const QString params = QStringLiteral("Params");
  CheckByTag({FrbPriorityNotSpec, FrbLowPrior, FrbConcurrent},
             ini.ReadInteger(params, QStringLiteral("LoadingPriority"), 1));
  CheckByTag({FrbDupDefault, FrbDupReplace, FrbDupIgnore},
             ini.ReadInteger(params, QStringLiteral("DuplicateKeyValues"), 1));
  // With the Columns page already open no page change will follow, so the names are applied at
  // once. From other pages PageChanged does it later.
  if (pcWizard()->ActivePage() == FtsFields)
    LoadColumns();
  UpdateButtons();
  // Reported last, when everything that could be read is already in the window.
  if (fields.Damaged)
    ShowDamagedTemplate(fileName, {QStringLiteral("Fields")});
}

// The base class writes its part first, and the file is opened only after that. The entries here
// are collected in memory and reach the disk with UpdateFile at the end, so a new entry has to be
// written before that call.
void TfmLoadData::SaveTemplate(const QString &fileName) {
  TfmMyServiceWizard::SaveTemplate(fileName);
  TMemIniFile ini(fileName);
  SaveTemplateHeader(&ini);
  const QString file = QStringLiteral("FileOptions");
  WriteTemplateDataFile(ini, FedFileName->text());
  ini.WriteBool(file, QStringLiteral("OnServer"), FrbFileOnServer->isChecked());
  ini.WriteInteger(file, QStringLiteral("LoadType"), int(LoadType()));
  WriteTemplateFields(ini, ChosenColumns());
  const QString options = QStringLiteral("Options");
  WriteTemplateFileFormat(ini, FileFormat());
  ini.WriteInteger(options, QStringLiteral("IgnoreLinesCount"), FedIgnoreLines->value());
  const QString params = QStringLiteral("Params");
  // Stores the button's tag, not its position: Low priority is written as 2, and CheckByTag finds
  // it again by that number.
  ini.WriteInteger(params, QStringLiteral("LoadingPriority"),
                   CheckedTag({FrbPriorityNotSpec, FrbLowPrior, FrbConcurrent}));
  ini.WriteInteger(params, QStringLiteral("DuplicateKeyValues"),
                   CheckedTag({FrbDupDefault, FrbDupReplace, FrbDupIgnore}));
  ini.UpdateFile();
}

// The load type is fixed when the thread is created, and the service class follows from it.
TServiceThread *TfmLoadData::CreateServiceThread() {
  return new TLoadDataThread(this, LoadType());
}

// --- TLoadDataThread ---------------------------------------------------------

TLoadDataThread::TLoadDataThread(TfmLoadData *wizard, TLoadType loadType)
    : TMyServiceThread(wizard, wizard->ProgressFrame()), FLoadWizard(wizard),
      FLoadType(loadType) {}

std::unique_ptr<TCoreService> TLoadDataThread::CreateService() {
  if (FLoadType == ltXml)
    return std::make_unique<TMyLoadXMLDataService>();
  return std::make_unique<TMyLoadDataService>();
}

// The base class fills its options first, then the wizard adds the load settings. A service of
// another kind would get the base options only.
void TLoadDataThread::FillOptions() {
  TMyServiceThread::FillOptions();
  if (auto *service = dynamic_cast<TMyBaseLoadDataService *>(Service()))
    FLoadWizard->FillService(*service);
}

// The database is set before the window is shown, so the user never sees options the server lacks.
// The wizard is not modal and has no owner; the call returns at once with a pointer to the open
// window.
TfmLoadData *ShowLoadDataWindow(TManagerDatabase *database, const QString &tableName) {
  auto *wizard = CreateForm<TfmLoadData>(nullptr);
  wizard->SetDatabase(database);
  wizard->SetTableName(tableName);
  wizard->show();
  wizard->raise();
  return wizard;
}
