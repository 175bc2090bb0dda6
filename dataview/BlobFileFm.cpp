/*
 * Builds the box that chooses how BLOB fields are extracted: not at all, as strings, or into a
 * file that can be compressed. The widgets themselves hold the choices, and the getters and
 * setters read and write them directly. Checking a radio button runs rbBlobNoneClick, which
 * enables or disables the file widgets and then has chCompressBlobClick do the same for the
 * compression level. The array variant adds a check box and its own rbBlobNoneClick, where ticked
 * arrays keep the file widgets in use as well.
 */
#include "dataview/BlobFileFm.h"

#include "frames/controls/cxDvsEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TBlobFileFrame::TBlobFileFrame(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("BlobFileFrame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FgbBlob = new QGroupBox(tr(" BLOB options "), this);
  FgbBlob->setObjectName(QStringLiteral("gbBlob"));
  layout->addWidget(FgbBlob);
  layout->addStretch(1);
  auto *box = new QVBoxLayout(FgbBlob);
  // Switching the choice toggles two buttons, one off and one on. Only the one going on is acted
  // upon, so the widgets are updated once and with the new choice already in place.
  auto radio = [&](const char *name, const QString &caption) {
    auto *r = new QRadioButton(caption, FgbBlob);
    r->setObjectName(QLatin1String(name));
    box->addWidget(r);
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        rbBlobNoneClick();
    });
    return r;
  };
  FrbBlobNone = radio("rbBlobNone", tr("&Don't extract BLOB fields"));
  FrbBlobStrings = radio("rbBlobStrings", tr("&Extract BLOB fields as strings"));
  FrbBlobFile = radio("rbBlobFile", tr("Extract &BLOB fields into file"));

  FFileOptions = new QWidget(FgbBlob);
  FFileOptions->setObjectName(QStringLiteral("paBlobFile"));
  auto *grid = new QGridLayout(FFileOptions);
  grid->setContentsMargins(20, 0, 0, 0);
  FlaBlobFileName = new QLabel(tr("File &name"), FFileOptions);
  FlaBlobFileName->setObjectName(QStringLiteral("laBlobFileName"));
  FedBlobFileName = new TcxFilenameEdit(FFileOptions);
  FedBlobFileName->setObjectName(QStringLiteral("edBlobFileName"));
  FedBlobFileName->SetTitle(tr("Browse"));
  FedBlobFileName->SetFilter(QStringLiteral("BLOB data files (*.blo)|*.blo|All files (*.*)|*.*"));
  FedBlobFileName->SetDefaultExt(QStringLiteral("blo"));
  FedBlobFileName->SetKind(dkSave);
  // The overwrite prompt is added to the options the edit already has.
  FedBlobFileName->SetOptions(FedBlobFileName->Options() | ofOverwritePrompt);
  FlaBlobFileName->setBuddy(FedBlobFileName);
  FchCompressBlob = new QCheckBox(tr("Compress &file"), FFileOptions);
  FchCompressBlob->setObjectName(QStringLiteral("chCompressBlob"));
  FlaCompression = new QLabel(tr("&Compression"), FFileOptions);
  FlaCompression->setObjectName(QStringLiteral("laCompression"));
  FcbCompression = new QComboBox(FFileOptions);
  FcbCompression->setObjectName(QStringLiteral("cbCompression"));
  // The order of the entries is the value of CompressionLevel: 0 for None up to 3 for Best. Moving
  // an entry changes what callers get.
  FcbCompression->addItems({tr("None"), tr("Fastest"), tr("Default"), tr("Best")});
  FlaCompression->setBuddy(FcbCompression);
  grid->addWidget(FlaBlobFileName, 0, 0);
  grid->addWidget(FedBlobFileName, 0, 1, 1, 3);
  grid->addWidget(FchCompressBlob, 1, 0, 1, 2);
  grid->addWidget(FlaCompression, 1, 2);
  grid->addWidget(FcbCompression, 1, 3);
  grid->setColumnStretch(1, 1);
  box->addWidget(FFileOptions);
  connect(FchCompressBlob, &QCheckBox::toggled, this, [this] { chCompressBlobClick(); });
  FrbBlobNone->setChecked(true);
  rbBlobNoneClick();
}

void TBlobFileFrame::rbBlobNoneClick() {
  const bool file = FrbBlobFile->isChecked();
  FlaBlobFileName->setEnabled(file);
  FedBlobFileName->setEnabled(file);
  FchCompressBlob->setEnabled(file);
  // The tick is removed along with the file choice, so CompressBlob does not stay true for a file
  // that will not be written.
  if (!file)
    FchCompressBlob->setChecked(false);
  chCompressBlobClick();
}

