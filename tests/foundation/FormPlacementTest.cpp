/*
 * Shows real widgets, moves and closes them, and checks what a placement object writes to the
 * registry or an INI file and what it puts back. The window drives it: showing restores, closing
 * or destroying saves, and Settle lets the queued events run before anything is checked. A typical
 * test saves in one scope and restores in another with a second window of the same section. The
 * tests that use the registry share one key and begin by dropping it, so values left by an earlier
 * one cannot steer them. Further tests cover size limits, default section names and the list of
 * stored component properties.
 */
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/PropRoutinesGUI.h"

#include "platform/rtl/Variants.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// Has no leading backslash, as the storage and TRegIniFile are given it; Stored and DropForms put
// one in front to address it from the root.
const QString kKey = QStringLiteral("Software\\TestForms");

void Settle() {
  // Handling one batch of events can post more, for example a state change that leads to a resize,
  // so a single pass may be too few.
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

QString Stored(const QString &section, const QString &ident) {
  TRegistry reg(KEY_READ);
  // A missing key and a missing value get different markers, so a test can tell "never saved" from
  // "saved without this value".
  if (!reg.OpenKeyReadOnly(QLatin1Char('\\') + kKey + QLatin1Char('\\') + section))
    return QStringLiteral("<no key>");
  if (!reg.ValueExists(ident))
    return QStringLiteral("<none>");
  return reg.ReadString(ident);
}

void DropForms() {
  TRegistry().DeleteKey(QLatin1Char('\\') + kKey);
}

class TRefusingWindow : public QWidget {
protected:
  // Ignoring the event makes close() answer false and leaves the window on screen.
  void closeEvent(QCloseEvent *e) override { e->ignore(); }
};

std::unique_ptr<TFormStorage> StorageFor(QWidget *w, const QString &section) {
  // Callers declare the result after the window, so it is destroyed first and can still save the
  // window's placement.
  auto fs = std::make_unique<TFormStorage>(w);
  fs->SetUseRegistry(true);
  fs->SetIniFileName(kKey);
  fs->SetIniSection(section);
  return fs;
}

} // namespace

TEST(FormPlacement, MovedResizedMaximisedWindowComesBack) {
  DropForms();
  const QString section = QStringLiteral("fmRoundTrip");
  {
    QWidget w;
    TFormStorage *fs = new TFormStorage(&w);
    fs->SetUseRegistry(true);
    fs->SetIniFileName(kKey);
    fs->SetIniSection(section);
    w.show();
    Settle();
    EXPECT_TRUE(fs->Restored());
    w.setGeometry(100, 120, 400, 300);
    Settle();
    // Maximising after the move checks that the normal rectangle is kept and not the
    // screen-filling one.
    w.showMaximized();
    Settle();
    ASSERT_TRUE(w.isMaximized());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(fs->Saved());
  }
  EXPECT_EQ(Stored(section, QStringLiteral("FormVersion")), QStringLiteral("0"));
  // ShowCmd follows the Windows show codes: 1 normal, 2 minimized, 3 maximized.
  EXPECT_EQ(Stored(section, QStringLiteral("ShowCmd")), QStringLiteral("3"));
  EXPECT_EQ(Stored(section, QStringLiteral("Flags")), QStringLiteral("0"));
  // Stored as left, top, right, bottom and not as a size: 100 + 400 = 500 and 120 + 300 = 420.
  EXPECT_EQ(Stored(section, QStringLiteral("NormPos")), QStringLiteral("100,120,500,420"));
  // The same rectangle is written again under a name that carries the screen size.
  EXPECT_EQ(Stored(section, QStringLiteral("NormPos") + ScreenSizeSuffix()),
            QStringLiteral("100,120,500,420"));
  EXPECT_EQ(Stored(section, QStringLiteral("PixelsPerInch")), IntToStr(ScreenPixelsPerInch()));
  EXPECT_EQ(Stored(section, QStringLiteral("Visible")), QStringLiteral("0"));
  EXPECT_TRUE(ScreenSizeSuffix().startsWith(QLatin1Char('(')));

  QWidget w2;
  auto fs2 = StorageFor(&w2, section);
  // A size unlike the stored one, so the rectangle checked below can only come from the registry.
  w2.resize(50, 50);
  w2.show();
  Settle();
  EXPECT_TRUE(w2.isMaximized());
  EXPECT_EQ(w2.normalGeometry(), QRect(100, 120, 400, 300));
  w2.showNormal();
  Settle();
  EXPECT_EQ(w2.geometry(), QRect(100, 120, 400, 300));
  DropForms();
}

