// The explorer's search bar: the text typed into "Search in DBExplorer"
// focuses the first matching caption of the current tree at once; Next and
// Prev go on with wrap-around; the match is drawn highlighted.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ToolOptions.h"
#include "editorcore/SearchTypes.h"
#include "frames/CommonFunx.h"
#include "frames/FindTextF.h"
#include "platform/ui/BarManager.h"
#include "shell/ActionList.h"
#include "explorer/ExplorerSearch.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>

namespace {

// Read anew for each search, so a toggled option counts from the next one on. Without settings the
// defaults of TExplorerSearchOptions stand.
TExplorerSearchOptions SearchOptions() {
  TExplorerSearchOptions options;
  TBaseAppSettings *settings = GetAppSettings();
  if (TBaseDBExplorerOptions *o = settings ? settings->DBExplorer() : nullptr) {
    options.CaseSensitive = o->UseCaseSensitiveSearch();
    options.ByCategory = o->SearchByCategory();
    options.StartWith = o->SearchStartWith();
    options.InCollapsed = o->SearchInCollapsedNodes();
  }
  return options;
}

} // namespace

// The common end of typing, Enter, Next and Prev. Null means no tree, an open in-place editor or
// no match; with an empty search text the focused node is returned without searching.
TTreeListNode *TfmBaseDBExplorer::SearchNode(TTreeListNode *startNode, int direction, bool select) {
  TExplorerTree *tree = CurrentTree();
  if (!tree)
    return nullptr;
  // Nothing to look for, but the tree is repainted, since the focused caption may still show the
  // highlight of the former text.
  if (FSearchText.isEmpty()) {
    tree->viewport()->update();
    return tree->FocusedNode();
  }
  // Moving the focus now would get in the way of the caption being edited.
  if (tree->IsEditing())
    return nullptr;
  // Set by the first real search and not reset here; DrawNodeText draws no highlight before that.
  FIsSearchMode = true;
  TTreeListNode *found =
      TExplorerSearch::Find(tree, startNode, direction, FSearchText, SearchOptions());
  if (found && select) {
    FIsSearching = true;
    // The old selection goes first, because DrawNodeText looks for the match in selected nodes,
    // not just in the focused one.
    tree->ClearSelectionOfNodes();
    tree->SetFocusedNode(found);
    tree->SelectNode(found, true);
    found->MakeVisible();
    FIsSearching = false;
  }
  // Also when nothing matched: the focused caption loses the highlight of the
  // text before, which it no longer holds.
  tree->viewport()->update();
  return found;
}

void TfmBaseDBExplorer::SetSearchText(const QString &text) {
  if (text == FSearchText)
    return;
  // Stored before the edit is set: should the edit's change lead back here, the comparison above
  // ends the round.
  FSearchText = text;
  if (auto *edit = qobject_cast<TBarEdit *>(bmDBExplorer()->ItemByName(QStringLiteral("beSearch"))))
    edit->SetText(text);
  SearchNode(nullptr, sdFirst, true);
}

void TfmBaseDBExplorer::SearchAgain(const QString &text) {
  // Emptying the stored text gets past the comparison in SetSearchText, so that unchanged text is
  // searched again from the first node.
  FSearchText.clear();
  SetSearchText(text);
}

void TfmBaseDBExplorer::CreateSearchPanel() {
  TBarManager *bm = bmDBExplorer();
  QAction *next = FActionList->AddAction(QStringLiteral("aSearchNext"), QStringLiteral("Next"));
  QAction *prev = FActionList->AddAction(QStringLiteral("aSearchPrev"), QStringLiteral("Prev"));
  connect(next, &QAction::triggered, this, [this] { SearchNode(nullptr, sdForward, true); });
  connect(prev, &QAction::triggered, this, [this] { SearchNode(nullptr, sdBackward, true); });
  connect(FActionList->AddAction(QStringLiteral("aFind"), QStringLiteral("Find Object..."),
                                 QKeySequence(Qt::CTRL | Qt::Key_F)),
          &QAction::triggered, this, &TfmBaseDBExplorer::aFindExecute);
  connect(FActionList->AddAction(QStringLiteral("aFindNext"), QStringLiteral("Find Next Object"),
                                 QKeySequence(Qt::Key_F3)),
          &QAction::triggered, this, &TfmBaseDBExplorer::aFindNextExecute);
  TBarItemLinks *links = SearchPanel()->ItemLinks();
  links->Add(bm->CreateStatic(QStringLiteral("bsSearch"), QStringLiteral("Search:")));
  TBarEdit *edit = bm->CreateEdit(QStringLiteral("beSearch"));
  edit->SetHint(QStringLiteral("Search in DBExplorer"));
  edit->SetWidth(100);
  links->Add(edit);
  links->Add(bm->CreateActionButton(next));
  links->Add(bm->CreateActionButton(prev));
  auto toggle = [bm, links](const char *name, const char *caption, const char *option) {
    TBarButton *button = bm->CreateButton(QLatin1String(name), QLatin1String(caption));
    button->SetButtonStyle(TBarButton::bsChecked);
    button->SetAllowAllUp(true);
    links->Add(button, true);
    // The option is flipped by its property name, then read back, so the button shows what the
    // settings hold. Without settings it stays up.
    button->OnClick = [button, option](TBarItem *) {
      TBaseAppSettings *settings = GetAppSettings();
      TBaseDBExplorerOptions *o = settings ? settings->DBExplorer() : nullptr;
      if (o)
        o->setProperty(option, !o->property(option).toBool());
      button->SetDown(o && o->property(option).toBool());
    };
  };
  toggle("bbSearchByCategory", "Search By Category", "SearchByCategory");
  toggle("bbSearchStartWith", "Start-With Search", "SearchStartWith");
}

