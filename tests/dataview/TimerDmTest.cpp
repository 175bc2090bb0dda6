// The timer module: subscriptions by object and method, ticks that drop a
// destroyed or failing subscriber, and a timer that runs only while someone
// is subscribed.

#include "dataview/TimerDm.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <stdexcept>

namespace {

// A subscriber that counts its calls. Leave makes Tick unsubscribe itself from inside the call,
// and Fail makes it throw, so one class covers both ways of dropping out in mid-tick.
class Subscriber : public QObject {
public:
  explicit Subscriber(TdmTimer *timer) : FTimer(timer) {}
  int Ticks = 0;
  int Others = 0;
  bool Leave = false;
  bool Fail = false;
  // The count rises before leaving or throwing, so a call that ends either way still shows as 1 in
  // Ticks.
  void Tick() {
    ++Ticks;
    if (Leave)
      FTimer->DelFromTimer(this, &Subscriber::Tick);
    if (Fail)
      throw std::runtime_error("subscriber failed");
  }
  void Other() { ++Others; }

private:
  TdmTimer *FTimer;
};

} // namespace

TEST(TimerModule, OneEntryPerObjectAndMethodAndTheTimerRunsWhileAnyIsLeft) {
  TdmTimer timer;
  EXPECT_FALSE(timer.Timer()->isActive());
  EXPECT_EQ(timer.Timer()->interval(), 1000);
  Subscriber a(&timer), b(&timer);
  timer.AddToTimer(&a, &Subscriber::Tick);
  // The same object with the same method is already there, so Count stays 1 and the later tick
  // reaches Tick once, not twice.
  timer.AddToTimer(&a, &Subscriber::Tick);
  EXPECT_EQ(timer.Count(), 1);
  EXPECT_TRUE(timer.Timer()->isActive());
  timer.AddToTimer(&b, &Subscriber::Tick);
  // Another method on a known object is an entry of its own: a/Tick, b/Tick and a/Other make 3.
  timer.AddToTimer(&a, &Subscriber::Other);
  EXPECT_EQ(timer.Count(), 3);
  // The tick is called directly, so the test does not wait for the 1000 ms interval.
  timer.TimerTimer();
  EXPECT_EQ(a.Ticks, 1);
  EXPECT_EQ(b.Ticks, 1);
  EXPECT_EQ(a.Others, 1);

  timer.DelFromTimer(&a, &Subscriber::Tick);
  // Removing an entry that is already gone changes nothing: Count goes from 3 to 2, not to 1.
  timer.DelFromTimer(&a, &Subscriber::Tick);
  EXPECT_EQ(timer.Count(), 2);
  EXPECT_TRUE(timer.IsSubscribed(&b, &Subscriber::Tick));
  timer.DelFromTimer(&b, &Subscriber::Tick);
  timer.DelFromTimer(&a, &Subscriber::Other);
  EXPECT_EQ(timer.Count(), 0);
  EXPECT_FALSE(timer.Timer()->isActive());
}

TEST(TimerModule, ADestroyedSubscriberIsDroppedAndNeverCalled) {
  TdmTimer timer;
  auto gone = std::make_unique<Subscriber>(&timer);
  Subscriber stays(&timer);
  timer.AddToTimer(gone.get(), &Subscriber::Tick);
  timer.AddToTimer(&stays, &Subscriber::Tick);
  gone.reset(); // never unsubscribed
  timer.TimerTimer();
  EXPECT_EQ(stays.Ticks, 1);
  // Count is read only after the tick, so the test leaves open whether the entry goes at
  // destruction or during the tick.
  EXPECT_EQ(timer.Count(), 1);
}

TEST(TimerModule, ASubscriberThatFailsIsDroppedAndTheOthersAreStillCalled) {
  TdmTimer timer;
  Subscriber failing(&timer), after(&timer);
  failing.Fail = true;
  timer.AddToTimer(&failing, &Subscriber::Tick);
  // Added behind the failing one, so its count of 1 shows that the exception neither escaped the
  // tick nor ended it.
  timer.AddToTimer(&after, &Subscriber::Tick);
  timer.TimerTimer();
  EXPECT_EQ(failing.Ticks, 1);
  EXPECT_EQ(after.Ticks, 1);
  EXPECT_FALSE(timer.IsSubscribed(&failing, &Subscriber::Tick));
  timer.DelFromTimer(&after, &Subscriber::Tick);
  // The last one failing stops the timer.
  timer.AddToTimer(&failing, &Subscriber::Tick);
  timer.TimerTimer();
  EXPECT_FALSE(timer.Timer()->isActive());
}

TEST(TimerModule, ASubscriberThatLeavesDuringItsCallIsNotCalledAgainNorSkipsTheNext) {
  TdmTimer timer;
  Subscriber leaving(&timer), next(&timer);
  leaving.Leave = true;
  // It is added first, so its removal happens while next is still waiting for its call. If that
  // removal shifted the list under the running loop, next would miss the first tick and end with 1
  // instead of 2.
  timer.AddToTimer(&leaving, &Subscriber::Tick);
  timer.AddToTimer(&next, &Subscriber::Tick);
  timer.TimerTimer();
  timer.TimerTimer();
  EXPECT_EQ(leaving.Ticks, 1);
  EXPECT_EQ(next.Ticks, 2);
}
