#include "foundation/forms/FormPlacement.h"

#include "foundation/forms/PropRoutinesGUI.h"
#include "foundation/storage/PropRoutines.h"

#include "platform/rtl/Variants.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QWidget>
#include <QtDebug>

// ---------------------------------------------------------------------------
// TWinMinMaxInfo

TWinMinMaxInfo::TWinMinMaxInfo(TFormPlacement *AOwner) : TPersistent(nullptr), FOwner(AOwner) {}

void TWinMinMaxInfo::SetMinMaxInfo(int Index, int Value) {
  if (FMinMaxInfo[Index] == Value)
    return;
  FMinMaxInfo[Index] = Value;
  if (FOwner)
    FOwner->UpdateMinMaxInfo();
}

bool TWinMinMaxInfo::DefaultMinMaxInfo() const {
  for (int v : FMinMaxInfo)
    if (v != 0)
      return false;
  return true;
}

void TWinMinMaxInfo::Assign(TPersistent *Source) {
  if (auto *src = qobject_cast<TWinMinMaxInfo *>(Source)) {
    for (int i = 0; i < 8; ++i)
      FMinMaxInfo[i] = src->FMinMaxInfo[i];
    if (FOwner)
      FOwner->UpdateMinMaxInfo();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TFormPlacement

namespace {

HKEY RootOf(TPlacementRegRoot root) {
  switch (root) {
  case prLocalMachine:
    return HKEY_LOCAL_MACHINE;
  case prCurrentConfig:
    return HKEY_CURRENT_CONFIG;
  case prClassesRoot:
    return HKEY_CLASSES_ROOT;
  case prUsers:
    return HKEY_USERS;
  case prDynData:
    return HKEY_DYN_DATA;
  default:
    return HKEY_CURRENT_USER;
  }
}

struct TBusyScope {
  bool &Flag;
  explicit TBusyScope(bool &flag) : Flag(flag) { Flag = true; }
  ~TBusyScope() { Flag = false; }
};

bool IsForm(const QObject *o) {
  return o && o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow();
}

// What the limits were before a placement imposed its own.
const char *const kOrigMin = "_tessalyOrigMinSize";
const char *const kOrigMax = "_tessalyOrigMaxSize";
const char *const kOrigFlags = "_tessalyOrigFlags";

} // namespace

std::function<void(const Exception &)> &TFormPlacement::ErrorDisplay() {
  static std::function<void(const Exception &)> display;
  return display;
}

TFormPlacement::TFormPlacement(QObject *AOwner)
    : TComponent(AOwner), FWinMinMaxInfo(std::make_unique<TWinMinMaxInfo>(this)) {
  if (IsForm(AOwner)) {
    FForm = static_cast<QWidget *>(AOwner);
    FOptions = TPlacementOptions(fpState | fpPosition);
    FForm->installEventFilter(this);
  }
}

TFormPlacement::~TFormPlacement() {
  // The window being destroyed destroys its components: the last chance to
  // keep a placement that was not saved on close.
  if (FForm)
    FormDestroy();
  FIniObject.reset();
  if (FForm)
    FForm->removeEventFilter(this);
}

QString TFormPlacement::IniFileName() const {
  if (!FIniFileName.isEmpty())
    return FIniFileName;
  return FUseRegistry ? DefaultRegistryKeyPath() : DefaultIniFileName();
}

QString TFormPlacement::IniSection() const {
  if (!FIniSection.isEmpty())
    return FIniSection;
  return DefaultStorageSection(Owner());
}

void TFormPlacement::ShowError(const Exception &E) {
  if (ErrorDisplay())
    ErrorDisplay()(E);
  else
    qWarning("%s", qPrintable(E.Message()));
}

bool TFormPlacement::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == FForm) {
    switch (Event->type()) {
    case QEvent::Show:
      // Only the window's own showing, not the window system's (a window
      // coming back from minimized is not shown anew).
      if (!Event->spontaneous())
        FormShow();
      break;
    case QEvent::Close: {
      // The window's own close handling decides first.
      QObject *target = Watched;
      target->event(Event);
      if (Event->isAccepted())
        FormClosed();
      return true;
    }
    default:
      break;
    }
  }
  return TComponent::eventFilter(Watched, Event);
}

