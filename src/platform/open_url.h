#pragma once
// Opening a web address with the desktop's opener (xdg-open). The address is
// handed over as one program argument, never through a shell.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tav {

// Starts the opener with `url` and returns at once; false, with a log line, when
// the opener cannot be started (not installed, for one) or the address is not an
// http(s) address. The opener's exit is collected in the background.
bool OpenExternalUrl(const std::string& url);
// The same, also taking addresses of the schemes named ("myket" for
// "myket://comment?id=..."), which the caller chose itself.
bool OpenExternalUrl(const std::string& url, std::initializer_list<std::string_view> extraSchemes);

// The program started for an address: "xdg-open" (looked up in PATH) unless set
// (tests).
void SetUrlOpenerProgram(std::string program);
const std::string& UrlOpenerProgram();

}  // namespace tav