TEST(FormPlacement, VersionPixelsPerInchAndShortPositions) {
  DropForms();
  const QString section = QStringLiteral("fmRules");
  {
    TRegIniFile ini(kKey);
    // This section has no FormVersion, so it ranks below the version 2 set on the storage.
    ini.WriteString(section, QStringLiteral("ShowCmd"), QStringLiteral("3"));
    ini.WriteString(section, QStringLiteral("NormPos"), QStringLiteral("10,20,310,220"));
    ini.WriteString(section, QStringLiteral("PixelsPerInch"), IntToStr(ScreenPixelsPerInch()));
  }
  {
    // a layout version above the stored one restores nothing and saves it
    QWidget w;
    auto fs = StorageFor(&w, section);
    fs->SetVersion(2);
    w.setGeometry(5, 5, 200, 100);
    w.show();
    Settle();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.geometry(), QRect(5, 5, 200, 100));
    // Stores version 2, which is why the later scopes, also at version 2, do get their values
    // restored.
    fs->SaveFormPlacement();
    EXPECT_EQ(Stored(section, QStringLiteral("FormVersion")), QStringLiteral("2"));
  }
  {
    TRegIniFile ini(kKey);
    ini.WriteString(section, QStringLiteral("ShowCmd"), QStringLiteral("1"));
    ini.WriteString(section, QStringLiteral("NormPos"), QStringLiteral("30,40"));
    // The save above also filled the entry for this screen size. It is emptied so that the short
    // value in plain NormPos is the one that counts.
    ini.WriteString(section, QStringLiteral("NormPos") + ScreenSizeSuffix(), QString());
  }
  {
    QWidget w;
    auto fs = StorageFor(&w, section);
    fs->SetVersion(2);
    w.setGeometry(5, 5, 200, 100);
    w.show();
    Settle();
    // left and top stored, right and bottom as the window is
    EXPECT_EQ(w.geometry().topLeft(), QPoint(30, 40));
  }
  {
    TRegIniFile ini(kKey);
    ini.WriteString(section, QStringLiteral("ShowCmd"), QStringLiteral("3"));
    ini.WriteString(section, QStringLiteral("NormPos"), QStringLiteral("60,70,160,170"));
    // A stored resolution that differs from the screen's makes the rectangle unusable, since its
    // pixels were measured at another scale.
    ini.WriteString(section, QStringLiteral("PixelsPerInch"), IntToStr(ScreenPixelsPerInch() + 24));
  }
  {
    QWidget w;
    auto fs = StorageFor(&w, section);
    fs->SetVersion(2);
    w.setGeometry(5, 5, 200, 100);
    w.show();
    Settle();
    EXPECT_TRUE(w.isMaximized()); // the state comes back, the position does not
    w.showNormal();
    Settle();
    EXPECT_EQ(w.geometry(), QRect(5, 5, 200, 100));
  }
  DropForms();
}

TEST(FormPlacement, NothingIsSavedBeforeTheFirstRestoreOrWhenCloseIsRefused) {
  DropForms();
  {
    QWidget w;
    auto fs = StorageFor(&w, QStringLiteral("fmEarly"));
    // The window was never shown, so nothing has been restored yet. Saving now would replace the
    // stored placement with one the user never saw, so the call writes nothing.
    fs->SaveFormPlacement();
    EXPECT_EQ(Stored(QStringLiteral("fmEarly"), QStringLiteral("FormVersion")),
              QStringLiteral("<no key>"));
    fs->SetActive(false);
    fs->SaveFormPlacement(); // not active: saves whenever asked
    EXPECT_EQ(Stored(QStringLiteral("fmEarly"), QStringLiteral("FormVersion")),
              QStringLiteral("0"));
  }
  {
    TRefusingWindow w;
    auto fs = StorageFor(&w, QStringLiteral("fmRefuse"));
    w.show();
    Settle();
    EXPECT_FALSE(w.close());
    // The save belongs to a close that goes through; a refused one leaves Saved false.
    EXPECT_FALSE(fs->Saved());
    EXPECT_TRUE(w.isVisible());
  }
  // the destruction of a window that was not closed saves it, marked Visible
  EXPECT_EQ(Stored(QStringLiteral("fmRefuse"), QStringLiteral("Visible")), QStringLiteral("1"));
  DropForms();
}