void TFormPlacement::FormShow() {
  if (!FActive || FBusy)
    return;
  try {
    RestoreFormPlacement();
  } catch (const Exception &e) {
    ShowError(e);
  } catch (const std::exception &e) {
    ShowError(Exception(QString::fromUtf8(e.what())));
  }
}

void TFormPlacement::FormClosed() {
  if (!FActive || !FForm || FBusy)
    return;
  try {
    SaveFormPlacement();
  } catch (const Exception &e) {
    ShowError(e);
  } catch (const std::exception &e) {
    ShowError(Exception(QString::fromUtf8(e.what())));
  }
}

void TFormPlacement::FormDestroy() {
  if (FDestroyHandled)
    return;
  FDestroyHandled = true;
  if (!FActive || FSaved)
    return;
  FDestroying = true;
  try {
    SaveFormPlacement();
  } catch (const Exception &e) {
    ShowError(e);
  } catch (const std::exception &e) {
    ShowError(Exception(QString::fromUtf8(e.what())));
  }
  FDestroying = false;
}

void TFormPlacement::IniOpen(bool ForWriting) {
  FIniObject.reset();
  FIniForWriting = ForWriting;
  if (FUseRegistry) {
    auto reg = std::make_unique<TRegIniFile>(IniFileName(), ForWriting ? KEY_ALL_ACCESS : KEY_READ,
                                             FRegistryStoreFileName);
    if (FRegistryRoot != prCurrentUser)
      reg->SetRootKey(RootOf(FRegistryRoot));
    FIniObject = std::move(reg);
  } else {
    FIniObject = std::make_unique<TMemIniFile>(IniFileName());
  }
}

void TFormPlacement::IniClose() {
  std::unique_ptr<TCustomIniFile> ini = std::move(FIniObject);
  if (ini && FIniForWriting)
    if (auto *file = dynamic_cast<TMemIniFile *>(ini.get()); file && file->Modified())
      file->UpdateFile();
}

QString TFormPlacement::ReadSectionString(const QString &Section, const QString &Ident,
                                          const QString &Default) {
  if (FIniObject)
    return IniObjReadString(FIniObject.get(), Section, Ident, Default);
  IniOpen(false);
  QString result;
  try {
    result = IniObjReadString(FIniObject.get(), Section, Ident, Default);
  } catch (...) {
    FIniObject.reset();
    throw;
  }
  IniClose();
  return result;
}

void TFormPlacement::WriteSectionString(const QString &Section, const QString &Ident,
                                        const QString &Value) {
  if (FIniObject) {
    IniObjWriteString(FIniObject.get(), Section, Ident, Value);
    return;
  }
  IniOpen(true);
  try {
    IniObjWriteString(FIniObject.get(), Section, Ident, Value);
  } catch (...) {
    FIniObject.reset();
    throw;
  }
  IniClose();
}

QString TFormPlacement::ReadString(const QString &Ident, const QString &Default) {
  return ReadSectionString(IniSection(), Ident, Default);
}

void TFormPlacement::WriteString(const QString &Ident, const QString &Value) {
  WriteSectionString(IniSection(), Ident, Value);
}

int TFormPlacement::ReadInteger(const QString &Ident, int Default) {
  return StrToIntDef(ReadString(Ident, IntToStr(Default)), Default);
}

void TFormPlacement::WriteInteger(const QString &Ident, int Value) {
  WriteString(Ident, IntToStr(Value));
}

void TFormPlacement::EraseSections() {
  if (FIniObject)
    return;
  IniOpen(true);
  try {
    TStringList sections;
    IniObjReadSections(FIniObject.get(), &sections);
    const QString section = IniSection();
    for (int i = 0; i < sections.Count(); ++i) {
      const QString s = sections.Get(i);
      if (s == section || MatchWildcard(s, section + QStringLiteral(".*"), false) ||
          MatchWildcard(s, section + QStringLiteral("\\*"), false))
        IniObjEraseSection(FIniObject.get(), s);
    }
  } catch (...) {
    FIniObject.reset();
    throw;
  }
  IniClose();
}

void TFormPlacement::SaveFormPlacement() {
  // A window that never showed its stored placement does not overwrite it.
  if ((FActive && !FRestored) || FBusy)
    return;
  const TBusyScope busy(FBusy);
  IniOpen(true);
  try {
    IniObjWriteInteger(FIniObject.get(), IniSection(), QStringLiteral("FormVersion"), FVersion);
    DoSavePlacement();
    if (OnSavePlacement)
      OnSavePlacement(this);
    FSaved = true;
  } catch (...) {
    FIniObject.reset();
    throw;
  }
  IniClose();
}

