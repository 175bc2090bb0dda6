/*
 * Builds the panel for one table column, loads a column into it and writes the edited values back
 * to a column object. SetDatabase comes first, because it refills the lists from which EditField,
 * through LoadFieldInfo, then selects. Free functions hold the decisions: GetColumnTypeRules says
 * which controls a type allows, SizeAfterTypeChange, CheckDefaultForType and the enum helpers
 * adapt values, and TColumnKeyLinks ties the key boxes together. The widgets apply these results
 * when the type changes, when a column loads and when a box is toggled. While FTuning is set,
 * changes to the controls are the program's own and don't mark the column as changed. Saving reads
 * the controls again, asks about truncation and bounds before it touches the target, and only then
 * fills it.
 */
#include "objecteditors/EditColumnFm.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/TablePropFm.h"
#include "objecteditors/ValuesEditorF.h"
#include "platform/rtl/Classes.h"
#include "sqllang/SqlTextRoutines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// The entry that stands for no explicit charset or collation. SaveFieldInfo compares the boxes
// with this text, so the lists must hold exactly this word.
const QString sDefault = QStringLiteral("Default");

// A range test on the enum, so it relies on the spatial types standing together between these two
// values.
bool IsSpatialType(TMyFieldType t) {
  return t >= myftGeometry && t <= myftGeometryCollection;
}

// Relies on the enum order in the same way: a type inserted between these two counts as text here.
bool IsTextType(TMyFieldType t) {
  return t >= myftTinyText && t <= myftLongText;
}

// Reads SQL date, time and number texts (never the locale's forms).
bool IsSqlDate(const QString &text) {
  // Tests the shape only, not the calendar: 2024-2-5 passes, and so does 0000-00-00, while
  // 05.02.2024 does not.
  static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
  return re.match(text.trimmed()).hasMatch();
}

bool IsSqlTime(const QString &text) {
  // TIME in MySQL is a span as well as a clock time, so a minus sign and three-digit hours such as
  // -838:59:59 must pass. The fraction goes up to six digits.
  static const QRegularExpression re(
      QStringLiteral("^-?\\d{1,3}:\\d{1,2}:\\d{1,2}(\\.\\d{1,6})?$"));
  return re.match(text.trimmed()).hasMatch();
}

bool IsSqlDateTime(const QString &text) {
  // Both the date and the time are required, parted by one space or a T. A bare 2024-02-05 does
  // not match.
  static const QRegularExpression re(
      QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}[ T]\\d{1,2}:\\d{1,2}:\\d{1,2}(\\.\\d{1,6})?$"));
  return re.match(text.trimmed()).hasMatch();
}

bool IsSqlNumber(const QString &text, TMyFieldType type) {
  // Takes 5, -1.5, 1., .5 and 1e3, always with a point. A comma as decimal sign fails.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
  // A BIT default may also be a bit literal such as b'0101', and b'' with no digits passes too.
  // For other types that form is not a number.
  static const QRegularExpression bits(QStringLiteral("^[bB]'[01]*'$"));
  const QString t = text.trimmed();
  return number.match(t).hasMatch() || (type == myftBit && bits.match(t).hasMatch());
}

} // namespace

// The single source of what the dialog allows for a type on this server. It reads no widget: the
// two "allowed" arguments carry what LoadFieldInfo found out about the table's other columns and
// keys, and binaryShown tells whether the Binary box is on display. Callers that need just the
// size rules may pass false for it.
TColumnTypeRules GetColumnTypeRules(TMyFieldType t, const IMySqlSupportedFeatures &f,
                                    bool autoIncAllowed, bool primaryKeyAllowed, bool binaryShown) {
  TColumnTypeRules r;
  // An unknown type returns the rules as they are constructed, without asking the feature
  // functions about it.
  if (t == myftUnknown)
    return r;
  const bool blobOrText = IsBlobOrTextFieldType(t);
  const bool floatType = IsFloatFieldType(t);
  r.UnsignedEnabled = CanFieldTypeBeUnsigned(t, &f);
  r.ZerofillEnabled = IsNumericFieldType(t);
  r.BinaryEnabled = binaryShown && IsTextType(t);
  // Autoincrement follows Unsigned, so a type that can't be unsigned can't be autoincrement
  // either, and another autoincrement column in the table rules it out too.
  r.AutoIncEnabled = r.UnsignedEnabled && autoIncAllowed;
  r.PrimKeyEnabled = !blobOrText && primaryKeyAllowed;
  r.UniqueEnabled = !blobOrText;
  // These types are written with a length, so the "Use size" box is ticked and locked for them;
  // UseSizeEnabled below is false whenever this is true.
  r.UseSizeForced = t == myftVarChar || t == myftBinary || t == myftVarBinary;
  r.HasSize = FieldTypeHasSize(t, f) || floatType;
  r.HasScale = floatType;
  r.UseSizeEnabled = !r.UseSizeForced && (FieldTypeHasSizeOrScale(t, f) || floatType);
  r.DefaultSize = GetDefaultFieldSize(t, f);
  // FLOAT and DOUBLE start with three decimals. Any other type starts with scale 0, even where the
  // scale box is available.
  r.DefaultScale = (t == myftFloat || t == myftDouble) ? 3 : 0;
  r.ValuesEnabled = IsEnumOrSetFieldType(t);
  r.CharsetEnabled = f.IsFieldCollationSupported() && IsCharacterFieldType(t);
  // The two panels below build on this: a type without a default shows neither the timestamp boxes
  // nor the empty string box.
  r.DefaultEnabled = !blobOrText && t != myftJson && !IsSpatialType(t);
  // TIMESTAMP and DATETIME are asked about separately, because a server may accept
  // CURRENT_TIMESTAMP for the first and not for the second.
  r.TimestampPanel =
      r.DefaultEnabled && ((t == myftTimestamp && f.IsTimestampCurrentTimestampSupported()) ||
                           (t == myftDateTime && f.IsDatetimeCurrentTimestampSupported()));
  r.EmptyStringPanel =
      r.DefaultEnabled && (t == myftChar || t == myftVarChar || IsTextType(t) || t == myftEnum);
  return r;
}

// Decides which size stands in the box after a type change. The old size survives if it is above
// 0, the new type takes a size but no scale, and it fits; a negative maxSize means no limit. With
// maxSize 255, an old size of 50 gives {true, 50}, while 300 gives the type's default size, with
// the box ticked only if the type forces a size.
TSizeAfterTypeChange SizeAfterTypeChange(const TColumnTypeRules &rules, bool hadSize, int oldSize,
                                         int maxSize) {
  const bool keep = hadSize && oldSize > 0 && rules.HasSize && !rules.HasScale &&
                    (rules.UseSizeForced || rules.UseSizeEnabled) &&
                    (maxSize < 0 || oldSize <= maxSize);
  if (keep)
    return {true, oldSize};
  return {rules.UseSizeForced, rules.DefaultSize};
}