TEST(FormPlacement, IniFileKeepsTheSameIdents) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("forms.ini"));
  {
    QWidget w;
    TFormStorage fs(&w);
    // Without SetUseRegistry the name is taken as a file path.
    fs.SetIniFileName(file);
    // No section was set, so the window's class name serves as one.
    EXPECT_EQ(fs.IniSection(), QStringLiteral("QWidget"));
    w.show();
    Settle();
    w.setGeometry(11, 12, 300, 200);
    Settle();
    // The quotes are part of the value and must survive, although INI readers commonly strip an
    // outer pair.
    fs.SetStoredValue(QStringLiteral("Sort"), QStringLiteral("\"name\""));
    w.close();
  }
  TMemIniFile ini(file);
  // 11 + 300 = 311 and 12 + 200 = 212, the same left, top, right, bottom form as in the registry.
  EXPECT_EQ(ini.ReadString(QStringLiteral("QWidget"), QStringLiteral("NormPos"), QString()),
            QStringLiteral("11,12,311,212"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("QWidget"), QStringLiteral("Sort"), QString()),
            QStringLiteral("\"name\""));
}

TEST(FormStorage, StoredValuesAndPropertiesComeBackAsWritten) {
  DropForms();
  const QString section = QStringLiteral("fmValues");
  {
    QWidget w;
    auto *panel = new QWidget(&w);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setToolTip(QStringLiteral("  wide panel  "));
    auto fs = StorageFor(&w, section);
    // An entry is the component's object name, a dot and the property. Without such a component
    // under the window it is refused.
    EXPECT_TRUE(fs->AddStoredProp(QStringLiteral("Panel1.toolTip")));
    EXPECT_FALSE(fs->AddStoredProp(QStringLiteral("Ghost.toolTip")));
    fs->StoredValues()
        ->AddValue(QStringLiteral("Secret"), QStringLiteral("AB"))
        ->SetKeyString(QString());
    TStoredValue *keyed =
        fs->StoredValues()->AddValue(QStringLiteral("Keyed"), QStringLiteral("pw"));
    keyed->SetKeyString(QStringLiteral("k"));
    fs->SetStoredValue(QStringLiteral("Flag"), true);
    // Names are unique without regard to case, so "SECRET" clashes with "Secret", and renaming to
    // "flag" clashes with "Flag".
    EXPECT_THROW(fs->StoredValues()->AddValue(QStringLiteral("SECRET")), EStringListError);
    EXPECT_THROW(keyed->SetName(QStringLiteral("flag")), EStringListError);
    // The refused rename must leave the old name in place.
    EXPECT_EQ(keyed->Name(), QStringLiteral("Keyed"));
    w.show();
    Settle();
    w.close();
  }
  // The dot becomes an underscore in the stored name, and the blanks around the text are lost.
  EXPECT_EQ(Stored(section, QStringLiteral("Panel1_toolTip")), QStringLiteral("wide panel"));
  EXPECT_EQ(Stored(section, QStringLiteral("Secret")), QStringLiteral("AB"));
  EXPECT_EQ(Stored(section, QStringLiteral("Keyed")),
            EncodeKeyedHex(QStringLiteral("k"), QStringLiteral("pw")));
  // Each character is combined with the key by exclusive or and written as hex: p is 70, k is 6b,
  // giving 1b; w is 77, giving 1c.
  EXPECT_EQ(Stored(section, QStringLiteral("Keyed")), QStringLiteral("1b1c"));
  EXPECT_EQ(Stored(section, QStringLiteral("Flag")), QStringLiteral("True"));

  QWidget w;
  auto *panel = new QWidget(&w);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto fs = StorageFor(&w, section);
  // The list of entries is not stored itself, so a new storage has to be told its properties and
  // values before the window is shown.
  fs->AddStoredProp(QStringLiteral("Panel1.toolTip"));
  // The key must be the one used for writing. The 1 is only a default and gives way to the stored
  // "pw".
  fs->StoredValues()->AddValue(QStringLiteral("Keyed"), 1)->SetKeyString(QStringLiteral("k"));
  fs->StoredValues()->AddValue(QStringLiteral("Never"), 42);
  EXPECT_TRUE(VarIsNull(fs->GetStoredValue(QStringLiteral("Missing"))));
  w.show();
  Settle();
  EXPECT_EQ(panel->toolTip(), QStringLiteral("wide panel"));
  EXPECT_EQ(fs->GetStoredValue(QStringLiteral("Keyed")), QVariant(QStringLiteral("pw")));
  // Nothing was stored under this name, so the default stays, but it comes back as text and no
  // longer as a number.
  EXPECT_EQ(fs->GetStoredValue(QStringLiteral("Never")), QVariant(QStringLiteral("42")));
  // a component that goes away takes its entries with it
  delete panel;
  EXPECT_EQ(fs->StoredProps()->Count(), 0);
  DropForms();
}

