#pragma once

// "Keyboard Templates": the SQL editor's abbreviations, each a name that
// expands into a text with placeholders, in the new ("<caret>") or the old
// ("|") placeholder style. TKeyTemplateRows is the window's working copy of
// the settings and its rules; TfmKeyTemplate shows it.

#include "shell/BaseF.h"

#include <QList>
#include <QString>

#include <climits>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QTreeWidget;
class TKeyTemplates;
class TSQLUniMemo;

enum TKeyPlaceholder {
  kpAuthor = 1,
  kpTime = 2,
  kpDate = 3,
  kpCursor = 4,
  kpClipboard = 5,
  kpMarker = 6
};

// The placeholder a button inserts into Text in the style given; the
// marker is "<marker%d>" numbered after the highest in Text, and none in
// old style.
QString KeyPlaceholder(TKeyPlaceholder Kind, bool OldStyle, const QString &Text);
// The conversions of a text between the styles (letter case ignored); the
// old style has no markers, so they are dropped.
QString KeyTemplateToOldStyle(QString Text);
QString KeyTemplateToNewStyle(QString Text);
// Line breaks as CR LF, with a final one.
QString NormalizeKeyTemplateLines(const QString &Text);

struct TKeyTemplateRow {
  bool Active = true;
  QString Name;
  int Index = INT_MAX; // the position when loaded; added rows after them
  QString Value;
  bool OldStyle = false;
};

class TKeyTemplateRows {
public:
  QList<TKeyTemplateRow> Rows;
  int TemplateCase = 0;

  void Load(const TKeyTemplates *Templates);
  // Loaded rows in their old order, added ones after them in the order added.
  void Save(TKeyTemplates *Templates) const;
  // The row of a name (trimmed, compared in upper case); -1 for none.
  int Find(const QString &Name) const;
  // Adds an active new-style row of the trimmed name in upper case: its
  // index, -1 for a blank name, or the duplicate's index with Duplicate set.
  int Add(const QString &Name, bool &Duplicate);
  // False for a blank, unchanged or duplicate name (Duplicate set then).
  bool Rename(int Row, const QString &Name, bool &Duplicate);
  // The text an editor shows for a row, and the row's text from an editor.
  static QString EditorText(const TKeyTemplateRow &Row);
  static QString StoredText(const QString &EditorText, bool OldStyle);
};

class TfmKeyTemplate : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmKeyTemplate(QWidget *Owner = nullptr);

  QTreeWidget *tlTemplates() const { return FtlTemplates; }
  TSQLUniMemo *smmExpansion() const { return FsmmExpansion; }
  QCheckBox *chOldStyle() const { return FchOldStyle; }
  QButtonGroup *rgCases() const { return FrgCases; }
  QPushButton *PlaceholderButton(TKeyPlaceholder Kind) const;
  const TKeyTemplateRows &Rows() const { return FRows; }

  void LoadTemplates(const TKeyTemplates *Templates);
  void SaveTemplates(TKeyTemplates *Templates);

  void AddTemplate();
  void EditTemplate();
  void DeleteTemplate();
  void ResetDefault();
  void FocusRow(int Row);

  // The input and question boxes (tests answer them); the program's boxes
  // when empty.
  std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)> OnInputQuery;

protected:
  void done(int Result) override;

private:
  void RowChanged(int Previous, int Current);
  void StoreEditor(int Row);
  void FillList();
  void OldStyleToggled(bool On);
  void UpdateActions();
  bool Ask(const QString &Caption, QString &Value);
  int CurrentRow() const;

  TKeyTemplateRows FRows;
  QTreeWidget *FtlTemplates;
  TSQLUniMemo *FsmmExpansion;
  QCheckBox *FchOldStyle;
  QButtonGroup *FrgCases;
  QList<QPushButton *> FPlaceholders;
  QAction *FaEditTemplate = nullptr;
  QAction *FaDelTemplate = nullptr;
  bool FFilling = false;
};

// Runs the window over the application settings; on OK the templates are
// saved and the editors' code templates rebuilt.
bool ShowKeyTemplates(QWidget *Owner = nullptr);
