// How the launcher opens an installed component to every user of the computer.
#pragma once

#include <string>

#include "launcher/file_security.h"

namespace launcher {

// Adds read and execute for EVERYONE to the ACL of the file at `path` (a DOS path), keeping
// what the ACL already grants: using a component needs no more, and write access for everyone
// would let any user replace a component that others run. The path is read afresh even when
// `fs` examined it last; when that read does not complete, nothing is written, since an ACL
// rebuilt from part of the entries would drop the others' rights. Nothing is raised: an
// exception of the steps is swallowed, and the component's events are the caller's to watch.
void GrantAccess(TNTFileSecurity& fs, const std::string& path);

}  // namespace launcher