namespace {

// CURRENT_TIMESTAMP as the dialog writes it or as MariaDB reports it
// ("current_timestamp()"), in one form: upper case, empty brackets gone.
QString CurrentTimestampForm(const QString &text) {
  // Group 2 holds the digits inside the brackets. It is empty both without brackets and with empty
  // ones, which is how "current_timestamp()" and "CURRENT_TIMESTAMP" end in the same form, while
  // "current_timestamp(6)" becomes "CURRENT_TIMESTAMP(6)".
  static const QRegularExpression current(QStringLiteral("^CURRENT_TIMESTAMP(\\((\\d*)\\))?$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = current.match(text.trimmed());
  // An empty result means the text is no CURRENT_TIMESTAMP at all. Callers must test for that
  // before they compare two forms, as two ordinary defaults would both give it.
  if (!m.hasMatch())
    return QString();
  return m.captured(2).isEmpty() ? QStringLiteral("CURRENT_TIMESTAMP")
                                 : QStringLiteral("CURRENT_TIMESTAMP(%1)").arg(m.captured(2));
}

} // namespace

// Fits the text of the default box to a newly chosen type and returns what should stand there.
// Text of the right shape comes back untouched. Otherwise a zero value or an empty text takes its
// place: "abc" becomes 0000-00-00 for DATE, 00:00:00 for TIME and empty for INTEGER.
QString CheckDefaultForType(const QString &text, TMyFieldType type) {
  switch (type) {
  case myftDate:
    // An empty text stays empty here and for TIME, so a column without a default does not gain
    // one.
    return !text.isEmpty() && !IsSqlDate(text) ? QStringLiteral("0000-00-00") : text;
  case myftDateTime:
    return IsSqlDateTime(text) ? text : QString();
  case myftTimestamp:
    // Unlike the other types, TIMESTAMP turns an empty text into the zero value as well.
    return IsSqlDateTime(text) ? text : QStringLiteral("0000-00-00 00:00:00");
  case myftTime:
    return !text.isEmpty() && !IsSqlTime(text) ? QStringLiteral("00:00:00") : text;
  default:
    break;
  }
  // Relies on the enum order again. Types in these ranges take the text as it is, and what falls
  // through to the last line is checked as a number.
  if ((type >= myftChar && type <= myftVarBinary) || type >= myftBoolean)
    return text;
  // integers, FLOAT, DOUBLE, DECIMAL, YEAR, BIT
  return !text.isEmpty() && !IsSqlNumber(text, type) ? QString() : text;
}

// Turns the text of the values box into plain member values, with quotes and escapes resolved. Its
// reverse is EnumMembersToValues; both must get the same escape mode, or backslashes change their
// meaning on the way.
QStringList ParseEnumMembers(const QString &text, TMySqlEscapeMode mode) {
  QStringList members;
  for (const QString &rawPiece : SplitValueList(text)) {
    const QString piece = rawPiece.trimmed();
    // A member typed without quotes is taken literally, so backslashes in it are not read as
    // escapes.
    if (!piece.startsWith(QLatin1Char('\''))) {
      members << piece;
      continue;
    }
    QString value;
    // The closing quote is left out of the loop. If it is missing, the rest of the piece still
    // counts, and the size test keeps a lone quote from serving as both opening and closing one:
    // it gives an empty member.
    const int end =
        piece.endsWith(QLatin1Char('\'')) && piece.size() > 1 ? piece.size() - 1 : piece.size();
    for (int i = 1; i < end; ++i) {
      const QChar c = piece.at(i);
      // A doubled quote is one quote in the value. For 'it''s' the end is 6: the quotes at 3 and 4
      // add one quote, the index skips to 5, and the result is it's.
      if (c == QLatin1Char('\'') && i + 1 < end && piece.at(i + 1) == QLatin1Char('\'')) {
        value += c;
        ++i;
      } else if (c == QLatin1Char('\\') && mode == emBackslashEscapes && i + 1 < end) {
        // The backslash is dropped and the index moves on to the character after it. The test
        // against the end keeps a backslash in last place as an ordinary character.
        const QChar n = piece.at(++i);
        switch (n.unicode()) {
        case '0':
          value += QChar(0);
          break;
        case 'n':
          value += QLatin1Char('\n');
          break;
        case 'r':
          value += QLatin1Char('\r');
          break;
        case 't':
          value += QLatin1Char('\t');
          break;
        case 'Z':
          // Code 26 is Ctrl+Z, which MySQL writes as \Z.
          value += QChar(26);
          break;
        default:
          // With any other character just the backslash goes, which also covers \' and \\.
          value += n;
        }
      } else {
        value += c;
      }
    }
    members << value;
  }
  return members;
}

// Gives the bare list with commas and no spaces; the surrounding brackets are added by
// SaveFieldInfo. An empty member list gives an empty string.
QString EnumMembersToValues(const QStringList &members, TMySqlEscapeMode mode) {
  QStringList items;
  for (const QString &member : members)
    items << EscapeMySqlString(member, true, mode);
  return items.join(QLatin1Char(','));
}

// Ticking the key ticks Not null too, and unticking takes back only a tick that the key itself
// made. With Not null off, key on and key off leave it off again; with Not null already on, it
// stays on after both.
void TColumnKeyLinks::ClickPrimKey(bool checked) {
  PrimKey = checked;
  // A Not null box that can't be changed is left alone, and no mark is set that a later click
  // would act on.
  if (!NotNullEnabled)
    return;
  if (checked) {
    if (!NotNull) {
      NotNull = true;
      FNotNullByPrimKey = true;
    }
  } else if (FNotNullByPrimKey) {
    NotNull = false;
    FNotNullByPrimKey = false;
  }
}

// Works one step above ClickPrimKey and goes through it, so one click can move all three boxes.
// From an empty state, autoincrement on gives key and Not null; off removes both. A key ticked
// before stays when autoincrement goes.
void TColumnKeyLinks::ClickAutoInc(bool checked) {
  AutoInc = checked;
  if (!PrimKeyEnabled)
    return;
  if (checked) {
    if (!PrimKey) {
      FPrimKeyByAutoInc = true;
      ClickPrimKey(true);
    }
  } else if (FPrimKeyByAutoInc) {
    FPrimKeyByAutoInc = false;
    ClickPrimKey(false);
  }
}

// ---------------------------------------------------------------------------

TfrmEditColumn::TfrmEditColumn(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("frmEditColumn"));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 0);
  // The buddy is what makes the & letters work: Alt with that letter moves the focus from the
  // label to its control.
  auto label = [](const QString &text, const QString &name, QWidget *buddy, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  // Returns the widget with its own type, so that creating, naming and assigning fit in one
  // expression.
  auto named = [](auto *w, const char *name) {
    w->setObjectName(QLatin1String(name));
    return w;
  };

  // insert mode
  FpaInsertMode = named(new QWidget(this), "paInsertMode");
  auto *insert = new QGridLayout(FpaInsertMode);
  insert->setContentsMargins(0, 0, 0, 0);
  auto *modes = named(new QWidget(FpaInsertMode), "rgInsertMode");
  auto *modeLine = new QHBoxLayout(modes);
  modeLine->setContentsMargins(0, 0, 0, 0);
  FrbInsertFirst = named(new QRadioButton(QStringLiteral("Insert first"), modes), "rbInsertFirst");
  FrbInsertLast = named(new QRadioButton(QStringLiteral("Insert last"), modes), "rbInsertLast");
  FrbInsertAfter =
      named(new QRadioButton(QStringLiteral("Insert after field"), modes), "rbInsertAfter");
  modeLine->addWidget(FrbInsertFirst);
  modeLine->addWidget(FrbInsertLast);
  modeLine->addWidget(FrbInsertAfter);
  // The group keeps the three choices exclusive, so exactly one of them stays on once one has been
  // set.
  auto *group = new QButtonGroup(this);
  group->addButton(FrbInsertFirst);
  group->addButton(FrbInsertLast);
  group->addButton(FrbInsertAfter);
  FcbFields = named(new QComboBox(FpaInsertMode), "cbFields");
  FlaFields =
      label(QStringLiteral("Insert after"), QStringLiteral("laFields"), FcbFields, FpaInsertMode);
  insert->addWidget(new QLabel(QStringLiteral("Insert Mode"), FpaInsertMode), 0, 0);
  insert->addWidget(modes, 0, 1, 1, 3);
  insert->addWidget(FlaFields, 1, 0);
  insert->addWidget(FcbFields, 1, 1, 1, 3);
  outer->addWidget(FpaInsertMode);

  // general
  FpaGeneral = named(new QWidget(this), "paGeneral");
  auto *g = new QGridLayout(FpaGeneral);
  g->setContentsMargins(0, 0, 0, 0);
  FedField = named(new QLineEdit(FpaGeneral), "edField");
  // MySQL allows 64 characters in a column name.
  FedField->setMaxLength(64);
  FcbType = named(new QComboBox(FpaGeneral), "cbType");
  FcbType->setMaxVisibleItems(40);
  FchUseSize = named(new QCheckBox(QStringLiteral("Use size"), FpaGeneral), "chUseSize");
  auto spin = [this](const char *name) {
    auto *s = new QSpinBox(FpaGeneral);
    s->setObjectName(QLatin1String(name));
    // A spin box goes from 0 to 99 unless told otherwise and would cut a loaded size of 255 down
    // to 99. The real limit of a type is checked on saving.
    s->setRange(0, std::numeric_limits<int>::max());
    return s;
  };
  FedSize = spin("edSize");
  FedScale = spin("edScale");
  FlaSize =
      label(QStringLiteral("&Size / precision"), QStringLiteral("laSize"), FedSize, FpaGeneral);
  FlaScale = label(QStringLiteral("Sca&le"), QStringLiteral("laScale"), FedScale, FpaGeneral);
  FchNotNull = named(new QCheckBox(QStringLiteral("&Not null"), FpaGeneral), "chNotNull");
  FchUnsigned = named(new QCheckBox(QStringLiteral("Unsigned"), FpaGeneral), "chUnsigned");
  FchZerofill = named(new QCheckBox(QStringLiteral("Zerofill"), FpaGeneral), "chZerofill");
  FchUnique = named(new QCheckBox(QStringLiteral("Unique"), FpaGeneral), "chUnique");
  FchAutoInc = named(new QCheckBox(QStringLiteral("Autoincrement"), FpaGeneral), "chAutoInc");
  FchPrimKey = named(new QCheckBox(QStringLiteral("Primary key"), FpaGeneral), "chPrimKey");
  FcbCharSet = named(new QComboBox(FpaGeneral), "cbCharSet");
  FcbCollation = named(new QComboBox(FpaGeneral), "cbCollation");
  FlaCharSet =
      label(QStringLiteral("&Character set"), QStringLiteral("laCharSet"), FcbCharSet, FpaGeneral);
  FlaCollation =
      label(QStringLiteral("Co&llation"), QStringLiteral("laCollation"), FcbCollation, FpaGeneral);
  FmmDesc = named(new QPlainTextEdit(FpaGeneral), "mmDesc");
  FmmDesc->setFixedHeight(48);
  FlaDesc = label(QStringLiteral("Description"), QStringLiteral("laDesc"), FmmDesc, FpaGeneral);
  FcbGeneratedType = named(new QComboBox(FpaGeneral), "cbGeneratedType");
  FlaGeneratedType = label(QStringLiteral("Generated Type"), QStringLiteral("laGeneratedType"),
                           FcbGeneratedType, FpaGeneral);
  g->addWidget(
      label(QStringLiteral("&Field name"), QStringLiteral("laField"), FedField, FpaGeneral), 0, 0);
  g->addWidget(FedField, 0, 1, 1, 3);
  g->addWidget(label(QStringLiteral("T&ype"), QStringLiteral("laType"), FcbType, FpaGeneral), 1, 0);
  g->addWidget(FcbType, 1, 1);
  g->addWidget(FchUseSize, 1, 2, 1, 2);
  g->addWidget(FlaSize, 2, 0);
  g->addWidget(FedSize, 2, 1);
  g->addWidget(FlaScale, 2, 2);
  g->addWidget(FedScale, 2, 3);
  g->addWidget(FchNotNull, 3, 1);
  g->addWidget(FchUnsigned, 3, 2);
  g->addWidget(FchZerofill, 3, 3);
  g->addWidget(FchUnique, 4, 1);
  g->addWidget(FchAutoInc, 4, 2);
  g->addWidget(FchPrimKey, 4, 3);
  g->addWidget(FlaCharSet, 5, 0);
  g->addWidget(FcbCharSet, 5, 1);
  g->addWidget(FlaCollation, 5, 2);
  g->addWidget(FcbCollation, 5, 3);
  g->addWidget(FlaDesc, 6, 0, Qt::AlignTop);
  g->addWidget(FmmDesc, 6, 1, 1, 3);
  g->addWidget(FlaGeneratedType, 7, 0);
  g->addWidget(FcbGeneratedType, 7, 1);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  outer->addWidget(FpaGeneral);

  // values
  FpaValue = named(new QWidget(this), "paValue");
  auto *v = new QHBoxLayout(FpaValue);
  v->setContentsMargins(0, 0, 0, 0);
  FedValues = named(new QLineEdit(FpaValue), "edValues");
  FbuValues = named(new QToolButton(FpaValue), "buValues");
  FbuValues->setText(QStringLiteral("..."));
  FlaValues = label(QStringLiteral("Values"), QStringLiteral("laValues"), FedValues, FpaValue);
  v->addWidget(FlaValues);
  v->addWidget(FedValues, 1);
  v->addWidget(FbuValues);
  outer->addWidget(FpaValue);

  // default
  FpaDefault = named(new QWidget(this), "paDefault");
  auto *d = new QGridLayout(FpaDefault);
  d->setContentsMargins(0, 0, 0, 0);
  FedDefault = named(new QLineEdit(FpaDefault), "edDefault");
  FlaDefault =
      label(QStringLiteral("Default value"), QStringLiteral("laDefault"), FedDefault, FpaDefault);
  FpaStringDefault = named(new QWidget(FpaDefault), "paStringDefault");
  auto *sd = new QHBoxLayout(FpaStringDefault);
  sd->setContentsMargins(0, 0, 0, 0);
  FcbEmptyString =
      named(new QCheckBox(QStringLiteral("Empty string"), FpaStringDefault), "cbEmptyString");
  sd->addWidget(FcbEmptyString);
  FpaTimestampDefault = named(new QWidget(FpaDefault), "paTimestampDefault");
  auto *td = new QHBoxLayout(FpaTimestampDefault);
  td->setContentsMargins(0, 0, 0, 0);
  FcbCurrentTimestamp =
      named(new QCheckBox(QStringLiteral("default current_timestamp"), FpaTimestampDefault),
            "cbCurrentTimestamp");
  FcbOnUpdateCurrentTimestamp =
      named(new QCheckBox(QStringLiteral("on update current_timestamp"), FpaTimestampDefault),
            "cbOnUpdateCurrentTimestamp");
  td->addWidget(FcbCurrentTimestamp);
  td->addWidget(FcbOnUpdateCurrentTimestamp);
  d->addWidget(FlaDefault, 0, 0);
  d->addWidget(FedDefault, 0, 1);
  d->addWidget(FpaStringDefault, 1, 1);
  d->addWidget(FpaTimestampDefault, 2, 1);
  d->setColumnStretch(1, 1);
  outer->addWidget(FpaDefault);

  FpaBinary = named(new QWidget(this), "paBinary");
  auto *b = new QHBoxLayout(FpaBinary);
  b->setContentsMargins(0, 0, 0, 0);
  FchBinary = named(new QCheckBox(QStringLiteral("Binary"), FpaBinary), "chBinary");
  b->addWidget(FchBinary);
  outer->addWidget(FpaBinary);
  FpaExpression = named(new QWidget(this), "paExpression");
  auto *e = new QHBoxLayout(FpaExpression);
  e->setContentsMargins(0, 0, 0, 0);
  FedGeneratedExpression = named(new QLineEdit(FpaExpression), "edGeneratedExpression");
  FlaGeneratedExpression =
      label(QStringLiteral("Expression"), QStringLiteral("laGeneratedExpression"),
            FedGeneratedExpression, FpaExpression);
  e->addWidget(FlaGeneratedExpression);
  e->addWidget(FedGeneratedExpression, 1);
  outer->addWidget(FpaExpression);
  outer->addStretch(1);

  // the generation list without a server
  FcbGeneratedType->addItems(
      {QStringLiteral("NONE"), QStringLiteral("VIRTUAL"), QStringLiteral("STORED")});
  // The enum value goes along as item data. Positions in the list can't stand for it, because
  // SetDatabase leaves out types that the server lacks.
  for (int t = myftTinyInt; t < myftUnknown; ++t)
    FcbType->addItem(TMyField::GetFieldTypeAsString(TMyFieldType(t)), t);
  // Both lists start with "Default" at index 0. Code that resets the boxes selects that index.
  FcbCharSet->addItem(sDefault);
  FcbCollation->addItem(sDefault);
  FlaCharSet->setEnabled(false);
  FcbCharSet->setEnabled(false);
  FlaCollation->setEnabled(false);
  FcbCollation->setEnabled(false);

  // Sent when the user picks an entry, not on setCurrentIndex. Code that sets the type itself must
  // therefore call cbTypePropertiesOnCloseUp afterwards, as LoadFieldInfo does.
  connect(FcbType, &QComboBox::activated, this, [this] { cbTypePropertiesOnCloseUp(); });
  // toggled, not clicked: a screen reader's toggle action ticks the box
  // without a click, and the size boxes must follow it all the same
  connect(FchUseSize, &QCheckBox::toggled, this, [this] { chUseSizeClick(); });
  // The same for the key boxes; the boxes they tick in turn are no click.
  connect(FchPrimKey, &QCheckBox::toggled, this, [this] {
    if (!FLinkingBoxes)
      chPrimKeyClick();
  });
  connect(FchAutoInc, &QCheckBox::toggled, this, [this] {
    if (!FLinkingBoxes)
      chAutoIncClick();
  });
  // The box and the text exclude each other: ticking empties and locks the default box, unticking
  // opens it and brings back the column's own default. The null marker and '' are not brought
  // back, since neither is text for the box.
  connect(FcbEmptyString, &QCheckBox::clicked, this, [this] {
    const bool empty = FcbEmptyString->isChecked();
    FedDefault->setEnabled(!empty);
    FlaDefault->setEnabled(!empty);
    if (empty)
      FedDefault->clear();
    else if (FFieldInfo && FFieldInfo->DefaultValue() != TMyField::DefaultNullMarker() &&
             FFieldInfo->DefaultValue() != QLatin1String("''"))
      FedDefault->setText(FFieldInfo->DefaultValue());
    Changed();
  });
  connect(FcbCurrentTimestamp, &QCheckBox::clicked, this, [this] {
    // Has to run first. It opens the default box, which the condition below tests, and it may fill
    // in a replacement: the emptied box of a TIMESTAMP column gets 0000-00-00 00:00:00, which the
    // column's own default then overwrites.
    UpdateDefaultBox();
    // Unticked again on a column of the server: its own default comes back,
    // not a made-up one.
    if (!FcbCurrentTimestamp->isChecked() && FFieldInfo && !FNewField &&
        FedDefault->isEnabled() && CurrentTimestampForm(FFieldInfo->DefaultValue()).isEmpty()) {
      const QString def = FFieldInfo->DefaultValue();
      FedDefault->setText(def == TMyField::DefaultNullMarker() ? QString() : def);
    }
    Changed();
  });
  // The collations belong to one charset, so the second list is refilled for each choice.
  connect(FcbCharSet, &QComboBox::activated, this, [this] {
    FillCollationCombo(FcbCollation, FDatabase, FcbCharSet->currentText());
    Changed();
  });
  connect(FcbGeneratedType, &QComboBox::activated, this, [this] {
    UpdateGeneratedExpression();
    Changed();
  });
  connect(FbuValues, &QToolButton::clicked, this, [this] { buValuesClick(); });
  connect(FrbInsertAfter, &QRadioButton::toggled, this, [this](bool on) {
    FcbFields->setEnabled(on);
    FlaFields->setEnabled(on);
    // Without a selection InsertAfter would return -1, which means "first".
    if (on && FcbFields->currentIndex() < 0 && FcbFields->count() > 0)
      FcbFields->setCurrentIndex(0);
  });
  for (QLineEdit *edit : {FedField, FedValues, FedGeneratedExpression})
    connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
  // The default box has its own handler, because text that equals the stored default does not
  // count as a change to an existing column. Once the mark is set it stays, even if the old text
  // is typed in again.
  connect(FedDefault, &QLineEdit::textChanged, this, [this] {
    if (FTuning)
      return;
    if (FFieldInfo && !FNewField)
      FIsChanged = FIsChanged || FedDefault->text() != FFieldInfo->DefaultValue();
    else
      FIsChanged = true;
    if (OnChange)
      OnChange();
  });
  for (QSpinBox *s : {FedSize, FedScale})
    connect(s, &QSpinBox::valueChanged, this, [this] { Changed(); });
  // Runs after the linking handlers of the key boxes, as those were connected earlier, so the last
  // notice finds the linked boxes in their final state. The boxes missing from this list report
  // through their own handlers.
  for (QCheckBox *c : {FchNotNull, FchUnsigned, FchZerofill, FchUnique, FchAutoInc, FchPrimKey,
                       FchBinary, FcbOnUpdateCurrentTimestamp})
    connect(c, &QCheckBox::toggled, this, [this] { Changed(); });
  connect(FcbCollation, &QComboBox::activated, this, [this] { Changed(); });
  connect(FmmDesc, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
  connect(FcbFields, &QComboBox::activated, this, [this] { Changed(); });
  for (QRadioButton *r : {FrbInsertFirst, FrbInsertLast, FrbInsertAfter})
    connect(r, &QRadioButton::toggled, this, [this] { Changed(); });
  FpaInsertMode->hide();
  UpdateGeneratedExpression();
}

// Without a database, or with one that has no feature object yet, the answers come from a shared
// set built for version 0. Callers get a reference either way and need no null test.
const IMySqlSupportedFeatures &TfrmEditColumn::Features() const {
  static const TMySQLSupportedFeatures none(0);
  if (FDatabase && FDatabase->SupportedFeatures())
    return *FDatabase->SupportedFeatures();
  return none;
}

// The common end of the edit signals: marks the column as changed and tells the owner, if it has
// set OnChange. It does nothing while the program fills the controls.
void TfrmEditColumn::Changed() {
  if (FTuning)
    return;
  FIsChanged = true;
  if (OnChange)
    OnChange();
}

// Adapts the lists and the visible panels to a server. Without a database everything is offered.
// The type list is rebuilt and goes back to its first entry, so a column shown before must be
// loaded again.
void TfrmEditColumn::SetDatabase(TMyDatabase *database) {
  if (database == FDatabase)
    return;
  FDatabase = database;
  // The old value is put back at the end instead of false, so that a call made during another fill
  // does not end the quiet phase early.
  const bool tuning = FTuning;
  FTuning = true;
  const IMySqlSupportedFeatures &f = Features();
  FcbType->clear();
  for (int t = myftTinyInt; t < myftUnknown; ++t)
    if (!database || IsFieldTypeSupported(TMyFieldType(t), f))
      FcbType->addItem(TMyField::GetFieldTypeAsString(TMyFieldType(t)), t);
  FcbType->setCurrentIndex(0);
  const bool comments = !database || f.IsFieldCommentSupported();
  FmmDesc->setEnabled(comments);
  FlaDesc->setEnabled(comments);
  // A null database is passed on purpose where the server has no column collations, so that its
  // charsets are not listed.
  FillCharsetCombo(FcbCharSet, f.IsFieldCollationSupported() ? database : nullptr);
  FillCollationCombo(FcbCollation, database, sDefault);
  // Collects the names over all charsets, not just the chosen one. FitCollationBox measures them,
  // so the box does not change its width with each charset.
  FAllCollations.clear();
  if (database && f.IsFieldCollationSupported()) {
    try {
      TStringList charsets;
      database->Collations().GetCharsetList(&charsets);
      for (int i = 0; i < charsets.Count(); ++i) {
        TStringList collations;
        database->Collations().GetCollationList(charsets.Strings(i), &collations);
        for (int j = 0; j < collations.Count(); ++j)
          FAllCollations << collations.Strings(j);
      }
    } catch (...) {
      // without the server's list the box keeps its own width
    }
  }
  FitCollationBox();
  FpaBinary->setVisible(!database || f.IsBinaryFieldFlagSupported());
  const bool generated = !database || f.IsGeneratedFieldSupported();
  FpaExpression->setVisible(generated);
  FlaGeneratedType->setVisible(generated);
  FcbGeneratedType->setVisible(generated);
  FcbGeneratedType->clear();
  FcbGeneratedType->addItems(
      {QStringLiteral("NONE"), QStringLiteral("VIRTUAL"), QStringLiteral("STORED")});
  if (database && f.ServerType() == TMyServerType::mystMariaDB)
    FcbGeneratedType->addItem(QStringLiteral("PERSISTENT"));
  FcbGeneratedType->setCurrentIndex(0);
  UpdateGeneratedExpression();
  FTuning = tuning;
}

// The box shows any collation of the server whole, also one chosen after
// the dialog came up with "Default" in it.
void TfrmEditColumn::FitCollationBox() {
  int widest = 0;
  const QFontMetrics metrics = FcbCollation->fontMetrics();
  for (const QString &name : std::as_const(FAllCollations))
    widest = std::max(widest, metrics.horizontalAdvance(name));
  if (widest == 0) {
    FcbCollation->setMinimumWidth(0);
    return;
  }
  QStyleOptionComboBox option;
  option.initFrom(FcbCollation);
  // The style adds its frame and arrow to the text width. The width of the text alone would cut
  // off the longest name.
  const QSize needed = FcbCollation->style()->sizeFromContents(
      QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), FcbCollation);
  FcbCollation->setMinimumWidth(needed.width());
}

void TfrmEditColumn::changeEvent(QEvent *event) {
  TLocalizedFrame::changeEvent(event);
  // The minimum width was measured in the old font and has to be taken again.
  if (event->type() == QEvent::FontChange)
    FitCollationBox();
}

// Reads the enum value from the item data of the first entry with the current text. An empty list
// or no selection gives myftUnknown, which callers must expect.
TMyFieldType TfrmEditColumn::ChosenType() const {
  const int at = FcbType->findText(FcbType->currentText());
  return at < 0 ? myftUnknown : TMyFieldType(FcbType->itemData(at).toInt());
}

// Switches a box off without losing its tick. For example, Autoincrement ticked on INTEGER is
// cleared and remembered when the type becomes VARCHAR, and returns with INTEGER. The caller keeps
// one remembered value for each box.
void TfrmEditColumn::SetKeptEnabled(QCheckBox *box, bool enabled, bool &kept) {
  // Needed for more than speed: a second switch-off would store the already cleared tick and lose
  // the remembered one.
  if (box->isEnabled() == enabled)
    return;
  // The tick set here is no user action, so it must not start the key linking or report a change.
  const QSignalBlocker blocker(box);
  if (!enabled) {
    kept = box->isChecked();
    box->setChecked(false);
  } else {
    box->setChecked(kept);
  }
  box->setEnabled(enabled);
}

// Brings every control in line with the chosen type. It runs after the user's choice and also
// during loading, where the column's own values are written over the type's defaults afterwards.
void TfrmEditColumn::cbTypePropertiesOnCloseUp() {
  const TMyFieldType t = ChosenType();
  if (t == myftUnknown)
    return;
  const IMySqlSupportedFeatures &f = Features();
  // isVisibleTo asks whether the panel would show if the frame did. Plain isVisible would be false
  // for as long as the dialog is not on screen.
  const TColumnTypeRules r =
      GetColumnTypeRules(t, f, FAutoIncEnable, FPrimaryKeyEnable, FpaBinary->isVisibleTo(this));
  FchUnsigned->setEnabled(r.UnsignedEnabled);
  FchZerofill->setEnabled(r.ZerofillEnabled);
  FchBinary->setEnabled(r.BinaryEnabled);
  SetKeptEnabled(FchAutoInc, r.AutoIncEnabled, FKeptAutoInc);
  SetKeptEnabled(FchPrimKey, r.PrimKeyEnabled, FKeptPrimKey);
  SetKeptEnabled(FchUnique, r.UniqueEnabled, FKeptUnique);
  // a sized column without a scale keeps its size where the new type has one
  // (a TEXT or BLOB length picks the type's size class: never carried over)
  const bool hadSize = FedSize->isEnabled() && !FedScale->isEnabled() && !IsBlobOrTextFieldType(t);
  // The size boxes still show the state of the old type at this point. This must stay ahead of the
  // lines that switch them for the new one.
  const TSizeAfterTypeChange size =
      SizeAfterTypeChange(r, hadSize, FedSize->value(), MaxFieldSize(t, f));
  {
    // The toggle handler would switch the size boxes by itself; they are set below from the same
    // rules, once the values are known.
    const QSignalBlocker blocker(FchUseSize);
    FchUseSize->setChecked(size.UseSize);
    FchUseSize->setEnabled(r.UseSizeEnabled);
  }
  const bool sizeOn = r.HasSize && FchUseSize->isChecked();
  FedSize->setEnabled(sizeOn);
  FlaSize->setEnabled(sizeOn);
  FedSize->setValue(size.Size);
  const bool scaleOn = r.HasScale && FchUseSize->isChecked();
  FedScale->setEnabled(scaleOn);
  FlaScale->setEnabled(scaleOn);
  FedScale->setValue(r.DefaultScale);
  FedValues->setEnabled(r.ValuesEnabled);
  FlaValues->setEnabled(r.ValuesEnabled);
  FbuValues->setEnabled(r.ValuesEnabled);
  for (QWidget *w : {static_cast<QWidget *>(FcbCharSet), static_cast<QWidget *>(FcbCollation),
                     static_cast<QWidget *>(FlaCharSet), static_cast<QWidget *>(FlaCollation)})
    w->setEnabled(r.CharsetEnabled);
  // A type without characters has no charset, so the choice goes back to the first entry, and the
  // collation list has to follow it.
  if (!r.CharsetEnabled && FcbCharSet->currentIndex() != 0) {
    FcbCharSet->setCurrentIndex(0);
    FillCollationCombo(FcbCollation, FDatabase, sDefault);
  }
  FpaDefault->setEnabled(r.DefaultEnabled);
  FpaTimestampDefault->setVisible(r.TimestampPanel);
  FpaStringDefault->setVisible(r.EmptyStringPanel);
  // Reads which panels are enabled and shown, so it must come after the lines that set them.
  UpdateDefaultBox();
  Changed();
}

// Works out whether the default can be typed. It can't if the type has none, or if
// CURRENT_TIMESTAMP or the empty string is ticked and that box is on display. A tick on a hidden
// panel, left from another type, does not count.
void TfrmEditColumn::UpdateDefaultBox() {
  const bool panel = FpaDefault->isEnabled();
  const bool timestamp = FpaTimestampDefault->isVisibleTo(this);
  const bool current = timestamp && FcbCurrentTimestamp->isChecked();
  const bool enabled =
      panel && !current && !(FpaStringDefault->isVisibleTo(this) && FcbEmptyString->isChecked());
  FedDefault->setEnabled(enabled);
  FlaDefault->setEnabled(enabled);
  if (!panel || current) {
    FedDefault->clear();
    return;
  }
  // Not during loading: the column's stored default has to appear as it is, even if it does not
  // have the expected shape.
  if (!FTuning && enabled)
    FedDefault->setText(CheckDefaultForType(FedDefault->text(), ChosenType()));
}

// Switches the size and scale boxes with the tick. The values stay in the boxes, so unticking and
// ticking again brings back the same size.
void TfrmEditColumn::chUseSizeClick() {
  const TColumnTypeRules r =
      GetColumnTypeRules(ChosenType(), Features(), FAutoIncEnable, FPrimaryKeyEnable, false);
  const bool sizeOn = FchUseSize->isChecked() && r.HasSize;
  FedSize->setEnabled(sizeOn);
  FlaSize->setEnabled(sizeOn);
  const bool scaleOn = FchUseSize->isChecked() && r.HasScale;
  FedScale->setEnabled(scaleOn);
  FlaScale->setEnabled(scaleOn);
  Changed();
}

void TfrmEditColumn::chPrimKeyClick() {
  if (FTuning || !FchNotNull->isEnabled())
    return;
  // The user may have changed Not null directly since the last click, so the state is read from
  // the box each time; FLinks itself just remembers who made a tick.
  FLinks.NotNull = FchNotNull->isChecked();
  FLinks.NotNullEnabled = true;
  FLinks.ClickPrimKey(FchPrimKey->isChecked());
  const QScopedValueRollback<bool> linking(FLinkingBoxes, true);
  FchNotNull->setChecked(FLinks.NotNull);
}

void TfrmEditColumn::chAutoIncClick() {
  if (FTuning || !FchPrimKey->isEnabled())
    return;
  FLinks.NotNull = FchNotNull->isChecked();
  FLinks.PrimKey = FchPrimKey->isChecked();
  FLinks.NotNullEnabled = FchNotNull->isEnabled();
  FLinks.PrimKeyEnabled = true;
  FLinks.ClickAutoInc(FchAutoInc->isChecked());
  // Both boxes must get their result without another round of linking. Say autoincrement had
  // ticked both and is now unticked: clearing the key box would call chPrimKeyClick, which reads
  // Not null as still ticked, finds the mark already used up and leaves it on.
  const QScopedValueRollback<bool> linking(FLinkingBoxes, true);
  FchPrimKey->setChecked(FLinks.PrimKey);
  FchNotNull->setChecked(FLinks.NotNull);
}

// Just switches the expression box; its text stays, so going to NONE and back loses nothing. An
// empty choice, as while the list is being refilled, counts as NONE.
void TfrmEditColumn::UpdateGeneratedExpression() {
  const bool on = FcbGeneratedType->currentText() != QLatin1String("NONE") &&
                  !FcbGeneratedType->currentText().isEmpty();
  FedGeneratedExpression->setEnabled(on);
  FlaGeneratedExpression->setEnabled(on);
}

void TfrmEditColumn::buValuesClick() {
  QString result;
  ShowValuesEditor(FedValues->text(), QString(), QStringLiteral("Value"), result, 12, false,
                   vtString, QStringLiteral("Values List"), QStringLiteral("Values"));
  FedValues->setText(result);
}

// The position in the form that EditField accepts: -1 for first, otherwise the index of the column
// to follow. With three columns, "last" gives 2. With none it gives -1, which is the same place.
int TfrmEditColumn::InsertAfter() const {
  if (FrbInsertFirst->isChecked())
    return -1;
  if (FrbInsertAfter->isChecked())
    return FcbFields->currentIndex();
  return FcbFields->count() - 1;
}

// Asks for a name and nothing else; the values of an ENUM or SET are checked by CheckFieldInfo.
bool TfrmEditColumn::IsCanSave() const {
  return !FedField->text().trimmed().isEmpty();
}

// Starts editing. The table stays referenced, and so does the existing column found in it, so both
// must outlive the editing. Without a table, or if the name is not found, nothing is loaded and
// the controls keep what they showed.
void TfrmEditColumn::EditField(TMyTable *table, const QString &fieldName, bool design, bool isNew,
                               int insertAfter) {
  FTableInfo = table;
  FFieldName = fieldName;
  FNewField = isNew;
  FDesignField = design;
  FFieldInfo = nullptr;
  if (!table)
    return;
  if (!isNew) {
    FFieldInfo = table->Fields()->FindByName(fieldName);
    if (!FFieldInfo)
      return;
  }
  FTuning = true;
  FcbFields->clear();
  if (isNew)
    for (int i = 0; i < table->Fields()->Count(); ++i)
      FcbFields->addItem(table->Fields()->GetItems(i)->Name());
  FpaInsertMode->setVisible(isNew && FcbFields->count() > 0);
  // -1 selects "first" and a valid index "after that column"; anything else means "last". For an
  // existing column the list is empty, so an index ends up there as well, on a panel that is
  // hidden.
  if (insertAfter == -1) {
    FrbInsertFirst->setChecked(true);
  } else if (insertAfter >= 0 && insertAfter < FcbFields->count()) {
    FrbInsertAfter->setChecked(true);
    FcbFields->setCurrentIndex(insertAfter);
  } else {
    FrbInsertLast->setChecked(true);
  }
  const bool after = FrbInsertAfter->isChecked();
  FcbFields->setEnabled(after);
  FlaFields->setEnabled(after);
  FTuning = false;
  LoadFieldInfo();
  // A new column counts as changed from the start, so it can be saved without a further edit. For
  // an existing one this clears the mark of the column edited before.
  FIsChanged = isNew;
}

// Fills the controls in a fixed order: first what the other columns and the indices permit, then
// the type with its rules, then the column's own values over the defaults that those rules set.
void TfrmEditColumn::LoadFieldInfo() {
  if (!FTableInfo)
    return;
  FTuning = true;
  const IMySqlSupportedFeatures &f = Features();
  TMyFields *fields = FTableInfo->Fields();
  // Start from allowed and let the loops below withdraw it.
  FAutoIncEnable = FPrimaryKeyEnable = true;
  for (int i = 0; i < fields->Count(); ++i) {
    TMyField *other = fields->GetItems(i);
    if (other == FFieldInfo)
      continue;
    const bool same =
        FFieldInfo && other->Name().compare(FFieldInfo->Name(), Qt::CaseInsensitive) == 0;
    // A MySQL table can have one autoincrement column, so one elsewhere in the table takes the
    // choice away here.
    if ((other->Flags() & myffAutoIncrement) && !same)
      FAutoIncEnable = false;
    // A table on the server has its key already; a new one gets a key over
    // every column marked, so more than one may be.
    if ((other->Flags() & myffPriKey) && !FDesignField)
      FPrimaryKeyEnable = false;
  }
  FPrimaryKeyByIndex = FUniqueKeyByIndex = false;
  FDropPrimaryKeySQL.clear();
  FDropUniqueKeySQL.clear();
  // The key may exist as an index without the column's flag showing it. The drop statement is
  // kept, so that unticking the box can remove the index on saving. A table still being designed
  // skips this step.
  if (FFieldInfo && !FDesignField) {
    TMyIndices *indices = FTableInfo->Indices();
    for (int i = 0; i < indices->Count(); ++i) {
      TMyIndex *index = indices->GetItems(i);
      // Just an index over this one column can be shown as a tick; for one over several columns
      // the box would say too much.
      const bool onThis =
          index->Parts().size() == 1 && index->Parts().first().FieldName == FFieldInfo->Name();
      if (index->Primary()) {
        if (onThis) {
          if (!(FFieldInfo->Flags() & myffPriKey)) {
            FPrimaryKeyByIndex = true;
            FDropPrimaryKeySQL = index->GetDropSQL();
          }
        } else {
          // The table's primary key covers other columns or more than one, and a table can't have
          // a second.
          FPrimaryKeyEnable = false;
        }
      } else if (index->Unique() && onThis && !(FFieldInfo->Flags() & myffUnique)) {
        FUniqueKeyByIndex = true;
        // A column can have several unique indices. Unticking the box has to drop all of them, so
        // their statements are collected line by line.
        if (!FDropUniqueKeySQL.isEmpty())
          FDropUniqueKeySQL += QStringLiteral("\r\n");
        FDropUniqueKeySQL += index->GetDropSQL();
      }
    }
  }
  // every box enabled, so that the type rules keep nothing from before
  for (QCheckBox *box : {FchAutoInc, FchPrimKey, FchUnique}) {
    box->setChecked(false);
    box->setEnabled(true);
  }
  // The remembered ticks and the link marks belong to the column shown before. Left in place, they
  // could tick boxes on this one at the next type change.
  FKeptAutoInc = FKeptPrimKey = FKeptUnique = false;
  FLinks.Reset();
  if (!FFieldInfo) {
    FedField->setText(FFieldName);
    // A new column starts as INTEGER. The rules have to be applied by hand, since setting the
    // index does not send the signal that a user's choice does.
    FcbType->setCurrentIndex(FcbType->findText(QStringLiteral("INTEGER")));
    cbTypePropertiesOnCloseUp();
    FcbGeneratedType->setCurrentIndex(0);
    UpdateGeneratedExpression();
    FTuning = false;
    return;
  }
  TMyField *field = FFieldInfo;
  FedField->setText(field->Name());
  FcbType->setCurrentIndex(FcbType->findText(TMyField::GetFieldTypeAsString(field->FieldType())));
  cbTypePropertiesOnCloseUp();
  // After the type rules, which have just put the type's default size and scale into these boxes.
  FedSize->setValue(std::max(0, field->Size()));
  FedScale->setValue(std::max(0, field->Precision()));
  // Where the type forces a size, the rules have already ticked and locked the box, and it must
  // stay ticked.
  if (FchUseSize->isEnabled())
    FchUseSize->setChecked(field->UseDimension());
  const TColumnTypeRules r =
      GetColumnTypeRules(field->FieldType(), f, FAutoIncEnable, FPrimaryKeyEnable, false);
  FedSize->setEnabled(r.HasSize && FchUseSize->isChecked());
  FlaSize->setEnabled(FedSize->isEnabled());
  FedScale->setEnabled(r.HasScale && FchUseSize->isChecked());
  FlaScale->setEnabled(FedScale->isEnabled());
  const TMyFieldFlags flags = field->Flags();
  FchNotNull->setChecked(flags & myffNotNull);
  FchUnsigned->setChecked(flags & myffUnsigned);
  FchZerofill->setChecked(flags & myffZeroFill);
  FchBinary->setChecked(flags & myffBinary);
  // A box that the rules switched off shows no tick, but the column's real state is remembered and
  // appears if the user picks a type that allows it. The key and unique boxes below work the same
  // way.
  if (FchAutoInc->isEnabled())
    FchAutoInc->setChecked(flags & myffAutoIncrement);
  else
    FKeptAutoInc = flags & myffAutoIncrement;
  FedValues->setText(field->PureValues());
  const QString def = field->DefaultValue();
  // The marker for DEFAULT NULL is no text for the user to see, so the box is left empty.
  // SaveFieldInfo puts the marker back if the box is still empty.
  FedDefault->setText(def == TMyField::DefaultNullMarker() ? QString() : def);
  if (FpaTimestampDefault->isVisibleTo(this)) {
    // MariaDB reports "current_timestamp()"
    static const QRegularExpression current(QStringLiteral("^CURRENT_TIMESTAMP(\\((\\d*)\\))?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = current.match(def);
    bool isCurrent = m.hasMatch();
    // A precision counts only if it equals the column's, because the tick is saved with the
    // column's size. On a column of size 6, current_timestamp(6) ticks the box, while
    // current_timestamp(3) stays in the box as text.
    if (isCurrent && !m.captured(2).isEmpty())
      isCurrent = f.IsMicrosecondsSupported() && field->Size() == m.captured(2).toInt();
    FcbCurrentTimestamp->setChecked(isCurrent);
    FcbOnUpdateCurrentTimestamp->setChecked(field->OnUpdateCurrentTimestamp());
  } else {
    FcbCurrentTimestamp->setChecked(false);
    FcbOnUpdateCurrentTimestamp->setChecked(false);
  }
  // The stored default '' is shown as a tick, not as two quotes in the text.
  FcbEmptyString->setChecked(FpaStringDefault->isVisibleTo(this) && def == QLatin1String("''"));
  UpdateDefaultBox();
  if (FcbEmptyString->isChecked())
    FedDefault->clear();
  if (f.IsFieldCollationSupported() && !field->Collation().isEmpty() &&
      IsCharacterFieldType(field->FieldType()) && FDatabase) {
    // The column names just its collation, so the charset comes from there. The charset must be
    // selected first, because the collation list is filled from it; a name that is not in the
    // lists falls back to the first entry.
    const QString charset = FDatabase->Collations().GetCharsetByCollation(field->Collation());
    FcbCharSet->setCurrentIndex(std::max(0, FcbCharSet->findText(charset)));
    FillCollationCombo(FcbCollation, FDatabase, FcbCharSet->currentText());
    FcbCollation->setCurrentIndex(std::max(0, FcbCollation->findText(field->Collation())));
  } else {
    FcbCharSet->setCurrentIndex(0);
    FillCollationCombo(FcbCollation, FDatabase, sDefault);
  }
  if (FmmDesc->isEnabled())
    FmmDesc->setPlainText(field->Comment());
  // The key shows as ticked whether the column's flag or an index reports it; saving treats the
  // two differently.
  const bool primary = (flags & myffPriKey) || FPrimaryKeyByIndex;
  if (FchPrimKey->isEnabled())
    FchPrimKey->setChecked(primary);
  else
    FKeptPrimKey = primary;
  const bool unique = (flags & myffUnique) || FUniqueKeyByIndex;
  if (FchUnique->isEnabled())
    FchUnique->setChecked(unique);
  else
    FKeptUnique = unique;
  FcbGeneratedType->setCurrentIndex(std::max(
      0,
      FcbGeneratedType->findText(TMyField::GetGeneratedFieldTypeAsString(field->GeneratedType()))));
  UpdateGeneratedExpression();
  if (field->GeneratedType() != mgftUnknown)
    FedGeneratedExpression->setText(field->GeneratedExpression());
  FTuning = false;
}

// To be called before SaveFieldInfo, which does not repeat this test and would write no values at
// all for an empty box.
bool TfrmEditColumn::CheckFieldInfo() {
  const TMyFieldType t = ChosenType();
  if ((t == myftEnum || t == myftSet) && FedValues->text().trimmed().isEmpty()) {
    ShowWarningMessage(QStringLiteral("List of enumeration values can't be empty!"));
    FedValues->setFocus();
    return false;
  }
  return true;
}

// Writes the controls into the given column object; false means that the user declined a question
// or that there is no target. The questions come before the first setter, so on false the target
// is untouched. FFieldInfo is only read here, as the state to compare with.
bool TfrmEditColumn::SaveFieldInfo(TMyField *field) {
  if (!field)
    return false;
  const IMySqlSupportedFeatures &f = Features();
  const TMyFieldType t = ChosenType();
  // At most one truncation question is asked: a new type hides a smaller size, and a smaller size
  // hides a smaller scale. DECIMAL(10,2) changed to DECIMAL(8,1) asks about the size alone. New
  // columns hold no data and skip this.
  if (FFieldInfo && !FNewField) {
    if (FFieldInfo->FieldType() != t) {
      if (!ConfirmYesNo(QStringLiteral("You have changed \"%1\" data type to \"%2\". Data can be "
                                       "truncated!\r\nDo you wish to save changes?")
                            .arg(TMyField::GetFieldTypeAsString(FFieldInfo->FieldType()),
                                 TMyField::GetFieldTypeAsString(t))))
        return false;
    } else if (FedSize->isEnabled() && FedSize->value() < FFieldInfo->Size()) {
      if (!ConfirmYesNo(QStringLiteral("You have changed \"%1\" data size to \"%2\". Data can be "
                                       "truncated!\r\nDo you wish to save changes?")
                            .arg(FFieldInfo->Size())
                            .arg(FedSize->text())))
        return false;
    } else if (FedScale->isEnabled() && FedScale->value() < FFieldInfo->Precision()) {
      if (!ConfirmYesNo(QStringLiteral("You have changed \"%1\" data precision to \"%2\". Data can "
                                       "be truncated!\r\nDo you wish to save changes?")
                            .arg(FFieldInfo->Precision())
                            .arg(FedScale->text())))
        return false;
    }
  }
  // the bounds first, so that a Cancel leaves the column as it was
  int size = FedSize->value();
  int scale = FedScale->value();
  // Without "Use size" the numbers in the boxes are not saved, so they are not checked either.
  const bool sized = FieldTypeHasSizeOrScale(t, f) && FchUseSize->isChecked();
  if (sized) {
    const int max = MaxFieldSize(t, f);
    // A negative maximum means there is no limit to check. Yes corrects the value and the box, No
    // saves it as typed, and Cancel ends the saving.
    if ((FieldTypeHasSize(t, f) || IsFloatFieldType(t)) && max >= 0 && size > max) {
      const int answer = ConfirmYesNoCancel(
          QStringLiteral("The field size value is out of bounds.\r\nThe maximum size for this "
                         "field type is %1.\r\nDo you wish to correct the value?")
              .arg(max));
      if (answer == mrCancel)
        return false;
      if (answer == mrYes) {
        size = max;
        FedSize->setValue(max);
      }
    }
    if (IsFloatFieldType(t) && scale > 30) {
      const int answer = ConfirmYesNoCancel(
          QStringLiteral("The field precision value is out of bounds.\r\nThe maximum precision "
                         "for this field type is %1.\r\nDo you wish to correct the value?")
              .arg(30));
      if (answer == mrCancel)
        return false;
      if (answer == mrYes) {
        scale = 30;
        FedScale->setValue(30);
      }
    }
  }
  field->SetName(FedField->text().trimmed());
  field->SetFieldType(t);
  if (FieldTypeHasSizeOrScale(t, f) || IsFloatFieldType(t)) {
    field->SetUseDimension(FchUseSize->isChecked());
    if (FchUseSize->isChecked()) {
      field->SetSize(size < 0 ? 1 : size);
      field->SetPrecision(scale < 0 ? 0 : scale);
    } else {
      // Zero clears what the object held before, so no old size stays behind an unticked box.
      field->SetSize(0);
      field->SetPrecision(0);
    }
  } else {
    field->SetSize(0);
    field->SetPrecision(0);
  }
  TMyFieldFlags flags = 0;
  if (FchNotNull->isChecked())
    flags |= myffNotNull;
  // The enabled test is needed here: a type change switches off Unsigned, Zerofill and Binary but
  // leaves their ticks, so an INTEGER changed to VARCHAR may still have Unsigned ticked.
  if (FchUnsigned->isEnabled() && FchUnsigned->isChecked())
    flags |= myffUnsigned;
  if (FchZerofill->isEnabled() && FchZerofill->isChecked())
    flags |= myffZeroFill;
  if (FpaBinary->isVisibleTo(this) && FchBinary->isEnabled() && FchBinary->isChecked())
    flags |= myffBinary;
  // Four cases. Ticked without an index sets the flag; ticked with one does nothing, as the index
  // is already there. Unticked with an index adds the drop statement; unticked without one needs
  // nothing. A box switched off by the type counts as unticked.
  const bool unique = FchUnique->isEnabled() && FchUnique->isChecked();
  if (unique && !FUniqueKeyByIndex)
    flags |= myffUnique;
  else if (!unique && FUniqueKeyByIndex)
    field->AddScript(FDropUniqueKeySQL);
  const bool primary = FchPrimKey->isEnabled() && FchPrimKey->isChecked();
  if (primary && !FPrimaryKeyByIndex)
    flags |= myffPriKey | myffNotNull;
  else if (!primary && FPrimaryKeyByIndex)
    field->AddScript(FDropPrimaryKeySQL);
  // Covers the key that exists as an index, where the branch above sets no flags: its column can't
  // be nullable either.
  if (primary)
    flags |= myffNotNull;
  if (FchAutoInc->isEnabled() && FchAutoInc->isChecked())
    flags |= myffAutoIncrement;
  field->SetFlags(flags);
  const TMySqlEscapeMode mode = FDatabase ? FDatabase->EscapeMode() : emBackslashEscapes;
  // The text is taken apart and put together again, so members typed with and without quotes end
  // in one form. Any type but ENUM and SET gets an empty list, even if the box still holds text.
  if (!FedValues->text().trimmed().isEmpty() && IsEnumOrSetFieldType(t))
    field->SetValues(QLatin1Char('(') +
                     EnumMembersToValues(ParseEnumMembers(FedValues->text(), mode), mode) +
                     QLatin1Char(')'));
  else
    field->SetValues(QString());
  const bool defaultPanel = FpaDefault->isEnabled();
  const bool timestamp = FpaTimestampDefault->isVisibleTo(this);
  field->SetOnUpdateCurrentTimestamp(defaultPanel && timestamp &&
                                     FcbOnUpdateCurrentTimestamp->isChecked());
  QString def;
  bool typed = false; // the default is the text of the box
  if (defaultPanel && timestamp && FcbCurrentTimestamp->isChecked()) {
    def = QStringLiteral("CURRENT_TIMESTAMP");
    // The precision must match the column's, so it comes from the size stored above: a column of
    // size 3 gets CURRENT_TIMESTAMP(3). This has to stay after SetSize.
    if (f.IsMicrosecondsSupported() && field->UseDimension() && field->Size() > 0)
      def += QStringLiteral("(%1)").arg(field->Size());
  } else if (defaultPanel && FpaStringDefault->isVisibleTo(this) && FcbEmptyString->isChecked()) {
    def = QStringLiteral("''");
  } else if (defaultPanel && !FedDefault->text().isEmpty()) {
    def = FedDefault->text();
    // A value typed in SQL quotes is reduced to the plain value: 'it''s' becomes it's. The length
    // test keeps a single quote character from being read as an empty pair.
    if (def.size() >= 2 && def.startsWith(QLatin1Char('\'')) && def.endsWith(QLatin1Char('\'')))
      def = def.mid(1, def.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    typed = true;
  }
  if (FFieldInfo && !FNewField) {
    // The default the column has, in the words the server used for it: an
    // empty box on a nullable column with DEFAULT NULL, CURRENT_TIMESTAMP
    // for "current_timestamp()", and the box as it was filled, so that a
    // value that is itself in quotes ('q' with its quotes) keeps them.
    const QString had = FFieldInfo->DefaultValue();
    // Compares the raw box text, not def, which has already lost its quotes at this point.
    if (typed && FedDefault->text() == had)
      def = had;
    else if (def.isEmpty() && had == TMyField::DefaultNullMarker() && !(flags & myffNotNull))
      def = had;
    else if (!CurrentTimestampForm(def).isEmpty() &&
             CurrentTimestampForm(def) == CurrentTimestampForm(had))
      def = had;
  }
  field->SetDefaultValue(def);
  // Both boxes must name something. With "Default" in either one the collation is cleared, and the
  // column follows the table.
  if (f.IsFieldCollationSupported() && IsCharacterFieldType(t) &&
      FcbCharSet->currentText() != sDefault && FcbCollation->currentText() != sDefault)
    field->SetCollation(FcbCollation->currentText());
  else
    field->SetCollation(QString());
  // On a server without column comments the box is disabled and may be out of date, so the comment
  // in the target stays as it is.
  if (FmmDesc->isEnabled())
    field->SetComment(FmmDesc->toPlainText());
  // Where the server has no generated columns, the target keeps its settings. Otherwise a column
  // that is not generated loses its expression, even if text is left in the switched-off box.
  if (FcbGeneratedType->isVisibleTo(this)) {
    field->SetGeneratedType(
        TMyField::GetGeneratedFieldTypeByString(FcbGeneratedType->currentText()));
    field->SetGeneratedExpression(
        field->GeneratedType() == mgftUnknown ? QString() : FedGeneratedExpression->text());
  }
  return true;
}

// Follows from the current layout, in which hidden panels take no room, so the result is larger
// with the insert row on display. Ask again after EditField or SetDatabase, as both show and hide
// panels.
int TfrmEditColumn::GetFrameHeight() const {
  return sizeHint().height() + 8;
}
