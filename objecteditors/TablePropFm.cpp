/*
 * Edits the storage options of a MySQL table: engine, row format, counters, MERGE union, FEDERATED
 * link, character set and directories. SetDatabase comes first and fills the lists with what the
 * server offers; EditTable or NewTable then fills the fields, and SaveTableInfo writes them back
 * to the table object without committing it. The chosen engine decides which page of options is
 * shown. FTuning is raised while code fills the fields, so that their change signals do not reach
 * OnTablePropChange. The federated part opens connections of its own to list servers and tables
 * and to copy the columns of the linked table.
 */
#include "objecteditors/TablePropFm.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/ToolOptions.h"
#include "frames/CommonFunx.h"
#include "frames/controls/cxDvsEdit.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "objecteditors/TablePartRoutines.h"
#include "platform/ui/ImageList.h"
#include "platform/rtl/Classes.h"
#include "registration/ConnectStringBuilderF.h"
#include "shell/ConnectionWait.h"
#include "sqllang/SqlTextRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Both the text shown and the marker compared against: SaveTableInfo turns it into an empty
// collation.
const QString sDefault = QStringLiteral("Default");
// Counts on myttSphinxSE being the last engine of the enumeration; SetDatabase walks the values
// from 0 up to this count.
constexpr int EngineCount = int(TMyTableType::myttSphinxSE) + 1;

// The row counts and lengths a spin box shows: the server keeps larger ones.
int SpinValueOf(qint64 value) {
  // A count of 5000000000 is shown as 2147483647, and a negative one as 0.
  return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

// A larger value the box could only show cut stays as loaded unless edited.
qint64 SpinOrLoaded(int shown, qint64 loaded) {
  // With 5000000000 loaded and 2147483647 still in the box, the loaded number is returned and
  // nothing is lost. If the user types 1000, this differs from the clamped value and 1000 is
  // returned.
  return shown == SpinValueOf(loaded) ? loaded : shown;
}

// Digits of an AUTO_INCREMENT counter: a number above what the counter holds
// cannot be typed, so a value the box takes is the value sent.
class TAutoIncrementValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &input, int &) const override {
    // An empty field is allowed and means that no counter value is given; SaveTableInfo reads it
    // as 0.
    if (input.isEmpty())
      return Acceptable;
    // Digits are tested one by one because toULongLong alone would also take a sign or surrounding
    // blanks.
    for (const QChar c : input)
      if (c < u'0' || c > u'9')
        return Invalid;
    // The conversion fails on overflow: 18446744073709551615 passes, one more is refused while
    // typing.
    bool ok = false;
    input.toULongLong(&ok);
    return ok ? Acceptable : Invalid;
  }
};

} // namespace

// Turns the text of a UNION option into table objects, in the order given. The text (db.a, b)
// loses its parentheses, is split into db.a and b, and gives the tables a and b. Names the
// database does not know are left out, so the result can be shorter than the text or empty.
QList<TMyTable *> ResolveMergeUnionTables(TMyDatabase *database, const QString &unionText) {
  QList<TMyTable *> tables;
  if (!database)
    return tables;
  QString text = unionText.trimmed();
  if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
    text = text.mid(1, text.size() - 2);
  // split at the commas outside back quotes
  QStringList items;
  QString item;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('`')) {
      // Within a quoted name a doubled back quote stands for one character of the name. Both are
      // kept and stepped over together; otherwise the second would be taken for the end of the
      // name and a later comma in it would split the item.
      if (quoted && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('`')) {
        item += QStringLiteral("``");
        ++i;
        continue;
      }
      quoted = !quoted;
    } else if (c == QLatin1Char(',') && !quoted) {
      items << item;
      item.clear();
      continue;
    }
    item += c;
  }
  // No comma follows the last name, so it is added after the loop.
  items << item;
  for (QString name : items) {
    name = name.trimmed();
    // a name qualified by its database keeps only the table's part
    if (!name.startsWith(QLatin1Char('`')) && name.contains(QLatin1Char('.')))
      name = name.section(QLatin1Char('.'), -1);
    else if (name.startsWith(QLatin1Char('`')) && name.contains(QStringLiteral("`.`")))
      name = name.mid(name.lastIndexOf(QStringLiteral("`.`")) + 2);
    // The branches above leave the back quotes around the table's part; they are removed here, as
    // FindByName is given the plain name.
    name = DequoteName(name, QLatin1Char('`'));
    if (TMyTable *table = database->Tables()->FindByName(name))
      tables << table;
  }
  return tables;
}

bool IsTableEngineOffered(TMyDatabase *database, TMyTableType type) {
  if (!database)
    return false;
  const QString keyword = TMyStorageEngine::GetTableTypeAsString(type);
  // MERGE gets a second chance below because a server can list that engine under the name
  // MRG_MyISAM.
  if (database->IsEngineSupported(keyword))
    return true;
  return type == TMyTableType::myttMerge &&
         database->IsEngineSupported(QStringLiteral("MRG_MyISAM"));
}

// Tells whether the counter field is enabled for an engine. The bounds exclude the number written:
// ARCHIVE is refused at 50105 and accepted from 50106. Version 0, used without a database, leaves
// only the three engines that do not look at the version.
bool IsAutoIncrementSupportedFor(TMyTableType type, int serverVersion) {
  switch (type) {
  case TMyTableType::myttMyISAM:
  case TMyTableType::myttFalcon:
  case TMyTableType::myttAria:
    return true;
  case TMyTableType::myttMemory:
    return serverVersion > 40099;
  case TMyTableType::myttInnoDB:
    return serverVersion > 40101;
  case TMyTableType::myttArchive:
    return serverVersion > 50105;
  default:
    return false;
  }
}

QList<TMyRowFormat> OfferedRowFormats(const IMySqlSupportedFeatures &features) {
  QList<TMyRowFormat> formats;
  // The loop steps through the enumeration by number, so the formats must lie without gaps between
  // myrfDefault and myrfPage.
  for (int f = myrfDefault; f <= myrfPage; ++f)
    if (IsRowFormatAvailable(TMyRowFormat(f), features))
      formats << TMyRowFormat(f);
  return formats;
}

void FillCharsetCombo(QComboBox *box, TMyDatabase *database) {
  box->clear();
  // Added before the server is asked, so the list has an entry even if the query fails.
  box->addItem(sDefault);
  TStringList charsets;
  try {
    if (database)
      database->Collations().GetCharsetList(&charsets);
  } catch (...) {
    // without the server's list only "Default" is offered
  }
  for (int i = 0; i < charsets.Count(); ++i)
    box->addItem(charsets.Strings(i));
  box->setCurrentIndex(0);
}

