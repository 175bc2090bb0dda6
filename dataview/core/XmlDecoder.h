#pragma once
// The XML view's own tolerant reader and writer. It splits a value into a
// tree of nodes even when the value is a fragment or slightly broken, and
// writes the tree back as it was read (only values are escaped; names and
// attribute texts stand as typed). A separate well-formedness check by
// libxml2 reports what is wrong without stopping the tree from being shown.
// Only a tree that holds the value whole (ReadWhole: the value is
// well-formed and the written tree reads as the same document) may be
// written back in its place; anything else keeps the value as it was.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

// Text as UTF-16 little-endian bytes without a mark, whatever the machine,
// and back; a final odd byte has no character and is left out.
QByteArray Utf16LeBytes(const QString &text);
QString FromUtf16LeBytes(const QByteArray &bytes);

enum TRootNodeRequirement { rnrRequire, rnrNotRequire, rnrNoRoot };

// Node kinds, as the tokenizer names the tokens.
enum TXmlNodeKind {
  xnkDeclaration = 0, // "<?...?>"
  xnkStartTag = 1,
  xnkEndTag = 2,
  xnkText = 3,
  xnkEmptyTag = 4, // "<.../>"
  xnkCutOff = 5,   // a token cut off by the end of the text
  xnkMarkup = 6,   // a comment, CDATA section or document type, kept as written
};

class TXmlNode {
public:
  QString Name, Attributes, Value;
  int Kind = xnkStartTag;
  bool Unique = false;

  TXmlNode *Parent() const { return FParent; }
  int ChildCount() const { return int(FChildren.size()); }
  TXmlNode *Child(int index) const { return FChildren[size_t(index)].get(); }
  int IndexOf(const TXmlNode *child) const;
  // index -1 appends.
  TXmlNode *AddChild(int index = -1);
  void RemoveChild(TXmlNode *child);
  void Clear() { FChildren.clear(); }
  int Level() const;

private:
  TXmlNode *FParent = nullptr;
  std::vector<std::unique_ptr<TXmlNode>> FChildren;
};

class TXmlDecoder {
public:
  TXmlDecoder();

  // The top node "Root"; the document's nodes are its children.
  TXmlNode &Root() { return FRoot; }
  const TXmlNode &Root() const { return FRoot; }
  const QString &Source() const { return FSource; }
  void SetSource(const QString &source);
  const QString &XmlError() const { return FXmlError; }
  // Whether the tree built by ParseXml writes back the same document.
  bool ReadWhole() const { return FReadWhole; }
  // The bytes last loaded, in the requested form.
  QByteArray OriginalBytes(bool utf16) const;

  // Reads the value and checks it; the tree is built by ParseXml.
  void LoadFromStream(const QByteArray &bytes, bool utf16, TRootNodeRequirement requirement);
  void ParseXml();
  QByteArray SaveToStream(bool utf16) const;
  // Raises EFCreateError when the file cannot be written.
  void SaveToFile(const QString &fileName, bool utf16) const;

  // One token from the read position: its kind, name and text.
  int ReadToken(QString &name, QString &text);
  bool IsEof() const { return FPosition >= FSource.size(); }

  static QString NodeToText(const TXmlNode &node);
  static QString NodeToXml(const TXmlNode &node);
  static QString EscapeValue(const QString &value);
  static QString ReplaceEntities(const QString &text);

  // The well-formedness check by the root requirement; empty when it passes.
  // No document type or external entity is loaded.
  // cfEnclosedText: the text passed inside an enclosing element.
  enum TCheckForm { cfBytes, cfText, cfEnclosedText };
  static QString CheckText(const QString &text, TRootNodeRequirement requirement,
                           TCheckForm *form = nullptr);
  static QString CheckBytes(const QByteArray &bytes);

  // The node clipboard: depth; kind; "name"; "attributes"; "value"; per node
  // in pre-order.
  static QString CopyBufferOf(const TXmlNode &node);
  // Pastes the records as the first child of the target (and its subtree).
  // Raises EConvertError on a malformed buffer, leaving the target unchanged.
  static void PasteCopyBuffer(TXmlNode &target, const QString &buffer);

  // The attribute text split quote-aware into name and value (one pair of
  // enclosing quotes removed), and joined back as name="value".
  static QList<QPair<QString, QString>> SplitAttributes(const QString &attributes);
  static QString JoinAttributes(const QList<QPair<QString, QString>> &attributes);

private:
  // A kind, or -1 when no markup starts here.
  int ReadMarkup(QString &name, QString &text);
  void BuildTree();
  bool TreeHoldsSource() const;

  TXmlNode FRoot;
  QString FSource;
  int FPosition = 0;
  QString FXmlError;
  QByteArray FOriginal;
  bool FOriginalUtf16 = false;
  TCheckForm FCheckForm = cfText;
  bool FReadWhole = true;
};
