#pragma once

// Counts the objects of one kind being made by their factory (CreateForm,
// CreateFrame) on this thread. An object made there leaves its second
// construction step to the factory, even when it is shown while its
// constructors still run (a maximized MDI child shows at once).
template <class Kind> struct TConstructionScope {
  static inline thread_local int Depth = 0;
  TConstructionScope() { ++Depth; }
  ~TConstructionScope() { --Depth; }
  TConstructionScope(const TConstructionScope &) = delete;
  TConstructionScope &operator=(const TConstructionScope &) = delete;
  static bool Active() { return Depth > 0; }
};
