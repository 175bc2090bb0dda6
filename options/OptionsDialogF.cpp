/*
 * Extends the tree dialog with Apply and Reset to Defaults buttons and supplies the helpers for
 * composing option pages. FormCreate calls CreatePages; a page made with NewPage is then filled
 * through the layout that PageLayout returns. The New functions create a control, while the Bound
 * ones also tie it to a settings property through FBindings. Object names hold this together:
 * pages, content areas, controls and labels are all found again by name.
 */
#include "options/OptionsDialogF.h"

#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Dynamic property that NewPage sets on a page and the category lookups read back.
constexpr const char *CategoryProperty = "OptionsCategory";
} // namespace

TfmOptionsDialog::TfmOptionsDialog(QWidget *owner)
    : TfmDialogTree(owner), FbuApply(new QPushButton(QStringLiteral("&Apply"))),
      FbuDefaults(new QPushButton(QStringLiteral("&Reset to Defaults"))),
      FpmDefaults(new QMenu(this)),
      FaResetCurrent(new QAction(QStringLiteral("Reset Current Category"), this)),
      FaResetDefault(new QAction(QStringLiteral("Reset All Categories"), this)) {
  FbuApply->setObjectName(QStringLiteral("buApply"));
  FbuDefaults->setObjectName(QStringLiteral("buDefaults"));
  FpmDefaults->setObjectName(QStringLiteral("pmDefaults"));
  FaResetCurrent->setObjectName(QStringLiteral("aResetCurrent"));
  FaResetDefault->setObjectName(QStringLiteral("aResetDefault"));
  FpmDefaults->addAction(FaResetCurrent);
  FpmDefaults->addAction(FaResetDefault);
  // The button row of the tree dialog: Reset to Defaults at the left, Apply
  // after OK and Cancel.
  if (auto *buttons = findChild<QWidget *>(QStringLiteral("paButtons")))
    if (auto *row = qobject_cast<QHBoxLayout *>(buttons->layout()->itemAt(1)->layout())) {
      // Adding the buttons to the row also gives them their parent; until then they have none.
      row->insertWidget(0, FbuDefaults);
      row->addWidget(FbuApply);
    }
  connect(FbuApply, &QPushButton::clicked, this, [this] { buApplyClick(); });
  connect(FbuDefaults, &QPushButton::clicked, this, [this] {
    // Asked at each popup, so the action matches the state at that moment.
    FaResetCurrent->setEnabled(CanResetCategory());
    FpmDefaults->popup(FbuDefaults->mapToGlobal(QPoint(0, FbuDefaults->height())));
  });
  connect(FaResetCurrent, &QAction::triggered, this, [this] { aResetCurrentExecute(); });
  connect(FaResetDefault, &QAction::triggered, this, [this] { aResetDefaultExecute(); });
  // Room for the longest category captions.
  if (auto *tree = findChild<QWidget *>(QStringLiteral("paTree")))
    tree->setFixedWidth(210);
  resize(920, 640);
}

// The pages are filled first and then get a stretch that pushes their controls to the top;
// anything added to a page's layout afterwards lands below that stretch. Pages without a content
// area are skipped. The base's FormCreate runs last, with the pages in place.
void TfmOptionsDialog::FormCreate() {
  CreatePages();
  for (int i = 0; i < Pages()->PageCount(); ++i)
    if (QVBoxLayout *layout = PageLayout(Pages()->Pages(i)))
      layout->addStretch(1);
  TfmDialogTree::FormCreate();
}

bool TfmOptionsDialog::ShowOptionsEx(const TFoundOption &option, const QString &) {
  return ExecuteEx(option);
}

// 0 stands for no active page and also for a page that has no category property.
int TfmOptionsDialog::GetActiveCategory() const {
  TTabSheet *page = Pages()->ActivePage();
  return page ? page->property(CategoryProperty).toInt() : 0;
}

// Gives the layout of the paContent widget inside the scroll area, not the layout of the page
// itself. Null for a null page or one that has no such widget.
QVBoxLayout *TfmOptionsDialog::PageLayout(TTabSheet *page) {
  if (!page)
    return nullptr;
  auto *content = page->findChild<QWidget *>(QStringLiteral("paContent"));
  return content ? qobject_cast<QVBoxLayout *>(content->layout()) : nullptr;
}

