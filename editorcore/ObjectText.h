#pragma once

#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Reader of the component descriptions the program keeps as text: the lexer
// definition among them. The form is
//
//   object Name: TClass
//     Property = value
//     Font.Name = 'Courier New'       (a property of an object property)
//     Items = <                       (a collection)
//       item
//         Property = value
//       end>
//     Strings = ('one' 'two')         (a list of texts)
//     Options = [first, second]       (a set)
//   end
//
// Values are quoted texts ('it''s'), numbers, identifiers (True, clTeal,
// btTagDetect) and the three bracketed forms above. Line comments start
// with "//".

class EObjectTextError : public Exception {
public:
  using Exception::Exception;
};

struct TObjectTextNode;

struct TObjectTextValue {
  enum TKind { vkString, vkNumber, vkIdent, vkStrings, vkSet, vkCollection };
  TKind Kind = vkIdent;
  QString Text;                                        // string, number (as written) and identifier
  QStringList Items;                                   // strings and set members
  std::vector<std::shared_ptr<TObjectTextNode>> Nodes; // collection items
  int Line = 0;

  bool IsTrue() const { return Kind == vkIdent && Text.compare(u"True", Qt::CaseInsensitive) == 0; }
  int ToInt() const; // raises EObjectTextError for a value that is no integer
};

struct TObjectTextNode {
  QString Name;      // the object's name (empty for collection items)
  QString ClassName; // the object's class (empty for collection items)
  QList<std::pair<QString, TObjectTextValue>> Properties;
  std::vector<std::shared_ptr<TObjectTextNode>> Children; // nested objects

  const TObjectTextValue *Find(const QString &Property) const; // case-insensitive
};

// Reads one "object ... end" text. Raises EObjectTextError with the line of
// the fault.
std::shared_ptr<TObjectTextNode> ReadObjectText(const QString &Text);
