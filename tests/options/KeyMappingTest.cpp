#include "options/KeyMappingFm.h"

#include "tests/options/OptionsTestSupport.h"

#include "editorcore/KeyMapping.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

class KeyMappingPage : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    Global.SetRoot(HKEY_CURRENT_USER);
    Global.SetRegKey(QStringLiteral("\\Software\\Vantix\\TessalyTest\\KeyMapping"));
    Global.ResetToDefaults();
    Frame = std::make_unique<TKeyMappingFrame>();
    Frame->SetProperties(&Global);
    Frame->Init();
  }
  // Focuses the first command that has a key in the current scheme.
  QTreeWidgetItem *FocusCommandWithKeys() {
    QTreeWidget *tree = Frame->tlCommands();
    for (int c = 0; c < tree->topLevelItemCount(); ++c)
      for (int i = 0; i < tree->topLevelItem(c)->childCount(); ++i) {
        tree->setCurrentItem(tree->topLevelItem(c)->child(i));
        if (Frame->tlKeys()->topLevelItemCount() > 0)
          return tree->currentItem();
      }
    return nullptr;
  }
  TKeyMapping Global;
  std::unique_ptr<TKeyMappingFrame> Frame;
};

TEST_F(KeyMappingPage, TheKeyEditShowsTheCombination) {
  ASSERT_NE(FocusCommandWithKeys(), nullptr);
  Frame->KeyPressed(Qt::Key_Control, Qt::ControlModifier);
  EXPECT_TRUE(Frame->edKey()->text().isEmpty());
  EXPECT_FALSE(Frame->buNew()->isEnabled());
  Frame->KeyPressed(Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(S(Frame->edKey()->text()), "Ctrl+K");
  EXPECT_TRUE(Frame->buNew()->isEnabled());
}

TEST_F(KeyMappingPage, ASavedSchemeIsEditedAsAnUnnamedCopy) {
  ASSERT_GT(Frame->cbSchemeName()->count(), 0);
  const QString saved = Frame->cbSchemeName()->currentText();
  TKeyMappingScheme *scheme = Frame->GetCurrentScheme();
  const int maps = scheme->MapCount();
  ASSERT_NE(FocusCommandWithKeys(), nullptr);
  Frame->KeyPressed(Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  Frame->buNewClick();
  ASSERT_NE(Frame->EditedScheme(), nullptr);
  EXPECT_NE(Frame->EditedScheme(), scheme);
  EXPECT_EQ(scheme->MapCount(), maps);
  EXPECT_EQ(Frame->EditedScheme()->MapCount(), maps + 1);
  EXPECT_TRUE(Frame->cbSchemeName()->currentText().isEmpty());
  // Choosing a scheme again drops the copy's edits from view.
  Frame->cbSchemeName()->setCurrentIndex(Frame->cbSchemeName()->findText(saved));
  EXPECT_EQ(Frame->EditedScheme(), nullptr);
  EXPECT_EQ(Frame->GetCurrentScheme(), scheme);
  // OK keeps the chosen scheme; the dropped edits come back neither in the
  // next dialog nor after another OK there.
  Frame->OkApply();
  EXPECT_EQ(S(Frame->GetCurrentScheme()->Name()), S(saved));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto next = std::make_unique<TKeyMappingFrame>();
    next->SetProperties(&Global);
    next->Init();
    EXPECT_EQ(next->EditedScheme(), nullptr);
    EXPECT_EQ(S(next->cbSchemeName()->currentText()), S(saved));
    ASSERT_NE(next->GetCurrentScheme(), nullptr);
    EXPECT_EQ(next->GetCurrentScheme()->MapCount(), maps);
    next->OkApply();
    ASSERT_NE(Global.CurrentScheme(), nullptr);
    EXPECT_EQ(S(Global.CurrentScheme()->Name()), S(saved));
    EXPECT_EQ(Global.CurrentScheme()->MapCount(), maps);
  }
}

// Deleting a saved scheme and resetting the page reach the stored schemes
// only with OK: Cancel keeps them.
TEST_F(KeyMappingPage, DeleteAndResetAreStoredOnlyByOk) {
  const auto saved = [this] {
    TKeyMapping stored;
    stored.SetRoot(HKEY_CURRENT_USER);
    stored.SetRegKey(Global.RegKey());
    stored.Reload();
    QStringList names;
    for (int i = 0; i < stored.SchemeCount(); ++i)
      names << stored.Schemas(i)->Name();
    return names.join(u'|').toStdString() + " / " + stored.CurrentScheme()->Name().toStdString();
  };
  const auto mine = [this] {
    ASSERT_NE(FocusCommandWithKeys(), nullptr);
    Frame->KeyPressed(Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    Frame->buNewClick();
    Inputs = {QStringLiteral("Mine")};
    Frame->buSaveClick();
    Frame->OkApply();
  };
  const struct {
    bool Reset; // else Delete of the scheme chosen
  } cases[] = {{false}, {true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Reset ? "reset" : "delete");
    mine();
    ASSERT_EQ(saved(), "Default|Mine / Mine");
    const auto drop = [&] {
      Frame = std::make_unique<TKeyMappingFrame>();
      Frame->SetProperties(&Global);
      Frame->Init();
      ASSERT_EQ(S(Frame->cbSchemeName()->currentText()), "Mine");
      if (c.Reset) {
        Frame->ResetToDefaults();
      } else {
        Answers = {mrYes};
        Frame->buDeleteClick();
      }
      EXPECT_EQ(Frame->cbSchemeName()->findText(QStringLiteral("Mine")), -1);
    };
    drop();
    Frame->CancelApply();
    EXPECT_EQ(saved(), "Default|Mine / Mine");
    drop();
    Frame->OkApply();
    EXPECT_EQ(saved(), "Default / Default");
    EXPECT_EQ(S(Global.CurrentScheme()->Name()), "Default");
  }
}

TEST_F(KeyMappingPage, ACombinationOfAnotherCommandIsRefusedWithItsName) {
  QTreeWidgetItem *first = FocusCommandWithKeys();
  ASSERT_NE(first, nullptr);
  const QString taken = Frame->tlKeys()->topLevelItem(0)->text(0);
  // Another command gets the same single key.
  QTreeWidget *tree = Frame->tlCommands();
  QTreeWidgetItem *other = nullptr;
  for (int c = 0; c < tree->topLevelItemCount() && !other; ++c)
    for (int i = 0; i < tree->topLevelItem(c)->childCount() && !other; ++i)
      if (tree->topLevelItem(c)->child(i) != first)
        other = tree->topLevelItem(c)->child(i);
  ASSERT_NE(other, nullptr);
  tree->setCurrentItem(other);
  const QKeySequence sequence(taken.section(QLatin1Char(','), 0, 0));
  ASSERT_FALSE(sequence.isEmpty()) << S(taken);
  Frame->KeyPressed(sequence[0].key(), sequence[0].keyboardModifiers());
  const int rows = Frame->tlKeys()->topLevelItemCount();
  Frame->buNewClick();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("(") + first->parent()->text(0) +
                                   QStringLiteral("/") + first->text(0) + QStringLiteral(")")))
      << S(Messages[0]);
  EXPECT_EQ(Frame->tlKeys()->topLevelItemCount(), rows);
}

