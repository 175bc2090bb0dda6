/*
 * Derives storage sections and file names from components and the program file, and keeps a
 * window's placement in an INI object. Saving writes the show state, the screen density and the
 * normal geometry; loading places the window first and sets its state last, so a maximized window
 * still has the stored geometry to return to. The corner strings go through a pair of helpers that
 * key them by screen size, with the plain name as fallback. The main window set here decides how a
 * stored minimized state is restored.
 */
#include "foundation/forms/PropRoutinesGUI.h"

#include "foundation/storage/PropRoutines.h"
#include "foundation/storage/PropsStorage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

// One shared slot for the main window. The QPointer turns null by itself when that window is
// destroyed, so readers get nullptr instead of a dangling pointer.
QPointer<QWidget> &MainFormRef() {
  static QPointer<QWidget> form;
  return form;
}

QString ProgramFileName() {
  QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty())
    path = QCoreApplication::applicationName();
  return QFileInfo(path).fileName();
}

const QString kPositionDelims = QStringLiteral(" ,");

// Words count from 1, and a word that is no number gives def, so a damaged corner string keeps the
// current edge.
int WordAsInt(const QString &text, int n, int def) {
  const QString word = GetNthWord(n, text, kPositionDelims);
  int v;
  return TryStrToInt(word, v) ? v : def;
}

} // namespace

QString DefaultStorageSection(const QObject *AComponent) {
  if (!AComponent)
    return QString();
  // The name comes from the meta-object, so a form class declared without Q_OBJECT gets the
  // section of its nearest base that has one.
  const auto className = [](const QObject *o) {
    return QString::fromLatin1(o->metaObject()->className());
  };
  if (AComponent->isWidgetType()) {
    const auto *w = static_cast<const QWidget *>(AComponent);
    if (w->isWindow())
      return className(w);
    if (const QWidget *form = w->window(); form && form != w)
      return className(form) + w->objectName();
    if (const QWidget *p = w->parentWidget())
      return p->objectName() + w->objectName();
    return w->objectName();
  }
  const QObject *owner = AComponent->parent();
  if (owner && owner->isWidgetType() && static_cast<const QWidget *>(owner)->isWindow())
    return Format(QStringLiteral("%s.%s"), {className(owner), AComponent->objectName()});
  return AComponent->objectName();
}

QString DefaultIniFileName() {
  // The directory is dropped: "/opt/tool.exe" gives "tool.INI".
  return ChangeFileExt(ProgramFileName(), QStringLiteral(".INI"));
}

QString DefaultRegistryKeyPath() {
  return QStringLiteral("Software\\") + ChangeFileExt(ProgramFileName(), QString());
}

QString ScreenSizeSuffix() {
  const QScreen *s = QGuiApplication::primaryScreen();
  // Without a screen the suffix becomes "(0x0)", so reading and writing still agree on a name.
  const QSize size = s ? s->geometry().size() : QSize(0, 0);
  return Format(QStringLiteral("(%dx%d)"), {size.width(), size.height()});
}

int ScreenPixelsPerInch() {
  const QScreen *s = QGuiApplication::primaryScreen();
  return s ? int(std::lround(s->logicalDotsPerInch())) : 96;
}

// Looks for the value of this screen size first, such as "NormPos(1920x1080)", then for plain
// "NormPos". An empty stored value counts as missing.
QString ReadScreenString(TCustomIniFile *IniObj, const QString &Section, const QString &Name) {
  QString s = IniObjReadString(IniObj, Section, Name + ScreenSizeSuffix(), QString());
  if (s.isEmpty())
    s = IniObjReadString(IniObj, Section, Name, QString());
  return s;
}

// The plain name is overwritten on every save, so it holds the latest placement and serves screen
// sizes that have none of their own yet.
void WriteScreenString(TCustomIniFile *IniObj, const QString &Section, const QString &Name,
                       const QString &Value) {
  IniObjWriteString(IniObj, Section, Name + ScreenSizeSuffix(), Value);
  IniObjWriteString(IniObj, Section, Name, Value);
}