void FillCollationCombo(QComboBox *box, TMyDatabase *database, const QString &charset) {
  box->clear();
  // Without a real character set there is nothing to ask the server for; the single entry stands
  // for no explicit collation.
  if (charset.isEmpty() || charset == sDefault || !database) {
    box->addItem(sDefault);
    box->setCurrentIndex(0);
    return;
  }
  TStringList collations;
  QString preferred;
  try {
    database->Collations().GetCollationList(charset, &collations);
    preferred = database->Collations().GetDefaultCollation(charset);
  } catch (...) {
  }
  for (int i = 0; i < collations.Count(); ++i)
    box->addItem(collations.Strings(i));
  // The default collation of the character set is preselected; when it is unknown or not in the
  // list, findText gives -1 and the first entry is taken.
  box->setCurrentIndex(std::max(0, box->findText(preferred)));
}

// Compares the columns position by position, so the same columns in another order do not count as
// identical. Indexes and table options play no part. The fields of both tables must be loaded
// before the call.
bool AreTablesIdentical(const TMyTable *a, const TMyTable *b) {
  if (!a || !b || a->Fields()->Count() != b->Fields()->Count())
    return false;
  for (int i = 0; i < a->Fields()->Count(); ++i) {
    const TMyField *x = a->Fields()->GetItems(i);
    const TMyField *y = b->Fields()->GetItems(i);
    if (x->Name() != y->Name() || x->FieldType() != y->FieldType() || x->Size() != y->Size() ||
        x->Precision() != y->Precision() || x->Flags() != y->Flags())
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

TfrmTableProp::TfrmTableProp(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("frmTableProp"));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  // Sets the object name and hands the widget back with its own type, so creation and naming fit
  // in one expression.
  auto named = [](auto *w, const char *name) {
    w->setObjectName(QLatin1String(name));
    return w;
  };
  auto label = [](const QString &text, QWidget *buddy, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
  };
  auto spin = [](QWidget *parent, const char *name) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The full int range; larger server values are cut by SpinValueOf and kept by SpinOrLoaded.
    s->setRange(0, std::numeric_limits<int>::max());
    return s;
  };

  auto *paTableName = named(new QWidget(this), "paTableName");
  auto *nameLine = new QHBoxLayout(paTableName);
  nameLine->setContentsMargins(0, 0, 0, 0);
  FedTable = named(new QLineEdit(paTableName), "edTable");
  // MySQL allows at most 64 characters in a table name.
  FedTable->setMaxLength(64);
  nameLine->addWidget(label(QStringLiteral("Table &name"), FedTable, paTableName));
  nameLine->addWidget(FedTable, 1);
  outer->addWidget(paTableName);

  auto *gbStorageOptions =
      named(new QGroupBox(QStringLiteral(" Storage Options "), this), "gbStorageOptions");
  auto *storage = new QVBoxLayout(gbStorageOptions);
  auto *engineLine = new QHBoxLayout;
  FcbTableType = named(new QComboBox(gbStorageOptions), "cbTableType");
  FlaTableType = label(QStringLiteral("Storage &engine"), FcbTableType, gbStorageOptions);
  engineLine->addWidget(FlaTableType);
  engineLine->addWidget(FcbTableType, 1);
  storage->addLayout(engineLine);
  FpcTableOptions = named(new QStackedWidget(gbStorageOptions), "pcTableOptions");
  storage->addWidget(FpcTableOptions);

  // all engines
  FtsAll = named(new QWidget(FpcTableOptions), "tsAll");
  auto *all = new QGridLayout(FtsAll);
  all->setContentsMargins(0, 0, 0, 0);
  FseAutoIncrement = named(new QLineEdit(FtsAll), "seAutoIncrement");
  FseAutoIncrement->setValidator(new TAutoIncrementValidator(this));
  FseAvgRowLength = spin(FtsAll, "seAvgRowLength");
  FseKeyBlockSize = spin(FtsAll, "seKeyBlockSize");
  FedMaxRows = spin(FtsAll, "edMaxRows");
  FedMinRows = spin(FtsAll, "edMinRows");
  FcbRowFormat = named(new QComboBox(FtsAll), "cbRowFormat");
  FlaAutoIncrement = label(QStringLiteral("Auto increment &value"), FseAutoIncrement, FtsAll);
  FlaAvgRowLength = label(QStringLiteral("Average row &length"), FseAvgRowLength, FtsAll);
  FlaKeyBlockSize = label(QStringLiteral("Size for index key blocks"), FseKeyBlockSize, FtsAll);
  FlaRowFormat = label(QStringLiteral("Row &format"), FcbRowFormat, FtsAll);
  FchCheckSum = named(new QCheckBox(QStringLiteral("Check &sum"), FtsAll), "chCheckSum");
  FchDelayKeyWrite =
      named(new QCheckBox(QStringLiteral("&Delay key write"), FtsAll), "chDelayKeyWrite");
  FchPackKeys = named(new QCheckBox(QStringLiteral("Pack &keys"), FtsAll), "chPackKeys");
  FchTemporary = named(new QCheckBox(QStringLiteral("T&emporary"), FtsAll), "chTemporary");
  all->addWidget(FlaAutoIncrement, 0, 0);
  all->addWidget(FseAutoIncrement, 0, 1);
  all->addWidget(FlaAvgRowLength, 1, 0);
  all->addWidget(FseAvgRowLength, 1, 1);
  all->addWidget(FlaKeyBlockSize, 2, 0);
  all->addWidget(FseKeyBlockSize, 2, 1);
  all->addWidget(label(QStringLiteral("M&ax. rows"), FedMaxRows, FtsAll), 0, 2);
  all->addWidget(FedMaxRows, 0, 3);
  all->addWidget(label(QStringLiteral("&Min. rows"), FedMinRows, FtsAll), 1, 2);
  all->addWidget(FedMinRows, 1, 3);
  all->addWidget(FlaRowFormat, 2, 2);
  all->addWidget(FcbRowFormat, 2, 3);
  auto *checks = new QHBoxLayout;
  for (QCheckBox *c : {FchCheckSum, FchDelayKeyWrite, FchPackKeys, FchTemporary})
    checks->addWidget(c);
  all->addLayout(checks, 3, 0, 1, 4);
  all->setColumnStretch(1, 1);
  all->setColumnStretch(3, 1);
  FpcTableOptions->addWidget(FtsAll);

  // FEDERATED
  FtsFederated1 = named(new QWidget(FpcTableOptions), "tsFederated1");
  auto *fed = new QVBoxLayout(FtsFederated1);
  fed->setContentsMargins(0, 0, 0, 0);
  FpaConnectionType = named(new QWidget(FtsFederated1), "rgConnectionType");
  auto *types = new QHBoxLayout(FpaConnectionType);
  types->setContentsMargins(0, 0, 0, 0);
  FrbConnectionString =
      named(new QRadioButton(QStringLiteral("Use connection string"), FpaConnectionType),
            "rbConnectionString");
  FrbFederatedServer =
      named(new QRadioButton(QStringLiteral("Use federated server"), FpaConnectionType),
            "rbFederatedServer");
  types->addWidget(FrbConnectionString);
  types->addWidget(FrbFederatedServer);
  fed->addWidget(FpaConnectionType);
  FpaConnectionString = named(new QWidget(FtsFederated1), "paConnectionString");
  auto *cs = new QHBoxLayout(FpaConnectionString);
  cs->setContentsMargins(0, 0, 0, 0);
  FedConnectStr = named(new QLineEdit(FpaConnectionString), "edConnectStr");
  // The text changes through the button beside it, which runs BuildConnectionString.
  FedConnectStr->setReadOnly(true);
  FbuConnectStr = named(new QToolButton(FpaConnectionString), "buConnectStr");
  FbuConnectStr->setText(QStringLiteral("..."));
  cs->addWidget(label(QStringLiteral("Connection string"), FedConnectStr, FpaConnectionString));
  cs->addWidget(FedConnectStr, 1);
  cs->addWidget(FbuConnectStr);
  fed->addWidget(FpaConnectionString);
  FpaFedServer = named(new QWidget(FtsFederated1), "paFedServer");
  auto *fs = new QFormLayout(FpaFedServer);
  fs->setContentsMargins(0, 0, 0, 0);
  FtlcbServer = named(new TPopupComboBox(FpaFedServer), "tlcbServer");
  FtlcbServer->setEditable(true);
  // The two federated lists are loaded when they are opened, because filling them means connecting
  // to a server.
  FtlcbServer->OnInitPopup = [this] { FillFederatedServers(); };
  FtlcbFedTableName = named(new TPopupComboBox(FpaFedServer), "tlcbFedTableName");
  FtlcbFedTableName->setEditable(true);
  FtlcbFedTableName->OnInitPopup = [this] { FillFederatedTables(); };
  fs->addRow(QStringLiteral("Federated server"), FtlcbServer);
  fs->addRow(QStringLiteral("Table name"), FtlcbFedTableName);
  fed->addWidget(FpaFedServer);
  fed->addStretch(1);
  FpcTableOptions->addWidget(FtsFederated1);

  // MERGE
  FtsMerge1 = named(new QWidget(FpcTableOptions), "tsMerge1");
  auto *merge = new QGridLayout(FtsMerge1);
  merge->setContentsMargins(0, 0, 0, 0);
  FcbInsertMethod = named(new QComboBox(FtsMerge1), "cbInsertMethod");
  // The insert method travels as item data, so loading and saving do not depend on the text.
  FcbInsertMethod->addItem(QStringLiteral("NO"), int(myimNo));
  FcbInsertMethod->addItem(QStringLiteral("FIRST"), int(myimFirst));
  FcbInsertMethod->addItem(QStringLiteral("LAST"), int(myimLast));
  FcbMrgFirstTable = named(new QComboBox(FtsMerge1), "cbMrgFirstTable");
  FlaMrgFirstTable =
      label(QStringLiteral("Select &first table for union"), FcbMrgFirstTable, FtsMerge1);
  FpaSecTables = named(new QWidget(FtsMerge1), "paSecTables");
  auto *sec = new QVBoxLayout(FpaSecTables);
  sec->setContentsMargins(0, 0, 0, 0);
  FclbMrgSecondTables = named(new QListWidget(FpaSecTables), "clbMrgSecondTables");
  FlaNoIdenticalTables =
      named(new QLabel(QStringLiteral("Identical tables not found"), FpaSecTables),
            "laNoIdenticalTables");
  FlaNoIdenticalTables->setAlignment(Qt::AlignCenter);
  sec->addWidget(FclbMrgSecondTables);
  sec->addWidget(FlaNoIdenticalTables);
  merge->addWidget(label(QStringLiteral("&Insert method"), FcbInsertMethod, FtsMerge1), 0, 0);
  merge->addWidget(FcbInsertMethod, 0, 1);
  merge->addWidget(FlaMrgFirstTable, 1, 0);
  merge->addWidget(FcbMrgFirstTable, 1, 1);
  merge->addWidget(
      label(QStringLiteral("Select &other tables for union"), FclbMrgSecondTables, FtsMerge1), 2, 0,
      Qt::AlignTop);
  merge->addWidget(FpaSecTables, 2, 1);
  merge->setColumnStretch(1, 1);
  FpcTableOptions->addWidget(FtsMerge1);
  // The box is as tall as the engine's page, not as the largest page: the
  // pages not shown ask for no room.
  const auto fitPage = [this](int current) {
    for (int i = 0; i < FpcTableOptions->count(); ++i)
      FpcTableOptions->widget(i)->setSizePolicy(
          i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
          i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    FpcTableOptions->updateGeometry();
  };
  connect(FpcTableOptions, &QStackedWidget::currentChanged, this, fitPage);
  // The signal tells of changes only, so the first page has to be fitted by this direct call.
  fitPage(FpcTableOptions->currentIndex());
  outer->addWidget(gbStorageOptions);

  // options
  FpcOptions = named(new QTabWidget(this), "pcOptions");
  FtsCharsets = named(new QWidget(FpcOptions), "tsCharsets");
  auto *chars = new QFormLayout(FtsCharsets);
  FcbCharSet = named(new QComboBox(FtsCharsets), "cbCharSet");
  FcbCollation = named(new QComboBox(FtsCharsets), "cbCollation");
  chars->addRow(label(QStringLiteral("&Character set"), FcbCharSet, FtsCharsets), FcbCharSet);
  chars->addRow(label(QStringLiteral("Co&llation"), FcbCollation, FtsCharsets), FcbCollation);
  FtsFileOptions = named(new QWidget(FpcOptions), "tsFileOptions");
  auto *files = new QFormLayout(FtsFileOptions);
  // paths on the server's machine; the button browses this one's folders
  FfeDataDirectory = named(new TcxDirectoryEdit(FtsFileOptions), "feDataDirectory");
  FfeDataDirectory->SetTitle(QStringLiteral("Data directory"));
  FfeIndexDirectory = named(new TcxDirectoryEdit(FtsFileOptions), "feIndexDirectory");
  FfeIndexDirectory->SetTitle(QStringLiteral("Index directory"));
  files->addRow(label(QStringLiteral("&Data directory"), FfeDataDirectory, FtsFileOptions),
                FfeDataDirectory);
  files->addRow(label(QStringLiteral("&Index directory"), FfeIndexDirectory, FtsFileOptions),
                FfeIndexDirectory);
  FpcOptions->addTab(FtsCharsets, QStringLiteral("Character Sets"));
  FpcOptions->addTab(FtsFileOptions, QStringLiteral("File Options"));
  outer->addWidget(FpcOptions);
  outer->addStretch(1);
  FcbCharSet->addItem(sDefault);
  FcbCollation->addItem(sDefault);

  // textEdited comes from typing only, so a name set by code is not altered here. Setting the text
  // moves the cursor to the end, hence the saved position.
  connect(FedTable, &QLineEdit::textEdited, this, [this](const QString &text) {
    if (FDatabase && FDatabase->LowerCaseTableNames() && text != text.toLower()) {
      const int at = FedTable->cursorPosition();
      FedTable->setText(text.toLower());
      FedTable->setCursorPosition(at);
    }
  });
  connect(FedTable, &QLineEdit::textChanged, this, [this] { Changed(); });
  connect(FcbTableType, &QComboBox::currentIndexChanged, this,
          [this] { cbTableTypePropertiesChange(); });
  connect(FcbMrgFirstTable, &QComboBox::currentIndexChanged, this, [this] {
    cbMrgFirstTablePropertiesChange();
    Changed();
  });
  // The activated signal comes from a choice by the user only. Code that sets the character set
  // has to fill the collations itself, as EditTable does.
  connect(FcbCharSet, &QComboBox::activated, this, [this] {
    FillCollationCombo(FcbCollation, FDatabase, FcbCharSet->currentText());
    Changed();
  });
  connect(FrbConnectionString, &QRadioButton::toggled, this, [this] { ConnectionTypeChange(); });
  connect(FbuConnectStr, &QToolButton::clicked, this, [this] {
    QString text = FedConnectStr->text();
    // When the builder answers false the field keeps its old text.
    if (BuildConnectionString(window(), text))
      FedConnectStr->setText(text);
  });
  for (QLineEdit *e : {FseAutoIncrement, FedConnectStr})
    connect(e, &QLineEdit::textChanged, this, [this] { Changed(); });
  for (TcxDirectoryEdit *e : {FfeDataDirectory, FfeIndexDirectory})
    connect(e, &TcxDirectoryEdit::TextChanged, this, [this] { Changed(); });
  for (QSpinBox *s : {FseAvgRowLength, FseKeyBlockSize, FedMaxRows, FedMinRows})
    connect(s, &QSpinBox::valueChanged, this, [this] { Changed(); });
  for (QCheckBox *c : {FchCheckSum, FchDelayKeyWrite, FchPackKeys, FchTemporary})
    connect(c, &QCheckBox::toggled, this, [this] { Changed(); });
  // The list type is spelled out because the pointers are of two classes, QComboBox and
  // TPopupComboBox, and the compiler could not deduce a common one.
  for (QComboBox *c : std::initializer_list<QComboBox *>{
           FcbRowFormat, FcbInsertMethod, FcbCollation, FtlcbServer, FtlcbFedTableName})
    connect(c, &QComboBox::currentTextChanged, this, [this] { Changed(); });
  connect(FclbMrgSecondTables, &QListWidget::itemChanged, this, [this] { Changed(); });
  // Starts in the state for a new table; it must come last, as it touches widgets created above.
  SetEditMode(false);
}

const IMySqlSupportedFeatures &TfrmTableProp::Features() const {
  static const TMySQLSupportedFeatures none(0);
  if (FDatabase && FDatabase->SupportedFeatures())
    return *FDatabase->SupportedFeatures();
  return none;
}

void TfrmTableProp::Changed() {
  // The verdict of CanOK() is passed along with each report; the dialog uses it to enable its OK
  // button.
  if (!FTuning && OnTablePropChange)
    OnTablePropChange(this, CanOK());
}

QString TfrmTableProp::TableName() const {
  return FedTable->text().trimmed();
}

TMyTableType TfrmTableProp::TableType() const {
  const QVariant data = FcbTableType->currentData();
  // With no engine selected, as after clearing the list, the page behaves as for MyISAM.
  return data.isValid() ? TMyTableType(data.toInt()) : TMyTableType::myttMyISAM;
}

void TfrmTableProp::SetDatabase(TMyDatabase *database) {
  // Binding the same database again does not refill the lists, so choices made stay. A null
  // database clears the pointer only and leaves the lists filled.
  if (database != FDatabase && database) {
    FDatabase = database;
    // Clearing and filling the engine list fires its signal and runs cbTableTypePropertiesChange;
    // the flag keeps these steps from being reported as user changes.
    FTuning = true;
    const IMySqlSupportedFeatures &f = Features();
    if (FcbRowFormat->isEnabled()) {
      FcbRowFormat->clear();
      for (TMyRowFormat format : OfferedRowFormats(f))
        FcbRowFormat->addItem(TMyStorageEngine::GetRowFormatAsString(format).toUpper(),
                              int(format));
      FcbRowFormat->setCurrentIndex(0);
    }
    FcbTableType->clear();
    for (int t = 0; t < EngineCount; ++t)
      if (IsTableEngineOffered(database, TMyTableType(t)))
        FcbTableType->addItem(TMyStorageEngine::GetTableTypeAsString(TMyTableType(t)), t);
    // The drop-down is made long enough to show all the engines without scrolling, with 1 as the
    // least value.
    FcbTableType->setMaxVisibleItems(std::max(1, FcbTableType->count()));
    FcbTableType->setCurrentIndex(0);
    FpcOptions->setTabVisible(FpcOptions->indexOf(FtsCharsets), f.IsCollationSupported());
    FillCharsetCombo(FcbCharSet, database);
    FillCollationCombo(FcbCollation, database, sDefault);
    EnableFeatures();
    FTuning = false;
  } else if (!database) {
    FDatabase = nullptr;
  }
  // Set on each call, also after unbinding. Without server support only the connection string
  // remains, and SaveTableInfo looks at this visibility to choose its source.
  const bool servers = FDatabase && Features().IsFederatedServerSupported();
  FpaConnectionType->setVisible(servers);
  FpaFedServer->setVisible(servers);
}

// Depends on the server, the edit mode and the chosen engine, so it runs again when the database
// or the engine changes.
void TfrmTableProp::EnableFeatures() {
  const IMySqlSupportedFeatures &f = Features();
  FcbRowFormat->setEnabled(f.IsRowFormatSupported());
  FlaRowFormat->setEnabled(f.IsRowFormatSupported());
  FchDelayKeyWrite->setEnabled(f.IsDelayKeyWriteSupported());
  // Two conditions meet here: the server must know temporary tables, and the table must be new.
  FchTemporary->setEnabled(f.IsTempTablesSupported() && !FEditMode);
  FseAvgRowLength->setEnabled(f.IsAvgRowLengthSupported());
  FlaAvgRowLength->setEnabled(f.IsAvgRowLengthSupported());
  FseKeyBlockSize->setEnabled(f.IsKeyBlockSizeSupported());
  FlaKeyBlockSize->setEnabled(f.IsKeyBlockSizeSupported());
  // The character set and file tabs are hidden for FEDERATED.
  FpcOptions->setVisible(TableType() != TMyTableType::myttFederated);
}

// Reached from the signal of the engine list and called directly by EditTable and NewTable,
// because setting the index that is already current sends no signal.
void TfrmTableProp::cbTableTypePropertiesChange() {
  Changed();
  EnableFeatures();
  const TMyTableType type = TableType();
  if (type == TMyTableType::myttFederated) {
    FpcTableOptions->setCurrentWidget(FtsFederated1);
    ConnectionTypeChange();
    // The counter field is on the general page, so its state does not matter while the federated
    // page is shown.
    return;
  }
  if (type == TMyTableType::myttMerge) {
    // The candidates are read again each time MERGE is chosen; FillMergeFirstTables keeps the
    // previous choice if that table is still there.
    FillMergeFirstTables();
    FpcTableOptions->setCurrentWidget(FtsMerge1);
  } else {
    FpcTableOptions->setCurrentWidget(FtsAll);
  }
  const bool autoInc =
      IsAutoIncrementSupportedFor(type, FDatabase ? FDatabase->ServerVersion() : 0);
  FseAutoIncrement->setEnabled(autoInc);
  FlaAutoIncrement->setEnabled(autoInc);
}

// Both sides are locked for an existing table. For a new one only the side of the checked button
// can be edited.
void TfrmTableProp::ConnectionTypeChange() {
  const bool isNew = !FEditMode;
  FpaConnectionType->setEnabled(isNew);
  FpaConnectionString->setEnabled(isNew && FrbConnectionString->isChecked());
  FpaFedServer->setEnabled(isNew && FrbFederatedServer->isChecked());
  Changed();
}

void TfrmTableProp::FillMergeFirstTables() {
  if (!FDatabase)
    return;
  const QString keep = FcbMrgFirstTable->currentText();
  // The old value is saved and put back, not simply set to false: EditTable gets here with the
  // flag already raised and needs it to stay so.
  const bool tuning = FTuning;
  FTuning = true;
  StartWaitCursor(true);
  // If the names cannot be refreshed, the list is built from the tables already known.
  try {
    FDatabase->Tables()->RefreshNamesIfNeed();
  } catch (...) {
  }
  FcbMrgFirstTable->clear();
  TMyTables *tables = FDatabase->Tables();
  for (int i = 0; i < tables->Count(); ++i)
    if (tables->GetItems(i)->TableType() == TMyTableType::myttMyISAM)
      FcbMrgFirstTable->addItem(tables->GetItems(i)->Name());
  StopWaitCursor();
  FcbMrgFirstTable->setCurrentIndex(std::max(0, FcbMrgFirstTable->findText(keep)));
  // Called directly because setCurrentIndex stays silent when the index does not change, as when
  // the first item became current on being added.
  cbMrgFirstTablePropertiesChange();
  FTuning = tuning;
}

// Rebuilds the list of further union members for the chosen first table. Every match starts
// checked, which suits a new table; EditTable unchecks them all and then marks the real members.
void TfrmTableProp::cbMrgFirstTablePropertiesChange() {
  FclbMrgSecondTables->clear();
  TMyTable *first =
      FDatabase ? FDatabase->Tables()->FindByName(FcbMrgFirstTable->currentText()) : nullptr;
  if (first) {
    TMyTables *tables = FDatabase->Tables();
    for (int i = 0; i < tables->Count(); ++i) {
      TMyTable *other = tables->GetItems(i);
      if (other == first || other->TableType() != TMyTableType::myttMyISAM)
        continue;
      // The fields must be loaded before they are compared. A table that cannot be read is passed
      // over, so one broken table does not empty the whole list.
      try {
        other->RefreshIfNeed();
        first->RefreshIfNeed();
      } catch (...) {
        continue;
      }
      if (!AreTablesIdentical(first, other))
        continue;
      // Giving the list as parent adds the item to it, so no separate add call is needed.
      auto *item = new QListWidgetItem(other->Name(), FclbMrgSecondTables);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
    }
  }
  // Either the list or the message is shown, never both.
  const bool any = FclbMrgSecondTables->count() > 0;
  FclbMrgSecondTables->setVisible(any);
  FlaNoIdenticalTables->setVisible(!any);
}

// For an existing table the directories, the federated link, the first union table and the
// temporary flag are shown but locked.
void TfrmTableProp::SetEditMode(bool value) {
  FEditMode = value;
  FtsFileOptions->setEnabled(!value);
  FtsFederated1->setEnabled(!value);
  FcbMrgFirstTable->setEnabled(!value);
  FlaMrgFirstTable->setEnabled(!value);
  FchTemporary->setEnabled(!value && Features().IsTempTablesSupported());
}

// The lists must have been filled by SetDatabase, since most values are placed by finding them
// there. Edit mode is switched on even for a null table.
void TfrmTableProp::EditTable(TMyTable *table) {
  SetEditMode(true);
  if (!table)
    return;
  FCaption = QStringLiteral("Table '%1' properties").arg(table->Name());
  // Raised until the end of the method, so that filling the fields is not reported as a series of
  // edits.
  FTuning = true;
  const TMyTableOptions &o = table->Options();
  FedTable->setText(table->Name());
  // The engine is set before the other options because its change handler refills the MERGE lists
  // and switches the page.
  int engine = FcbTableType->findData(int(table->TableType()));
  if (engine < 0) {
    // an engine the list does not offer is shown as the server names it
    FcbTableType->addItem(table->EngineName().isEmpty() ? table->TypeAsString()
                                                        : table->EngineName(),
                          int(table->TableType()));
    engine = FcbTableType->count() - 1;
  }
  FcbTableType->setCurrentIndex(engine);
  cbTableTypePropertiesChange();
  // A row format that is not in the list falls back to the first entry.
  FcbRowFormat->setCurrentIndex(std::max(0, FcbRowFormat->findData(int(o.RowFormatType))));
  FchCheckSum->setChecked(o.CheckSum);
  FchDelayKeyWrite->setChecked(o.DelayKeyWrite);
  // The option has three states but the box two: only 1 is shown as checked. The loaded number is
  // kept so that saving can tell 0 from a negative one.
  FchPackKeys->setChecked(o.PackKeys == 1);
  FLoadedPackKeys = o.PackKeys;
  FchTemporary->setChecked(table->Temporary());
  FchTemporary->setEnabled(false);
  // The true counts are remembered beside the boxes, which may show them cut; SaveTableInfo
  // compares the two.
  FLoadedMinRows = o.MinRows;
  FLoadedMaxRows = o.MaxRows;
  FLoadedAvgRowLength = o.AvgRowLength;
  FedMinRows->setValue(SpinValueOf(o.MinRows));
  FedMaxRows->setValue(SpinValueOf(o.MaxRows));
  if (table->TableType() == TMyTableType::myttMerge) {
    const QList<TMyTable *> parts = ResolveMergeUnionTables(FDatabase, o.Union);
    if (!parts.isEmpty()) {
      FcbMrgFirstTable->setCurrentIndex(FcbMrgFirstTable->findText(parts.first()->Name()));
      // Needed even after setting the index: when the first table was already current no signal
      // came, and the list must match it before the marks are set.
      cbMrgFirstTablePropertiesChange();
      for (int i = 0; i < FclbMrgSecondTables->count(); ++i)
        FclbMrgSecondTables->item(i)->setCheckState(Qt::Unchecked);
      // Starts at 1 because part 0 is the first table, which has its own box.
      for (int p = 1; p < parts.size(); ++p)
        for (QListWidgetItem *item :
             FclbMrgSecondTables->findItems(parts.at(p)->Name(), Qt::MatchExactly))
          item->setCheckState(Qt::Checked);
    }
  }
  // A counter of 0 appears as an empty field, the same form SaveTableInfo reads back as 0.
  FseAutoIncrement->setText(o.AutoIncrement > 0 ? QString::number(o.AutoIncrement) : QString());
  FseAvgRowLength->setValue(SpinValueOf(o.AvgRowLength));
  FcbInsertMethod->setCurrentIndex(std::max(0, FcbInsertMethod->findData(int(o.InsertMethod))));
  // Kept so that saving can tell a method the user picked from the one that was loaded.
  FLoadedInsertMethod = o.InsertMethod;
  FLoadedInsertMethodGiven = o.InsertMethodGiven;
  FfeDataDirectory->SetDirectory(o.DataDirectory);
  FfeIndexDirectory->SetDirectory(o.IndexDirectory);
  FseKeyBlockSize->setValue(o.KeyBlockSize);
  if (table->TableType() == TMyTableType::myttFederated) {
    const bool isString = o.ConnectStr.contains(QStringLiteral("MYSQL://"), Qt::CaseInsensitive);
    FrbConnectionString->setChecked(isString);
    FrbFederatedServer->setChecked(!isString);
    if (isString) {
      FedConnectStr->setText(o.ConnectStr);
    } else if (o.ConnectStr.contains(QLatin1Char('/'))) {
      // Split at the first slash only: srv/orders gives server srv and table orders, while srv/a/b
      // gives the table a/b.
      FtlcbServer->setEditText(o.ConnectStr.section(QLatin1Char('/'), 0, 0));
      FtlcbFedTableName->setEditText(o.ConnectStr.section(QLatin1Char('/'), 1));
    } else {
      // A server name alone means that the remote table has the same name as this one.
      FtlcbServer->setEditText(o.ConnectStr);
      FtlcbFedTableName->setEditText(table->Name());
    }
    ConnectionTypeChange();
  }
  if (Features().IsCollationSupported()) {
    if (!o.Collation.isEmpty() && FDatabase) {
      QString charset = o.Charset;
      try {
        // When the table gives a collation but no character set, the set is derived from the
        // collation; if the query fails it stays empty and the first entry is shown.
        if (charset.isEmpty())
          charset = FDatabase->Collations().GetCharsetByCollation(o.Collation);
      } catch (...) {
      }
      FcbCharSet->setCurrentIndex(std::max(0, FcbCharSet->findText(charset)));
      // The collations have to be filled for this character set before the table's own one can be
      // found among them.
      FillCollationCombo(FcbCollation, FDatabase, FcbCharSet->currentText());
      FcbCollation->setCurrentIndex(std::max(0, FcbCollation->findText(o.Collation)));
    } else {
      FcbCharSet->setCurrentIndex(0);
      FillCollationCombo(FcbCollation, FDatabase, sDefault);
    }
  } else {
    FcbCharSet->clear();
    FcbCollation->clear();
  }
  FTuning = false;
}

// Prepares the page for a new table: the name and the default engine are preset, the other fields
// are not touched.
void TfrmTableProp::NewTable(const QString &name) {
  FTuning = true;
  FedTable->setText(name);
  QString engine;
  TBaseAppSettings *settings = GetAppSettings();
  TMyTableEditorOptions *options =
      settings && settings->Tools()
          ? qobject_cast<TMyTableEditorOptions *>(settings->Tools()->TableEditor())
          : nullptr;
  // The server's default engine is used if the options ask for it or there are none. Otherwise the
  // engine from the table editor options applies, also when no database is bound.
  if (FDatabase && (!options || options->ServerDefStorageEngine()))
    engine = FDatabase->DefaultStorageEngine();
  else if (options)
    engine = TMyStorageEngine::GetTableTypeAsString(options->DefaultStorageEngine());
  // MatchFixedString ignores case, so innodb finds InnoDB. If the text is still not found, another
  // known spelling is resolved to its type and looked up by item data.
  int at = FcbTableType->findText(engine, Qt::MatchFixedString);
  if (at < 0 && TMyStorageEngine::IsKnownTableType(engine))
    at = FcbTableType->findData(int(TMyStorageEngine::GetTableTypeByString(engine)));
  FcbTableType->setCurrentIndex(std::max(0, at));
  FTuning = false;
  // Runs after the flag is lowered, so the starting state is reported once and the owner can set
  // its OK button.
  cbTableTypePropertiesChange();
}

// Moves the fields into the table object only; the caller commits, or rolls back on failure as
// TfmTableProp::done does.
void TfrmTableProp::SaveTableInfo(TMyTable *table) {
  if (!table)
    return;
  table->SetName(TableName());
  // An unchanged type is not set again, which leaves an engine that was listed only under the
  // server's own name alone.
  if (table->TableType() != TableType())
    table->SetTableType(TableType());
  // Works on a copy of the current options, so those without a field on the page keep their values
  // when the copy is set at the end.
  TMyTableOptions o = table->Options();
  o.RowFormatType =
      TMyRowFormat(TMyStorageEngine::GetRowFormatByString(FcbRowFormat->currentText()));
  o.CheckSum = FchCheckSum->isChecked();
  o.DelayKeyWrite = FchDelayKeyWrite->isChecked();
  // Checked gives 1. Unchecked gives -1 if a negative value was loaded, so an option never stated
  // stays that way, and otherwise 0, so unchecking a loaded 1 gives 0.
  o.PackKeys = FchPackKeys->isChecked() ? 1 : (FLoadedPackKeys < 0 ? -1 : 0);
  o.MinRows = SpinOrLoaded(FedMinRows->value(), FLoadedMinRows);
  o.MaxRows = SpinOrLoaded(FedMaxRows->value(), FLoadedMaxRows);
  if (TableType() == TMyTableType::myttMerge) {
    // The first table leads and the checked ones follow in list order; ResolveMergeUnionTables
    // depends on that order when the text is read again.
    QStringList names;
    if (!FcbMrgFirstTable->currentText().isEmpty())
      names << QuoteMySqlIdentifier(FcbMrgFirstTable->currentText());
    for (int i = 0; i < FclbMrgSecondTables->count(); ++i)
      if (FclbMrgSecondTables->item(i)->checkState() == Qt::Checked)
        names << QuoteMySqlIdentifier(FclbMrgSecondTables->item(i)->text());
    o.Union = names.join(QStringLiteral(", "));
    const auto method = TMyInsertMethod(FcbInsertMethod->currentData().toInt());
    // A method that differs from the loaded one counts as stated explicitly; an untouched one
    // keeps the flag it came with.
    if (method != FLoadedInsertMethod)
      o.InsertMethodGiven = true;
    o.InsertMethod = method;
  }
  o.AutoIncrement = FseAutoIncrement->text().toULongLong();
  o.AvgRowLength = SpinOrLoaded(FseAvgRowLength->value(), FLoadedAvgRowLength);
  o.DataDirectory = FfeDataDirectory->Directory();
  o.IndexDirectory = FfeIndexDirectory->Directory();
  if (TableType() == TMyTableType::myttFederated)
    o.ConnectStr =
        FrbFederatedServer->isChecked() && FpaFedServer->isVisibleTo(this)
            ? FtlcbServer->currentText() + QLatin1Char('/') + FtlcbFedTableName->currentText()
            : FedConnectStr->text();
  o.KeyBlockSize = FseKeyBlockSize->value();
  if (Features().IsCollationSupported()) {
    const QString collation = FcbCollation->currentText();
    o.Collation = collation == sDefault ? QString() : collation;
    // Without a collation the character set is cleared as well, so the pair never names a set
    // alone.
    if (o.Collation.isEmpty())
      o.Charset.clear();
    else if (FcbCharSet->currentText() != sDefault)
      o.Charset = FcbCharSet->currentText();
  }
  table->SetOptions(o);
  // The flag is settled when the table is created, so it is not written for an existing one.
  if (!FEditMode)
    table->SetTemporary(FchTemporary->isChecked());
}

namespace {

// Adds to the target without clearing it first, so the target should come without columns; a
// second call on the same table would add them again.
void CopyColumns(TMyTable *from, TMyTable *to) {
  for (int i = 0; i < from->Fields()->Count(); ++i)
    to->Fields()->Insert(-1)->Assign(from->Fields()->GetItems(i));
}

// A session of its own to the server of a federated server definition (or
// of a connection string's parts); no login prompt.
std::unique_ptr<TMyDatabase> LinkedDatabase(const QString &host, const QString &port,
                                            const QString &login, const QString &password,
                                            const QString &database) {
  auto db = std::make_unique<TMyDatabase>();
  db->SetHost(host);
  db->SetPort(port);
  db->SetLogin(login);
  db->SetPassword(password);
  db->SetName(database);
  // The connection runs off the window's thread, where a login dialog would have no place.
  db->SetLoginPrompt(false);
  return db;
}

std::unique_ptr<TMyDatabase> LinkedDatabase(const TMyFederatedServer *server) {
  return LinkedDatabase(server->HostName(),
                        QString::number(server->Port() > 0 ? server->Port() : 3306),
                        server->UserName(), server->Password(), server->Database());
}

QString LinkedDatabaseCaption(TMyDatabase *linked) {
  return GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                             QStringLiteral("Connecting to %s on %s..."),
                             {linked->Name(), GetDatabaseHostDisplayName(linked)});
}

} // namespace

