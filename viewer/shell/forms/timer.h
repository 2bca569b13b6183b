// A timer that raises its Timer event (the signal Tick) every Interval milliseconds while it is
// enabled (an interval of 0 raises nothing). Its events run on the user-interface thread, one at a
// time.
#pragma once

#include <QObject>
#include <QTimer>

namespace viewer::forms {

class Timer : public QObject {
  Q_OBJECT

 public:
  explicit Timer(QObject* parent);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);

  // One interval has passed: raises Tick when enabled. The clock calls it; tests call it to
  // step the timer without waiting.
  void Elapse();

 signals:
  void Tick();

 private:
  void Restart();

  QTimer clock_;
  bool enabled_ = false;
  int interval_ = 0;
};

}  // namespace viewer::forms
