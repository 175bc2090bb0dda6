#pragma once

#include "platform/rtl/Classes.h"

#include <QObject>

// The query builder's look and the format of the SQL it generates, as far as
// the application settings keep them (the builder's tool options own one of
// each). The builder itself extends them.
namespace QBStyleTypes {
Q_NAMESPACE
enum TQBButtonStyle { qbsUltraFlat, qbs3DLook, qbsFlat };
Q_ENUM_NS(TQBButtonStyle)
enum TQBBorderKind { qbkBump, qbkEtched, qbkRaised, qbkSunken };
Q_ENUM_NS(TQBBorderKind)
enum TQBTableStyle { qtsStandard, qtsXPStyle };
Q_ENUM_NS(TQBTableStyle)
} // namespace QBStyleTypes

using namespace QBStyleTypes;

// How the table boxes of the work area are drawn.
class TQBObjectStyle : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QBStyleTypes::TQBBorderKind BorderKind READ BorderKind WRITE SetBorderKind)
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
  Q_PROPERTY(bool FlatButtons READ FlatButtons WRITE SetFlatButtons)
public:
  explicit TQBObjectStyle(QObject *parent = nullptr) : TPersistent(parent) {}
  void Assign(TPersistent *Source) override;

  TQBBorderKind BorderKind() const { return FBorderKind; }
  void SetBorderKind(TQBBorderKind Value) { FBorderKind = Value; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value) { FFlat = Value; }
  bool FlatButtons() const { return FFlatButtons; }
  void SetFlatButtons(bool Value) { FFlatButtons = Value; }

private:
  bool FFlat = true;
  bool FFlatButtons = true;
  TQBBorderKind FBorderKind = qbkRaised;
};

class TQBStyle : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QBStyleTypes::TQBButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
  Q_PROPERTY(TQBObjectStyle *ObjectStyle READ ObjectStyle WRITE SetObjectStyle)
  Q_PROPERTY(QBStyleTypes::TQBTableStyle TableStyle READ TableStyle WRITE SetTableStyle)
public:
  explicit TQBStyle(QObject *parent = nullptr);
  void Assign(TPersistent *Source) override;

  TQBButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TQBButtonStyle Value) { FButtonStyle = Value; }
  TQBObjectStyle *ObjectStyle() const { return FObjectStyle; }
  void SetObjectStyle(TQBObjectStyle *Value) { FObjectStyle->Assign(Value); }
  TQBTableStyle TableStyle() const { return FTableStyle; }
  void SetTableStyle(TQBTableStyle Value) { FTableStyle = Value; }

private:
  TQBButtonStyle FButtonStyle = qbsUltraFlat;
  TQBObjectStyle *FObjectStyle;
  TQBTableStyle FTableStyle = qtsXPStyle;
};

// The format of the generated SQL. Its options belong to the query builder,
// which is not part of the program yet: for now it has none to store.
class TQBScriptFormat : public TPersistent {
  Q_OBJECT
public:
  explicit TQBScriptFormat(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init() {}
  void Assign(TPersistent *Source) override;
};
