/*
 * Edits one link between two query tables in a modal dialog and writes the result to both the
 * drawn link and the parser's join definitions. Execute is the way in: it sets link, parser and
 * operator list, has FormShow fill the controls, then runs the dialog. OK goes through buOKClick
 * to ApplyLinkProperties, which finds the join definition before it changes anything. The dialog
 * holds plain pointers to the link and parser and deletes neither, so both must outlive the call.
 */
#include "querybuilder/components/LinkPropF.h"

#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBTable.h"

#include "platform/rtl/SysUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Graphics;

// Both boxes must be tested first: after either single test, two ticked boxes would come out as a
// left or right join instead of a full one.
TQBJoinKind LinkJoinKind(bool LeftOuter, bool RightOuter) {
  if (LeftOuter && RightOuter)
    return qbjFOuterJoin;
  if (LeftOuter)
    return qbjLOuterJoin;
  if (RightOuter)
    return qbjROuterJoin;
  return qbjInnerJoin;
}

bool ApplyLinkProperties(TQBLink *Link, TQBSelectParser *Parser, bool LeftOuter, bool RightOuter,
                         const QString &Condition, QString &Error) {
  TQBTable *t1 = Link->Join()->GetTable(0), *t2 = Link->Join()->GetTable(1);
  // A missing parser or table counts as "no definition", so these cases end in the same error as a
  // failed lookup. The lookup uses aliases, which keeps two uses of one table apart.
  TQBJoinDef *def = Parser && t1 && t2
                        ? Parser->JoinDefs()->Find(t1->Alias(), Link->Field1()->Caption(),
                                                   Link->Field2()->Caption(), t2->Alias())
                        : nullptr;
  // This return has to stay ahead of the setters below; they change link and definition at once,
  // with no way back.
  if (!def) {
    Error = QStringLiteral("The query has no join between %1 and %2 for this link.")
                .arg(t1 ? t1->Alias() + QLatin1Char('.') + Link->Field1()->Caption() : QString(),
                     t2 ? t2->Alias() + QLatin1Char('.') + Link->Field2()->Caption() : QString());
    return false;
  }
  const TQBJoinKind kind = LinkJoinKind(LeftOuter, RightOuter);
  Link->Join()->SetKind(kind);
  Link->SetCondition(Condition);
  def->SetOperator(Condition);
  // All conditions between the same two tables share one kind.
  for (int i = 0; i < Parser->JoinDefs()->Count(); ++i) {
    // Only the operator was set on def directly; its kind comes from this loop, together with its
    // siblings'. With a.id = b.id and a.no = b.no, ticking the left box on one link makes both
    // conditions left outer.
    TQBJoinDef *other = Parser->JoinDefs()->Items(i);
    if (other->TableLeft() == t1->Alias() && other->TableRight() == t2->Alias())
      other->SetKind(kind);
  }
  return true;
}

