/*
 * Pairs a line edit with a tag button whose menu is built from a set of tag flags. Opening the
 * menu rebuilds it from TagCaptions, which filters the Tags table by FTagTypes; choosing an entry
 * cuts the tag back out of its caption with TagOfCaption and inserts it into the edit. The edit
 * holds the template text itself, so Text and SetText go straight to it.
 */
#include "options/ObjTemplatesFm.h"

#include "foundation/localization/MessageStrings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

struct TTagInfo {
  TObjTemplatesTagType Type;
  const char *Ident;
  const char *Description;
  const char *Tag;
};

// A new flag in TObjTemplatesTagType needs a row here to be offered; the row order is the menu
// order.
constexpr TTagInfo Tags[] = {
    {otttOwnerName, "sOwnerName", "Owner Name", "[OwnerName]"},
    {otttSerialNumberDupl, "sSerialNumberDupl", "Serial Number (for duplicates)", "[num_for_dup]"},
    {otttReferencedTableName, "sReferencedTableName", "Referenced Table Name", "[ref_table_name]"},
    {otttTriggerType, "sTriggerType", "Trigger Type", "[trig_type]"},
    {otttTriggerEvents, "sTriggerEvents", "Trigger Events", "[trig_events]"}};

} // namespace

TObjTemplatesFrame::TObjTemplatesFrame(QWidget *parent)
    : TLocalizedFrame(parent), FedObjTemplate(new QLineEdit), FbuFKTag(new QToolButton),
      FPopupMenu(new QMenu(this)) {
  setObjectName(QStringLiteral("ObjTemplatesFrame"));
  FedObjTemplate->setObjectName(QStringLiteral("edObjTemplate"));
  FbuFKTag->setObjectName(QStringLiteral("buFKTag"));
  FbuFKTag->setText(QStringLiteral("Insert Tag"));
  FbuFKTag->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FbuFKTag->setPopupMode(QToolButton::InstantPopup);
  // setMenu does not take ownership, so the menu is a child of the frame and goes with it.
  FbuFKTag->setMenu(FPopupMenu);
  // Room for the caption beside the menu arrow.
  FbuFKTag->setMinimumWidth(FbuFKTag->fontMetrics().horizontalAdvance(FbuFKTag->text()) + 32);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FedObjTemplate, 1);
  layout->addWidget(FbuFKTag);
  // The frame stands for its template: its label's buddy and the option
  // search bring the focus to the edit.
  setFocusProxy(FedObjTemplate);
  // The menu follows the tag types at every popup.
  connect(FPopupMenu, &QMenu::aboutToShow, this, [this] { BuildMenu(); });
}

QString TObjTemplatesFrame::Text() const {
  return FedObjTemplate->text();
}

void TObjTemplatesFrame::SetText(const QString &text) {
  FedObjTemplate->setText(text);
}

QStringList TObjTemplatesFrame::TagCaptions() const {
  QStringList captions;
  for (const TTagInfo &tag : Tags)
    if (FTagTypes.testFlag(tag.Type))
      captions << GetMessageString(QString::fromLatin1(tag.Ident),
                                   QString::fromLatin1(tag.Description)) +
                      QStringLiteral("   ") + QString::fromLatin1(tag.Tag);
  return captions;
}

// The caption "Owner Name   [OwnerName]" gives "[OwnerName]". A "[" inside a description would
// start the cut too early, and a caption without one gives an empty string.
QString TObjTemplatesFrame::TagOfCaption(const QString &caption) {
  const int start = caption.indexOf(QLatin1Char('['));
  return start < 0 ? QString() : caption.mid(start).trimmed();
}

void TObjTemplatesFrame::InsertTag(const QString &tag) {
  FedObjTemplate->insert(tag);
}

void TObjTemplatesFrame::BuildMenu() {
  // clear() also deletes the menu's own actions; without it each popup would append the entries
  // again.
  FPopupMenu->clear();
  for (const QString &caption : TagCaptions())
    FPopupMenu->addAction(caption, this, [this, caption] { InsertTag(TagOfCaption(caption)); });
}
