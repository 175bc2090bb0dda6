// The program's find and replace windows: where the search starts, the
// recent texts in the registry, the metadata page and the answers.

#include "frames/FindTextF.h"

#include "appcore/MyServer.h"
#include "editorcore/SearchTypes.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/VantixCommonFunx.h"

#include "tests/frames/FramesTestSupport.h"
#include "tests/support/Screenshots.h"
#include "tests/support/SettingsTestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Runs the find and replace windows both as modal dialogs and as forms created directly. For a
// modal run a TDialogAnswer must exist before ShowFindDialog or ShowReplaceDialog is called,
// because its action fires from a timer once the dialog runs; the results are checked after the
// call returns. Texts entered in one run reach the next through the stored recent lists and the
// shared search record. The forms are never handed a server, so the fixture keeps one alive in
// Kind.
class FindReplace : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    Kind = std::make_unique<TMyServer>();
  }
  // Declared before Kind, so it is set up first and outlives the server kind.
  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyServer> Kind;
};

// A server kind without a metadata search.
class TNoMetadataServer : public TMyServer {
public:
  // With this answer the form leaves out its metadata tab, which the end of
  // MetadataPageNeedsADatabase checks.
  bool IsSearchMetadataSupported() override { return false; }
};

TEST_F(FindReplace, OriginFollowsTheCursorOption) {
  for (const auto &[atCursor, caption] :
       {std::pair{true, "From cursor"}, std::pair{false, "Entire scope"}}) {
    QString shown;
    TDialogAnswer answer([&](QDialog *dialog) {
      auto *find = qobject_cast<TfmFindText *>(dialog);
      // A failed assertion returns from the lambda only. The dialog is then rejected by
      // TDialogAnswer, and the caption check below fails on an empty text instead of the test
      // hanging.
      ASSERT_NE(find, nullptr);
      const int index = find->rgOrigin()->ItemIndex();
      // Qt keeps the shortcut marker in the button text, so it is dropped before comparing.
      shown = find->rgOrigin()->Item(index)->text().remove(u'&');
      dialog->done(mrCancel);
    });
    EXPECT_FALSE(ShowFindDialog(nullptr, atCursor));
    EXPECT_EQ(shown, QLatin1String(caption));
  }
}

TEST_F(FindReplace, SearchedTextsComeFirstAndTheListKeepsFourteen) {
  // Sixteen searches against a limit of fourteen: text16 ends up first, text3 last at index 13,
  // and text1 and text2 fall out.
  for (int i = 1; i <= 16; ++i) {
    TDialogAnswer answer([i](QDialog *dialog) {
      auto *find = qobject_cast<TfmFindText *>(dialog);
      find->cbFind()->setEditText(QStringLiteral("text%1").arg(i));
      find->buNext()->click();
    });
    EXPECT_TRUE(ShowFindDialog(nullptr, false));
  }
  // A new form that no dialog function ran, so its list can only come from what the runs above
  // stored.
  std::unique_ptr<TfmFindText> find(CreateForm<TfmFindText>());
  ASSERT_EQ(find->cbFind()->count(), 14);
  EXPECT_EQ(find->cbFind()->itemText(0), QStringLiteral("text16"));
  EXPECT_EQ(find->cbFind()->itemText(13), QStringLiteral("text3"));
  find->show();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(find.get(), QStringLiteral("FindText")));
}

TEST_F(FindReplace, MetadataPageNeedsADatabase) {
  std::unique_ptr<TfmFindText> find(CreateForm<TfmFindText>());
  // indexOf gives -1 for a page that is not in the tab widget.
  ASSERT_GE(find->findChild<QTabWidget *>()->indexOf(find->tsFindInMetadata()), 0);
  QStringList messages;
  find->OnInformation = [&](const QString &text) { messages << text; };
  find->SetFindInMetaData(true);
  find->show(); // showing reads the shared record
  // The page holds what the metadata search heeds: the text, the options
  // and the direction; they go back with the simple page.
  for (QWidget *w :
       {static_cast<QWidget *>(find->cbFind()), static_cast<QWidget *>(find->chCase()),
        static_cast<QWidget *>(find->chReg()), static_cast<QWidget *>(find->rgDirection())}) {
    EXPECT_TRUE(find->tsFindInMetadata()->isAncestorOf(w)) << w->objectName().toStdString();
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  }
  find->SetFindInMetaData(false);
  QCoreApplication::processEvents(); // a moved widget is shown again from the event loop
  EXPECT_FALSE(find->tsFindInMetadata()->isAncestorOf(find->rgDirection()));
  EXPECT_TRUE(find->rgDirection()->isVisible());
  find->SetFindInMetaData(true);
  QCoreApplication::processEvents();
  // With their room: the options are not squeezed below their height.
  QWidget *options = find->chCase()->parentWidget();
  EXPECT_GE(options->height(), options->minimumSizeHint().height());
  find->cbFind()->setEditText(QStringLiteral("orders"));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(find.get(), QStringLiteral("FindTextMetadata")));
  // No database was chosen, so the click must give the message and leave the window open.
  find->buNext()->click();
  EXPECT_EQ(messages, QStringList{QStringLiteral("Please select a database")});
  EXPECT_TRUE(find->isVisible());

  // The first kind is destroyed before the next one is made, and the form is created only
  // afterwards, so it meets the kind without metadata search.
  Kind.reset();
  auto plain = std::make_unique<TNoMetadataServer>();
  std::unique_ptr<TfmFindText> without(CreateForm<TfmFindText>());
  EXPECT_LT(without->findChild<QTabWidget *>()->indexOf(without->tsFindInMetadata()), 0);
}

TEST_F(FindReplace, ReplaceAnswersFalseOnlyWhenCancelled) {
  const std::pair<int, bool> cases[] = {{mrCancel, false}, {mrOk, true}, {SearchResultAll, true}};
  for (const auto &[button, expected] : cases) {
    // The init capture is needed because C++17 does not let a lambda capture a structured binding
    // directly.
    TDialogAnswer answer([button = button](QDialog *dialog) {
      auto *replace = qobject_cast<TfmReplaceText *>(dialog);
      replace->cbReplace()->setEditText(QStringLiteral("new"));
      if (button == mrCancel)
        replace->buCancel()->click();
      else if (button == mrOk)
        replace->buNext()->click();
      else
        replace->buAll()->click();
    });
    EXPECT_EQ(ShowReplaceDialog(nullptr, QStringLiteral("old"), false, true), expected) << button;
  }
  TStringList replaced;
  LoadMruList(&replaced, ReplaceTextMruKey());
  // Several runs entered the same text, yet it is listed once.
  EXPECT_EQ(replaced.ToStringList(), QStringList{QStringLiteral("new")});
  EXPECT_EQ(ReplaceSearchInfo().TextToSearch, QStringLiteral("old"));
}

} // namespace
