#include "platform/ui/FileDialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file dialog as Qt's static functions make one lists the folder with the
// types of its files taken from their names: a file whose first bytes are a
// picture's but whose name says nothing is not opened to find out.
TEST(FileDialogs, EveryDialogTypesTheFilesOfItsFolderByTheirNames) {
  TypeFilesByNameInEveryFileDialog();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const QMimeDatabase mimes;
  const struct {
    const char *Name;
    const char *Type;
  } cases[] = {
      {"picture", "application/octet-stream"},
      {"settings.sqlite-shm", "application/octet-stream"},
      {"shot.png", "image/png"},
      {"notes.txt", "text/plain"},
  };
  for (const auto &c : cases) {
    QFile f(dir.filePath(QString::fromLatin1(c.Name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
  }
  QFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto *model = dialog.findChild<QFileSystemModel *>();
  ASSERT_TRUE(model);
  QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.contains({dir.path()}); }, 30000));
  for (const auto &c : cases) {
    const QModelIndex index = model->index(dir.filePath(QString::fromLatin1(c.Name)));
    ASSERT_TRUE(index.isValid()) << c.Name;
    const QMimeType expected = mimes.mimeTypeForName(QString::fromLatin1(c.Type));
    EXPECT_EQ(model->type(index).toStdString(),
              (expected.comment().isEmpty() ? expected.name() : expected.comment()).toStdString())
        << c.Name;
  }
}

} // namespace