void TFormPlacement::RestoreFormPlacement() {
  // Changing the window's state may show it again while the restore runs.
  if (FBusy)
    return;
  const TBusyScope busy(FBusy);
  FSaved = false;
  IniOpen(false);
  try {
    const int version =
        IniObjReadInteger(FIniObject.get(), IniSection(), QStringLiteral("FormVersion"), 0);
    if (version >= FVersion) {
      DoRestorePlacement();
      FRestored = true;
      if (OnRestorePlacement)
        OnRestorePlacement(this);
      if ((FOptions & fpActiveControl) && FForm) {
        const QString name = IniObjReadString(FIniObject.get(), IniSection(),
                                              QStringLiteral("ActiveControl"), QString());
        QObject *c = FindOwnedComponent(FForm, name);
        if (c && c->isWidgetType()) {
          auto *w = static_cast<QWidget *>(c);
          if (w->focusPolicy() != Qt::NoFocus && w->isEnabled())
            w->setFocus();
        }
      }
    }
    FRestored = true;
  } catch (...) {
    FIniObject.reset();
    throw;
  }
  IniClose();
}

void TFormPlacement::DoSavePlacement() {
  if (!FForm)
    return;
  const QString section = IniSection();
  if (FOptions & (fpState | fpPosition)) {
    SaveWindowPlacement(FForm, FIniObject.get(), section);
    IniObjWriteString(FIniObject.get(), section, QStringLiteral("Visible"),
                      FDestroying ? QStringLiteral("1") : QStringLiteral("0"));
  }
  if (FOptions & fpActiveControl) {
    QWidget *focus = FForm->focusWidget();
    if (focus && !focus->objectName().isEmpty())
      IniObjWriteString(FIniObject.get(), section, QStringLiteral("ActiveControl"),
                        focus->objectName());
  }
}

void TFormPlacement::DoRestorePlacement() {
  if (!FForm)
    return;
  LoadWindowPlacement(FForm, FIniObject.get(), IniSection(), FOptions & fpState,
                      FOptions & fpPosition);
}

void TFormPlacement::SetPreventResize(bool Value) {
  if (!FForm || FPreventResize == Value)
    return;
  FPreventResize = Value;
  const bool wasActive = FActive;
  FActive = false; // changing the buttons shows the window again
  const bool visible = FForm->isVisible();
  const Qt::WindowFlags flags = FForm->windowFlags();
  Qt::WindowFlags wanted = flags;
  if (Value) {
    FDefMaximize = (flags & Qt::CustomizeWindowHint) ? bool(flags & Qt::WindowMaximizeButtonHint)
                                                     : FForm->windowType() == Qt::Window;
    FForm->setProperty(kOrigFlags, int(flags));
    if (flags & Qt::CustomizeWindowHint)
      wanted = flags & ~Qt::WindowMaximizeButtonHint;
    else
      wanted = FForm->windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  } else if (FDefMaximize && FForm->windowType() != Qt::Dialog) {
    const QVariant orig = FForm->property(kOrigFlags);
    wanted =
        orig.isValid() ? Qt::WindowFlags(orig.toInt()) : (flags | Qt::WindowMaximizeButtonHint);
  }
  if (wanted != flags) {
    const QRect geometry = FForm->geometry();
    FForm->setWindowFlags(wanted);
    FForm->setGeometry(geometry);
    if (visible)
      FForm->show();
  }
  ApplySizeLimits();
  FActive = wasActive;
}

void TFormPlacement::UpdateMinMaxInfo() {
  ApplySizeLimits();
}