// Defined here, where TMyHost is a complete type, as destroying the host held in FFedHost
// requires.
TfrmTableProp::~TfrmTableProp() = default;

// Called with a host or a database. The answer false means the wait was cancelled, while a failed
// connection arrives as an exception; callers have to handle both.
template <class TObject>
bool TfrmTableProp::ConnectFederatedSide(TObject *object, const QString &caption) {
  // The wait for the server is spent off the window's thread, under the
  // waiting panel with Cancel over the page: the server a federated table
  // names may never answer.
  return ConnectWithWaitingPanel(this, object, caption);
}

QComboBox *TfrmTableProp::tlcbServer() const {
  return FtlcbServer;
}

QComboBox *TfrmTableProp::tlcbFedTableName() const {
  return FtlcbFedTableName;
}

// Gives a new MERGE table the columns of the chosen first table. An error while that table is read
// is not caught here and reaches the caller.
bool TfrmTableProp::SetMergeFields(TMyTable *table) {
  if (!table || !FDatabase)
    return false;
  TMyTable *first = FDatabase->Tables()->FindByName(FcbMrgFirstTable->currentText());
  if (!first)
    return false;
  first->RefreshIfNeed();
  CopyColumns(first, table);
  return true;
}

void TfrmTableProp::FillFederatedServers() {
  if (!FDatabase)
    return;
  // The connected host is kept, so opening the list again does not connect again; the servers
  // shown are those read the first time.
  if (!FFedHost) {
    // the host of the database's server, reached as the database is
    auto host = std::make_unique<TMyHost>();
    host->TMetaNamedItem::SetName(FDatabase->Host());
    host->SetPort(FDatabase->Port());
    host->SetLogin(FDatabase->Login());
    host->SetPassword(FDatabase->Password());
    host->SetDBConnectionType(FDatabase->DBConnectionType());
    host->SetTunnelSettings(FDatabase->TunnelSettings());
    host->SetLoginPrompt(false);
    try {
      // A cancelled wait leaves the list as it was.
      if (!ConnectFederatedSide(host.get(),
                                GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                    QStringLiteral("Connecting to %s..."),
                                                    {GetHostDisplayName(host.get())})))
        return;
      TWaitCursor wait;
      // On a server without federated definitions nothing is read, and the list simply stays
      // empty.
      if (host->SupportedFeatures() && host->SupportedFeatures()->IsFederatedServerSupported())
        host->Servers()->Refresh();
    } catch (const std::exception &e) {
      // the list opens from a click: the error is shown, not raised
      ShowErrorMessage(QString::fromUtf8(e.what()));
      return;
    }
    // Stored only after connecting and reading have both succeeded, so a cancelled or failed
    // attempt is repeated at the next opening.
    FFedHost = std::move(host);
  }
  // Clearing the box also wipes what the user typed, so the text is saved first and put back after
  // the items are added.
  const QString text = FtlcbServer->currentText();
  const bool tuning = FTuning;
  FTuning = true;
  FtlcbServer->clear();
  for (int i = 0; i < FFedHost->Servers()->Count(); ++i) {
    TMyFederatedServer *server = FFedHost->Servers()->GetItems(i);
    FtlcbServer->addItem(SharedMenuImages()->Icon(343), server->Name(),
                         QVariant::fromValue(static_cast<QObject *>(server)));
  }
  FtlcbServer->setEditText(text);
  FTuning = tuning;
}