TEST(FormPlacement, PreventResizeAndMinMaxInfo) {
  QWidget w;
  TFormPlacement fp(&w);
  // Inactive, so showing and closing this window neither restores nor saves a placement.
  fp.SetActive(false);
  w.resize(300, 200);
  w.show();
  Settle();
  fp.SetPreventResize(true);
  Settle();
  // Resizing is prevented by pinning both limits to the current size.
  EXPECT_EQ(w.minimumSize(), QSize(300, 200));
  EXPECT_EQ(w.maximumSize(), QSize(300, 200));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::CustomizeWindowHint);
  // Qt hides a widget when its window flags change, so the window has to be shown again
  // afterwards.
  EXPECT_TRUE(w.isVisible());
  fp.SetPreventResize(false);
  EXPECT_EQ(w.minimumSize(), QSize(0, 0));
  EXPECT_EQ(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_FALSE(w.windowFlags() & Qt::CustomizeWindowHint); // its own buttons again
  // Only the width gets a limit; the height stays at 0, which means none. The window was 300 wide
  // and has to grow to meet the new minimum.
  fp.MinMaxInfo()->SetMinTrackWidth(400);
  EXPECT_EQ(w.minimumSize(), QSize(400, 0));
  EXPECT_EQ(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_GE(w.width(), 400);
  fp.MinMaxInfo()->SetMinTrackWidth(0);
  EXPECT_EQ(w.minimumSize(), QSize(0, 0));

  QDialog d;
  TFormPlacement dp(&d);
  dp.SetActive(false);
  dp.SetPreventResize(true);
  dp.SetPreventResize(false);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint); // a dialog gets none back
}

TEST(PropRoutinesGUI, DefaultSectionsAndNames) {
  QWidget form;
  auto *child = new QWidget(&form);
  child->setObjectName(QStringLiteral("Grid"));
  TComponent comp(&form);
  comp.SetName(QStringLiteral("Timer1"));
  EXPECT_EQ(DefaultStorageSection(nullptr), QString());
  EXPECT_EQ(DefaultStorageSection(&form), QStringLiteral("QWidget"));
  // A child widget's name follows the class name directly, while a non-visual component's is set
  // off by a dot.
  EXPECT_EQ(DefaultStorageSection(child), QStringLiteral("QWidgetGrid"));
  EXPECT_EQ(DefaultStorageSection(&comp), QStringLiteral("QWidget.Timer1"));
  EXPECT_TRUE(DefaultIniFileName().endsWith(QStringLiteral(".INI")));
  EXPECT_TRUE(
      DefaultRegistryKeyPath().startsWith(QStringLiteral("Software\\tessaly_foundation_tests")));
}