void TFormPlacement::ApplySizeLimits() {
  if (!FForm)
    return;
  const bool impose = FPreventResize || !FWinMinMaxInfo->DefaultMinMaxInfo();
  QVariant origMin = FForm->property(kOrigMin), origMax = FForm->property(kOrigMax);
  if (!impose) {
    if (origMin.isValid()) {
      FForm->setMinimumSize(origMin.toSize());
      FForm->setMaximumSize(origMax.toSize());
      FForm->setProperty(kOrigMin, QVariant());
      FForm->setProperty(kOrigMax, QVariant());
    }
    return;
  }
  if (!origMin.isValid()) {
    origMin = FForm->minimumSize();
    origMax = FForm->maximumSize();
    FForm->setProperty(kOrigMin, origMin);
    FForm->setProperty(kOrigMax, origMax);
  }
  if (FPreventResize) {
    FForm->setFixedSize(FForm->size());
    return;
  }
  QSize minSize = origMin.toSize(), maxSize = origMax.toSize();
  const TWinMinMaxInfo &m = *FWinMinMaxInfo;
  if (m.MinTrackWidth())
    minSize.setWidth(m.MinTrackWidth());
  if (m.MinTrackHeight())
    minSize.setHeight(m.MinTrackHeight());
  if (m.MaxTrackWidth())
    maxSize.setWidth(m.MaxTrackWidth());
  if (m.MaxTrackHeight())
    maxSize.setHeight(m.MaxTrackHeight());
  FForm->setMinimumSize(minSize);
  FForm->setMaximumSize(maxSize);
}

// ---------------------------------------------------------------------------
// TStoredValue, TStoredValues

namespace {

QString VariantText(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::Bool:
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case QMetaType::Double:
  case QMetaType::Float:
    return FloatToStr(v.toDouble(), TFormatSettings::Invariant());
  default:
    return v.toString();
  }
}

} // namespace

TStoredValue::TStoredValue(TCollection *Collection) : TCollectionItem(Collection) {}

TStoredValues *TStoredValue::StoredValues() const {
  return qobject_cast<TStoredValues *>(Collection());
}

void TStoredValue::Assign(TPersistent *Source) {
  auto *src = qobject_cast<TStoredValue *>(Source);
  if (!src)
    return;
  FValue = src->FValue;
  SetDisplayName(src->FName);
  FKeyString = src->FKeyString;
}

QString TStoredValue::GetDisplayName() const {
  return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName;
}

void TStoredValue::SetDisplayName(const QString &Value) {
  if (!Value.isEmpty() && Value.compare(FName, Qt::CaseInsensitive) != 0 && StoredValues() &&
      StoredValues()->IndexOf(Value) >= 0)
    throw EStringListError(QStringLiteral("String list does not allow duplicates"));
  FName = Value;
  TCollectionItem::SetDisplayName(Value);
}

void TStoredValue::Save() {
  TStoredValues *values = StoredValues();
  if (!values || !values->Storage())
    return;
  QVariant v = FValue;
  if (OnSave)
    OnSave(this, v);
  QString text = VariantText(v);
  if (!FKeyString.isEmpty())
    text = EncodeKeyedHex(FKeyString, text);
  values->Storage()->WriteString(FName, text);
}

void TStoredValue::Restore() {
  TStoredValues *values = StoredValues();
  if (!values || !values->Storage())
    return;
  QString def = VariantText(FValue);
  if (!FKeyString.isEmpty())
    def = EncodeKeyedHex(FKeyString, def);
  QString text = values->Storage()->ReadString(FName, def);
  if (!FKeyString.isEmpty())
    text = DecodeKeyedHex(FKeyString, text);
  QVariant v(text);
  if (OnRestore)
    OnRestore(this, v);
  FValue = v;
}

TStoredValues::TStoredValues(QObject *AOwner)
    : TOwnedCollection(AOwner, CollectionItemClassOf<TStoredValue>()) {}

