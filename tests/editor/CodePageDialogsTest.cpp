#include "editor/BaseSelectCodePageF.h"

#include "editor/BaseEditFrame.h"
#include "editor/VantixDialogs.h"
#include "editorcore/EditorOptions.h"
#include "foundation/forms/krDialogs.h"
#include "platform/rtl/Streams.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

std::unique_ptr<TMemoryStream> StreamOf(const QByteArray &bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer(bytes);
  stream->SetPosition(0);
  return stream;
}

const QStringList Encodings = {QStringLiteral("cp1251 (Windows Cyrillic)"),
                               QStringLiteral("Unicode (UTF-8)"),
                               QStringLiteral("latin1 (ISO 8859-1 West European)")};

} // namespace

TEST(CodePageFileDialogs, OfferTheFixedEntriesAndFindTheStoredName) {
  TCodePageOpenDlg open;
  open.SetCharsetList(Encodings);
  open.SetCharsetName(SelectCharsetManuallyName);
  open.PrepareCodePages();
  EXPECT_EQ(open.cbCodePage()->itemText(0), AutodetectCharsetName);
  EXPECT_EQ(open.cbCodePage()->itemText(1), SelectCharsetManuallyName);
  EXPECT_EQ(open.cbCodePage()->itemText(2), QStringLiteral("Unicode (UCS-2)"));
  EXPECT_EQ(open.cbCodePage()->count(), 3 + Encodings.size());
  EXPECT_EQ(open.cbCodePage()->currentText(), SelectCharsetManuallyName);
  open.TakeCodePage();
  EXPECT_EQ(open.CharsetStatus(), csManually);
  EXPECT_TRUE(open.chDontAddBOM()->isHidden());

  // A name that is no longer offered selects the first entry; a prefix of a
  // name (any letter case) selects that name.
  open.SetCharsetName(QStringLiteral("koi8r (gone)"));
  open.PrepareCodePages();
  EXPECT_EQ(open.cbCodePage()->currentIndex(), 0);
  open.TakeCodePage();
  EXPECT_EQ(open.CharsetStatus(), csAutoDetect);
  open.SetCharsetName(QStringLiteral("CP1251"));
  open.PrepareCodePages();
  EXPECT_EQ(open.cbCodePage()->currentText(), Encodings[0]);
  open.TakeCodePage();
  EXPECT_EQ(open.CharsetStatus(), csCharset);
  open.SetUseAutodetect(false);
  open.SetUseManually(false);
  open.PrepareCodePages();
  EXPECT_EQ(open.cbCodePage()->itemText(0), QStringLiteral("Unicode (UCS-2)"));

  TCodePageSaveDlg save;
  save.SetCharsetList(Encodings);
  save.SetCharsetName(QString());
  EXPECT_EQ(save.CharsetName(), QStringLiteral("Unicode (UCS-2)"));
  save.SetDontAddBOM(true);
  save.PrepareCodePages();
  EXPECT_EQ(save.cbCodePage()->currentText(), QStringLiteral("Unicode (UCS-2)"));
  EXPECT_TRUE(save.chDontAddBOM()->isChecked());
  save.chDontAddBOM()->setChecked(false);
  save.cbCodePage()->setCurrentIndex(1);
  save.TakeCodePage();
  EXPECT_FALSE(save.DontAddBOM());
  EXPECT_EQ(save.CharsetName(), Encodings[0]);
  save.resize(720, 480);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&save, QStringLiteral("SaveWithCodePage")));
}

TEST(ScriptPreview, CutsAtTheLastWholeCharacter) {
  // An "é" (two bytes in UTF-8) across the end of the piece is left out
  // instead of turning the preview into an error.
  QByteArray bytes(TfmBaseSelectCodePage::PreviewSize - 1, 'a');
  bytes += "\xC3";
  EXPECT_EQ(DecodeScriptPreview(bytes, ctUtf8),
            QString(TfmBaseSelectCodePage::PreviewSize - 1, u'a'));
  EXPECT_EQ(DecodeScriptPreview(QByteArray("\xEF\xBB\xBFselect", 9), ctUtf8),
            QStringLiteral("select"));
  EXPECT_EQ(DecodeScriptPreview(QByteArray("s\0e\0\x3D", 5), ctUnicode), QStringLiteral("se"));
  EXPECT_THROW(DecodeScriptPreview(QByteArray("select \xC3\x28 x"), ctUtf8), Exception);
}