TEST_F(KeyMappingPage, TheExportLinesUpTheKeys) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("keys.txt"));
  ASSERT_TRUE(Frame->ExportTo(file));
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  // UTF-16 little-endian without a byte-order mark.
  ASSERT_GT(bytes.size(), 4);
  EXPECT_EQ(bytes[0], 'D');
  EXPECT_EQ(bytes[1], '\0');
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  int longest = 0;
  for (int i = 0; i < sqlCommands().Count(); ++i)
    longest = qMax(longest, int(sqlCommands().Get(i)->Description.size()));
  EXPECT_EQ(lines[0].indexOf(QStringLiteral("Keys")), longest + 1);
  bool keyed = false;
  for (const QString &line : lines)
    if (line.size() > longest + 1 && line.endsWith(QStringLiteral(") "))) {
      // Every key column starts right after the padded description.
      EXPECT_EQ(line.at(longest + 1), QLatin1Char('(')) << S(line);
      EXPECT_EQ(line.at(longest), QLatin1Char(' ')) << S(line);
      keyed = true;
    }
  EXPECT_TRUE(keyed);
}

TEST_F(KeyMappingPage, OkApplyHandsTheMappingBack) {
  ASSERT_NE(FocusCommandWithKeys(), nullptr);
  Frame->KeyPressed(Qt::Key_F8, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  Frame->buNewClick();
  const int maps = Frame->EditedScheme()->MapCount();
  Frame->OkApply();
  ASSERT_NE(Global.CurrentScheme(), nullptr);
  EXPECT_EQ(Global.CurrentScheme()->MapCount(), maps);
}

TEST_F(KeyMappingPage, AddMakesATwoKeystrokeSequenceOnlyWhenItIsFree) {
  QTreeWidgetItem *command = FocusCommandWithKeys();
  ASSERT_NE(command, nullptr);
  // A fresh one-key map of the command, then a second keystroke added.
  Frame->KeyPressed(Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  Frame->buNewClick();
  QTreeWidget *keys = Frame->tlKeys();
  QTreeWidgetItem *row = keys->topLevelItem(keys->topLevelItemCount() - 1);
  ASSERT_EQ(keys->currentItem(), row);
  const QString first = row->text(0);
  Frame->KeyPressed(Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(Frame->buAdd()->isEnabled());
  Frame->buAddClick();
  row = keys->currentItem();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(S(row->text(0)), S(first + QStringLiteral(", Ctrl+K")));
  EXPECT_TRUE(Messages.isEmpty()) << S(Messages.join('\n'));

  // Its first keystroke alone is now taken: another command is refused it,
  // with the holder's category and description.
  QTreeWidget *tree = Frame->tlCommands();
  QTreeWidgetItem *other = nullptr;
  for (int c = 0; c < tree->topLevelItemCount() && !other; ++c)
    for (int i = 0; i < tree->topLevelItem(c)->childCount() && !other; ++i)
      if (tree->topLevelItem(c)->child(i) != command)
        other = tree->topLevelItem(c)->child(i);
  ASSERT_NE(other, nullptr);
  tree->setCurrentItem(other);
  const int rows = keys->topLevelItemCount();
  Frame->KeyPressed(Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  Frame->buNewClick();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(S(Messages[0]),
            S(QStringLiteral("This key combination already exists (") + command->parent()->text(0) +
              QStringLiteral("/") + command->text(0) + QStringLiteral(")")));
  EXPECT_EQ(keys->topLevelItemCount(), rows);
}

TEST_F(KeyMappingPage, AnExportThatCannotBeWrittenSaysWhyAndChangesNothing) {
  QTemporaryDir dir;
  const int maps = Frame->GetCurrentScheme()->MapCount();
  // A folder of that name: the file cannot be made.
  const QString blocked = dir.filePath(QStringLiteral("keys.txt"));
  ASSERT_TRUE(QDir().mkpath(blocked));
  Frame->OnChooseExportFile = [&] { return blocked; };
  bool enabledWhenTold = false;
  SetDialogRunHook([&](QDialog *box) {
    enabledWhenTold = Frame->buExport()->isEnabled();
    auto *form = qobject_cast<TMessageForm *>(box);
    Messages.append(form ? form->MessageLabel()->text() : box->windowTitle());
    QTimer::singleShot(0, box, [box] { box->done(mrOk); });
  });
  Frame->buExportClick();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(blocked + QStringLiteral(" cannot be written: ")))
      << S(Messages[0]);
  EXPECT_TRUE(enabledWhenTold);
  EXPECT_TRUE(Frame->buExport()->isEnabled());
  EXPECT_EQ(Frame->GetCurrentScheme()->MapCount(), maps);
  EXPECT_EQ(Frame->EditedScheme(), nullptr);
  // A good file ends with the question whether to view it (No here).
  Messages.clear();
  Answers = {mrNo};
  SetDialogRunHook([&](QDialog *box) {
    auto *form = qobject_cast<TMessageForm *>(box);
    Messages.append(form ? form->MessageLabel()->text() : box->windowTitle());
    QTimer::singleShot(0, box, [box] { box->done(mrNo); });
  });
  const QString good = dir.filePath(QStringLiteral("list"));
  Frame->OnChooseExportFile = [&] { return good; };
  Frame->buExportClick();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Export completed successfully!")));
  EXPECT_TRUE(QFileInfo(good + QStringLiteral(".txt")).size() > 100);
}

} // namespace
