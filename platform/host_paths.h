// Text helpers for host paths, shared by the drive table and the DOS path layer.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// An absolute host path with "." and empty components dropped and ".." resolved on the text
// (never above "/"); "/" or no trailing "/". A relative path is taken from the host's current
// directory first.
std::string NormalizeHostPath(std::string_view path);

// True when `path` is `folder` or lies inside it, comparing whole components (both absolute
// and normalised): "/media/cd" holds "/media/cd/x" but not "/media/cdrom".
bool IsFolderPrefix(std::string_view folder, std::string_view path);

// The part of `path` below `folder` (IsFolderPrefix must hold): "" or "/x/y".
std::string_view PathBelow(std::string_view folder, std::string_view path);

// The canonical form of an existing path (symbolic links resolved); the normalised text when
// it cannot be resolved.
std::string CanonicalHostPath(std::string_view path);

}  // namespace platform