TfmLinkProp::TfmLinkProp(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmLinkProp"));
  setWindowTitle(QStringLiteral("Link properties"));
  setWindowFlag(Qt::Tool);
  FlaCaption = new QLabel(this);
  FlaCaption->setObjectName(QStringLiteral("laCaption"));
  FlaCaption->setAlignment(Qt::AlignCenter);
  FlaCaption->setMinimumHeight(25);
  FlaLeftField = new QLabel(this);
  FlaLeftField->setObjectName(QStringLiteral("laLeftField"));
  FlaLeftField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FcbConditions = new TQBComboBox(this);
  FcbConditions->setObjectName(QStringLiteral("cbConditions"));
  FcbConditions->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                           QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")});
  FcbConditions->setMinimumWidth(64);
  FlaRightField = new QLabel(this);
  FlaRightField->setObjectName(QStringLiteral("laRightField"));
  FchLeftOuter = new QCheckBox(this);
  FchLeftOuter->setObjectName(QStringLiteral("chLeftOuter"));
  FchRightOuter = new QCheckBox(this);
  FchRightOuter->setObjectName(QStringLiteral("chRightOuter"));
  FbuOK = new QPushButton(QStringLiteral("OK"), this);
  FbuOK->setObjectName(QStringLiteral("buOK"));
  FbuOK->setDefault(true);
  FbuCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FbuCancel->setObjectName(QStringLiteral("buCancel"));

  auto *fields = new QHBoxLayout;
  // Equal stretch on both labels keeps the operator box in the middle, whatever the lengths of the
  // field names.
  fields->addWidget(FlaLeftField, 1);
  fields->addWidget(FcbConditions);
  fields->addWidget(FlaRightField, 1);
  auto *checks = new QVBoxLayout;
  checks->addWidget(FchLeftOuter);
  checks->addWidget(FchRightOuter);
  auto *centred = new QHBoxLayout;
  centred->addStretch();
  centred->addLayout(checks);
  centred->addStretch();
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FbuOK);
  buttons->addSpacing(40);
  buttons->addWidget(FbuCancel);
  buttons->addStretch();
  auto *all = new QVBoxLayout(this);
  all->addWidget(FlaCaption);
  all->addLayout(fields);
  all->addLayout(centred);
  all->addStretch();
  all->addLayout(buttons);
  setTabOrder(FcbConditions, FchLeftOuter);
  setTabOrder(FchLeftOuter, FchRightOuter);
  setTabOrder(FchRightOuter, FbuOK);
  setTabOrder(FbuOK, FbuCancel);
  resize(333, 161);

  // The clicked signal comes from the user, not from setChecked, so filling the boxes in FormShow
  // or clearing one in a handler does not run these handlers again.
  connect(FchLeftOuter, &QCheckBox::clicked, this, [this] { chLeftOuterClick(); });
  connect(FchRightOuter, &QCheckBox::clicked, this, [this] { chRightOuterClick(); });
  connect(FbuOK, &QPushButton::clicked, this, [this] { buOKClick(); });
  connect(FbuCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfmLinkProp::CompareOperatorList() const {
  QStringList items;
  for (int i = 0; i < FcbConditions->count(); ++i)
    items << FcbConditions->itemText(i);
  return items.join(QLatin1Char(','));
}

// Replaces the whole list, so it has to run before FormShow selects the link's operator. "=,,<"
// gives two entries; blanks around an operator are kept and would stop it from matching.
void TfmLinkProp::SetCompareOperatorList(const QString &Value) {
  FcbConditions->clear();
  FcbConditions->addItems(Value.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

// Showing the dialog does not call this; Execute does so explicitly, after the setters.
void TfmLinkProp::FormShow() {
  if (!FLink)
    throw Exception(QStringLiteral("Invalid link"));
  // The alias is added only when it tells something new: table "orders" with alias "o" reads
  // "orders (o)", with alias "orders" just "orders".
  auto name = [](TQBTable *t) {
    if (!t)
      return QString();
    QString s = t->TableName();
    if (!t->StoredAlias().isEmpty() && t->StoredAlias() != t->TableName())
      s += QStringLiteral(" (") + t->StoredAlias() + QLatin1Char(')');
    return s;
  };
  TQBTable *t1 = FLink->Join()->GetTable(0), *t2 = FLink->Join()->GetTable(1);
  setWindowTitle(QStringLiteral("Link properties"));
  FlaCaption->setText(QStringLiteral("join tables: ") + name(t1) + QLatin1Char(' ') +
                      QStringLiteral("and") + QLatin1Char(' ') + name(t2));
  FlaLeftField->setText(FLink->Field1()->Caption());
  FlaRightField->setText(FLink->Field2()->Caption());
  FchLeftOuter->setText(QStringLiteral("Include all from") + QLatin1Char(' ') +
                        FLink->Join()->GetTableName(0));
  FchRightOuter->setText(QStringLiteral("Include all from") + QLatin1Char(' ') +
                         FLink->Join()->GetTableName(1));
  const TQBJoinKind kind = FLink->Join()->Kind();
  FchLeftOuter->setChecked(kind == qbjLOuterJoin || kind == qbjFOuterJoin);
  FchRightOuter->setChecked(kind == qbjROuterJoin || kind == qbjFOuterJoin);
  // The match is on the exact text; a condition that is not in the list leaves the selection as it
  // was.
  const int at = FcbConditions->findText(FLink->Condition());
  if (at >= 0)
    FcbConditions->setCurrentIndex(at);
  const QFontMetrics fm(FchLeftOuter->font());
  const int checkWidth = qMax(fm.horizontalAdvance(FchLeftOuter->text()),
                              fm.horizontalAdvance(FchRightOuter->text())) +
                         25;
  FchLeftOuter->setMinimumWidth(checkWidth);
  FchRightOuter->setMinimumWidth(checkWidth);
  // The wider name counts twice because both labels get the same share of the row. With names of
  // 160 and 90 pixels and the box at 64, the row needs 2 * 160 + 64 + 30 = 414, which beats the
  // floor of 360.
  const int field = qMax(FlaLeftField->fontMetrics().horizontalAdvance(FlaLeftField->text()),
                         FlaRightField->fontMetrics().horizontalAdvance(FlaRightField->text()));
  FMinWidth = std::max({FlaCaption->fontMetrics().horizontalAdvance(FlaCaption->text()) + 30,
                        2 * field + FcbConditions->minimumWidth() + 30, 360, checkWidth + 40});
  setMinimumWidth(FMinWidth);
  if (width() < FMinWidth)
    resize(FMinWidth, height());
}

// Where full outer joins are not supported, the box just clicked wins and the other is cleared, so
// a click never leaves both ticked.
void TfmLinkProp::chLeftOuterClick() {
  if (!FFullOuterJoinSupported && FchLeftOuter->isChecked() && FchRightOuter->isChecked())
    FchRightOuter->setChecked(false);
}

void TfmLinkProp::chRightOuterClick() {
  if (!FFullOuterJoinSupported && FchLeftOuter->isChecked() && FchRightOuter->isChecked())
    FchLeftOuter->setChecked(false);
}

// accept comes only after link and definitions are written; a failure shows the reason and ends
// the dialog as rejected, so Execute returns false.
void TfmLinkProp::buOKClick() {
  QString error;
  if (!ApplyLinkProperties(FLink, FParser, FchLeftOuter->isChecked(), FchRightOuter->isChecked(),
                           FcbConditions->currentText(), error)) {
    MessageDlg(error, mtError, mbOKButton);
    reject();
    return;
  }
  accept();
}

// The height is fixed here because the hint depends on the texts FormShow has set by now; the
// width stays adjustable.
void TfmLinkProp::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  setFixedHeight(sizeHint().height());
}

// True means OK was applied, even if the choices equal the old ones. Without a link, FormShow's
// exception leaves this call before any window opens.
bool TfmLinkProp::Execute(TQBLink *Link, TQBSelectParser *Parser, QWidget *Parent) {
  TfmLinkProp dialog(Parent);
  dialog.SetLink(Link);
  dialog.SetParser(Parser);
  if (Parser) {
    dialog.SetFullOuterJoinSupported(Parser->IsFullOuterJoinSupported());
    if (TQBSQLScanner *scanner = Parser->Scanner()) {
      // An empty list from the scanner keeps the six operators set in the constructor.
      const QString ops = scanner->CommaJoinOperators();
      if (!ops.isEmpty())
        dialog.SetCompareOperatorList(ops);
    }
  }
  dialog.FormShow();
  // The hook gets the dialog filled but not yet running, so what it changes in the controls is
  // what the user sees.
  if (const TQBShowDialogEvent &hook = QBShowDialogHook())
    hook(&dialog);
  return RunModalDialog(&dialog) == QDialog::Accepted;
}
