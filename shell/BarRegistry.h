#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class TBarItem;
class TBarItemLinks;
class TBarManager;
class TBarSubItem;
class TRegistry;

// One link of a design, for the merge of a new build's design into the
// user's layout.
struct TBarItemRec {
  int BarIndex = -1;                // index into the bar names; -1: nothing to do
  TBarSubItem *OwnerItem = nullptr; // the sub-menu holding the link, or none (on the bar)
  TBarItem *BarItem = nullptr;
  bool BeginGroup = false; // starts a group, or is the first link of its list
  bool EndGroup = false;   // the next link starts a group, or there is none
  bool IsAdd = false;      // of the current design (true) or only of the earlier one
  // The entries of the links before and after this one in the same list.
  int PrevSibling = -1;
  int NextSibling = -1;
};

// Stores and restores the toolbar and menu layout of one bar manager below a
// registry key, keeps the layout as designed to reset to, carries a layout
// over from the key of an earlier version, and, when the program file has
// changed since the layout was saved, merges what the new build added to or
// removed from its design into the user's layout.
//
// Stored below the key: the bar manager's layout, "BarAge" (the program
// file's modification time as a DOS date and time) and "StandardBar" (the
// design the layout was made from).
class TBarRegistry {
public:
  // Takes the design snapshot at once, before anything is loaded.
  TBarRegistry(TBarManager *barManager, const QString &prevKey, const QString &key);
  virtual ~TBarRegistry();

  // Loads the stored layout (migrating and merging); false when neither key exists.
  bool Execute();
  // Stores the layout; any error removes the key (a broken layout is never loaded).
  void Save();
  // Back to the design; all bars hidden when asked.
  void Reset(bool hide);

  QString Key() const { return FKey; }
  QString PrevKey() const { return FPrevKey; }
  QByteArray Design() const { return FSettingsFromDFM; }
  // The program file whose time is the layout's age (this program by default).
  void SetExecutableFileName(const QString &fileName) { FExecutable = fileName; }
  QString ExecutableFileName() const;

  // The file's modification time as a DOS date (high 16 bits) and time (low
  // 16 bits); 0 when it cannot be read or lies before 1980.
  static quint32 FileDosDateTime(const QString &fileName);

protected:
  // Writes "BarAge" and "StandardBar" into the open key.
  virtual void WriteLayoutValues(TRegistry &reg);

private:
  void CollectLinks(TBarItemLinks *links, TBarSubItem *owner, int barIndex, bool isAdd,
                    QList<TBarSubItem *> &path);
  void MatchEarlierLinks(TBarItemLinks *links, TBarSubItem *owner, int barIndex,
                         QList<TBarSubItem *> &path);
  void Merge(const QByteArray &standard);
  void ApplyEntry(int index);
  QByteArray Migrate();

  TBarManager *FBarManager;
  QString FKey;
  QString FPrevKey;
  QString FExecutable;
  QByteArray FSettingsFromDFM;
  QStringList FBars;
  QList<TBarItemRec> FBarItems;
  // (bar index, item) of every link of the current design.
  QSet<QPair<int, TBarItem *>> FDesignLinks;
};
