#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

// The timer data module: one timer of 1000 ms that calls every subscribed
// method of an object on each tick, and runs only while it has
// subscribers. A subscriber is held by a weak reference: one whose object
// was destroyed without unsubscribing is dropped instead of being called,
// and one whose method raises is dropped as well. GUI thread only.
class TdmTimer : public QObject {
  Q_OBJECT
public:
  explicit TdmTimer(QObject *parent = nullptr);
  ~TdmTimer() override;

  // Does nothing when that method of that object is subscribed already.
  template <class T> void AddToTimer(T *object, void (T::*method)()) {
    static_assert(std::is_base_of_v<QObject, T>);
    Add(Entry(object, method));
  }
  // Removes the subscription of that method of that object, if any.
  template <class T> void DelFromTimer(T *object, void (T::*method)()) {
    static_assert(std::is_base_of_v<QObject, T>);
    Del(Entry(object, method));
  }
  template <class T> bool IsSubscribed(T *object, void (T::*method)()) const {
    return IndexOf(Entry(object, method)) >= 0;
  }

  QTimer *Timer() const { return FTimer; }
  int Count() const { return static_cast<int>(FMethodList.size()); }
  // The tick (the timer calls it).
  void TimerTimer();

private:
  struct TTimerProc {
    const QObject *Identity = nullptr;
    QByteArray Code;
    QPointer<QObject> Object;
    std::function<void()> Call;
    quint64 Serial = 0;
    bool Equals(const TTimerProc &other) const {
      return Identity == other.Identity && Code == other.Code;
    }
  };
  template <class T> static TTimerProc Entry(T *object, void (T::*method)()) {
    TTimerProc proc;
    proc.Identity = object;
    proc.Object = object;
    proc.Code = QByteArray(reinterpret_cast<const char *>(&method), sizeof(method));
    QPointer<QObject> weak = object;
    proc.Call = [weak, method] {
      if (QObject *o = weak.data())
        (static_cast<T *>(o)->*method)();
    };
    return proc;
  }
  void Add(TTimerProc proc);
  void Del(const TTimerProc &proc);
  int IndexOf(const TTimerProc &proc) const;
  void RemoveAt(int index);

  QTimer *FTimer;
  std::vector<TTimerProc> FMethodList;
  quint64 FNextSerial = 1;
};

// The program's timer module; start-up creates it with the other data
// modules (nullptr before and after).
extern TdmTimer *dmTimer;
