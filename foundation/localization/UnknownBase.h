#pragma once

// An object that offers interfaces (abstract classes it inherits) without
// reference counting: its owner creates and frees it explicitly, and asking
// for an interface never changes its lifetime.
class TUnknownBase {
public:
  static constexpr long S_OK = 0;
  static constexpr long E_NOINTERFACE = static_cast<long>(0x80004002L);

  TUnknownBase() = default;
  TUnknownBase(const TUnknownBase &) = delete;
  TUnknownBase &operator=(const TUnknownBase &) = delete;
  virtual ~TUnknownBase();

  // S_OK and the interface when the object implements it, E_NOINTERFACE and
  // nullptr otherwise.
  template <class I> long QueryInterface(I *&obj) {
    obj = dynamic_cast<I *>(this);
    return obj ? S_OK : E_NOINTERFACE;
  }

  // No counting: the owner frees the object.
  int _AddRef() { return 1; }
  int _Release() { return 0; }
};

// True and the interface when obj implements I.
template <class I> bool Supports(TUnknownBase *obj, I *&intf) {
  intf = nullptr;
  return obj && obj->QueryInterface(intf) == TUnknownBase::S_OK;
}
