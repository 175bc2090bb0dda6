/*
 * Keeps a list of load and save closures that tie controls to Qt properties of a settings object,
 * looked up by name in its meta-object. The binding methods other than Custom check the property
 * first and then store a closure pair, which Load and Save run later. The closures hold raw
 * pointers, so the controls and the object must outlive the last Load or Save. Two helpers convert
 * colours to and from their stored text.
 */
#include "options/OptionBindings.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <stdexcept>

namespace {

// Inherited properties are found too. A null object and an unknown name both raise
// std::logic_error with the property in the message.
QMetaProperty FindProperty(const QObject *object, const char *property) {
  if (!object)
    throw std::logic_error(std::string("no settings object for ") + property);
  const QMetaObject *meta = object->metaObject();
  const int index = meta->indexOfProperty(property);
  if (index < 0)
    throw std::logic_error(std::string(meta->className()) + " has no property " + property);
  return meta->property(index);
}

// The name, once the object is known to have the property (the bindings
// keep their own copy of it).
QByteArray Checked(const QObject *object, const char *property) {
  FindProperty(object, property);
  return QByteArray(property);
}

} // namespace

// The mask drops alpha and the padding keeps six digits: red 0, green 128, blue 255 is 0x0080FF
// and gives "#0080FF".
QString RgbColorText(const QColor &color) {
  return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Reads the six characters after "#" and ignores the rest: "#0080FF" gives 0, 128, 255, while
// "#80FF" is too short and gives an invalid colour.
QColor RgbColorFromText(const QString &text) {
  bool ok = false;
  const uint value = text.mid(1, 6).toUInt(&ok, 16);
  if (!text.startsWith(QLatin1Char('#')) || text.size() < 7 || !ok)
    return QColor();
  return QColor::fromRgb(QRgb(value));
}

QVariant TOptionBindings::Read(const QObject *object, const char *property) {
  return FindProperty(object, property).read(object);
}

void TOptionBindings::Write(QObject *object, const char *property, const QVariant &value) {
  // Enumerations take their number (the meta type converts it).
  if (!FindProperty(object, property).write(object, value))
    throw std::logic_error(std::string(object->metaObject()->className()) + "." + property +
                           " refused the value");
}

// Comparing with inverted flips the value both ways: when it is set, a true property unticks the
// box, and the unticked box saves false != true, which is true again.
void TOptionBindings::Check(QCheckBox *box, QObject *object, const char *name, bool inverted) {
  const QByteArray property = Checked(object, name);
  FBindings.push_back(
      {[=] { box->setChecked(Read(object, property.constData()).toBool() != inverted); },
       [=] { Write(object, property.constData(), box->isChecked() != inverted); }});
}

void TOptionBindings::Spin(QSpinBox *box, QObject *object, const char *name) {
  const QByteArray property = Checked(object, name);
  FBindings.push_back({[=] { box->setValue(Read(object, property.constData()).toInt()); },
                       [=] {
                         // A negative box value becomes 0 for an unsigned property instead of
                         // wrapping to a huge number.
                         const QMetaProperty meta = FindProperty(object, property.constData());
                         // Unsigned settings keep their type.
                         if (meta.metaType() == QMetaType::fromType<uint>())
                           Write(object, property.constData(), uint(qMax(0, box->value())));
                         else
                           Write(object, property.constData(), box->value());
                       }});
}

void TOptionBindings::SpinThousandths(QDoubleSpinBox *box, QObject *object, const char *name) {
  const QByteArray property = Checked(object, name);
  FBindings.push_back(
      {[=] { box->setValue(Read(object, property.constData()).toInt() / 1000.0); },
       // 2.5 s is 2500 ms: round to whole milliseconds rather than truncate
       // the binary fraction (2.3 * 1000 is 2299.999...).
       [=] { Write(object, property.constData(), int(std::llround(box->value() * 1000.0))); }});
}

void TOptionBindings::Text(QLineEdit *edit, QObject *object, const char *name) {
  const QByteArray property = Checked(object, name);
  FBindings.push_back({[=] { edit->setText(Read(object, property.constData()).toString()); },
                       [=] { Write(object, property.constData(), edit->text()); }});
}

void TOptionBindings::Index(QComboBox *box, QObject *object, const char *name) {
  const QByteArray property = Checked(object, name);
  FBindings.push_back({[=] {
                         // With two items a stored 5 selects item 0, and a later Save writes that
                         // 0. An empty box stays at index -1, so Save leaves the property alone.
                         const int value = Read(object, property.constData()).toInt();
                         box->setCurrentIndex(value >= 0 && value < box->count() ? value : 0);
                       },
                       [=] {
                         if (box->currentIndex() >= 0)
                           Write(object, property.constData(), box->currentIndex());
                       }});
}

void TOptionBindings::Radios(const QList<QRadioButton *> &buttons, QObject *object,
                             const char *name) {
  const QByteArray property = Checked(object, name);
  FBindings.push_back({[=] {
                         // A value outside the list leaves the buttons as they are.
                         const int value = Read(object, property.constData()).toInt();
                         if (value >= 0 && value < buttons.size())
                           buttons[value]->setChecked(true);
                       },
                       [=] {
                         for (int i = 0; i < buttons.size(); ++i)
                           if (buttons[i]->isChecked()) {
                             Write(object, property.constData(), i);
                             return;
                           }
                       }});
}

// Either function may be empty; Load and Save skip it, which allows a binding that works in one
// direction only.
void TOptionBindings::Custom(std::function<void()> load, std::function<void()> save) {
  FBindings.push_back({std::move(load), std::move(save)});
}

void TOptionBindings::Load() const {
  for (const TBinding &binding : FBindings)
    if (binding.Load)
      binding.Load();
}

// Write raises on a refused value, which ends the loop with the earlier bindings already saved.
void TOptionBindings::Save() const {
  for (const TBinding &binding : FBindings)
    if (binding.Save)
      binding.Save();
}