TEST(FormPlacement, ActiveControlAndErasingSections) {
  DropForms();
  const QString section = QStringLiteral("fmFocus");
  {
    QWidget w;
    auto *first = new QWidget(&w);
    first->setObjectName(QStringLiteral("First"));
    first->setFocusPolicy(Qt::StrongFocus);
    auto *second = new QWidget(&w);
    second->setObjectName(QStringLiteral("Second"));
    second->setFocusPolicy(Qt::StrongFocus);
    auto fs = StorageFor(&w, section);
    // Added to the present options, since assigning the flag alone would switch the others off.
    fs->SetOptions(fs->Options() | fpActiveControl);
    w.show();
    QApplication::setActiveWindow(&w);
    second->setFocus();
    Settle();
    // The rest of the test depends on Second having the focus at the close, so it stops here if it
    // has not.
    ASSERT_EQ(w.focusWidget(), second);
    w.close();
  }
  EXPECT_EQ(Stored(section, QStringLiteral("ActiveControl")), QStringLiteral("Second"));
  {
    TRegIniFile ini(kKey);
    // One section below the form's own, joined by a dot, and one that merely begins with the same
    // letters. Erasing has to take the first and spare the second.
    ini.WriteString(section + QStringLiteral(".Grid"), QStringLiteral("x"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("fmFocusOther"), QStringLiteral("x"), QStringLiteral("1"));
  }
  QWidget w;
  auto *first = new QWidget(&w);
  first->setObjectName(QStringLiteral("First"));
  first->setFocusPolicy(Qt::StrongFocus);
  auto *second = new QWidget(&w);
  second->setObjectName(QStringLiteral("Second"));
  second->setFocusPolicy(Qt::StrongFocus);
  auto fs = StorageFor(&w, section);
  fs->SetOptions(fs->Options() | fpActiveControl);
  w.show();
  QApplication::setActiveWindow(&w);
  Settle();
  // First comes earlier in the tab order, so the focus can only be on Second because of the stored
  // ActiveControl.
  EXPECT_EQ(w.focusWidget(), second);
  fs->EraseSections();
  TRegistry reg(KEY_READ);
  EXPECT_FALSE(reg.KeyExists(kKey + QLatin1Char('\\') + section));
  EXPECT_FALSE(reg.KeyExists(kKey + QLatin1Char('\\') + section + QStringLiteral(".Grid")));
  EXPECT_TRUE(reg.KeyExists(kKey + QStringLiteral("\\fmFocusOther")));
  DropForms();
}

TEST(FormPlacement, MainWindowSavedMinimizedOpensMaximizedAndFixedWindowsOnlyMove) {
  DropForms();
  const QString section = QStringLiteral("fmMinimized");
  {
    TRegIniFile ini(kKey);
    ini.WriteString(section, QStringLiteral("ShowCmd"), QStringLiteral("2"));
    ini.WriteString(section, QStringLiteral("NormPos"), QStringLiteral("40,50,640,550"));
    ini.WriteString(section, QStringLiteral("PixelsPerInch"), IntToStr(ScreenPixelsPerInch()));
  }
  QWidget main;
  // Registers a stack object for the whole process, so it has to be unregistered before this test
  // ends.
  SetApplicationMainForm(&main);
  {
    auto fs = StorageFor(&main, section);
    main.show();
    Settle();
    // A main window saved as minimized opens maximized instead, so the program does not start out
    // of sight.
    EXPECT_TRUE(main.isMaximized());
    EXPECT_FALSE(main.isMinimized());
  }
  {
    // the main window's placement was saved when its storage went: write again
    TRegIniFile ini(kKey);
    ini.WriteString(section, QStringLiteral("ShowCmd"), QStringLiteral("2"));
    ini.WriteString(section, QStringLiteral("NormPos"), QStringLiteral("40,50,640,550"));
  }
  {
    QWidget other;
    auto fs = StorageFor(&other, section);
    other.setFixedSize(120, 80); // a window that cannot be resized
    other.show();
    Settle();
    EXPECT_TRUE(other.isMinimized()); // only the main window trades minimized for maximized
    other.showNormal();
    Settle();
    // The position comes from the stored rectangle, but its size of 600 by 500 is ignored and the
    // fixed 120 by 80 stays.
    EXPECT_EQ(other.geometry(), QRect(40, 50, 120, 80));
  }
  SetApplicationMainForm(nullptr);
  DropForms();
}

TEST(FormStorage, EntriesWithoutTheirComponentAreDropped) {
  QWidget w;
  auto *edit = new QWidget(&w);
  edit->setObjectName(QStringLiteral("Edit1"));
  TFormStorage fs(&w);
  // Add on the list itself does no check, unlike AddStoredProp, so an entry without a component
  // can get in.
  fs.StoredProps()->Add(QStringLiteral("Edit1.toolTip"));
  fs.StoredProps()->Add(QStringLiteral("Missing.toolTip"));
  // Looks up the component of each entry, keeps it as the entry's object and drops entries for
  // which there is none.
  fs.Loaded();
  EXPECT_EQ(fs.StoredProps()->ToStringList(), QStringList({"Edit1.toolTip"}));
  EXPECT_EQ(fs.StoredProps()->Objects(0), edit);
  // an entry added later without its component goes at the next save
  fs.StoredProps()->Add(QStringLiteral("Edit1.whatsThis"));
  QTemporaryDir dir;
  fs.SetIniFileName(dir.filePath(QStringLiteral("e.ini")));
  // While inactive a save goes ahead without a restore before it; this window is never shown.
  fs.SetActive(false);
  fs.SaveFormPlacement();
  // Edit1 exists, yet its second entry goes: what counts is the object linked to the entry, and
  // plain Add links none.
  EXPECT_EQ(fs.StoredProps()->ToStringList(), QStringList({"Edit1.toolTip"}));
}
