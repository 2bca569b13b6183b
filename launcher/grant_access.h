// How the launcher opens an installed component to every user of the computer.
#pragma once

#include <string>

#include "launcher/file_security.h"

namespace launcher {

// Gives EVERYONE read and execute on the file at `path` (a DOS path) and nothing more: using a
// component needs no more, and write access for everyone would let any user replace a component
// that others run, so a write right that EVERYONE held already (from the archive's permissions,
// or a lax umask) is taken away. The other accounts keep what the ACL grants them. The path is
// read afresh even when `fs` examined it last; when that read does not complete, nothing is
// written, since an ACL rebuilt from part of the entries would drop the others' rights.
// Returns why the rights could not be set, or "" when they were; nothing is raised.
std::string GrantAccess(TNTFileSecurity& fs, const std::string& path);

}  // namespace launcher