TTabSheet *TfmOptionsDialog::NewPage(const char *name, const QString &caption, int tag, int image,
                                     int helpContext, int category) {
  TTabSheet *page = AddPage(caption, tag, image, QString::fromLatin1(name));
  page->SetHelpContext(helpContext);
  page->setProperty(CategoryProperty, category);
  // Long pages scroll rather than squeeze their controls.
  auto *scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Tab goes to the page's controls, not to the area around them.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("paContent"));
  auto *layout = new QVBoxLayout(content);
  layout->setContentsMargins(6, 6, 6, 6);
  // The content already has its layout here, as QScrollArea requires for showing it properly. The
  // scroll area then owns the content.
  scroll->setWidget(content);
  auto *pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(scroll);
  return page;
}

TTabSheet *TfmOptionsDialog::Page(const QString &name) const {
  for (int i = 0; i < Pages()->PageCount(); ++i)
    if (Pages()->Pages(i)->objectName() == name)
      return Pages()->Pages(i);
  return nullptr;
}

// The first page wins when several share a category. A page without the property reads as 0.
TTabSheet *TfmOptionsDialog::PageOfCategory(int category) const {
  for (int i = 0; i < Pages()->PageCount(); ++i)
    if (Pages()->Pages(i)->property(CategoryProperty).toInt() == category)
      return Pages()->Pages(i);
  return nullptr;
}

QGroupBox *TfmOptionsDialog::NewGroup(QLayout *into, const char *name, const QString &caption) {
  auto *group = new QGroupBox(caption);
  group->setObjectName(QString::fromLatin1(name));
  // The constructor attaches the layout to the group, so callers can add controls through
  // group->layout().
  new QVBoxLayout(group);
  into->addWidget(group);
  return group;
}

QCheckBox *TfmOptionsDialog::NewCheck(QLayout *into, const char *name, const QString &caption) {
  auto *box = new QCheckBox(caption);
  box->setObjectName(QString::fromLatin1(name));
  into->addWidget(box);
  return box;
}

QCheckBox *TfmOptionsDialog::BoundCheck(QLayout *into, const char *name, const QString &caption,
                                        QObject *object, const char *property, bool inverted) {
  QCheckBox *box = NewCheck(into, name, caption);
  FBindings.Check(box, object, property, inverted);
  return box;
}

QRadioButton *TfmOptionsDialog::NewRadio(QLayout *into, const char *name, const QString &caption) {
  auto *button = new QRadioButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  into->addWidget(button);
  return button;
}

QSpinBox *TfmOptionsDialog::NewSpin(const char *name, int min, int max) {
  auto *box = new QSpinBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(min, max);
  box->setMinimumWidth(90);
  return box;
}

QSpinBox *TfmOptionsDialog::BoundSpin(QLayout *into, const char *name, const QString &caption,
                                      int min, int max, QObject *object, const char *property) {
  QSpinBox *box = NewSpin(name, min, max);
  AddRow(into, caption, box);
  FBindings.Spin(box, object, property);
  return box;
}

// The label's name is the control's with its first two letters replaced by "la": "edUser" gives
// "laUser". EnableControl finds the label by this rule, so the control must have its name before
// this call.
QLabel *TfmOptionsDialog::BuddyLabel(const QString &caption, QWidget *control) {
  auto *label = new QLabel(caption);
  label->setObjectName(QStringLiteral("la") + control->objectName().mid(2));
  label->setBuddy(control);
  return label;
}

QLabel *TfmOptionsDialog::AddRow(QLayout *into, const QString &caption, QWidget *control) {
  QLabel *label = BuddyLabel(caption, control);
  AddControls(into, {label, control});
  return label;
}

void TfmOptionsDialog::AddControls(QLayout *into, const QList<QWidget *> &controls) {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget *control : controls)
    layout->addWidget(control);
  // The stretch takes the spare width and keeps the controls at the left.
  layout->addStretch(1);
  into->addWidget(row);
}

// Switches a control together with the label that BuddyLabel named after it. An unknown control
// name does nothing, and a control without such a label is switched alone.
void TfmOptionsDialog::EnableControl(const char *name, bool enabled) {
  auto *control = findChild<QWidget *>(QString::fromLatin1(name));
  if (!control)
    return;
  control->setEnabled(enabled);
  if (auto *label = findChild<QLabel *>(QStringLiteral("la") + control->objectName().mid(2)))
    label->setEnabled(enabled);
}

// Looking for QAbstractButton covers check boxes and radio buttons alike; an unknown name counts
// as not checked.
bool TfmOptionsDialog::IsChecked(const char *name) const {
  auto *box = findChild<QAbstractButton *>(QString::fromLatin1(name));
  return box && box->isChecked();
}
