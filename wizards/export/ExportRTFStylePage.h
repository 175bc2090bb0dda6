#pragma once

#include "wizards/export/ExportOfficeStylePage.h"

class TExportCheckColorFrame;

// "tsRTF", for RTF and for Word 97-2003 documents written as RTF: the
// office design with the highlight on the editor and the page orientation
// under the base styles. Its style files (.rst) count the styles from 0 and
// name the loaded styles after their sections; Reset All asks first.
class TExportRTFPage : public TExportOfficeStylePage {
  Q_OBJECT
public:
  TExportRTFPage(TExportEngine *engine, QWidget *parent);
  TExportCheckColorFrame *HighlightFrame() const { return FfrmHighlightColor; }

protected:
  int StripCount() const override;
  void AddStrip() override;
  void RemoveStrip(int index) override;
  void SwapStrips(int a, int b) override;
  TOfficeStyleValues ReadStyle(bool strip, int index) const override;
  void WriteStyle(bool strip, int index, const TOfficeStyleValues &values) override;
  void ResetStyle(bool strip, int index) override;
  int StripType() const override;
  void SetStripType(int type) override;
  QString StyleFileFilter() const override;
  void SaveStripFile(const QString &fileName) const override;
  bool LoadStripFile(const QString &fileName) override;
  void FillExtraControls() override;
  void ShowExtra(const TOfficeStyleValues &values) override;
  void StoreExtra(TOfficeStyleValues &values) const override;
  QString BaseStyleMessageId(const QString &node) const override;
  int DefaultFontSize() const override { return 10; }
  QString StripCaption(int index) const override;
  bool ConfirmResetAll() override;
  TStyleSample Sample(bool strip, int index, QSize box, QSize text) const override;

private:
  // The captions of the styles of a loaded file, until the list is
  // renumbered.
  QStringList FLoadedCaptions;
  QButtonGroup *FrgPageOrientation;
  TExportCheckColorFrame *FfrmHighlightColor;
};
