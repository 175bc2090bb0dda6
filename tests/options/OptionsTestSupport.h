#pragma once

// The environment of the option dialogs' tests: this program's server kind
// with a repository of its own, the settings in force stored in a registry
// file of the test's own, and answers to the message boxes.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/ShellHooks.h"

#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TemplateFiles.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

inline std::string S(const QString &s) {
  return s.toStdString();
}

inline void PrintTo(const QStringList &list, std::ostream *os) {
  *os << list.join(QStringLiteral(" | ")).toStdString();
}

// Where the pictures of the windows go: the folder TESSALY_SHOT_DIR names
// when it is set, else a temporary folder of this test run, removed when it
// ends, so that no run writes into the folder it was started from.
inline QString PictureDir() {
  const QString kept = qEnvironmentVariable("TESSALY_SHOT_DIR");
  if (!kept.isEmpty()) {
    QDir().mkpath(kept);
    return kept;
  }
  static QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("tessaly-options-XXXXXX")));
  return scratch.path();
}

// The name of a shared picture ("sql-editor" for 505-sql-editor.svg), empty
// when the list has none of that number.
inline QString SharedPictureName(int index) {
  const QStringList files = QDir(QStringLiteral(":/images/shared"))
                                .entryList({QString::number(index) + QStringLiteral("-*")});
  return files.isEmpty() ? QString()
                         : files.first().section(QLatin1Char('-'), 1).section('.', 0, 0);
}

// Runs a dialog modally through run: the action, then the button's result.
template <class TDialog, class TAction, class TRun>
bool RunModal(TDialog &dialog, TAction action, int result, TRun run) {
  QTimer::singleShot(0, [&dialog, action, result] {
    action(dialog);
    if (dialog.isVisible())
      dialog.done(result);
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the dialog refused to close";
      dialog.done(mrCancel);
    }
  });
  return run();
}

class OptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ShellHooks() = TShellHooks();
    EnsureTestAppConsts();
    Registry = std::make_unique<TRegistryFileScope>();
    Server = std::make_unique<TMyServer>();
    Repository.reset(Server->CreateRepository(nullptr));
    Server->InitMainRepository(Repository.get());
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetRootKey(HKEY_CURRENT_USER);
    Settings->SetKeyPath(Server->GetAppKeyPath());
    SetAppSettings(Settings.get());
    SetDialogRunHook([this](QDialog *box) {
      // A colour dialog picks NextColor.
      if (auto *colors = qobject_cast<QColorDialog *>(box)) {
        colors->setCurrentColor(NextColor);
        QTimer::singleShot(0, box, [box] { box->done(QDialog::Accepted); });
        return;
      }
      // A file dialog chooses the next of the files.
      if (!Files.isEmpty() && tessaly::test::ChooseFileIn(box, Files.first())) {
        Files.removeFirst();
        return;
      }
      // Input boxes take the next of the inputs.
      if (auto *input = qobject_cast<TInputQueryForm *>(box)) {
        if (auto *edit = qobject_cast<QLineEdit *>(input->Edit()))
          edit->setText(Inputs.isEmpty() ? QString() : Inputs.takeFirst());
        QTimer::singleShot(0, box, [box] { box->done(mrOk); });
        return;
      }
      auto *form = qobject_cast<TMessageForm *>(box);
      Messages.append(form ? form->MessageLabel()->text() : box->windowTitle());
      const int answer = Answers.empty() ? mrOk : Answers.front();
      if (!Answers.empty()) {
        Answers.pop_front();
        // A given answer is a button the user can press (or the close box).
        if (form && answer != mrCancel &&
            std::none_of(form->Model().Buttons.begin(), form->Model().Buttons.end(),
                         [answer](const TMessageFormButton &b) { return b.Result == answer; }))
          ADD_FAILURE() << "no button gives the answer " << answer << " to: "
                        << form->MessageLabel()->text().toStdString();
      }
      QTimer::singleShot(0, box, [box, answer] { box->done(answer); });
    });
  }
  void TearDown() override {
    SetDialogRunHook(nullptr);
    for (int i = 0; Repository && i < Repository->Databases()->GetCount(); ++i)
      if (Repository->Databases()->GetItems(i)->Active())
        Repository->Databases()->GetItems(i)->Disconnect();
    SetAppSettings(nullptr);
    Settings.reset();
    Repository.reset();
    Server.reset();
    Registry.reset();
    ShellHooks() = TShellHooks();
  }
  TMyDatabase *Register(const QString &alias) {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(alias);
    return db;
  }
  // The settings as the registry holds them now.
  std::unique_ptr<TMyAppSettings> Stored() const {
    auto stored = std::make_unique<TMyAppSettings>();
    stored->SetRootKey(HKEY_CURRENT_USER);
    stored->SetKeyPath(Server->GetAppKeyPath());
    EXPECT_TRUE(stored->Load()) << S(stored->LastError());
    return stored;
  }
  template <class T> static T *Child(QObject *root, const char *name) {
    T *child = root->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  std::unique_ptr<TRegistryFileScope> Registry;
  std::unique_ptr<TMyServer> Server;
  std::unique_ptr<TMetaRepository> Repository;
  std::unique_ptr<TMyAppSettings> Settings;
  QStringList Messages;
  std::deque<int> Answers;
  QStringList Inputs;
  QStringList Files;
  QColor NextColor;
};

#include "platform/ui/TreeList.h"
#include "shell/DialogTreeF.h"

// The categories of a tree dialog that its tree shows cut off: the item's
// whole width from where it starts does not fit the tree.
inline QStringList CutCategories(TfmDialogTree &dialog) {
  QStringList cut;
  TTreeList *tree = dialog.Categories();
  for (TTreeListNode *n = tree->Items(0); n; n = n->GetNext()) {
    const QModelIndex index = tree->Model()->IndexOf(n);
    const QRect rect = tree->visualRect(index);
    if (rect.isEmpty())
      continue;
    if (rect.left() + tree->sizeHintForIndex(index).width() > tree->viewport()->width())
      cut << n->Text();
  }
  return cut;
}
