#pragma once
// Where the window's hotkeys save their captures (Ctrl+F5 screenshots, Ctrl+F7 recordings):
// one folder for every program, `Pictures/artpack` in the home directory, so that a person
// finds them in one place whatever directory the program was started from.

#include <string>
#include <string_view>

namespace pc {

// The capture folder below `home`; without a home directory, the current directory (".").
std::string captureFolderIn(std::string_view home);

// The capture folder of this user: below $HOME, or the home directory of the user's account
// entry when HOME is unset or empty.
std::string captureFolder();

// `path` as a person writes it: the leading home directory shortened to "~".
std::string withTilde(const std::string& path, std::string_view home);

// The home directory used by captureFolder(); empty when none is known.
std::string homeDirectory();

}  // namespace pc
