#pragma once

// The MySQL data frame's BLOB page: a text column's value is the bytes the
// connection's character set gives it (so the hexadecimal page shows what
// the server stores), and the XML page reads and writes plain bytes.

#include "dataview/BlobFm.h"

class TMyDatabase;

class TMyBlobFrame : public TBlobFrame {
  Q_OBJECT
public:
  explicit TMyBlobFrame(QWidget *parent = nullptr);

  // The connection's character set (a MySQL character-set code; 0 is
  // utf8mb4).
  int ClientEncoding() const { return FClientEncoding; }
  void SetClientEncoding(int value) { FClientEncoding = value; }

  QByteArray TextToBytes(const QString &text) const;
  QString BytesToText(const QByteArray &bytes) const;

protected:
  void LoadTextView() override;
  void SaveTextView() override;
  void LoadXmlView() override;
  void SaveXmlView() override;
  QByteArray WideTextToStream(const QString &text) override { return TextToBytes(text); }
  QString WideFileText(const QByteArray &bytes) override;
  void WriteWideField(TField *field, const QByteArray &stream) override;
  bool IsTextBarVisible() override;
  void UpdatePages() override;
  TRootNodeRequirement GetRootRequirement(TField *field) override;

private:
  int FClientEncoding = 0;
};
