// The BLOB extraction option frames: which controls a choice enables and
// how the properties map to the choices.

#include "dataview/BlobFileFm.h"

#include "frames/controls/cxDvsEdit.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

TEST(BlobFileFrame, ExtractBlobKeepsTheFileChoiceAndTheChoicesEnableTheirOptions) {
  TBlobFileFrame f;
  EXPECT_TRUE(f.rbBlobNone()->isChecked());
  EXPECT_FALSE(f.ExtractBlob());
  EXPECT_FALSE(f.edBlobFileName()->isEnabled());
  EXPECT_FALSE(f.chCompressBlob()->isEnabled());
  EXPECT_FALSE(f.cbCompression()->isEnabled());
  EXPECT_EQ(f.CompressionLevel(), 0);

  f.SetExtractBlob(true);
  EXPECT_TRUE(f.rbBlobStrings()->isChecked());
  f.SetBlobIntoFile(true);
  EXPECT_TRUE(f.rbBlobFile()->isChecked());
  EXPECT_TRUE(f.edBlobFileName()->isEnabled());
  EXPECT_TRUE(f.chCompressBlob()->isEnabled());
  EXPECT_FALSE(f.cbCompression()->isEnabled()) << "until the compress box is checked";
  f.SetCompressBlob(true);
  EXPECT_TRUE(f.cbCompression()->isEnabled());
  EXPECT_TRUE(f.laCompression()->isEnabled());

  // False leaves the file choice standing; it still reads as extracting.
  f.SetExtractBlob(false);
  EXPECT_TRUE(f.rbBlobFile()->isChecked());
  EXPECT_TRUE(f.ExtractBlob());
  EXPECT_TRUE(f.BlobIntoFile());

  // "Don't extract" unchecks and disables the compress box.
  f.rbBlobNone()->setChecked(true);
  EXPECT_FALSE(f.chCompressBlob()->isChecked());
  EXPECT_FALSE(f.chCompressBlob()->isEnabled());
  EXPECT_FALSE(f.cbCompression()->isEnabled());
  EXPECT_FALSE(f.CompressBlob());

  // Off the file choice: strings while extracting, else nothing.
  f.SetBlobIntoFile(true);
  f.SetBlobIntoFile(false);
  EXPECT_TRUE(f.rbBlobStrings()->isChecked());
  f.SetExtractBlob(false);
  f.SetBlobIntoFile(false);
  EXPECT_TRUE(f.rbBlobNone()->isChecked());

  f.SetStringsCaption(QStringLiteral("Extract BLOB fields as &hex strings"));
  EXPECT_EQ(f.StringsCaption(), QStringLiteral("Extract BLOB fields as &hex strings"));
  f.SetBlobFileSupported(false);
  EXPECT_FALSE(f.rbBlobFile()->isEnabled());
  f.SetBlobFileSupported(true);
  EXPECT_TRUE(f.rbBlobFile()->isEnabled());
}

TEST(BlobFileFrame, ArraysUseTheFileOptionsOnlyBesideTheFileChoice) {
  TBlobFileWithArrayFrame f;
  EXPECT_FALSE(f.cbExtractArrayTypes()->isEnabled());
  f.SetBlobIntoFile(true);
  EXPECT_TRUE(f.cbExtractArrayTypes()->isEnabled());
  f.SetExtractArrayTypes(true);
  f.SetCompressBlob(true);
  EXPECT_TRUE(f.cbCompression()->isEnabled());
  // Checked arrays keep the file name usable even off the file choice.
  f.rbBlobStrings()->setChecked(true);
  EXPECT_FALSE(f.cbExtractArrayTypes()->isEnabled());
  EXPECT_TRUE(f.edBlobFileName()->isEnabled());
  EXPECT_TRUE(f.chCompressBlob()->isChecked());
  f.SetExtractArrayTypes(false);
  EXPECT_FALSE(f.edBlobFileName()->isEnabled());
  EXPECT_FALSE(f.chCompressBlob()->isChecked());
  f.resize(420, 220);
  tessaly::test::SaveScreenshots(&f, QStringLiteral("blob-file-with-array-frame"));
}