TEST(SelectCodePageWindow, PreviewsTheFirstBytesInTheChosenSet) {
  auto *window = CreateForm<TfmSelectCodePage>(nullptr, Encodings);
  EXPECT_FALSE(window->rbDBDef()->isEnabled());
  EXPECT_TRUE(window->rbWinDef()->isChecked());
  EXPECT_FALSE(window->lbEncList()->isEnabled());
  // Without a stream nothing can be accepted.
  EXPECT_FALSE(window->buOK()->isEnabled());

  QByteArray big(5 * 1024 * 1024, 'x');
  auto stream = StreamOf(big);
  window->SetStream(stream.get());
  EXPECT_EQ(window->PreviewText().size(), TfmBaseSelectCodePage::PreviewSize);
  EXPECT_TRUE(window->buOK()->isEnabled());
  EXPECT_EQ(stream->Position(), 0);

  const QByteArray cyrillic("select '\xcf\xf0\xe8\xe2\xe5\xf2';"); // "Привет" in cp1251
  auto second = StreamOf(cyrillic);
  window->SetStream(second.get());
  window->rbOther()->setChecked(true);
  window->lbEncList()->setCurrentRow(1);
  EXPECT_EQ(window->CharSet(), ctCp1251);
  EXPECT_EQ(window->PreviewText(), QStringLiteral("select 'Привет';"));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(window, QStringLiteral("SelectCodePage")));

  // The list keeps its choice while another button is chosen.
  window->rbWinDef()->setChecked(true);
  EXPECT_EQ(window->lbEncList()->currentRow(), -1);
  window->rbOther()->setChecked(true);
  EXPECT_EQ(window->lbEncList()->currentRow(), 1);

  // An undecodable stream shows "-- " and the error; no choice, no preview.
  auto broken = StreamOf(QByteArray("select \xC3\x28;"));
  window->SetStream(broken.get());
  window->rbOther()->setChecked(true);
  window->lbEncList()->setCurrentRow(2);
  EXPECT_TRUE(window->PreviewText().startsWith(QStringLiteral("-- ")))
      << window->PreviewText().toStdString();
  EXPECT_GT(window->PreviewText().size(), 3);
  window->lbEncList()->setCurrentRow(-1);
  EXPECT_EQ(window->PreviewText(), QStringLiteral("-- Encoding is not available --"));
  EXPECT_FALSE(window->buOK()->isEnabled());
  window->Free();
}

TEST(SelectCodePageWindow, AUnicodeScriptNeedsNoChoiceWhenAccepted) {
  auto *frame = CreateFrame<TBaseEditFrame>();
  auto unicode = StreamOf(QByteArray("\xFF\xFEs\0e\0l\0", 8));
  bool shown = false;
  // Any window that shows is noted and cancelled.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      shown = true;
      w->done(mrCancel);
    }
  });
  guard.start(20);
  TCharsetType charset = ctUndefined;
  EXPECT_TRUE(frame->SelectFileCodePage(unicode.get(), nullptr, true, charset));
  EXPECT_EQ(charset, ctUnicode);
  EXPECT_FALSE(shown);
  // Not accepted silently: the window asks, and Cancel refuses.
  EXPECT_FALSE(frame->SelectFileCodePage(unicode.get(), nullptr, false, charset));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(frame->SelectFileCodePage(nullptr, nullptr, true, charset));
  delete frame;
}

// A file dialog is kept by its editor after its first use. Hidden, it does
// not follow the files written into the folder it showed last (each change
// would be read again, for as long as the editor lives); shown again, it
// shows the folder as it is and follows its changes.
TEST(CodePageFileDialogs, FollowTheirFolderOnlyWhileShown) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto touch = [&](const QString &name) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  touch(QStringLiteral("first.sql"));
  TCodePageSaveDlg dlg;
  dlg.setDirectory(dir.path());
  const QStringList history = dlg.history();
  auto *model = dlg.findChild<QFileSystemModel *>();
  ASSERT_NE(model, nullptr);
  const auto rows = [&] { return model->rowCount(model->index(dir.path())); };

  // The first showing: a file written while it is shown appears.
  QTimer::singleShot(0, &dlg, [&] {
    ASSERT_TRUE(tessaly::test::WaitUntil([&] { return rows() == 1; }, 5000));
    touch(QStringLiteral("second.sql"));
    EXPECT_TRUE(tessaly::test::WaitUntil([&] { return rows() == 2; }, 5000));
    dlg.reject();
  });
  EXPECT_FALSE(dlg.Execute());

  // Hidden: files written into the folder are not followed.
  touch(QStringLiteral("third.sql"));
  touch(QStringLiteral("fourth.sql"));
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 700)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(rows(), 2);

  // Shown again: the folder as it is now, and followed again; its history
  // is as it was.
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_EQ(dlg.history(), history);
    EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(tessaly::test::WaitUntil([&] { return rows() == 4; }, 5000));
    touch(QStringLiteral("fifth.sql"));
    EXPECT_TRUE(tessaly::test::WaitUntil([&] { return rows() == 5; }, 5000));
    dlg.reject();
  });
  EXPECT_FALSE(dlg.Execute());
}

// The file opened or saved is the one the dialog accepted: a full path typed
// into the name box names a file of another folder, and stays that file
// when the folder view reads on after the dialog closed (the marked row
// goes, and the box holds only the file's name).
TEST(CodePageFileDialogs, GiveTheFileAcceptedWhateverTheViewReadsAfter) {
  QTemporaryDir shown, other;
  ASSERT_TRUE(shown.isValid() && other.isValid());
  const QString file = other.filePath(QStringLiteral("typed.sql"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TCodePageOpenDlg open;
  TCodePageSaveDlg save;
  for (TCustomDlg *dlg : {static_cast<TCustomDlg *>(&open), static_cast<TCustomDlg *>(&save)}) {
    dlg->setDirectory(shown.path());
    dlg->setOption(QFileDialog::DontConfirmOverwrite);
    QTimer::singleShot(0, dlg, [dlg, &file] {
      auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(file);
      static_cast<QDialog *>(dlg)->accept();
    });
    ASSERT_TRUE(dlg->Execute());
    auto *view = dlg->findChild<QListView *>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    view->selectionModel()->clear();
    EXPECT_EQ(dlg->FileName(), file) << dlg->FileName().toStdString();
  }
}