// Every edit placed for "beSearch" searches while it is typed in, and again on Enter.
void TfmBaseDBExplorer::BindSearchEdits() {
  auto *item = qobject_cast<TBarEdit *>(bmDBExplorer()->ItemByName(QStringLiteral("beSearch")));
  if (!item)
    return;
  // The mark on each line edit makes repeated calls harmless; a second pair of connections would
  // handle each keystroke twice.
  for (QWidget *control : item->Controls())
    if (auto *edit = qobject_cast<QLineEdit *>(control);
        edit && !edit->property("tessalySearchBound").toBool()) {
      edit->setProperty("tessalySearchBound", true);
      connect(edit, &QLineEdit::textEdited, this,
              [this](const QString &text) { SetSearchText(text); });
      // Enter needs SearchAgain: the text was already searched while typed, and SetSearchText
      // would return at once.
      connect(edit, &QLineEdit::returnPressed, this, [this, edit] { SearchAgain(edit->text()); });
    }
}

void TfmBaseDBExplorer::DrawNodeText(QPainter *painter, const QStyleOptionViewItem &option,
                                     TTreeListNode *node, const QString &text, bool &done) {
  TTreeList *tree = node->TreeList();
  // A node that is not selected, or a caption without the match, gives -1 and is drawn by the
  // style alone.
  const int at = FIsSearchMode && node->Selected()
                     ? TExplorerSearch::HighlightPosition(text, FSearchText)
                     : -1;
  if (at < 0) {
    QStyleOptionViewItem opt = option;
    opt.text = text;
    tree->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, tree);
    done = true;
    return;
  }
  // The item without its text, then the text with the match in swapped colours.
  QStyleOptionViewItem opt = option;
  // With the text left in, the style would draw the caption too and it would appear twice.
  opt.text.clear();
  tree->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, tree);
  // The style keeps a margin on both sides of the text; a caption wider than
  // what is left is cut short with an ellipsis, as the style does without a
  // search, and the highlight covers only the part of the match still shown.
  const QRect textRect = tree->style()
                             ->subElementRect(QStyle::SE_ItemViewItemText, &option, tree)
                             .adjusted(2, 0, -2, 0);
  // The same font is set on the painter below, so the measured widths fit what is drawn.
  const QFontMetrics metrics(option.font);
  QString shown = text;
  QString ellipsis;
  const QString elided = metrics.elidedText(text, Qt::ElideRight, textRect.width());
  // elidedText returns the text unchanged when it fits, so a difference means it was cut. The
  // ellipsis is taken off to keep it out of the match and is added again behind it.
  if (elided != text) {
    ellipsis = QString(QChar(0x2026));
    shown = elided.endsWith(ellipsis) ? elided.chopped(1) : elided;
  }
  // Searching "orders" in "customer_orders" gives at = 9. Cut to "customer_or", the parts are
  // "customer_", "or" and the ellipsis. If the cut lies before the match, the match is empty and
  // no box is drawn.
  const QString before = shown.left(at);
  const QString match = shown.mid(at, FSearchText.size());
  const QString after = shown.mid(at + match.size()) + ellipsis;
  const QPalette::ColorGroup group =
      option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
  // The node is selected, so its plain text takes the highlighted-text colour; the match gets that
  // colour as its background.
  const QColor fore = option.palette.color(group, QPalette::HighlightedText);
  const QColor back = option.palette.color(group, QPalette::Highlight);
  painter->save();
  // Intersecting keeps the clip the painter came with; restore() brings it back.
  painter->setClipRect(textRect, Qt::IntersectClip);
  painter->setFont(option.font);
  int x = textRect.left();
  const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine;
  painter->setPen(fore);
  painter->drawText(QRect(x, textRect.top(), textRect.width(), textRect.height()), flags, before);
  x += metrics.horizontalAdvance(before);
  if (!match.isEmpty()) {
    const QRect matchRect(x, textRect.top() + 1, metrics.horizontalAdvance(match),
                          textRect.height() - 2);
    painter->fillRect(matchRect, fore);
    painter->setPen(back);
    painter->drawText(matchRect, flags, match);
    painter->setPen(fore);
    // QRect::right() is the last pixel inside: a match from x = 40 with width 20 ends at 59, and
    // the rest starts at 60.
    x = matchRect.right() + 1;
  }
  // The width left shrinks to zero, not below, when the match reaches the right edge.
  painter->drawText(QRect(x, textRect.top(), qMax(0, textRect.right() - x + 1), textRect.height()),
                    flags, after);
  painter->restore();
  done = true;
}

// --- Find Object... ------------------------------------------------------------------

void TfmBaseDBExplorer::aFindExecute() {
  TExplorerTree *tree = CurrentTree();
  if (!tree)
    return;
  // Each Find Object starts with a new finder, which replaces the last one and remembers its tree
  // for Find Next.
  FFinder = std::make_unique<TSearchTreeList>(tree);
  FFinder->OnShowSearchForm = [this](TSearchTreeList *) {
    return ShowFindObjectDialog(this, false, true);
  };
  FFinder->OnNodeFound = [this](TSearchTreeList *, TTreeListNode *node) {
    return int(GetNodeKind(node));
  };
  try {
    FFinder->Search();
  } catch (const std::exception &) {
    // A regular expression that does not compile.
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

void TfmBaseDBExplorer::aFindNextExecute() {
  // The last search goes on in the tree it was made for.
  if (FFinder && FFinder->Tree() == CurrentTree()) {
    try {
      // Goes on with the text and options of the last dialog. Without a finder, or once another
      // tree is current, F3 opens the dialog instead.
      FFinder->FindNext();
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
  } else
    aFindExecute();
}
