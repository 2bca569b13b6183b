/*
 * Wraps a QTimer that ticks only while enabled with a positive interval; each setter restarts the
 * clock, so changing the interval begins a fresh period.
 */
#include "viewer/shell/forms/timer.h"

namespace viewer::forms {

Timer::Timer(QObject* parent) : QObject(parent) {
  connect(&clock_, &QTimer::timeout, this, &Timer::Elapse);
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

void Timer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Restart();
}

void Timer::Elapse() {
  if (enabled_ && interval_ > 0) emit Tick();
}

void Timer::Restart() {
  if (enabled_ && interval_ > 0) {
    clock_.start(interval_);
  } else {
    clock_.stop();
  }
}

}  // namespace viewer::forms
