#pragma once

#include "editorcore/SQLUniSyn.h"

// The analyzer with the program's lexer definition, shared by the tests that
// do not change it.
inline TSQLUniSyn &Analyzer() {
  static TSQLUniSyn *analyzer = [] {
    auto *a = new TSQLUniSyn;
    a->LoadFromResourceName(QStringLiteral("LEXER"));
    return a;
  }();
  return *analyzer;
}
