#include "platform/registry/RegRoutines.h"

#include <algorithm>

namespace {

// A value name or string between double quotes: backslashes doubled, then
// every double quote preceded by a backslash.
QString Quoted(const QString &Text) {
  QString escaped = Text;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// A value name: quoted so, its line breaks written as \r and \n (a line
// break would end the value line).
QString QuotedName(const QString &Name) {
  QString quoted = Quoted(Name);
  quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
  quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  return quoted;
}

// Lines end at a line feed (a carriage return before it goes with it): a
// key name with a carriage return inside its brackets reads back as it is.
bool HoldsLineBreak(const QString &Text) {
  return Text.contains(QLatin1Char('\n'));
}

void AppendUtf16(QByteArray &Bytes, const QString &Text) {
  for (const QChar c : Text) {
    Bytes.append(static_cast<char>(c.unicode() & 0xFF));
    Bytes.append(static_cast<char>(c.unicode() >> 8));
  }
}

} // namespace

TRegistrySerializer::TRegistrySerializer(const QString &FileName)
    : TRegistrySerializer(new TFileStream(FileName, fmCreate)) {
  FOwnStream.reset(FStream);
}

TRegistrySerializer::TRegistrySerializer(TStream *Stream)
    : FStream(Stream), FReg(std::make_unique<TRegistry>(KEY_READ)) {
  if (FStream->Size() == 0) {
    static const char mark[] = {'\xFF', '\xFE'};
    FStream->Write(mark, 2);
    Write(QStringLiteral("Windows Registry Editor Version 5.00") + FLineBreak);
  } else {
    FStream->Seek(0, soEnd);
  }
}

TRegistrySerializer::~TRegistrySerializer() {
  FReg->CloseKey();
}

QString TRegistrySerializer::RootKeyName(HKEY RootKey) {
  switch (RootKey) {
  case HKEY_CLASSES_ROOT:
    return QStringLiteral("HKEY_CLASSES_ROOT");
  case HKEY_CURRENT_USER:
    return QStringLiteral("HKEY_CURRENT_USER");
  case HKEY_LOCAL_MACHINE:
    return QStringLiteral("HKEY_LOCAL_MACHINE");
  case HKEY_USERS:
    return QStringLiteral("HKEY_USERS");
  case HKEY_PERFORMANCE_DATA:
    return QStringLiteral("HKEY_PERFORMANCE_DATA");
  case HKEY_CURRENT_CONFIG:
    return QStringLiteral("HKEY_CURRENT_CONFIG");
  case HKEY_DYN_DATA:
    return QStringLiteral("HKEY_DYN_DATA");
  }
  return QString();
}

void TRegistrySerializer::Write(const QString &Text) {
  QByteArray bytes;
  AppendUtf16(bytes, Text);
  if (FStream->Write(bytes.constData(), bytes.size()) != bytes.size())
    throw EStreamError(QStringLiteral("Stream write error"));
}

void TRegistrySerializer::ExportKeyToStream(HKEY RootKey, const QString &KeyPath, bool Recurse) {
  ExportKeyToStream(RootKey, KeyPath, QString(), Recurse);
}

void TRegistrySerializer::ExportKeyToStream(HKEY RootKey, const QString &KeyPath,
                                            const QString &RenameTo, bool Recurse) {
  FReg->CloseKey();
  FReg->SetRootKey(RootKey);
  ExportKey(KeyPath, RenameTo, Recurse);
}

void TRegistrySerializer::ExportKey(const QString &KeyPath, const QString &RenameTo, bool Recurse) {
  const QString parent = FReg->CurrentPath();
  if (FReg->KeyExists(KeyPath) && FReg->OpenKeyReadOnly(KeyPath)) {
    const QString name =
        RenameTo.isEmpty() ? RootKeyName(FReg->RootKey()) + QLatin1Char('\\') + FReg->CurrentPath()
                           : RootKeyName(FReg->RootKey()) + RenameTo;
    if (HoldsLineBreak(name)) {
      // A key line cannot hold a line break: written, it would make the
      // whole file unreadable. The key stays out with what is below it.
      FLeftOut.append(name);
      FReg->CloseKey();
      FReg->OpenKeyReadOnly(QLatin1Char('\\') + parent);
      return;
    }
    const QStringList values = FReg->ValueNames();
    const QStringList keys = Recurse && FReg->HasSubKeys() ? FReg->KeyNames() : QStringList();
    QString text = FLineBreak + QLatin1Char('[') + name + QLatin1Char(']') + FLineBreak;
    for (const QString &value : values)
      if (!ValueFilter || ValueFilter(*FReg, value))
        text += ValueLine(value) + FLineBreak;
    Write(text);
    for (const QString &key : keys)
      ExportKey(key, RenameTo.isEmpty() ? QString() : RenameTo + QLatin1Char('\\') + key, true);
    FReg->CloseKey();
  }
  FReg->OpenKeyReadOnly(QLatin1Char('\\') + parent);
}

QString TRegistrySerializer::ValueLine(const QString &Name) {
  const QString head = QuotedName(Name) + QLatin1Char('=');
  TRegDataInfo info;
  const bool known = FReg->GetDataInfo(Name, info);
  if (FormatRegDataProc && known) {
    QString res;
    bool handled = false;
    FormatRegDataProc(*FReg, Name, info, res, handled);
    if (handled)
      return head + res;
  }
  if (!known)
    return head;
  const int nameLength = int(head.size());
  switch (info.RegData) {
  case rdString:
  case rdExpandString: {
    const QString text = FReg->ReadString(Name);
    // Line breaks and other control characters would end the quoted line:
    // such a text goes as its UTF-16 bytes, which read back exactly.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; })) {
      QByteArray bytes;
      AppendUtf16(bytes, text);
      bytes.append(2, '\0');
      return head + FormatHexData(QStringLiteral("hex(1):"), bytes, nameLength);
    }
    return head + Quoted(text);
  }
  case rdInteger:
    return head + QStringLiteral("dword:%1")
                      .arg(static_cast<quint32>(FReg->ReadInteger(Name)), 8, 16, QLatin1Char('0'));
  case rdBinary:
    return head + FormatHexData(QStringLiteral("hex:"), FReg->ReadBinaryData(Name), nameLength);
  case rdMultiString: {
    QByteArray bytes;
    for (const QString &line : FReg->ReadMultiString(Name)) {
      AppendUtf16(bytes, line);
      bytes.append(2, '\0');
    }
    bytes.append(2, '\0');
    return head + FormatHexData(QStringLiteral("hex(7):"), bytes, nameLength);
  }
  case rdUnknown:
    break;
  }
  return head;
}

QString TRegistrySerializer::FormatHexData(const QString &Prefix, const QByteArray &Bytes,
                                           int NameLength) {
  // A line is broken once it holds more than 76 characters, its comma
  // included: with a one-character name 23 bytes on the first line, then 25.
  QString text = Prefix;
  int line = NameLength + int(Prefix.size());
  for (qsizetype i = 0; i < Bytes.size(); ++i) {
    if (i > 0) {
      text += QLatin1Char(',');
      ++line;
      if (line > 76) {
        text += QStringLiteral("\\\r\n  ");
        line = 2;
      }
    }
    text += QStringLiteral("%1").arg(static_cast<quint8>(Bytes.at(i)), 2, 16, QLatin1Char('0'));
    line += 2;
  }
  return text;
}
