// The archive reader's exceptions: one class per failure, each carrying its message text.
#pragma once

#include "platform/exception.h"

namespace archive {

#define ARCHIVE_EXCEPTION(Name)             \
  class Name : public platform::Exception { \
   public:                                  \
    using platform::Exception::Exception;   \
  }

ARCHIVE_EXCEPTION(EBadZipFile);              // "Not a valid zip file!"
ARCHIVE_EXCEPTION(EIncompleteZip);           // "Incomplete Zip File"
ARCHIVE_EXCEPTION(ENotAZipFile);             // "Not a valid zip file!"
ARCHIVE_EXCEPTION(EFatalUnzipError);         // "Premature end of file reached"
ARCHIVE_EXCEPTION(EUserCanceled);            // one of the three cancel texts
ARCHIVE_EXCEPTION(EBiggerThanUncompressed);  // "File is larger than uncompressed size!"
ARCHIVE_EXCEPTION(ECantWriteUCF);            // "Cant write uncompressed file!"

#undef ARCHIVE_EXCEPTION

}  // namespace archive