int TStoredValues::IndexOf(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

TStoredValue *TStoredValues::Items(int Index) const {
  return static_cast<TStoredValue *>(TCollection::Items(Index));
}

void TStoredValues::SetItem(int Index, TStoredValue *Value) {
  Items(Index)->Assign(Value);
}

TStoredValue *TStoredValues::GetValue(const QString &Name) const {
  const int i = IndexOf(Name);
  return i >= 0 ? Items(i) : nullptr;
}

void TStoredValues::SetValue(const QString &Name, TStoredValue *StoredValue) {
  if (TStoredValue *v = GetValue(Name))
    v->Assign(StoredValue);
}

QVariant TStoredValues::GetStoredValue(const QString &Name) const {
  const TStoredValue *v = GetValue(Name);
  return v ? v->Value() : Null();
}

void TStoredValues::SetStoredValue(const QString &Name, const QVariant &Value) {
  TStoredValue *v = GetValue(Name);
  if (!v)
    v = AddValue(Name);
  v->SetValue(Value);
}

TStoredValue *TStoredValues::AddValue(const QString &Name, const QVariant &Value) {
  auto *v = static_cast<TStoredValue *>(Add());
  try {
    v->SetName(Name);
  } catch (...) {
    delete v;
    throw;
  }
  v->SetValue(Value);
  return v;
}

void TStoredValues::SaveValues() {
  for (int i = 0; i < Count(); ++i)
    Items(i)->Save();
}

void TStoredValues::RestoreValues() {
  for (int i = 0; i < Count(); ++i)
    Items(i)->Restore();
}

// ---------------------------------------------------------------------------
// TFormStorage

TFormStorage::TFormStorage(QObject *AOwner)
    : TFormPlacement(AOwner), FStoredProps(std::make_unique<TStringList>()),
      FStoredValues(std::make_unique<TStoredValues>(this)) {
  FStoredValues->SetStorage(this);
}

TFormStorage::~TFormStorage() {
  if (Form())
    FormDestroy();
  SetDestroying();
}

void TFormStorage::SetStoredProps(TStrings *Value) {
  FStoredProps->Assign(Value);
  SetNotification();
}

bool TFormStorage::AddStoredProp(const QString &Entry) {
  const int dot = Entry.indexOf(QLatin1Char('.'));
  if (dot < 0 || !Form())
    return false;
  QObject *c = FindOwnedComponent(Form(), Trim(Entry.left(dot)));
  if (!c)
    return false;
  FStoredProps->AddObject(Entry, c);
  FreeNotification(c);
  return true;
}

void TFormStorage::Loaded() {
  TFormPlacement::Loaded();
  for (int i = FStoredProps->Count() - 1; i >= 0; --i) {
    const QString entry = FStoredProps->Get(i);
    const int dot = entry.indexOf(QLatin1Char('.'));
    QObject *c = dot > 0 && Form() ? FindOwnedComponent(Form(), Trim(entry.left(dot))) : nullptr;
    if (!c)
      FStoredProps->Delete(i);
    else
      FStoredProps->PutObject(i, c);
  }
  SetNotification();
}

void TFormStorage::SetNotification() {
  for (int i = 0; i < FStoredProps->Count(); ++i)
    if (QObject *c = FStoredProps->Objects(i))
      FreeNotification(c);
}

void TFormStorage::Notification(QObject *AComponent, TOperation Operation) {
  TFormPlacement::Notification(AComponent, Operation);
  if (Operation != opRemove || IsDestroying() || !FStoredProps)
    return;
  for (int i = FStoredProps->Count() - 1; i >= 0; --i)
    if (FStoredProps->Objects(i) == AComponent)
      FStoredProps->Delete(i);
}

QVariant TFormStorage::GetStoredValue(const QString &Name) const {
  return FStoredValues->GetStoredValue(Name);
}

void TFormStorage::SetStoredValue(const QString &Name, const QVariant &Value) {
  FStoredValues->SetStoredValue(Name, Value);
}

void TFormStorage::SaveStoredProps() {
  TPropsStorage st;
  st.SetSection(IniSection());
  st.OnWriteString = [this](const QString &s, const QString &i, const QString &v) {
    WriteSectionString(s, i, v);
  };
  st.OnEraseSection = [this](const QString &s) {
    if (IniFileObject()) {
      IniObjEraseSection(IniFileObject(), s);
      return;
    }
    IniOpen(true);
    try {
      IniObjEraseSection(IniFileObject(), s);
    } catch (...) {
      IniClose();
      throw;
    }
    IniClose();
  };
  st.StoreObjectsProps(Owner(), FStoredProps.get());
}

void TFormStorage::RestoreStoredProps() {
  TPropsStorage st;
  st.SetSection(IniSection());
  st.OnReadString = [this](const QString &s, const QString &i, const QString &d) {
    return ReadSectionString(s, i, d);
  };
  try {
    st.LoadObjectsProps(Owner(), FStoredProps.get());
  } catch (const std::exception &) {
    // stored properties that cannot be read back keep their values
  }
}

void TFormStorage::SaveWOPlacement() {
  SaveStoredProps();
  FStoredValues->SaveValues();
}

void TFormStorage::RestoreWOPlacement() {
  RestoreStoredProps();
  FStoredValues->RestoreValues();
}

void TFormStorage::DoSavePlacement() {
  TFormPlacement::DoSavePlacement();
  SaveWOPlacement();
}

void TFormStorage::DoRestorePlacement() {
  TFormPlacement::DoRestorePlacement();
  SetRestored(true);
  RestoreWOPlacement();
}
