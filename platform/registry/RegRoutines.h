#pragma once

// Registry keys written as registry text: a UTF-16 little-endian file with
// its byte-order mark, the version header, bracketed key lines and quoted
// value lines, the format the settings files of this program are shared in.

#include "platform/registry/Registry.h"
#include "platform/rtl/Streams.h"

#include <functional>
#include <memory>

// Formats a value's data in the caller's own way: sets Handled when Res
// holds the whole data text of the value line.
using TFormatRegDataProc =
    std::function<void(TRegistry &Reg, const QString &ValueName, const TRegDataInfo &DataInfo,
                       QString &Res, bool &Handled)>;

class TRegistrySerializer {
public:
  // Creates the file (replacing one that exists); raises when it cannot.
  explicit TRegistrySerializer(const QString &FileName);
  // Appends to the stream (not owned); the mark and the header only when it is empty.
  explicit TRegistrySerializer(TStream *Stream);
  ~TRegistrySerializer();
  TRegistrySerializer(const TRegistrySerializer &) = delete;
  TRegistrySerializer &operator=(const TRegistrySerializer &) = delete;

  // The key with its values, and with all its subkeys when Recurse; a key
  // that does not exist writes nothing.
  void ExportKeyToStream(HKEY RootKey, const QString &KeyPath, bool Recurse);
  // The same, named by RenameTo (a path starting with a backslash) in the text.
  void ExportKeyToStream(HKEY RootKey, const QString &KeyPath, const QString &RenameTo,
                         bool Recurse);

  TFormatRegDataProc FormatRegDataProc;
  // Asked for every value of an exported key (Reg open on that key); a value
  // it answers false for is left out of the text. Empty: every value.
  std::function<bool(TRegistry &Reg, const QString &ValueName)> ValueFilter;
  // The keys left out so far, as their key lines would name them: a name
  // holding a line break cannot stand in a key line.
  const QStringList &LeftOut() const { return FLeftOut; }
  // The registry the keys are read through (tests point it at a store of their own).
  TRegistry &Reg() { return *FReg; }

  // The name a root key is written by; empty for any other handle.
  static QString RootKeyName(HKEY RootKey);
  // The data text of a "hex:" or "hex(7):" value, wrapped as registry text
  // wraps it after the value name's part of the first line.
  static QString FormatHexData(const QString &Prefix, const QByteArray &Bytes, int NameLength);

private:
  void Write(const QString &Text);
  void ExportKey(const QString &KeyPath, const QString &RenameTo, bool Recurse);
  QString ValueLine(const QString &Name);

  std::unique_ptr<TStream> FOwnStream;
  TStream *FStream;
  std::unique_ptr<TRegistry> FReg;
  QStringList FLeftOut;
  const QString FLineBreak = QStringLiteral("\r\n");
};
