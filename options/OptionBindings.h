#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <vector>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QColor;

// A colour as the settings store it, "#RRGGBB", and back (an unreadable
// text gives an invalid colour).
QString RgbColorText(const QColor &color);
QColor RgbColorFromText(const QString &text);

// The controls of an options page bound to the published properties of a
// working copy of the settings: Load fills every control, Save writes every
// control back, both in the order of binding. A property name that the
// object does not have is a programming error and raises at binding time,
// so that a page with a misspelt binding fails as soon as it is built.
class TOptionBindings {
public:
  // Ticked exactly when the Boolean property is true (false when inverted).
  void Check(QCheckBox *box, QObject *object, const char *property, bool inverted = false);
  // An integer property; the box's limits apply on load.
  void Spin(QSpinBox *box, QObject *object, const char *property);
  // An integer property in thousandths shown in whole units (seconds of a
  // millisecond value); the fraction below a thousandth is dropped.
  void SpinThousandths(QDoubleSpinBox *box, QObject *object, const char *property);
  void Text(QLineEdit *edit, QObject *object, const char *property);
  // An enumeration or number that is the item index: loaded when below the
  // item count (else the first item), saved only while an item is chosen.
  void Index(QComboBox *box, QObject *object, const char *property);
  // An enumeration or number that is the index of the checked button:
  // loaded when a button of that index exists, saved only while one is
  // checked.
  void Radios(const QList<QRadioButton *> &buttons, QObject *object, const char *property);
  // Anything the simple forms above do not cover.
  void Custom(std::function<void()> load, std::function<void()> save);

  void Load() const;
  void Save() const;

  // The property's value, raising when the object has no such property.
  static QVariant Read(const QObject *object, const char *property);
  // Writes the value, raising when the property is missing or refuses it.
  static void Write(QObject *object, const char *property, const QVariant &value);

private:
  struct TBinding {
    std::function<void()> Load;
    std::function<void()> Save;
  };
  std::vector<TBinding> FBindings;
};