// Looks the server up by the text in the box, not by the chosen item, so a typed name works as
// well. Null stands for no host yet or an unknown name.
TMyFederatedServer *TfrmTableProp::SelectedFederatedServer() const {
  if (!FFedHost)
    return nullptr;
  return FFedHost->Servers()->FindByName(FtlcbServer->currentText().trimmed());
}

void TfrmTableProp::FillFederatedTables() {
  if (!FrbFederatedServer->isChecked())
    return;
  // The attempt can fail or be cancelled, leaving FFedHost null; SelectedFederatedServer then
  // answers null and the method stops below.
  if (!FFedHost)
    FillFederatedServers();
  TMyFederatedServer *server = SelectedFederatedServer();
  if (!server)
    return;
  const QString text = FtlcbFedTableName->currentText();
  const bool tuning = FTuning;
  FTuning = true;
  FtlcbFedTableName->clear();
  // This connection lives for one filling only; the names are copied into the box before it
  // closes.
  std::unique_ptr<TMyDatabase> linked = LinkedDatabase(server);
  try {
    if (ConnectFederatedSide(linked.get(), LinkedDatabaseCaption(linked.get()))) {
      TWaitCursor wait;
      linked->Tables()->RefreshNames();
      for (int i = 0; i < linked->Tables()->Count(); ++i)
        FtlcbFedTableName->addItem(SharedMenuImages()->Icon(2),
                                   linked->Tables()->GetItems(i)->Name());
    }
  } catch (const std::exception &e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // Reached after a cancel or an error too, so the typed table name survives even when the list is
  // empty.
  FtlcbFedTableName->setEditText(text);
  FTuning = tuning;
}

// Copies the columns of the remote table into a new FEDERATED table. The remote side is named
// either by a server definition or by the connection string. Failures are shown here; a cancelled
// wait or an unknown server gives false without a message.
bool TfrmTableProp::SetFederatedFields(TMyTable *table) {
  if (!table || !FDatabase)
    return false;
  std::unique_ptr<TMyDatabase> linked;
  QString linkedTable;
  if (FrbFederatedServer->isChecked() && Features().IsFederatedServerSupported()) {
    if (!FFedHost)
      FillFederatedServers();
    TMyFederatedServer *server = SelectedFederatedServer();
    if (!server)
      return false;
    linked = LinkedDatabase(server);
    linkedTable = FtlcbFedTableName->currentText().trimmed();
  } else {
    QString user, password, database, port, host;
    // Fills the six parts from the URL, the remote table's name among them.
    ParseMySqlConnectionUrl(FedConnectStr->text(), user, password, linkedTable, database, port,
                            host);
    linked = LinkedDatabase(host, port, user, password, database);
  }
  try {
    if (!ConnectFederatedSide(linked.get(), LinkedDatabaseCaption(linked.get())))
      return false;
    linked->Tables()->RefreshNames();
    TMyTable *source = linked->Tables()->FindByName(linkedTable);
    if (!source) {
      ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sLinkedTableNotFound"),
                                           QStringLiteral("Linked table '%s' not found"),
                                           {linkedTable}));
      return false;
    }
    // RefreshNames reads the list of names; the columns to copy come with this full reload of the
    // one table.
    source->Refresh();
    // Must happen before the method returns, since the source table belongs to the linked
    // database, which is destroyed then.
    CopyColumns(source, table);
    return true;
  } catch (const std::exception &e) {
    ShowErrorMessage(GetMessageString(QStringLiteral("sFederatedError"),
                                      QStringLiteral("Error of Federated tables create")),
                     QString::fromUtf8(e.what()));
    return false;
  }
}

// TfmTableProp::EditTable sizes its window from this, once the engine's page has been chosen and
// fitted.
int TfrmTableProp::GetFrameHeight() const {
  return sizeHint().height() + 4;
}
