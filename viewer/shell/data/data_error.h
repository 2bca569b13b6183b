// The one exception of the data controls: a message text naming what went wrong.
#pragma once

#include "platform/exception.h"

namespace viewer {

class DataError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

}  // namespace viewer