void TBlobFileFrame::chCompressBlobClick() {
  // Both conditions count: SetCompressBlob can tick the box while it is disabled, and the level
  // must stay disabled then.
  const bool on = FchCompressBlob->isChecked() && FchCompressBlob->isEnabled();
  FlaCompression->setEnabled(on);
  FcbCompression->setEnabled(on);
}

// True for strings and for the file alike.
bool TBlobFileFrame::ExtractBlob() const {
  return !FrbBlobNone->isChecked();
}

// A file choice is left as it is, even for false. To reach no extraction from there, call
// SetBlobIntoFile(false), which gives strings, and then SetExtractBlob(false).
void TBlobFileFrame::SetExtractBlob(bool Value) {
  if (FrbBlobFile->isChecked())
    return;
  (Value ? FrbBlobStrings : FrbBlobNone)->setChecked(true);
}

bool TBlobFileFrame::BlobIntoFile() const {
  return FrbBlobFile->isChecked();
}

void TBlobFileFrame::SetBlobIntoFile(bool Value) {
  // Leaving the file choice falls back to strings, because ExtractBlob is still true while the
  // file button is checked. If nothing was being extracted, that stays so.
  if (Value)
    FrbBlobFile->setChecked(true);
  else
    (ExtractBlob() ? FrbBlobStrings : FrbBlobNone)->setChecked(true);
}

bool TBlobFileFrame::CompressBlob() const {
  return FchCompressBlob->isChecked();
}

void TBlobFileFrame::SetCompressBlob(bool Value) {
  FchCompressBlob->setChecked(Value);
}

QString TBlobFileFrame::BlobFileName() const {
  return FedBlobFileName->FileName();
}

void TBlobFileFrame::SetBlobFileName(const QString &Value) {
  FedBlobFileName->SetFileName(Value);
}

int TBlobFileFrame::CompressionLevel() const {
  return FcbCompression->currentIndex();
}

void TBlobFileFrame::SetCompressionLevel(int Value) {
  FcbCompression->setCurrentIndex(Value);
}

QString TBlobFileFrame::StringsCaption() const {
  return FrbBlobStrings->text();
}

void TBlobFileFrame::SetStringsCaption(const QString &Value) {
  FrbBlobStrings->setText(Value);
}

void TBlobFileFrame::SetBlobFileSupported(bool Value) {
  if (FBlobFileSupported == Value)
    return;
  FBlobFileSupported = Value;
  FrbBlobFile->setEnabled(Value);
  // Without support the group ends above the file choice.
  FrbBlobFile->setVisible(Value);
  FFileOptions->setVisible(Value);
}

TBlobFileWithArrayFrame::TBlobFileWithArrayFrame(QWidget *parent) : TBlobFileFrame(parent) {
  setObjectName(QStringLiteral("BlobFileWithArrayFrame"));
  FgbBlob->setTitle(tr(" BLOB and arrays options "));
  FcbExtractArrayTypes = new QCheckBox(tr("Extract array type fields into file"), FileOptions());
  FcbExtractArrayTypes->setObjectName(QStringLiteral("cbExtractArrayTypes"));
  // Row 2 is the first free one below the base frame's file name and compression rows.
  if (auto *grid = qobject_cast<QGridLayout *>(FileOptions()->layout()))
    grid->addWidget(FcbExtractArrayTypes, 2, 0, 1, 4);
  connect(FcbExtractArrayTypes, &QCheckBox::toggled, this, [this] { rbBlobNoneClick(); });
  rbBlobNoneClick();
}

bool TBlobFileWithArrayFrame::ExtractArrayTypes() const {
  return FcbExtractArrayTypes->isChecked();
}

void TBlobFileWithArrayFrame::SetExtractArrayTypes(bool Value) {
  FcbExtractArrayTypes->setChecked(Value);
}

void TBlobFileWithArrayFrame::rbBlobNoneClick() {
  // The base constructor sets up its buttons before this check box exists. Until then only the
  // base rules apply.
  if (!FcbExtractArrayTypes) {
    TBlobFileFrame::rbBlobNoneClick();
    return;
  }
  // Arrays go into the BLOB file: its name and compression serve them too.
  const bool file = rbBlobFile()->isChecked();
  // If arrays are ticked under the file choice and the user then switches to strings, the tick
  // remains, so the name and compression stay enabled while the arrays box itself is disabled.
  const bool used = file || FcbExtractArrayTypes->isChecked();
  laBlobFileName()->setEnabled(used);
  edBlobFileName()->setEnabled(used);
  chCompressBlob()->setEnabled(used);
  if (!used)
    chCompressBlob()->setChecked(false);
  FcbExtractArrayTypes->setEnabled(file);
  // Comes last, as it reads the state of the compression box set just above.
  chCompressBlobClick();
}