void SaveWindowPlacement(QWidget *Form, TCustomIniFile *IniObj, const QString &Section) {
  if (!Form)
    return;
  const Qt::WindowStates state = Form->windowState();
  int showCmd = 1;
  if (state & Qt::WindowMinimized)
    showCmd = 2;
  else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
    showCmd = 3;
  // Outside the normal state geometry() describes the minimized, maximized or full-screen window,
  // so the geometry to return to is taken from normalGeometry(), unless that is not valid.
  const bool normal = !(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  QRect r = normal ? Form->geometry() : Form->normalGeometry();
  if (!r.isValid())
    r = Form->geometry();
  // The maximized position lies just outside the screen by the frame.
  const QRect frame = Form->frameGeometry();
  // The side borders are equal, and the bottom one is taken to be as wide: a frame of 816x639
  // around 800x600 gives frameX 8 and frameY 31, the title bar with the top border.
  const int frameX = (frame.width() - Form->width()) / 2;
  const int frameY = frame.height() - Form->height() - frameX;
  IniObjWriteInteger(IniObj, Section, QStringLiteral("Flags"), 0);
  IniObjWriteInteger(IniObj, Section, QStringLiteral("ShowCmd"), showCmd);
  IniObjWriteInteger(IniObj, Section, QStringLiteral("PixelsPerInch"), ScreenPixelsPerInch());
  WriteScreenString(IniObj, Section, QStringLiteral("MinMaxPos"),
                    Format(QStringLiteral("%d,%d,%d,%d"), {-1, -1, -frameX, -frameY}));
  // Right and bottom are left plus width and top plus height, one more than QRect::right() and
  // bottom() return. A window of 800x600 at 100,50 is stored as "100,50,900,650", and loading
  // subtracts to get the size back.
  WriteScreenString(IniObj, Section, QStringLiteral("NormPos"),
                    Format(QStringLiteral("%d,%d,%d,%d"),
                           {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}));
}

void LoadWindowPlacement(QWidget *Form, TCustomIniFile *IniObj, const QString &Section,
                         bool LoadState, bool LoadPosition) {
  if (!Form || !(LoadState || LoadPosition))
    return;
  if (LoadPosition) {
    IniObjReadInteger(IniObj, Section, QStringLiteral("Flags"), 0);
    const QString minMax = ReadScreenString(IniObj, Section, QStringLiteral("MinMaxPos"));
    const QString norm = ReadScreenString(IniObj, Section, QStringLiteral("NormPos"));
    const bool maximizedNow = Form->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
    const QRect cur = maximizedNow && Form->normalGeometry().isValid() ? Form->normalGeometry()
                                                                       : Form->geometry();
    // The current edges are the defaults for whatever the stored string lacks.
    int left = cur.left(), top = cur.top();
    int right = cur.left() + cur.width(), bottom = cur.top() + cur.height();
    if (!norm.isEmpty()) {
      left = WordAsInt(norm, 1, left);
      top = WordAsInt(norm, 2, top);
      right = WordAsInt(norm, 3, right);
      bottom = WordAsInt(norm, 4, bottom);
    }
    // Coordinates saved at another density are not applied. A missing entry defaults to the
    // present density and so passes.
    const int ppi =
        IniObjReadInteger(IniObj, Section, QStringLiteral("PixelsPerInch"), ScreenPixelsPerInch());
    // The content of MinMaxPos is not used; it only counts as a sign that a placement was stored.
    if ((!minMax.isEmpty() || !norm.isEmpty()) && ppi == ScreenPixelsPerInch()) {
      // A window that cannot be resized moves but keeps its size.
      const bool sizeable = Form->minimumSize() != Form->maximumSize();
      if (!sizeable) {
        right = left + cur.width();
        bottom = top + cur.height();
      }
      // A stored width of zero or less leaves the window where it is.
      if (left < right) {
        const QRect target(left, top, right - left, bottom - top);
        if (maximizedNow) {
          // Leave the state, place the normal geometry, and go back.
          const Qt::WindowStates keep = Form->windowState();
          Form->setWindowState(keep & ~(Qt::WindowMaximized | Qt::WindowMinimized));
          Form->setGeometry(target);
          Form->setWindowState(keep);
        } else {
          Form->setGeometry(target);
        }
      }
    }
  }
  if (LoadState) {
    Qt::WindowStates state = Qt::WindowNoState;
    // With no stored value the 0 falls to the default case, so the window is put into its normal
    // state.
    const int showCmd = IniObjReadInteger(IniObj, Section, QStringLiteral("ShowCmd"), 0);
    switch (showCmd) {
    case 1:
    case 5:
    case 9:
      state = Qt::WindowNoState;
      break;
    case 2:
    case 6:
    case 7:
      state = Qt::WindowMinimized;
      break;
    case 3:
      state = Qt::WindowMaximized;
      break;
    default:
      break;
    }
    if (state == Qt::WindowMinimized && (!ApplicationMainForm() || ApplicationMainForm() == Form))
      state = Qt::WindowMaximized; // a main window saved minimized opens maximized
    // Flags other than these three, such as the active one, are carried over unchanged.
    const Qt::WindowStates other =
        Form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    Form->setWindowState(other | state);
    Form->update();
  }
}

void SetApplicationMainForm(QWidget *Form) {
  MainFormRef() = Form;
}

QWidget *ApplicationMainForm() {
  return MainFormRef();
}

void InstallWindowComponentLookup() {
  // Top-level windows are searched before the application's own children, names compare without
  // regard to case, and the first match wins.
  SetFindGlobalComponentHook([](const QString &name) -> QObject * {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return w;
    // data modules are objects owned by the application
    if (QCoreApplication *app = QCoreApplication::instance())
      for (QObject *o : app->children())
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
          return o;
    return nullptr;
  });
}
